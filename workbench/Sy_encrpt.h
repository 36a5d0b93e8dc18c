#pragma once

#include "workbench/SymmetricTextJob.h"

// Encrypts the plain-text pane into the cipher-text pane.
class SY_ENCRPT : public TSymmetricTextJob {
public:
    SY_ENCRPT(const TPageViews& views, TTextPanes& panes, const TSymmetricRequest& request)
        : TSymmetricTextJob(views, panes, request, true) {}
};
