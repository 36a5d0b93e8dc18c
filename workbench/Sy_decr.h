#pragma once

#include "workbench/SymmetricFileJob.h"

// Decrypts the selected files.
class SY_DECR : public TSymmetricFileJob {
public:
    explicit SY_DECR(TVkDE& window) : TSymmetricFileJob(window, false) {}
};
