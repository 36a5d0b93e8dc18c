#pragma once

#include "workbench/WorkbenchJob.h"

#include <QString>

#include <functional>

class QProgressBar;
class TFileDialog;

// Encrypts or decrypts every file chosen in a page's selection dialog, writing each result
// beside its source. The job empties the log panel, adds four lines per file, moves the page's
// progress bar after each, and closes with a selected line. A file that fails ends the job
// there, its error logged in place of the closing line.
class TFileJob : public TWorkbenchJob {
protected:
    TFileJob(TVkDE& window, const QComboBox* priority, const TFileDialog& selection,
             QProgressBar& progress, bool encrypt)
        : TWorkbenchJob(window, priority), selection_(selection), progress_(progress),
          encrypt_(encrypt) {}

    // Processes one input file and returns the name of the file written.
    using TFileStep = std::function<QString(const QString& input)>;

    // Runs `step` on each selected file in the dialog's order, then logs `closingLine`.
    void ProcessSelection(const TFileStep& step, const QString& closingLine);

    bool Encrypting() const { return encrypt_; }

private:
    const TFileDialog& selection_;
    QProgressBar& progress_;
    bool encrypt_;
};

// Decryption writes under the source's name less its last extension: everything from the last
// full stop after the last folder separator is dropped; a name without one stays as it is.
QString DecryptedFileName(const QString& source);
