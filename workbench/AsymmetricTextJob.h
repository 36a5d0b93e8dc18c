#pragma once

#include "workbench/JobRequests.h"
#include "workbench/TextJob.h"

// A text job of the Asymmetric page: encrypts with the public key into Base64 cipher text and
// decrypts with the private key, at the key size in force when the job was started.
class TAsymmetricTextJob : public TTextJob {
protected:
    TAsymmetricTextJob(const TPageViews& views, TTextPanes& panes,
                       const TAsymmetricRequest& request, bool encrypt)
        : TTextJob(views, panes, request.priority, encrypt), key_(request.key),
          source_(request.text) {}

private:
    std::string Transform() const override {
        return RSAEncryptString(velapp::PlainSecretCopy(source_.Text()).Text(), *key_,
                                Encrypting());
    }

    std::shared_ptr<const TLbRSAKey> key_;
    const velapp::SecretText source_;
};
