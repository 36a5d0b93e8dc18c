/*
 * File job that runs the shared symmetric file job with encryption on, encrypting each file.
 */
#pragma once

#include "workbench/SymmetricFileJob.h"

// Encrypts the selected files.
class SY_ENCR : public TSymmetricFileJob {
public:
    SY_ENCR(const TPageViews& views, const TSymmetricRequest& request)
        : TSymmetricFileJob(views, request, true) {}
};
