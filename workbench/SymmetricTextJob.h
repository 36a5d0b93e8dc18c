#pragma once

#include "app/CipherMethods.h"
#include "workbench/JobRequests.h"
#include "workbench/TextJob.h"

// A text job of the Symmetric page: the request's cipher method and passphrase, Base64 cipher
// text.
class TSymmetricTextJob : public TTextJob {
protected:
    TSymmetricTextJob(const TPageViews& views, TTextPanes& panes, const TSymmetricRequest& request,
                      bool encrypt);

private:
    std::string Transform() const override;

    const velapp::CipherMethod& method_;
    const velapp::SymmetricKeys keys_;
    const velapp::SecretText source_;
};
