#pragma once

#include "workbench/CipherMethods.h"
#include "workbench/JobRequests.h"
#include "workbench/TextJob.h"

// A text job of the Symmetric page: the request's cipher method and passphrase, Base64 cipher
// text.
class TSymmetricTextJob : public TTextJob {
protected:
    TSymmetricTextJob(TVkDE& window, const TSymmetricRequest& request, bool encrypt);

private:
    std::string Transform() const override;

    const TCipherMethod& method_;
    const TSymmetricKeys keys_;
    const TSecretBytes source_;
};
