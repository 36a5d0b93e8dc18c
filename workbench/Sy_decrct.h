#pragma once

#include "workbench/SymmetricTextJob.h"

// Decrypts the cipher-text pane into the plain-text pane.
class SY_DECRCT : public TSymmetricTextJob {
public:
    explicit SY_DECRCT(TVkDE& window) : TSymmetricTextJob(window, false) {}
};
