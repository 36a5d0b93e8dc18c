#pragma once

#include "workbench/TextJob.h"

// A text job of the Asymmetric page: LbRSA1 encrypts with its public key into Base64 cipher
// text and decrypts with its private key, at the key size set when the job runs.
class TAsymmetricTextJob : public TTextJob {
protected:
    TAsymmetricTextJob(TVkDE& window, bool encrypt)
        : TTextJob(window, window.ASYPr, *window.ASPT, *window.ASCT, encrypt) {}

private:
    std::string Transform(const std::string& source) override {
        return Encrypting() ? window_.LbRSA1.EncryptString(source)
                            : window_.LbRSA1.DecryptString(source);
    }
};
