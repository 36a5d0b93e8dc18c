/*
 * File job that runs the shared symmetric file job with encryption off, decrypting each file.
 */
#pragma once

#include "workbench/SymmetricFileJob.h"

// Decrypts the selected files.
class SY_DECR : public TSymmetricFileJob {
public:
    SY_DECR(const TPageViews& views, const TSymmetricRequest& request)
        : TSymmetricFileJob(views, request, false) {}
};
