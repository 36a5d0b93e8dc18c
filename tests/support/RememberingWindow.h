#pragma once

#include "support/Control.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryConfig.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

// A window as its program makes it, remembering its settings through `Remember`, started again
// as often as a test likes over the same fresh configuration folder.
template <class TWindow, void (*Remember)(TWindow&, TPrompts&, const QStringList&)>
class RememberingWindowTest : public testing::Test {
protected:
    // A new window with its command line's files, shown.
    TWindow& Start(const QStringList& files = {}) {
        window = std::make_unique<TWindow>(prompts);
        Remember(*window, prompts, files);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QCoreApplication::processEvents();
        return *window;
    }
    void Restart(const QStringList& files = {}) {
        window->close();
        Start(files);
    }
    template <class T = QWidget> T& Find(const QString& name) { return Control<T>(*window, name); }

    const TemporaryConfig config;
    TScriptedPrompts prompts;
    std::unique_ptr<TWindow> window;
};
