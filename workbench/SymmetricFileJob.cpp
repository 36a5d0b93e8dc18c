/*
 * Adapts the generic file job to symmetric ciphers. The request's method index picks the cipher
 * method, and the keys are built from the passphrase and the age work factor. The direction flag
 * given at construction then chooses the input check, the output name, the stream call and the
 * closing line.
 */
#include "workbench/SymmetricFileJob.h"

#include "app/DecryptionInputs.h"
#include "app/FileNames.h"
#include "ui/PaneText.h"

TSymmetricFileJob::TSymmetricFileJob(const TPageViews& views, const TSymmetricRequest& request,
                                     bool encrypt)
    : TFileJob(views, request.priority, request.files, encrypt),
      method_(velapp::CipherMethodAt(request.method)),
      keys_(request.passphrase, request.ageWorkFactor) {}

// An age file given to a legacy method is named as one, not found "Invalid file format".
void TSymmetricFileJob::CheckInput(const QString& input) const {
    if (!Encrypting())
        velapp::RefuseAgeFileForLegacyMethod(LibraryFileName(input), method_);
}

QString TSymmetricFileJob::OutputName(const QString& input) const {
    return Encrypting() ? EncryptedFileName(input, method_) : DecryptedFileName(input);
}

void TSymmetricFileJob::Process(TStream& input, TStream& output) const {
    method_.CipherStream(input, output, keys_, Encrypting());
}

// Decryption ends with the method's own closing line instead of "Complete!".
QString TSymmetricFileJob::ClosingLine() const {
    return Encrypting() ? QStringLiteral("Complete!")
                        : QString::fromLatin1(method_.decryptionClosingLine);
}

// Names the output in library form, then returns it in window form.
QString EncryptedFileName(const QString& source, const velapp::CipherMethod& method) {
    return WindowFileName(velapp::EncryptedFileName(LibraryFileName(source), method));
}
