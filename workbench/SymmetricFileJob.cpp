#include "workbench/SymmetricFileJob.h"

TSymmetricFileJob::TSymmetricFileJob(TVkDE& window, const TSymmetricRequest& request, bool encrypt)
    : TFileJob(window, request.priority, request.files, *window.PBSY, *window.SYProgress, encrypt),
      method_(CipherMethod(request.method)),
      keys_(request.passphrase.Bytes(), request.ageWorkFactor) {}

QString TSymmetricFileJob::OutputName(const QString& input) const {
    return Encrypting() ? EncryptedFileName(input, method_) : DecryptedFileName(input);
}

void TSymmetricFileJob::Process(TStream& input, TStream& output) const {
    method_.encryptStream(input, output, keys_, Encrypting());
}

QString TSymmetricFileJob::ClosingLine() const {
    return Encrypting() ? QStringLiteral("Complete!")
                        : QString::fromLatin1(method_.decryptionClosingLine);
}
