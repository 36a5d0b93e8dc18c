#pragma once

#include "support/TempDir.h"

#include <QByteArray>
#include <QtGlobal>

// The desktop's configuration folder ($XDG_CONFIG_HOME) moved to a fresh folder while one is
// alive, so that the programs' remembered settings start empty and stay out of the user's.
class TemporaryConfig {
public:
    TemporaryConfig() : saved_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir_.Path().string()));
    }
    ~TemporaryConfig() { qputenv("XDG_CONFIG_HOME", saved_); }
    TemporaryConfig(const TemporaryConfig&) = delete;
    TemporaryConfig& operator=(const TemporaryConfig&) = delete;

private:
    TempDir dir_;
    QByteArray saved_;
};
