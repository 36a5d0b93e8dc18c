#include "workbench/SymmetricFileJob.h"

#include "ui/Controls.h"
#include "ui/FileDialog.h"
#include "ui/PaneText.h"
#include "workbench/CipherMethods.h"

#include <QComboBox>
#include <QProgressBar>

void TSymmetricFileJob::DoWork() {
    TVkDE& w = window_;
    const QStringList files = w.ODSYOF->Files();
    const auto n = static_cast<int>(files.size());
    const TSymmetricKeys keys(TextToBytes(w.SOPP->text()));
    const TCipherMethod& method = CipherMethod(w.CBSCM->currentIndex());
    w.ClearLog();
    for (int i = 0; i < n; ++i) {
        const QString& input = files[i];
        const QString output =
            encrypt_ ? EncryptedFileName(input, method) : DecryptedFileName(input);
        method.encryptFile(LibraryFileName(input), LibraryFileName(output), keys, encrypt_);
        w.PBSY->setValue(FileJobProgress(i, n));
        w.AddLogLine(encrypt_ ? QStringLiteral("Encrypting file:")
                              : QStringLiteral("Decrypting file:"));
        w.AddLogLine(input);
        w.AddLogLine(QStringLiteral("Succes! Was created:"));
        w.AddLogLine(output);
    }
    w.Log(encrypt_ ? QStringLiteral("Complete!")
                   : QString::fromLatin1(method.decryptionClosingLine));
    w.PBSY->setValue(0);
}
