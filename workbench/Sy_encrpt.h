#pragma once

#include "workbench/SymmetricTextJob.h"

// Encrypts the plain-text pane into the cipher-text pane.
class SY_ENCRPT : public TSymmetricTextJob {
public:
    SY_ENCRPT(TVkDE& window, const TSymmetricRequest& request)
        : TSymmetricTextJob(window, request, true) {}
};
