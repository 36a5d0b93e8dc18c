#pragma once

#include "workbench/WorkbenchJob.h"

// Encrypts or decrypts every file selected in ODSYOF with the page's cipher method and
// passphrase, writing each result beside its source, and reports each file in the log panel
// and on the page's progress bar. A file that fails ends the job there.
class TSymmetricFileJob : public TWorkbenchJob {
protected:
    TSymmetricFileJob(TVkDE& window, bool encrypt)
        : TWorkbenchJob(window, window.SYPr), encrypt_(encrypt) {}

private:
    void DoWork() override;

    bool encrypt_;
};
