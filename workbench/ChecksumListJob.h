#pragma once

#include "workbench/JobRequests.h"
#include "workbench/WorkbenchJob.h"

#include <string>
#include <utility>
#include <vector>

// Checks every file that the request's checksum lists name and shows one row per file in the
// checksum-list table, then the counts in the log.
class TChecksumListJob : public TWorkbenchJob {
public:
    TChecksumListJob(const TPageViews& views, TChecksumResults& results,
                     const TVerifyListsRequest& request);

protected:
    // Job thread: the files of lists already read, each a name and its text.
    void CheckListTexts(const std::vector<std::pair<QString, std::string>>& lists);
    // Job thread: a list's bytes, read once.
    static std::string ListText(const QString& listName);

private:
    void DoWork() override;
    QString Activity() const override;

    TChecksumResults& results_;
    const QStringList lists_;
};
