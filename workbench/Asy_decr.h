#pragma once

#include "workbench/AsymmetricFileJob.h"

// RSA-decrypts the selected files.
class ASY_DECR : public TAsymmetricFileJob {
public:
    explicit ASY_DECR(TVkDE& window) : TAsymmetricFileJob(window, false) {}
};
