#pragma once

#include "workbench/WorkbenchJob.h"

// Encrypts the plain-text pane into Base64 cipher text in the cipher-text pane, or decrypts the
// cipher-text pane back into the plain-text pane, with the page's cipher method and
// passphrase. A text the method cannot process leaves the target pane as it was.
class TSymmetricTextJob : public TWorkbenchJob {
protected:
    TSymmetricTextJob(TVkDE& window, bool encrypt)
        : TWorkbenchJob(window, window.SYPr), encrypt_(encrypt) {}

private:
    void DoWork() override;

    bool encrypt_;
};
