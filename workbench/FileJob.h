#pragma once

#include "workbench/WorkbenchJob.h"

#include <QString>

class TStream;

// Encrypts or decrypts every selected file, writing each result beside its source. The job
// empties the log panel, adds four lines per file, moves the page's progress bar through each
// file, and closes with a selected line. A file that fails ends the job there, its error
// logged in place of the closing line; a cancel discards the file being written.
class TFileJob : public TWorkbenchJob {
protected:
    TFileJob(const TPageViews& views, QThread::Priority priority, QStringList files, bool encrypt)
        : TWorkbenchJob(views, priority, std::move(files)), encrypt_(encrypt) {}

    bool Encrypting() const { return encrypt_; }

private:
    void DoWork() final;
    QString Activity() const final;

    // Job thread: the name one input's result is written under.
    virtual QString OutputName(const QString& input) const = 0;
    // Job thread: raises the error an input meets before any byte of it is read; none here.
    virtual void CheckInput(const QString& input) const;
    // Job thread: the whole input through the job's routine into the output.
    virtual void Process(TStream& input, TStream& output) const = 0;
    virtual QString ClosingLine() const = 0;

    bool encrypt_;
};

// Decryption writes under the source's name less its last extension.
QString DecryptedFileName(const QString& source);
