#pragma once

#include <csignal>

namespace velcli {

// Raised at the next chunk of file work once SIGINT or SIGTERM arrived. Not a std::exception:
// the file loop must not take it for one file's failure and go on with the next.
struct Interrupted {
    int signal;
    // What a shell expects of a program a signal stopped: 128 plus the signal's number.
    int ShellStatus() const { return 128 + signal; }
};

// While it lives, SIGINT and SIGTERM only note that the user wants the command stopped; file
// work then stops at its next chunk, its temporary output removed by the unwinding.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction previousInterrupt_ = {};
    struct sigaction previousTerminate_ = {};
};

// Raises Interrupted when a stop signal arrived.
void StopIfSignalled();

} // namespace velcli
