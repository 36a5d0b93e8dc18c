/*
 * Loads key files named on the command line. The extension gives the key's side and size. A trial
 * load without a passphrase decides whether to ask for one, and the window's LoadKeyFile then
 * loads the key as the Load commands do. Each file runs under its own error guard, so one bad file
 * does not stop the rest.
 */
#include "keymanager/CommandLineKey.h"

#include "cipher/Lbrsa.h"
#include "keymanager/Vkdeekg1.h"
#include "ui/ErrorGuard.h"
#include "ui/PaneText.h"
#include "ui/ReadableFile.h"

#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QStringList>

#include <stdexcept>

namespace {

// A key stored without a passphrase reads as it stands; any other needs its passphrase.
bool NeedsPassphrase(const QString& fileName, TLbAsymKeySize keySize) {
    // A throwaway key of the file's size; only whether a load with no passphrase throws matters
    // here. Any failure counts as needing a passphrase, and the window's later load reports the
    // real error.
    TLbRSAKey key(keySize);
    try {
        key.LoadFromFile(LibraryFileName(fileName));
        return false;
    } catch (const std::exception&) {
        return true;
    }
}

std::optional<QString> AskInDialog(QWidget* parent, const QString& fileName) {
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("PassphraseDialog"));
    dialog.setAccessibleName(QStringLiteral("Passphrase"));
    dialog.setWindowTitle(QStringLiteral("Passphrase"));
    dialog.setLabelText(QStringLiteral("Passphrase of %1:").arg(QFileInfo(fileName).fileName()));
    dialog.setTextEchoMode(QLineEdit::Password);
    // Cancel gives nothing, which makes the caller skip loading.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace

std::optional<velapp::KeyFileKind> KeyFileKind(const QString& fileName) {
    return velapp::KeyFileKindOf(LibraryFileName(fileName));
}

void LoadCommandLineKey(TRSAKM& window, TPrompts& prompts, const QString& fileName,
                        const TPassphraseAsker& askPassphrase) {
    RunGuarded(prompts, [&] {
        CheckReadable(fileName);
        const std::optional<velapp::KeyFileKind> kind = KeyFileKind(fileName);
        if (!kind)
            throw std::runtime_error(LibraryFileName(fileName) +
                                     " is not a key file (.rp1 ... .rp10, .rpr1 ... .rpr10)");
        // Empty rather than nothing: a key without a passphrase loads with the empty one, and only
        // a cancelled prompt leaves nothing.
        std::optional<QString> passphrase = QString();
        if (NeedsPassphrase(fileName, kind->size))
            passphrase = askPassphrase(fileName);
        if (passphrase)
            window.LoadKeyFile(kind->privateKey, fileName, kind->size, *passphrase);
    });
}

void OpenCommandLineKey(TRSAKM& window, TPrompts& prompts, const QStringList& files) {
    for (const QString& file : files)
        LoadCommandLineKey(window, prompts, file,
                           [&window](const QString& name) { return AskInDialog(&window, name); });
}
