#pragma once

#include "workbench/SymmetricTextJob.h"

// Decrypts the cipher-text pane into the plain-text pane.
class SY_DECRCT : public TSymmetricTextJob {
public:
    SY_DECRCT(const TPageViews& views, TTextPanes& panes, const TSymmetricRequest& request)
        : TSymmetricTextJob(views, panes, request, false) {}
};
