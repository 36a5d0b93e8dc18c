/*
 * Names the output and runs RSAEncryptStream in either direction with the shared key.
 * RSAEncryptedFileName converts the name to library form, applies the library's rule, and converts
 * it back.
 */
#include "workbench/AsymmetricFileJob.h"

#include "app/FileNames.h"
#include "ui/PaneText.h"

QString TAsymmetricFileJob::OutputName(const QString& input) const {
    return Encrypting() ? RSAEncryptedFileName(input) : DecryptedFileName(input);
}

void TAsymmetricFileJob::Process(TStream& input, TStream& output) const {
    // One call serves both directions; Encrypting() selects which.
    RSAEncryptStream(input, output, *key_, Encrypting());
}

QString RSAEncryptedFileName(const QString& source) {
    return WindowFileName(velapp::RsaEncryptedFileName(LibraryFileName(source)));
}
