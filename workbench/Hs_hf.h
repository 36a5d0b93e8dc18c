#pragma once

#include "app/DigestFiles.h"
#include "workbench/JobRequests.h"
#include "workbench/WorkbenchJob.h"

#include <optional>
#include <vector>

// The algorithms of the "Hashing files" page, by item of rgHFHA.
std::span<const velapp::HashAlgorithm> FileHashAlgorithms();

// Hashes the request's files with its algorithm, and with those checked besides it, and writes
// each digest into a digest file beside its source, reporting in the Results and Hash panes. A
// file is compared with an expected checksum when one is given.
class HS_HF : public TWorkbenchJob {
public:
    HS_HF(const TPageViews& views, THashFileResults& results, const THashFilesRequest& request);

private:
    void DoWork() override;
    QString Activity() const override;

    // The digest texts of one file, by algorithm of algorithms_; the file is read once for each.
    std::vector<QString> FileDigests(const QString& name,
                                     const TProgressStream::TWatcher& watch) const;
    bool MatchesExpected(const std::vector<QString>& digests) const;
    void ShowExpectedChecksumLine(bool match) const;

    THashFileResults& results_;
    // The one chosen in rgHFHA first.
    std::vector<velapp::HashAlgorithm> algorithms_;
    std::optional<TExpectedChecksum> expected_;
    int fileCount_;
};
