/*
 * The Asymmetric file job fixed to encrypting, by passing true as encrypt.
 */
#pragma once

#include "workbench/AsymmetricFileJob.h"

// RSA-encrypts the selected files.
class ASY_ENCR : public TAsymmetricFileJob {
public:
    ASY_ENCR(const TPageViews& views, const TAsymmetricRequest& request)
        : TAsymmetricFileJob(views, request, true) {}
};
