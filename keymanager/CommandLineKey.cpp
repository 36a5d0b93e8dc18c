#include "keymanager/CommandLineKey.h"

#include "app/KeyFiles.h"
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
bool NeedsPassphrase(const QString& fileName, int keySize) {
    TLbRSAKey key(static_cast<TLbAsymKeySize>(keySize));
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
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace

std::optional<TKeyFileKind> KeyFileKind(const QString& fileName) {
    const auto kind = velapp::KeyFileKindOf(LibraryFileName(fileName));
    if (!kind)
        return std::nullopt;
    return TKeyFileKind{kind->privateKey, kind->size};
}

void LoadCommandLineKey(TRSAKM& window, TPrompts& prompts, const QString& fileName,
                        const TPassphraseAsker& askPassphrase) {
    RunGuarded(prompts, [&] {
        CheckReadable(fileName);
        const std::optional<TKeyFileKind> kind = KeyFileKind(fileName);
        if (!kind)
            throw std::runtime_error(LibraryFileName(fileName) +
                                     " is not a key file (.rp1 ... .rp10, .rpr1 ... .rpr10)");
        std::optional<QString> passphrase = QString();
        if (NeedsPassphrase(fileName, kind->keySize))
            passphrase = askPassphrase(fileName);
        if (passphrase)
            window.LoadKeyFile(kind->privateKey, fileName, kind->keySize, *passphrase);
    });
}

void OpenCommandLineKey(TRSAKM& window, TPrompts& prompts, const QStringList& files) {
    for (const QString& file : files)
        LoadCommandLineKey(window, prompts, file,
                           [&window](const QString& name) { return AskInDialog(&window, name); });
}
