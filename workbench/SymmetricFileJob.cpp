#include "workbench/SymmetricFileJob.h"

#include "ui/Controls.h"
#include "ui/PaneText.h"
#include "workbench/CipherMethods.h"

#include <QComboBox>

void TSymmetricFileJob::DoWork() {
    const TSymmetricKeys keys(TextToBytes(window_.SOPP->text()));
    const TCipherMethod& method = CipherMethod(window_.CBSCM->currentIndex());
    const bool encrypt = Encrypting();
    ProcessSelection(
        [&](const QString& input) {
            const QString output =
                encrypt ? EncryptedFileName(input, method) : DecryptedFileName(input);
            method.encryptFile(LibraryFileName(input), LibraryFileName(output), keys, encrypt);
            return output;
        },
        encrypt ? QStringLiteral("Complete!") : QString::fromLatin1(method.decryptionClosingLine));
}
