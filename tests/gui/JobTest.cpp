// The job base: steps handed to the UI thread one at a time, priorities, failures, clean-up.
#include "ui/Job.h"
#include "platform/Exceptions.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// Shared by every job a test starts; ended counts destructors run, which is how the tests know a
// job has deleted itself.
struct TJobRecord {
    QStringList log;
    int ended = 0;
    bool offUiThread = false;
    QThread::Priority priority = QThread::InheritPriority;
};

class TTestJob : public TJob {
public:
    TTestJob(QObject* ui, const QComboBox* priority, TJobRecord& record,
             std::function<void(TJobRecord&)> work)
        : TJob(ui, priority), record_(record), work_(std::move(work)) {}
    ~TTestJob() override { ++record_.ended; }

private:
    // Notes whether it runs off the UI thread and which priority the job had, then does the test's
    // work.
    void DoWork() override {
        Check();
        record_.priority = priority();
        work_(record_);
    }
    void ReportFailure(const QString& message) override {
        Check();
        record_.log << "failed: " + message;
    }
    // The |= keeps the flag set once any call has come from another thread.
    void Check() { record_.offUiThread |= QThread::currentThread() != qApp->thread(); }

    TJobRecord& record_;
    std::function<void(TJobRecord&)> work_;
};

// True once the given number of jobs have been destroyed, within five seconds.
bool WaitForEnd(const TJobRecord& record, int jobs) {
    return QTest::qWaitFor([&] { return record.ended == jobs; }, 5000);
}

TEST(Job, WorksOnTheUiThreadWithThePriorityOfItsComboAndDeletesItself) {
    QComboBox priority;
    priority.addItems({"Idle", "Lowest", "Lower", "Normal", "Higher", "Highest", "TimeCritical"});
    QObject ui;
    TJobRecord record;
    // Two priority indexes one after another; the wait counts all jobs ended so far, one after the
    // first and two after the second.
    for (const int index : {1, 5}) {
        priority.setCurrentIndex(index);
        TJob::Start<TTestJob>(&ui, &priority, record, [](TJobRecord& r) { r.log << "work"; });
        ASSERT_TRUE(WaitForEnd(record, index == 1 ? 1 : 2));
        EXPECT_EQ(record.priority, PriorityFromIndex(index));
    }
    EXPECT_EQ(record.log, QStringList({"work", "work"}));
    EXPECT_FALSE(record.offUiThread);
}

TEST(Job, AFailedStepEndsTheJobAndItsMessageIsReported) {
    QObject ui;
    TJobRecord record;
    TJob::Start<TTestJob>(&ui, nullptr, record, [](TJobRecord& r) {
        r.log << "started";
        throw EFOpenError("/gone");
    });
    ASSERT_TRUE(WaitForEnd(record, 1));
    EXPECT_EQ(record.log, QStringList({"started", "failed: Cannot open file /gone"}));
    EXPECT_FALSE(record.offUiThread);
}

TEST(Job, StepsOfQuickJobsRunOneAtATimeInTheOrderRequested) {
    QObject ui;
    TJobRecord record;
    constexpr int kJobs = 4;
    // Each step sleeps between begin and end, so steps that overlapped would put two begins next
    // to each other in the log.
    for (int i = 0; i < kJobs; ++i)
        TJob::Start<TTestJob>(&ui, nullptr, record, [](TJobRecord& r) {
            r.log << "begin";
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            r.log << "end";
        });
    ASSERT_TRUE(WaitForEnd(record, kJobs));
    ASSERT_EQ(record.log.size(), 2 * kJobs);
    for (int i = 0; i < kJobs; ++i) {
        EXPECT_EQ(record.log[2 * i], "begin");
        EXPECT_EQ(record.log[2 * i + 1], "end");
    }
}

TEST(Job, NoStepRunsOnceItsUiObjectIsGone) {
    auto* ui = new QObject;
    TJobRecord record;
    TJob::Start<TTestJob>(ui, nullptr, record, [](TJobRecord& r) { r.log << "work"; });
    // Deleting the UI object before the job's step comes up must stop the step but still let the
    // job delete itself.
    delete ui;
    ASSERT_TRUE(WaitForEnd(record, 1));
    EXPECT_TRUE(record.log.isEmpty());
}

} // namespace
