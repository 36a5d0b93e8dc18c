#include "workbench/SymmetricTextJob.h"

TSymmetricTextJob::TSymmetricTextJob(TVkDE& window, const TSymmetricRequest& request, bool encrypt)
    : TTextJob(window, request.priority, TJobPage::Symmetric, encrypt),
      method_(velapp::CipherMethodAt(request.method)),
      keys_(request.passphrase, request.ageWorkFactor), source_(request.text) {}

std::string TSymmetricTextJob::Transform() const {
    return method_.CipherText(source_.Text(), keys_, Encrypting());
}
