#pragma once

#include "workbench/WorkbenchJob.h"

#include <string>

class QPlainTextEdit;

// Logged when a job's text is not UTF-8; the pane keeps its bytes for saving.
inline constexpr char kNotUtf8Text[] =
    "The text is not UTF-8: shown as best it can be; saved unchanged, it keeps its bytes";

// Encrypts a page's plain-text pane into its cipher-text pane, or decrypts the cipher-text pane
// back into the plain-text pane, logging the direction and "Complete!". A text that cannot be
// processed leaves the target pane as it was and its error is logged in place of "Complete!".
class TTextJob : public TWorkbenchJob {
protected:
    TTextJob(TVkDE& window, const QComboBox* priority, QPlainTextEdit& plain,
             QPlainTextEdit& cipher, bool encrypt)
        : TWorkbenchJob(window, priority), plain_(plain), cipher_(cipher), encrypt_(encrypt) {}

    // The source pane's text string made into the target's, in the job's direction.
    virtual std::string Transform(const std::string& source) = 0;

    bool Encrypting() const { return encrypt_; }

private:
    void DoWork() final;

    QPlainTextEdit& plain_;
    QPlainTextEdit& cipher_;
    bool encrypt_;
};
