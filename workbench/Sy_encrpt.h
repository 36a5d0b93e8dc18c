#pragma once

#include "workbench/SymmetricTextJob.h"

// Encrypts the plain-text pane into the cipher-text pane.
class SY_ENCRPT : public TSymmetricTextJob {
public:
    explicit SY_ENCRPT(TVkDE& window) : TSymmetricTextJob(window, true) {}
};
