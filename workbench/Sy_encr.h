#pragma once

#include "workbench/SymmetricFileJob.h"

// Encrypts the selected files.
class SY_ENCR : public TSymmetricFileJob {
public:
    explicit SY_ENCR(TVkDE& window) : TSymmetricFileJob(window, true) {}
};
