#pragma once

#include "app/StartupSelfTest.h"
#include "platform/CoreDumps.h"
#include "ui/CommandLine.h"
#include "ui/Controls.h"
#include "ui/ErrorGuard.h"
#include "ui/Prompts.h"
#include "ui/SessionEnd.h"

#include <QApplication>
#include <QFile>
#include <QStringList>

#include <concepts>
#include <iostream>
#include <memory>
#include <string>

// Opens the command line's files in a shown window.
template <class Window>
using TOpenFiles = void (*)(Window& window, TPrompts& prompts, const QStringList& files);

// Does what a file action of the command line ("--encrypt") asks with its files, in a shown
// window.
template <class Window>
using TActOnFiles = void (*)(Window& window, TPrompts& prompts, const std::string& action,
                             const QStringList& files);

// Gives the window what it remembers between runs, before it shows and before the command line's
// files, which take precedence, are opened.
template <class Window>
using TRememberSettings = void (*)(Window& window, TPrompts& prompts, const QStringList& files);

// A window that takes the command line's files as it is made (Help its first pages), so that
// nothing else shows first.
template <class Window>
concept TTakesFilesWhenMade = std::constructible_from<Window, TPrompts&, const QStringList&>;

template <class Window>
std::unique_ptr<Window> MakeWindow(TPrompts& prompts, const QStringList& files) {
    if constexpr (TTakesFilesWhenMade<Window>)
        return std::make_unique<Window>(prompts, files);
    else
        return std::make_unique<Window>(prompts);
}

// A primitive that fails its known answer is told on standard error and in the error box, and the
// program does not start.
inline bool RefusesToStart(const TProgramInfo& program, TPrompts& prompts) {
    if (program.selfTest == TSelfTest::Skipped)
        return false;
    const std::optional<std::string> refusal = velapp::StartupSelfTestRefusal();
    if (!refusal)
        return false;
    std::cerr << program.command << ": " << *refusal << std::endl;
    prompts.ShowError(ApplicationTitle(), QString::fromStdString(*refusal));
    return true;
}

// A program of one window: the command line (read before Qt starts, so --help needs no
// display), the application title and icon, the self-test, the window, the command line's
// files, opened or acted on, the message loop until it closes. An error that escapes start-up is
// shown in the error box.
template <class Window>
int RunApplication(int& argc, char* argv[], const TProgramInfo& program,
                   TOpenFiles<Window> openFiles = nullptr, TActOnFiles<Window> actOnFiles = nullptr,
                   TRememberSettings<Window> remember = nullptr) {
    KeepSecretsOutOfCoreDumps();
    const TProgramArguments arguments = ParseProgramArguments(
        program, std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
    if (arguments.exitStatus)
        return *arguments.exitStatus;
    QApplication application(argc, argv);
    const TSessionEnd sessionEnd;
    SetApplicationTitle(QString::fromUtf8(program.title));
    QApplication::setWindowIcon(ToolIcon(QString::fromLatin1(program.icon)));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(program.desktopId));
    TQtPrompts prompts;
    if (RefusesToStart(program, prompts))
        return velapp::kSelfTestFailedStatus;
    QStringList files;
    for (const std::string& file : arguments.files)
        files << QFile::decodeName(QByteArray::fromStdString(file));
    int result = 0;
    RunGuarded(prompts, [&] {
        const std::unique_ptr<Window> window = MakeWindow<Window>(prompts, files);
        if (remember)
            remember(*window, prompts, files);
        window->show();
        if (actOnFiles && !arguments.action.empty())
            actOnFiles(*window, prompts, arguments.action, files);
        else if (openFiles && !files.isEmpty())
            openFiles(*window, prompts, files);
        result = QApplication::exec();
    });
    return result;
}
