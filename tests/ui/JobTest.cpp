// The job base: work off the UI thread with its priority, updates posted in order, one job at a
// time in the order started, a failure reported inside its own job, cancel, and a window that
// goes while its job runs.
#include "ui/Job.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "support/TempDir.h"
#include "ui/SessionEnd.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

namespace {

// Shared by the test thread, the job's worker and the updates it posts; the flags are AND-ed on
// every call, so one call on the wrong thread leaves them false for the rest of the test.
struct TJobRecord {
    QStringList log; // changed by posted updates only, on the UI thread
    bool workOffUiThread = true;
    bool updatesOnUiThread = true;
    // Holds whatever priority the most recent job's DoWork reported, so a test must read it after
    // that job has ended.
    QThread::Priority priority = QThread::InheritPriority;
    // Counted up by each job's destructor; the tests wait on it to know how many jobs are gone,
    // including ones that never ran.
    std::atomic<int> ended = 0;
};

// Runs a supplied lambda as its work and writes every report into the shared record, prefixed with
// its name.
class TTestJob : public TJob {
public:
    using TWork = std::function<void(TTestJob& job)>;

    TTestJob(QObject* host, QThread::Priority priority, TJobRecord& record, QString name,
             TWork work)
        : TJob(host, priority), record_(record), name_(std::move(name)), work_(std::move(work)) {}
    ~TTestJob() override { ++record_.ended; }

    void Line(const QString& text) const {
        // The update captures the record and a finished copy of the line, so when it runs on the
        // UI thread it reads nothing from the job object.
        Post([&record = record_, line = name_ + ": " + text] {
            record.updatesOnUiThread &= QThread::currentThread() == qApp->thread();
            record.log << line;
        });
    }
    // Marks a point where the work may be stopped, by cancel or by its window going; work that
    // never calls it cannot be stopped early.
    void Step() const { CheckCancelled(); }

private:
    void DoWork() override {
        record_.workOffUiThread &= QThread::currentThread() != qApp->thread();
        record_.priority = priority();
        work_(*this);
    }
    void ReportFailure(const QString& message) override { Line("failed: " + message); }
    void ReportCancelled() override { Line("cancelled"); }
    // Written at once rather than posted, so "waiting" lines come before any posted line, as the
    // expected logs show.
    void ShowWaiting() override { record_.log << name_ + ": waiting"; }

    TJobRecord& record_;
    QString name_;
    TWork work_;
};

// qWaitFor runs the event loop while it polls, so posted updates are delivered during the wait;
// gives up after five seconds.
bool WaitForEnd(const TJobRecord& record, int jobs) {
    return QTest::qWaitFor([&] { return record.ended == jobs; }, 5000);
}

void Start(QObject* host, TJobRecord& record, const QString& name, TTestJob::TWork work,
           QThread::Priority priority = QThread::NormalPriority) {
    TJob::Start<TTestJob>(host, priority, record, name, std::move(work));
}

TEST(Job, WorksOffTheUiThreadWithItsPriorityAndPostsItsUpdatesInOrder) {
    QComboBox priority;
    priority.addItems({"Idle", "Lowest", "Lower", "Normal", "Higher", "Highest", "TimeCritical"});
    QObject host;
    TJobRecord record;
    // Index 1 is "Lowest" and 2 is "Lower"; each pass waits for its job to end before reading
    // record.priority, so the value belongs to that pass's job.
    for (const int index : {1, 2}) {
        priority.setCurrentIndex(index);
        Start(
            &host, record, "job",
            [](TTestJob& job) {
                for (int i = 0; i < 100; ++i)
                    job.Line(QString::number(i));
            },
            PriorityOf(priority));
        ASSERT_TRUE(WaitForEnd(record, index));
        EXPECT_EQ(record.priority, PriorityFromIndex(index));
    }
    ASSERT_EQ(record.log.size(), 200);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(record.log[i], "job: " + QString::number(i % 100));
    EXPECT_TRUE(record.workOffUiThread);
    EXPECT_TRUE(record.updatesOnUiThread);
}

// A failure is the failed job's last line, before the lines of the job started after it.
TEST(Job, JobsRunOneAtATimeInTheOrderStartedAndAFailureStaysInsideItsJob) {
    QObject host;
    TJobRecord record;
    // The 20 ms pause keeps "a" running while "b" and "c" are started, so both queue behind it.
    const auto slow = [](TTestJob& job) {
        job.Line("begin");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        job.Line("end");
    };
    Start(&host, record, "a", slow);
    Start(&host, record, "b", [](TTestJob& job) {
        job.Line("begin");
        throw EFOpenError("/gone");
    });
    Start(&host, record, "c", slow);
    // "b" throws, yet its failure line comes before "c" begins, so the queue moves on only after
    // the failure is reported.
    ASSERT_TRUE(WaitForEnd(record, 3));
    EXPECT_EQ(record.log, QStringList({"b: waiting", "c: waiting", "a: begin", "a: end", "b: begin",
                                       "b: failed: Cannot open file /gone", "c: begin", "c: end"}));
}

TEST(Job, CancelStopsTheRunningJobAtItsNextStepAndDropsTheWaitingOnes) {
    QObject host;
    TJobRecord record;
    std::atomic<bool> started = false;
    Start(&host, record, "a", [&](TTestJob& job) {
        job.Line("begin");
        started = true;
        // The loop has no exit of its own; only a stop at job.Step() ends it.
        for (;;) {
            job.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    Start(&host, record, "b", [](TTestJob& job) { job.Line("work"); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 5000));
    TJobQueue& queue = TJobQueue::Of(&host);
    EXPECT_TRUE(queue.Busy());
    // "b" is queued behind the running "a", so exactly one job waits.
    EXPECT_EQ(queue.Waiting(), 1);
    queue.Cancel();
    // Two jobs end although "b" never runs: the waiting job is destroyed without its work, so no
    // "b: work" line appears.
    ASSERT_TRUE(WaitForEnd(record, 2));
    // Busy is polled separately because the queue may still report busy just after the job's
    // destructor runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !queue.Busy(); }, 5000));
    EXPECT_EQ(record.log, QStringList({"b: waiting", "a: begin", "a: cancelled"}));
}

TEST(Job, AJobWhoseWindowGoesEndsAtItsNextStepAndTouchesNothing) {
    // Allocated on the heap so the test can delete the window while its job runs.
    auto* host = new QObject;
    TJobRecord record;
    std::atomic<bool> started = false;
    std::atomic<int> steps = 0;
    Start(host, record, "a", [&](TTestJob& job) {
        started = true;
        for (;; ++steps) {
            job.Line("step");
            job.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 5000));
    // Remembers what had been delivered, so any line posted afterwards is caught below.
    const qsizetype linesShown = record.log.size();
    delete host; // waits for the job's next step
    const int stepsAtEnd = steps;
    EXPECT_EQ(record.ended, 1);
    // Updates posted before the job ended must be dropped with the window, so the log keeps its
    // earlier size.
    QCoreApplication::processEvents(); // delivers whatever the job posted before it ended
    EXPECT_EQ(record.log.size(), linesShown);
    // The step counter no longer moves, so the worker really stopped rather than being left
    // running.
    EXPECT_EQ(steps, stepsAtEnd);
}

// A closed terminal, a kill or the session's end: the message loop ends with the shell's status
// once the running job has stopped, its output never named, and the waiting one is dropped.
TEST(Job, ASessionEndSignalStopsTheJobsFirstAndLeavesNoOutput) {
    // Each signal gets a fresh TSessionEnd, folder, host and record, so one pass cannot leave
    // anything behind for the next.
    for (const int signal : TSessionEnd::kSignals) {
        SCOPED_TRACE(signal);
        const TSessionEnd sessionEnd;
        TempDir dir;
        QObject host;
        TJobRecord record;
        std::atomic<bool> writing = false;
        Start(&host, record, "a", [&](TTestJob& job) {
            // A partly written output file; the empty folder expected at the end shows it is
            // removed, not left under its name.
            TSafeFileStream out(dir.File("out"));
            out.WriteBuffer("the start of the output", 23);
            writing = true;
            for (;;) {
                job.Step();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        Start(&host, record, "b", [](TTestJob& job) { job.Line("work"); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return writing.load(); }, 5000));
        QTimer stuck;
        // A guard in case the loop never ends: after ten seconds it exits with -1, which never
        // equals 128 plus a signal number.
        QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
        stuck.start(10000);
        ::raise(signal);
        // The shell's convention for a process ended by a signal, e.g. SIGTERM, 15, gives 143.
        EXPECT_EQ(QCoreApplication::exec(), 128 + signal);
        // Both jobs have ended: the running one stopped and the waiting one dropped.
        EXPECT_EQ(record.ended, 2);
        EXPECT_FALSE(TJobQueue::Of(&host).Active());
        EXPECT_TRUE(dir.Entries().empty());
    }
}

} // namespace
