#pragma once

#include "ui/ProgramStart.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QUrl>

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

// What a window would start, program and arguments, and the links it would open, through a
// desktop that starts and opens nothing.
class TStartedPrograms {
public:
    using TStart = std::pair<QString, QStringList>;

    TDesktop Desktop() {
        return {[this](const QString& name, const QStringList& arguments) {
                    started_.emplace_back(name, arguments);
                    return true;
                },
                [this](const QUrl& link) { opened_.push_back(link); }};
    }
    const std::vector<TStart>& Started() const { return started_; }
    const std::vector<QUrl>& Opened() const { return opened_; }

private:
    std::vector<TStart> started_;
    std::vector<QUrl> opened_;
};
