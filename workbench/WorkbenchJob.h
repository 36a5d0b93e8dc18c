#pragma once

#include "platform/ProgressStream.h"
#include "ui/Job.h"
#include "ui/JobProgress.h"
#include "workbench/JobViews.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

// A job of the workbench. Its work runs on the job's thread; every change to its views (log
// panel, panes, progress) is posted to the UI thread in order. A failure is logged as a selected
// line in place of the closing line, a cancel as "Cancelled" with the files done. While it runs
// its page's progress group says what it does; once it ended the bar is empty again.
class TWorkbenchJob : public TJob {
protected:
    // `views`: the log and the progress of the job's page. `files`: the selection of a file job,
    // none for a text job.
    TWorkbenchJob(const TPageViews& views, QThread::Priority priority, QStringList files = {})
        : TJob(views.host, priority), log_(views.log), progress_(views.progress),
          files_(std::move(files)) {}

    // Job thread: the log panel and the page's progress, as posted updates.
    void Log(const QString& line) const;
    void AddLogLine(const QString& line) const;
    void ClearLog() const;
    void SetProgress(int value) const;
    void SetProgressText(const QString& text) const;

    // Job thread: the work on one file, reading its input through a stream made with the
    // watcher; `index` is the file's place in the selection.
    using TFileStep =
        std::function<void(int index, const QString& file, const TProgressStream::TWatcher& watch)>;
    // Runs the step on every selected file in turn; the progress text follows the bytes read
    // over the whole selection, and the bar moves within each file. A cancel stops the step at
    // its next chunk.
    void ForEachFile(const TFileStep& step);
    // Sets the bar to where it stands once file `index` is done.
    void ShowFileDone(int index) const;
    // Job thread: the four log lines of a file: the heading and the input as the file starts,
    // so that a long file shows what it is while it runs, then "Succes! Was created:" and the
    // output once it is done.
    void AddFileStartLines(const QString& heading, const QString& input) const;
    void AddFileDoneLines(const QString& output) const;

    void ReportFailure(const QString& message) override;
    void ReportCancelled() override;
    void ShowWaiting() override;
    void ShowStarted() override;
    void ShowFinished() override;

    // What the job does, as its page's progress group says while it runs: "Encrypting files".
    virtual QString Activity() const = 0;

private:
    struct TSelectionBytes {
        int64_t before; // in the files done
        int64_t total;
    };
    TProgressStream::TWatcher Watcher(int index, TSelectionBytes bytes,
                                      std::shared_ptr<const TStopwatch> stopwatch);

    // Posted updates only: the host, which owns the views, exists whenever they run.
    TJobLog& log_;
    TJobProgressView& progress_;
    const QStringList files_;
    int filesDone_ = 0;
};

// A file job's progress position once file `index` (zero-based) of `count` is done.
constexpr int FileJobProgress(int index, int count) {
    return (index * 100 + 100) / count;
}
