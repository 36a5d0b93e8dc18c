#pragma once

#include "workbench/AsymmetricTextJob.h"

// RSA-decrypts the cipher-text pane into the plain-text pane.
class ASY_DECRCT : public TAsymmetricTextJob {
public:
    ASY_DECRCT(const TPageViews& views, TTextPanes& panes, const TAsymmetricRequest& request)
        : TAsymmetricTextJob(views, panes, request, false) {}
};
