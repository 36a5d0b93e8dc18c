#pragma once

#include "app/DigestFiles.h"
#include "workbench/JobRequests.h"
#include "workbench/WorkbenchJob.h"

// The algorithms of the "Hashing files" page, by item of rgHFHA.
std::span<const velapp::HashAlgorithm> FileHashAlgorithms();

// Hashes the request's files with its algorithm and writes each digest into a digest file
// beside its source, reporting in the Results and Hash panes.
class HS_HF : public TWorkbenchJob {
public:
    HS_HF(const TPageViews& views, THashFileResults& results, const THashFilesRequest& request);

private:
    void DoWork() override;
    QString Activity() const override;

    THashFileResults& results_;
    int algorithm_;
};
