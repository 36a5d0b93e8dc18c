#pragma once

#include <QObject>

#include <array>
#include <csignal>

class QSocketNotifier;

// How a program of windows ends with its session. SIGHUP (its terminal or session gone) and
// SIGTERM (a kill, the session's end) end the message loop with the shell's 128 + signal, once
// every running job has stopped; the session manager's call before the session ends stops the
// jobs too. A stopped job removes its unfinished output, as a cancelled one does, and nothing
// is asked: there may be no one left to answer. One lives in a program, while it runs.
class TSessionEnd : public QObject {
    Q_OBJECT
public:
    TSessionEnd();
    ~TSessionEnd() override;
    TSessionEnd(const TSessionEnd&) = delete;
    TSessionEnd& operator=(const TSessionEnd&) = delete;

    static constexpr std::array kSignals = {SIGHUP, SIGTERM};

private:
    void SignalArrived();

    QSocketNotifier* notifier_;
    std::array<struct sigaction, kSignals.size()> previous_ = {};
};
