#pragma once

#include "workbench/SymmetricFileJob.h"

// Decrypts the selected files.
class SY_DECR : public TSymmetricFileJob {
public:
    SY_DECR(TVkDE& window, const TSymmetricRequest& request)
        : TSymmetricFileJob(window, request, false) {}
};
