#pragma once

#include "workbench/AsymmetricFileJob.h"

// RSA-encrypts the selected files.
class ASY_ENCR : public TAsymmetricFileJob {
public:
    ASY_ENCR(TVkDE& window, const TAsymmetricRequest& request)
        : TAsymmetricFileJob(window, request, true) {}
};
