#pragma once

#include <QPointer>
#include <QThread>

#include <functional>

class QComboBox;

// The thread priority of a Priority combo's entry: "Idle", "Lowest", "Lower", "Normal",
// "Higher", "Highest", "TimeCritical" in that order.
QThread::Priority PriorityFromIndex(int index);

// A background job: a thread that hands its steps to the UI thread one at a time and waits for
// each. All work, control access and file access therefore happen on the UI thread, and the
// steps of two jobs never overlap. A job deletes itself when its thread has ended.
//
// Steps: ApplyPriority (when the job has a Priority combo), then DoWork. A step that fails ends
// the job; its error's message goes to ReportFailure, so no job fails silently.
class TJob : public QThread {
    Q_OBJECT
public:
    // Creates a job and starts its thread at once; the caller keeps no reference.
    template <class Job, class... Args> static void Start(Args&&... args) {
        (new Job(std::forward<Args>(args)...))->Begin();
    }

protected:
    // Steps run on the thread of `ui` while it exists; `priority` is the job's Priority combo,
    // or none for a job without a priority step.
    TJob(QObject* ui, const QComboBox* priority);

    // Runs the step on the UI thread and waits for it; an error the step raises is raised
    // again here.
    void Synchronize(const std::function<void()>& step);

    virtual void DoWork() = 0;
    // Called on the UI thread with the message of the error that ended the job.
    virtual void ReportFailure(const QString& message) = 0;

private:
    void Begin();
    void run() final;
    void Execute();
    void ApplyPriority();

    QPointer<QObject> ui_;
    const QComboBox* priority_;
};
