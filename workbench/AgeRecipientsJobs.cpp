/*
 * TAgeRecipientsKeys parses the request's recipient strings when a job is built and keeps one
 * identity set for that job. Run decrypts with the identities or encrypts to the parsed
 * recipients. The file job writes unarmored output under the age method's file name. The text job
 * runs on a copy of the pane text with armor on.
 */
#include "workbench/AgeRecipientsJobs.h"

#include "age/AgeFile.h"
#include "age/AgeKeyFiles.h"
#include "app/CipherMethods.h"
#include "cipher/LbBlockStream.h"
#include "workbench/SymmetricFileJob.h"

TAgeRecipientsKeys::TAgeRecipientsKeys(const TAgeRecipientsRequest& request)
    : identities_(request.identities, request.ask) {
    // Parsing happens here, when the job object is built, not inside Run.
    for (const std::string& recipient : request.recipients)
        recipients_.push_back(age::ParseRecipient(recipient));
}

TAgeRecipientsKeys::~TAgeRecipientsKeys() = default;

void TAgeRecipientsKeys::Run(TStream& input, TStream& output, bool encrypt, bool armor) const {
    if (!encrypt) {
        identities_.Decrypt(input, output);
        return;
    }
    // Raw pointers for the call; recipients_ keeps ownership.
    std::vector<const age::Recipient*> recipients;
    for (const auto& recipient : recipients_)
        recipients.push_back(recipient.get());
    age::AgeEncryptStream(input, output, recipients, armor);
}

QString TAgeRecipientsFileJob::OutputName(const QString& input) const {
    return Encrypting() ? EncryptedFileName(input, velapp::CipherMethodAt(velapp::kAgeMethod))
                        : DecryptedFileName(input);
}

std::string TAgeRecipientsTextJob::Transform() const {
    return RunOnString(
        velapp::PlainSecretCopy(source_.Text()).Text(),
        [this](TStream& input, TStream& output) { keys_.Run(input, output, Encrypting(), true); });
}
