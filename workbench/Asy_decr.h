/*
 * The Asymmetric file job fixed to decrypting, by passing false as encrypt.
 */
#pragma once

#include "workbench/AsymmetricFileJob.h"

// RSA-decrypts the selected files.
class ASY_DECR : public TAsymmetricFileJob {
public:
    ASY_DECR(const TPageViews& views, const TAsymmetricRequest& request)
        : TAsymmetricFileJob(views, request, false) {}
};
