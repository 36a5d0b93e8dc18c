#pragma once

#include "workbench/WorkbenchJob.h"

#include <string>

// Logged when a job's text is not UTF-8; the pane keeps its bytes for saving.
inline constexpr char kNotUtf8Text[] =
    "The text is not UTF-8: shown as best it can be; saved unchanged, it keeps its bytes";

// Encrypts a page's plain-text pane into its cipher-text pane, or decrypts the cipher-text pane
// back into the plain-text pane, logging the direction and "Complete!". The source text is the
// one the pane held when the job was started. A text that cannot be processed leaves the target
// pane as it was and its error is logged in place of "Complete!".
class TTextJob : public TWorkbenchJob {
protected:
    TTextJob(const TPageViews& views, TTextPanes& panes, QThread::Priority priority, bool encrypt)
        : TWorkbenchJob(views, priority), panes_(panes), encrypt_(encrypt) {}

    // Job thread: the source text string made into the target's, in the job's direction.
    virtual std::string Transform() const = 0;

    bool Encrypting() const { return encrypt_; }

private:
    void DoWork() final;
    QString Activity() const final;

    TTextPanes& panes_;
    bool encrypt_;
};
