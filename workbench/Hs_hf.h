#pragma once

#include "workbench/WorkbenchJob.h"

// Hashes the files selected in ODHSEL with the algorithm of rgHFHA and writes each digest into
// a digest file beside its source, reporting in the Results and Hash panes.
class HS_HF : public TWorkbenchJob {
public:
    explicit HS_HF(TVkDE& window) : TWorkbenchJob(window, nullptr) {}

private:
    void DoWork() override;
};
