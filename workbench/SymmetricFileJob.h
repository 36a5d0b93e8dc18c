#pragma once

#include "workbench/FileJob.h"

// A file job of the Symmetric page: the files selected in ODSYOF with the page's cipher method
// and passphrase, named by the method.
class TSymmetricFileJob : public TFileJob {
protected:
    TSymmetricFileJob(TVkDE& window, bool encrypt)
        : TFileJob(window, window.SYPr, *window.ODSYOF, *window.PBSY, encrypt) {}

private:
    void DoWork() override;
};
