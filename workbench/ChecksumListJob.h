#pragma once

#include "workbench/JobRequests.h"
#include "workbench/WorkbenchJob.h"

// Checks every file that the request's checksum lists name and shows one row per file in the
// checksum-list table, then the counts in the log.
class TChecksumListJob : public TWorkbenchJob {
public:
    TChecksumListJob(const TPageViews& views, TChecksumResults& results,
                     const TVerifyListsRequest& request);

private:
    void DoWork() override;
    QString Activity() const override;

    TChecksumResults& results_;
    const QStringList lists_;
};
