#include "workbench/AsymmetricFileJob.h"

#include "cipher/Lbrsa.h"
#include "ui/PaneText.h"

void TAsymmetricFileJob::DoWork() {
    const bool encrypt = Encrypting();
    const TLbRSAKey& key = encrypt ? window_.LbRSA1.PublicKey() : window_.LbRSA1.PrivateKey();
    ProcessSelection(
        [&](const QString& input) {
            const QString output = encrypt ? RSAEncryptedFileName(input) : DecryptedFileName(input);
            RSAEncryptFile(LibraryFileName(input), LibraryFileName(output), key, encrypt);
            return output;
        },
        QStringLiteral("Complete!"));
}

QString RSAEncryptedFileName(const QString& source) {
    return source + QStringLiteral(".rsa");
}
