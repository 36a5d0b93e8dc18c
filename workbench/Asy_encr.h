#pragma once

#include "workbench/AsymmetricFileJob.h"

// RSA-encrypts the selected files.
class ASY_ENCR : public TAsymmetricFileJob {
public:
    explicit ASY_ENCR(TVkDE& window) : TAsymmetricFileJob(window, true) {}
};
