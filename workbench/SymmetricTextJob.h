#pragma once

#include "workbench/TextJob.h"

// A text job of the Symmetric page: the page's cipher method and passphrase, Base64 cipher text.
class TSymmetricTextJob : public TTextJob {
protected:
    TSymmetricTextJob(TVkDE& window, bool encrypt)
        : TTextJob(window, window.SYPr, *window.SPT, *window.SCT, encrypt) {}

private:
    std::string Transform(const std::string& source) override;
};
