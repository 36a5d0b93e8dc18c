#pragma once

#include "workbench/SymmetricFileJob.h"

// Encrypts the selected files.
class SY_ENCR : public TSymmetricFileJob {
public:
    SY_ENCR(TVkDE& window, const TSymmetricRequest& request)
        : TSymmetricFileJob(window, request, true) {}
};
