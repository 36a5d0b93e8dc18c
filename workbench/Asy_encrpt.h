#pragma once

#include "workbench/AsymmetricTextJob.h"

// RSA-encrypts the plain-text pane into the cipher-text pane.
class ASY_ENCRPT : public TAsymmetricTextJob {
public:
    ASY_ENCRPT(const TPageViews& views, TTextPanes& panes, const TAsymmetricRequest& request)
        : TAsymmetricTextJob(views, panes, request, true) {}
};
