#pragma once

#include "ui/ProgramStart.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Runs a test in another current directory and comes back.
class TCurrentDirectory {
public:
    explicit TCurrentDirectory(const QString& folder) : before_(QDir::currentPath()) {
        EXPECT_TRUE(QDir::setCurrent(folder));
    }
    ~TCurrentDirectory() { QDir::setCurrent(before_); }
    TCurrentDirectory(const TCurrentDirectory&) = delete;
    TCurrentDirectory& operator=(const TCurrentDirectory&) = delete;

private:
    QString before_;
};

// What a window would start, program and arguments, through a starter that starts nothing.
class TStartedPrograms {
public:
    using TStart = std::pair<QString, QStringList>;

    TProgramStarter Starter() {
        return [this](const QString& name, const QStringList& arguments) {
            started_.emplace_back(name, arguments);
            return true;
        };
    }
    const std::vector<TStart>& Started() const { return started_; }

private:
    std::vector<TStart> started_;
};
