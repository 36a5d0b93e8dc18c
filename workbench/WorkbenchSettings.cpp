/*
 * Builds the object that keeps the workbench's choices between runs. It gets the settings key, the
 * names of the widgets and dialogs to keep, and a callback that reopens a chosen recent file
 * through the command-line opening path.
 */
#include "workbench/WorkbenchSettings.h"

#include "ui/RememberedWindow.h"
#include "workbench/CommandLineFiles.h"
#include "workbench/Vkde1.h"

void RememberWorkbenchSettings(TVkDE& window, TPrompts& prompts, const QStringList& files) {
    // The lambda captures window and prompts by reference, so both must outlive the remembered
    // window.
    auto* remembered =
        new TRememberedWindow(window, prompts,
                              {QStringLiteral("veldesk"),
                               {"PCMain", "PCHash", "CBSCM", "SYPr", "ASYPr", "CBASKS",
                                "AsymmetricMethod", "rgHashMethod", "rgHFHA"},
                               {"SYS", "ASYS"},
                               // The dialogs whose files the command line opens on the same page.
                               {"ODSYOF", "ODSYCT", "ODASYOF", "ODVMD", "ODHSEL",
                                "ChecksumListDialog", "MoveToAgeDialog"},
                               QStringLiteral("File1")},
                              [&window, &prompts](const QString& file) {
                                  // Wraps the single file in a list so it lands on the page that
                                  // fits it.
                                  OpenCommandLineFiles(window, prompts, {file});
                              });
    remembered->AddRecentFiles(files);
}
