#pragma once

#include "workbench/AsymmetricFileJob.h"

// RSA-decrypts the selected files.
class ASY_DECR : public TAsymmetricFileJob {
public:
    ASY_DECR(TVkDE& window, const TAsymmetricRequest& request)
        : TAsymmetricFileJob(window, request, false) {}
};
