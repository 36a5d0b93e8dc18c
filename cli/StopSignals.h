#pragma once

#include <array>
#include <csignal>

namespace velcli {

// Raised at the next chunk of file work once a stop signal arrived. Not a std::exception:
// the file loop must not take it for one file's failure and go on with the next.
struct Interrupted {
    int signal;
    // What a shell expects of a program a signal stopped: 128 plus the signal's number.
    int ShellStatus() const { return 128 + signal; }
};

// While it lives, the stop signals only note that the command is to stop: SIGINT and SIGQUIT
// from the keyboard, SIGTERM, and SIGHUP when the terminal closes. File work then stops at its
// next chunk, its temporary output removed by the unwinding.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    static constexpr std::array kSignals = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

private:
    std::array<struct sigaction, kSignals.size()> previous_ = {};
};

// Raises Interrupted when a stop signal arrived.
void StopIfSignalled();

} // namespace velcli
