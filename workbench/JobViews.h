#pragma once

#include "app/DigestFiles.h"

#include <QString>

#include <string>

class QObject;
struct TChecksumRow;

// What the workbench jobs show, each through a narrow view the window implements. A job calls
// them on the UI thread only: from the updates it posts, in order, and from its Show functions.

// The log panel.
class TJobLog {
public:
    virtual ~TJobLog() = default;
    // Adds the line and shows it.
    virtual void Log(const QString& line) = 0;
    // Adds the line only.
    virtual void AddLogLine(const QString& line) = 0;
    virtual void ClearLog() = 0;
};

// A page's progress: the bar, the text beside it and the caption of their group.
class TJobProgressView {
public:
    virtual ~TJobProgressView() = default;
    virtual void ShowProgress(int value) = 0;
    virtual void ShowProgressText(const QString& text) = 0;
    virtual void ShowCaption(const QString& caption) = 0;
};

// A page's plain-text and cipher-text panes, for a text job's result.
class TTextPanes {
public:
    virtual ~TTextPanes() = default;
    virtual void ShowText(bool cipherPane, const std::string& bytes) = 0;
};

// The Results and Hash panes of the "Hashing files" page.
class THashFileResults {
public:
    virtual ~THashFileResults() = default;
    virtual void ClearHashFileResults() = 0;
    virtual void AddHashFileResult(const QString& line) = 0;
    virtual void ShowFileDigest(const QString& digest) = 0;
    // A digest made of a file, kept for a checksum list.
    virtual void KeepFileChecksum(const QString& file, velapp::HashAlgorithm algorithm,
                                  const QString& digest) = 0;
    // How many of the files hashed have the expected checksum.
    virtual void ShowExpectedChecksumOutcome(velapp::HashAlgorithm algorithm, int matching,
                                             int files) = 0;
};

// The checksum-list table and the counts under it.
class TChecksumResults {
public:
    virtual ~TChecksumResults() = default;
    virtual void ClearChecksumRows() = 0;
    virtual void AddChecksumRow(const TChecksumRow& row) = 0;
    virtual void ShowChecksumSummary(const QString& text) = 0;
};

// What every job of a page reports to. `host` owns the views: its job queue runs the job, and
// once it is gone no update reaches them.
struct TPageViews {
    QObject* host;
    TJobLog& log;
    TJobProgressView& progress;
};
