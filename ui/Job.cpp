#include "ui/Job.h"

#include "ui/ErrorGuard.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QMetaObject>

#include <array>
#include <exception>

namespace {

// The UI object went away before it could run a step: the job has nobody left to work for.
struct TJobAbandoned {};

} // namespace

QThread::Priority PriorityFromIndex(int index) {
    static constexpr std::array kPriorities = {
        QThread::IdlePriority,        QThread::LowestPriority, QThread::LowPriority,
        QThread::NormalPriority,      QThread::HighPriority,   QThread::HighestPriority,
        QThread::TimeCriticalPriority};
    if (index < 0 || index >= static_cast<int>(kPriorities.size()))
        return QThread::NormalPriority;
    return kPriorities[static_cast<std::size_t>(index)];
}

TJob::TJob(QObject* ui, const QComboBox* priority) : ui_(ui), priority_(priority) {}

void TJob::Begin() {
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    start();
}

void TJob::Synchronize(const std::function<void()>& step) {
    bool ran = false;
    std::exception_ptr error;
    // The application object outlives every window, so the call is always delivered; whether
    // the UI object still exists is checked on its own thread, where it is deleted.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            if (!ui_)
                return;
            ran = true;
            try {
                step();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (!ran)
        throw TJobAbandoned{};
    if (error)
        std::rethrow_exception(error);
}

void TJob::Execute() {
    if (priority_)
        Synchronize([this] { ApplyPriority(); });
    Synchronize([this] { DoWork(); });
}

void TJob::ApplyPriority() {
    setPriority(PriorityFromIndex(priority_->currentIndex()));
}

void TJob::run() {
    std::exception_ptr failure;
    try {
        Execute();
        return;
    } catch (const TJobAbandoned&) {
        return;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        Synchronize([&] { ReportFailure(ExceptionMessage(failure)); });
    } catch (...) {
        // The UI object is gone, or reporting itself failed: there is nowhere left to tell.
    }
}
