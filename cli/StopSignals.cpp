/*
 * Installs handlers that only record a stop signal, puts back the previous handlers on
 * destruction, and lets file work poll for a recorded signal and unwind by throwing Interrupted.
 */
#include "cli/StopSignals.h"

namespace velcli {

namespace {

volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void NoteStopSignal(int signal) {
    gStopSignal = signal;
}

} // namespace

StopSignals::StopSignals() {
    // Cleared first, so a signal recorded during an earlier instance does not stop this one.
    gStopSignal = 0;
    struct sigaction noting = {};
    noting.sa_handler = NoteStopSignal;
    sigemptyset(&noting.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &noting, &previous_[i]);
}

StopSignals::~StopSignals() {
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &previous_[i], nullptr);
}

void StopIfSignalled() {
    if (gStopSignal != 0)
        throw Interrupted{gStopSignal};
}

} // namespace velcli
