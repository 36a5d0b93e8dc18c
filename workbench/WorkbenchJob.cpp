/*
 * Carries a workbench job's output from its thread to the page's log and progress group. Every
 * update from the job thread is wrapped in Post. ForEachFile walks the selection and hands each
 * step a watcher, which checks for a cancel, throttles, and turns the bytes read into a bar
 * position and a speed text. The Show* overrides end the job's run by putting the caption back to
 * "Complete" with an empty bar.
 */
#include "workbench/WorkbenchJob.h"

#include <QFileInfo>

void TWorkbenchJob::Log(const QString& line) const {
    // The log is captured by reference and the line by value, because the lambda runs later on the
    // UI thread.
    Post([&log = log_, line] { log.Log(line); });
}

void TWorkbenchJob::AddLogLine(const QString& line) const {
    Post([&log = log_, line] { log.AddLogLine(line); });
}

void TWorkbenchJob::ClearLog() const {
    Post([&log = log_] { log.ClearLog(); });
}

void TWorkbenchJob::SetProgress(int value) const {
    Post([&progress = progress_, value] { progress.ShowProgress(value); });
}

void TWorkbenchJob::SetProgressText(const QString& text) const {
    Post([&progress = progress_, text] { progress.ShowProgressText(text); });
}

void TWorkbenchJob::ShowFileDone(int index) const {
    // For example, index 1 of 4 files gives (100 + 100) / 4 = 50.
    SetProgress(FileJobProgress(index, static_cast<int>(files_.size())));
}

void TWorkbenchJob::AddFileStartLines(const QString& heading, const QString& input) const {
    AddLogLine(heading);
    AddLogLine(input);
}

void TWorkbenchJob::AddFileDoneLines(const QString& output) const {
    AddLogLine(QStringLiteral("Succes! Was created:"));
    AddLogLine(output);
}

TProgressStream::TWatcher TWorkbenchJob::Watcher(int index, TSelectionBytes bytes,
                                                 std::shared_ptr<const TStopwatch> stopwatch) {
    // The watcher is copied into the stream, so the shared pointer keeps one throttle per file.
    auto throttle = std::make_shared<TProgressThrottle>();
    const auto count = static_cast<int64_t>(files_.size());
    return [this, index, bytes, count, throttle, stopwatch = std::move(stopwatch)](int64_t position,
                                                                                   int64_t size) {
        // The cancel is checked on every chunk before throttling, so a cancel is seen even when no
        // update is due.
        CheckCancelled();
        if (!throttle->Due())
            return;
        // For example, at index 1 of 4 with 50 of 200 bytes read, within is 25 and the bar is (100
        // + 25) / 4 = 31.
        const int64_t within = size > 0 ? position * 100 / size : 0;
        SetProgress(static_cast<int>((index * 100 + within) / count));
        SetProgressText(ProgressText(bytes.before + position, bytes.total, stopwatch->Seconds()));
    };
}

void TWorkbenchJob::ForEachFile(const TFileStep& step) {
    TSelectionBytes bytes = {0, 0};
    for (const QString& file : files_)
        bytes.total += QFileInfo(file).size();
    // The speed counts from the job's start, over every file.
    const auto stopwatch = std::make_shared<const TStopwatch>();
    for (int i = 0; i < files_.size(); ++i) {
        step(i, files_[i], Watcher(i, bytes, stopwatch));
        bytes.before += QFileInfo(files_[i]).size();
        // A file only counts as done once its step returns. A cancel thrown inside a step leaves
        // ReportCancelled the earlier count.
        filesDone_ = i + 1;
    }
}

void TWorkbenchJob::ReportFailure(const QString& message) {
    Log(message);
}

void TWorkbenchJob::ReportCancelled() {
    if (files_.isEmpty())
        Log(QStringLiteral("Cancelled"));
    else
        Log(QStringLiteral("Cancelled: %1 of %2 files done").arg(filesDone_).arg(files_.size()));
}

void TWorkbenchJob::ShowWaiting() {
    progress_.ShowProgressText(QStringLiteral("waiting"));
}

void TWorkbenchJob::ShowStarted() {
    progress_.ShowCaption(Activity());
    progress_.ShowProgressText({});
}

// However the job ended, its group reads "Complete" again over an empty bar.
void TWorkbenchJob::ShowFinished() {
    progress_.ShowCaption(QStringLiteral("Complete"));
    progress_.ShowProgress(0);
    progress_.ShowProgressText({});
}
