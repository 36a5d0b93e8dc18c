/*
 * Starts the workbench by describing the program and handing the window type to the shared
 * application runner.
 */
#include "ui/Application.h"
#include "workbench/CommandLineFiles.h"
#include "workbench/Vkde1.h"
#include "workbench/WorkbenchSettings.h"

int main(int argc, char* argv[]) {
    const TProgramInfo program{"veldesk",
                               "Velkora Deluxe Edition",
                               "org.velkora.Veldesk",
                               "veldesk",
                               "FILE...",
                               "Encrypt, decrypt and hash files and text; FILE opens on the page "
                               "that fits it.",
                               TSelfTest::Run,
                               WorkbenchFileActions()};
    // The three callbacks open command-line files, act on them, and remember settings; the
    // runner's result becomes the exit code.
    return RunApplication<TVkDE>(argc, argv, program, OpenCommandLineFiles, ActOnCommandLineFiles,
                                 RememberWorkbenchSettings);
}
