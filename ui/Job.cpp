/*
 * Runs background jobs one at a time per window. A job is queued on the TJobQueue that is found,
 * or created, as a direct child of its host. The queue starts the job on its own thread; when run
 * ends, the job posts its ended callback to the UI thread, where the queue waits for the thread,
 * calls ShowFinished, frees the job and starts the next one. Updates and the end notice share the
 * application object's queue, so every update arrives before the end notice. A static list of
 * every queue lets EndAll cancel all of them and wait for them at shutdown.
 */
#include "ui/Job.h"

#include "ui/ErrorGuard.h"
#include "ui/Prompts.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>

#include <array>
#include <exception>
#include <vector>

namespace {

// The application object outlives every window, so a call posted to it is always delivered,
// after the calls posted before it.
void PostToUiThread(std::function<void()> call) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
}

} // namespace

QStringList PriorityItems() {
    return {QStringLiteral("Idle"),        QStringLiteral("Lowest"), QStringLiteral("Lower"),
            QStringLiteral("Normal"),      QStringLiteral("Higher"), QStringLiteral("Highest"),
            QStringLiteral("TimeCritical")};
}

QString PriorityHint() {
    return QStringLiteral("The above the better. But the highest priority blocks the mouse");
}

// Out-of-range indexes, including the -1 of a combo with no current item, fall back to Normal.
// Example: index 3 gives NormalPriority and 6 gives TimeCriticalPriority.
QThread::Priority PriorityFromIndex(int index) {
    static constexpr std::array kPriorities = {
        QThread::IdlePriority,        QThread::LowestPriority, QThread::LowPriority,
        QThread::NormalPriority,      QThread::HighPriority,   QThread::HighestPriority,
        QThread::TimeCriticalPriority};
    if (index < 0 || index >= static_cast<int>(kPriorities.size()))
        return QThread::NormalPriority;
    return kPriorities[static_cast<std::size_t>(index)];
}

QThread::Priority PriorityOf(const QComboBox& priority) {
    return PriorityFromIndex(priority.currentIndex());
}

TJob::TJob(QObject* host, QThread::Priority priority) : host_(host), priority_(priority) {}

void TJob::Enqueue(std::unique_ptr<TJob> job) {
    // Read before the queue takes the job.
    QObject* const host = job->Host();
    TJobQueue::Of(host).Enqueue(std::move(job));
}

void TJob::Begin(std::function<void()> ended) {
    // ended_ is set before start so that run, on the new thread, finds it set.
    ended_ = std::move(ended);
    start(priority_);
}

void TJob::CheckCancelled() const {
    if (cancelled_)
        throw TJobCancelled{};
}

void TJob::Post(std::function<void()> update) const {
    // Whether the window still exists is checked on its own thread, where it is deleted.
    PostToUiThread([host = host_, update = std::move(update)] {
        // The QPointer is copied into the lambda, so the check reads whether the host exists at
        // delivery, not at posting.
        if (host)
            update();
    });
}

void TJob::Execute() {
    // A cancel that came before the thread started stops the job before any work. TJobCancelled
    // from any later CheckCancelled becomes ReportCancelled, and every other exception becomes
    // ReportFailure's message.
    try {
        CheckCancelled();
        DoWork();
    } catch (const TJobCancelled&) {
        ReportCancelled();
    } catch (...) {
        ReportFailure(ExceptionMessage(std::current_exception()));
    }
}

void TJob::run() {
    try {
        Execute();
    } catch (...) {
        // Reporting itself failed (no memory left): there is nothing more to tell.
    }
    // ended_ is posted even when reporting threw, so the queue always learns the job ended and
    // moves on. Since it is posted after every Post from this thread, it runs after all of them.
    PostToUiThread(ended_);
}

namespace {

// Every window's queue, for the end of the session.
std::vector<TJobQueue*>& AllQueues() {
    static std::vector<TJobQueue*> queues;
    return queues;
}

} // namespace

TJobQueue::TJobQueue(QObject* host) : QObject(host) {
    setObjectName(QStringLiteral("JobQueue"));
    AllQueues().push_back(this);
}

TJobQueue& TJobQueue::Of(QObject* host) {
    // Only direct children are searched, so a child widget's own queue is never taken for the
    // host's.
    if (auto* queue = host->findChild<TJobQueue*>(QString(), Qt::FindDirectChildrenOnly))
        return *queue;
    // The new queue's parent is host, which owns it and deletes it along with itself.
    return *new TJobQueue(host);
}

TJobQueue::~TJobQueue() {
    // The queue is removed from the list first, so EndAll never walks a pointer to a destroyed
    // queue.
    std::erase(AllQueues(), this);
    StopAndWait();
}

void TJobQueue::StopAndWait() {
    // Unlike Cancel, this frees the waiting jobs without calling ShowFinished. running_ is not
    // reset here; EndAll resets it, and the destructor frees it with the queue.
    waiting_.clear();
    if (running_) {
        running_->Cancel();
        // wait blocks the UI thread until the job's run returns.
        running_->wait();
    }
}

void TJobQueue::EndAll() {
    for (TJobQueue* queue : AllQueues()) {
        queue->StopAndWait();
        // Once running_ is reset, the ended call the job already posted no longer matches
        // running_, so Ended ignores it.
        queue->running_.reset();
        emit queue->Changed();
    }
}

void TJobQueue::Enqueue(std::unique_ptr<TJob> job) {
    waiting_.push_back(std::move(job));
    // A job queued behind a running one is only told that it waits. An idle queue starts the job
    // at once, so the queue is already Busy when Changed fires.
    if (running_)
        waiting_.back()->ShowWaiting();
    else
        StartNext();
    emit Changed();
}

void TJobQueue::Cancel() {
    // The dropped jobs no longer wait: their pages say so.
    for (const std::unique_ptr<TJob>& dropped : waiting_)
        dropped->ShowFinished();
    waiting_.clear();
    // The running job is only flagged. It stays in running_ until its ended call arrives, so Busy
    // is still true when Cancel returns.
    if (running_)
        running_->Cancel();
    emit Changed();
}

void TJobQueue::StartNext() {
    if (waiting_.empty())
        return;
    running_ = std::move(waiting_.front());
    waiting_.pop_front();
    running_->ShowStarted();
    // The callback holds a QPointer to the queue and the raw job pointer. If the queue is gone,
    // the callback does nothing; Ended compares the pointer so that a stale notice is dropped.
    running_->Begin([queue = QPointer<TJobQueue>(this), job = running_.get()] {
        if (queue)
            queue->Ended(job);
    });
}

void TJobQueue::Ended(const TJob* job) {
    // This drops a notice for a job that is no longer the running one, as after EndAll.
    if (running_.get() != job)
        return;
    // When the notice arrives, run has returned but the thread may still be finishing. The wait
    // lets it end before the QThread is destroyed by the reset.
    running_->wait();
    running_->ShowFinished();
    running_.reset();
    StartNext();
    emit Changed();
}

bool ConfirmClosingCancelsJobs(QObject* host, TPrompts& prompts, const QString& question) {
    TJobQueue& queue = TJobQueue::Of(host);
    // With no job running or waiting, no question is asked, and Cancel then only emits Changed.
    if (queue.Active() && !prompts.Confirm(question))
        return false;
    queue.Cancel();
    return true;
}

void AddEscapeCancelsJobs(QWidget* window, TPrompts& prompts) {
    auto* escape = new QAction(window);
    escape->setObjectName(QStringLiteral("CancelJobs"));
    escape->setShortcut(Qt::Key_Escape);
    // prompts is captured by reference, so it must outlive the window's action.
    QObject::connect(escape, &QAction::triggered, window, [window, &prompts] {
        TJobQueue& queue = TJobQueue::Of(window);
        if (queue.Active() && prompts.Confirm(QStringLiteral("Cancel the running job?"),
                                              TPrompts::TDefaultAnswer::No))
            queue.Cancel();
    });
    window->addAction(escape);
}
