#pragma once

#include "ui/Controls.h"
#include "ui/ErrorGuard.h"
#include "ui/Prompts.h"

#include <QApplication>

// A program of one window: the application title and icon, the window, the message loop until
// it closes. An error that escapes start-up is shown in the error box.
template <class Window> int RunApplication(int& argc, char* argv[], const QString& title) {
    QApplication application(argc, argv);
    SetApplicationTitle(title);
    QApplication::setWindowIcon(ToolIcon(QStringLiteral("velkora")));
    TQtPrompts prompts;
    int result = 0;
    RunGuarded(prompts, [&] {
        Window window(prompts);
        window.show();
        result = QApplication::exec();
    });
    return result;
}
