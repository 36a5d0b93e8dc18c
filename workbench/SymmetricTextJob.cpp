/*
 * Builds a Symmetric-page text job from its request and ciphers the request's text with the chosen
 * method.
 */
#include "workbench/SymmetricTextJob.h"

TSymmetricTextJob::TSymmetricTextJob(const TPageViews& views, TTextPanes& panes,
                                     const TSymmetricRequest& request, bool encrypt)
    : TTextJob(views, panes, request.priority, encrypt),
      method_(velapp::CipherMethodAt(request.method)),
      keys_(request.passphrase, request.ageWorkFactor), source_(request.text) {}

std::string TSymmetricTextJob::Transform() const {
    // The secret source text is ciphered through a plain copy, with keys built from the passphrase
    // and the age work factor.
    return method_.CipherText(velapp::PlainSecretCopy(source_.Text()).Text(), keys_, Encrypting());
}
