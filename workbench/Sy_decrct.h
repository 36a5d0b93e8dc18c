#pragma once

#include "workbench/SymmetricTextJob.h"

// Decrypts the cipher-text pane into the plain-text pane.
class SY_DECRCT : public TSymmetricTextJob {
public:
    SY_DECRCT(TVkDE& window, const TSymmetricRequest& request)
        : TSymmetricTextJob(window, request, false) {}
};
