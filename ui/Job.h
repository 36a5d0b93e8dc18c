#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

class QComboBox;
class QWidget;
class TPrompts;

// A Priority combo's entries: "Idle", "Lowest", "Lower", "Normal", "Higher", "Highest",
// "TimeCritical", and its hint.
QStringList PriorityItems();
QString PriorityHint();
// The thread priority of a Priority combo's entry, in the order of PriorityItems.
QThread::Priority PriorityFromIndex(int index);
QThread::Priority PriorityOf(const QComboBox& priority);

// Raised on a job's thread at its next step once the job was cancelled.
struct TJobCancelled {};

// A background job: its work runs on its own thread with the inputs it was given when it was
// started, and reads no control. What the window should show goes to the UI thread as queued
// updates, applied in the order posted and only while the job's window exists. Jobs of one
// window run one at a time in the order started (TJobQueue).
//
// A job that fails reports its error's message (ReportFailure) as its last update; a cancelled
// one reports that instead (ReportCancelled). No exception leaves the job's thread.
class TJob : public QThread {
    Q_OBJECT
public:
    // Creates a job and queues it on its window's queue; the caller keeps no reference.
    template <class Job, class... Args> static void Start(Args&&... args) {
        Enqueue(std::make_unique<Job>(std::forward<Args>(args)...));
    }

    QObject* Host() const { return host_; }
    // From any thread: the job stops at its next step.
    void Cancel() { cancelled_ = true; }

protected:
    TJob(QObject* host, QThread::Priority priority);

    // Job thread: raises TJobCancelled once the job was cancelled.
    void CheckCancelled() const;
    bool Cancelled() const { return cancelled_; }
    // Job thread: runs the update on the UI thread after the updates posted before it. The
    // update is dropped when the window has gone.
    void Post(std::function<void()> update) const;

    // Job thread.
    virtual void DoWork() = 0;
    virtual void ReportFailure(const QString& message) = 0;
    virtual void ReportCancelled() = 0;
    // UI thread: the job was queued behind another and waits its turn; it starts; it ended,
    // after every update it posted, or was dropped while it waited.
    virtual void ShowWaiting() {}
    virtual void ShowStarted() {}
    virtual void ShowFinished() {}

private:
    friend class TJobQueue;
    static void Enqueue(std::unique_ptr<TJob> job);
    void Begin(std::function<void()> ended);
    void run() final;
    void Execute();

    QPointer<QObject> host_;
    QThread::Priority priority_;
    std::atomic<bool> cancelled_ = false;
    std::function<void()> ended_;
};

// The jobs of one window: the one that works and those waiting behind it. A child of the
// window; when the window goes, the working job is cancelled and waited for (it ends at its
// next step) and the waiting ones are dropped. UI thread only.
class TJobQueue : public QObject {
    Q_OBJECT
public:
    // The queue of `host`, made on first use.
    static TJobQueue& Of(QObject* host);
    ~TJobQueue() override;

    void Enqueue(std::unique_ptr<TJob> job);
    // Stops the working job at its next step and drops the waiting ones.
    void Cancel();
    // Cancels the jobs of every window and waits until the running ones have ended.
    static void EndAll();
    bool Busy() const { return running_ != nullptr; }
    int Waiting() const { return static_cast<int>(waiting_.size()); }
    // A job runs or waits: what Cancel can stop.
    bool Active() const { return Busy() || !waiting_.empty(); }

signals:
    // A job started or ended, or jobs were queued or dropped.
    void Changed();

private:
    explicit TJobQueue(QObject* host);
    // Drops the waiting jobs and waits for the working one, cancelled, to end.
    void StopAndWait();
    void StartNext();
    void Ended(const TJob* job);

    std::unique_ptr<TJob> running_;
    std::deque<std::unique_ptr<TJob>> waiting_;
};

// Whether `host` may close: when its jobs run or wait, only once the user says yes to
// `question`, and then they are cancelled.
bool ConfirmClosingCancelsJobs(QObject* host, TPrompts& prompts, const QString& question);

// Escape in `window` cancels its jobs once the user says yes to "Cancel the running job?", No
// being the default: a key pressed for a drop-down or a dialog must not end a long job. Nothing
// is asked while no job runs or waits.
void AddEscapeCancelsJobs(QWidget* window, TPrompts& prompts);
