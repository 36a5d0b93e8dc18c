/*
 * Turns SIGHUP and SIGTERM into message-loop work through a self-pipe. The handler writes the
 * signal's low byte to the pipe, and a QSocketNotifier on the read end calls SignalArrived.
 * SignalArrived ends all jobs and exits the loop with 128 plus the signal. The constructor saves
 * the previous handlers, and the destructor restores them and closes the pipe. A GUI application's
 * commitDataRequest also ends all jobs.
 */
#include "ui/SessionEnd.h"

#include "ui/Job.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A signal handler may only write to a pipe; the message loop reads the signal from it.
int gSignalPipe[2] = {-1, -1};

extern "C" void WriteSignal(int signal) {
    const auto number = static_cast<unsigned char>(signal);
    // The result is ignored because the handler can do nothing about a failed write. The write end
    // is non-blocking, so a full pipe cannot stall the handler.
    [[maybe_unused]] const ssize_t ignored = ::write(gSignalPipe[1], &number, 1);
}

} // namespace

TSessionEnd::TSessionEnd() {
    // O_NONBLOCK keeps both the handler's write and the notifier's read from blocking. O_CLOEXEC
    // keeps started programs from inheriting the pipe.
    if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("no pipe for the session's end");
    notifier_ = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TSessionEnd::SignalArrived);
    struct sigaction writing = {};
    writing.sa_handler = WriteSignal;
    // SA_RESTART makes system calls that the signal interrupts restart instead of failing with
    // EINTR.
    writing.sa_flags = SA_RESTART;
    sigemptyset(&writing.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &writing, &previous_[i]);
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::commitDataRequest, this,
                [] { TJobQueue::EndAll(); });
}

TSessionEnd::~TSessionEnd() {
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &previous_[i], nullptr);
    ::close(gSignalPipe[0]);
    ::close(gSignalPipe[1]);
    gSignalPipe[0] = gSignalPipe[1] = -1;
}

void TSessionEnd::SignalArrived() {
    unsigned char signal = 0;
    if (::read(gSignalPipe[0], &signal, 1) != 1)
        return;
    TJobQueue::EndAll();
    // For SIGTERM (15), the exit code is 143.
    QCoreApplication::exit(128 + signal);
}
