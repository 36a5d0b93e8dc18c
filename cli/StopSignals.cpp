#include "cli/StopSignals.h"

namespace velcli {

namespace {

volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void NoteStopSignal(int signal) {
    gStopSignal = signal;
}

} // namespace

StopSignals::StopSignals() {
    gStopSignal = 0;
    struct sigaction noting = {};
    noting.sa_handler = NoteStopSignal;
    sigemptyset(&noting.sa_mask);
    sigaction(SIGINT, &noting, &previousInterrupt_);
    sigaction(SIGTERM, &noting, &previousTerminate_);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &previousInterrupt_, nullptr);
    sigaction(SIGTERM, &previousTerminate_, nullptr);
}

void StopIfSignalled() {
    if (gStopSignal != 0)
        throw Interrupted{gStopSignal};
}

} // namespace velcli
