/*
 * Hands the key size and priority boxes and the four key file dialogs to a remembered-window
 * record kept under velkeys. A recent file reopens through OpenCommandLineKey, passphrase prompt
 * included.
 */
#include "keymanager/KeyManagerSettings.h"

#include "keymanager/CommandLineKey.h"
#include "keymanager/Vkdeekg1.h"
#include "ui/RememberedWindow.h"

void RememberKeyManagerSettings(TRSAKM& window, TPrompts& prompts, const QStringList& files) {
    auto* remembered = new TRememberedWindow(
        window, prompts,
        {QStringLiteral("velkeys"),
         {"cbxKeySize", "CBP"},
         {},
         {"ODASYOPK", "ODASYOPrK", "SDASYOPK", "SDASYOPrK"},
         QStringLiteral("File1")},
        [&window, &prompts](const QString& file) { OpenCommandLineKey(window, prompts, {file}); });
    remembered->AddRecentFiles(files);
}
