/*
 * Asks for passphrases on the controlling terminal with echo off, and reports whether standard
 * error is a terminal and how wide it is. Echo is switched off by a scoped guard that also
 * installs handlers for the ending signals, so the terminal's modes come back even when the
 * program is killed while waiting for input.
 */
#include "cli/Terminal.h"

#include "cli/ExitStatus.h"

#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace velcli {

namespace {

// What a signal handler needs to give the terminal its echo back before the program dies.
volatile sig_atomic_t gEchoOffFd = -1;
// Filled by tcgetattr before gEchoOffFd is set, so the handler restores only modes that were
// actually read.
termios gSavedModes{};
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void RestoreEchoAndDie(int signal) {
    if (gEchoOffFd >= 0)
        ::tcsetattr(gEchoOffFd, TCSAFLUSH, &gSavedModes);
    // Restores the default action and raises the signal again, so the process still dies of that
    // signal, with the status a shell expects.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Echo off for its lifetime, restored on every way out, a deadly signal included.
class EchoOff {
public:
    explicit EchoOff(int fd) : fd_(fd) {
        if (::tcgetattr(fd, &gSavedModes) != 0)
            throw UsageError("cannot switch off the terminal's echo");
        termios quiet = gSavedModes;
        // Only the echo flags are cleared. Canonical line input stays on, so reading waits for the
        // line to be ended.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
        // The handlers go in before echo is switched off, so there is never a moment with echo off
        // and no way to restore it.
        gEchoOffFd = fd;
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
            previous_[i] = std::signal(kEndingSignals[i], RestoreEchoAndDie);
        ::tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    ~EchoOff() {
        ::tcsetattr(fd_, TCSAFLUSH, &gSavedModes);
        gEchoOffFd = -1;
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
            std::signal(kEndingSignals[i], previous_[i]);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int fd_;
    void (*previous_[std::size(kEndingSignals)])(int) = {};
};

void WriteText(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A failed or empty write just stops: a prompt that cannot be shown does not fail the
        // asking.
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

// The controlling terminal, whatever the standard streams are.
TerminalPrompt::TerminalPrompt() : terminal_(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {}

bool TerminalPrompt::Available() {
    return terminal_.Fd() >= 0;
}

Passphrase TerminalPrompt::Ask(const std::string& prompt) {
    if (!Available())
        throw UsageError("no terminal to ask on");
    std::string line;
    line.reserve(1024);
    {
        const EchoOff quiet(terminal_.Fd());
        WriteText(terminal_.Fd(), prompt);
        // Reads one byte at a time up to a newline or carriage return, which is not kept; end of
        // input or a read error also ends the line.
        for (char c; ::read(terminal_.Fd(), &c, 1) == 1 && c != '\n' && c != '\r';)
            line += c;
    }
    // The Enter key was not echoed, so a newline is written once echo is back, keeping later
    // output off the prompt's line.
    WriteText(terminal_.Fd(), "\n");
    return Passphrase(std::move(line));
}

void TerminalPrompt::Tell(const std::string& line) {
    if (Available())
        WriteText(terminal_.Fd(), line + "\n");
}

bool StandardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

int StandardErrorColumns() {
    winsize size{};
    // Falls back to 80 columns when standard error is not a terminal or reports a width of zero.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

} // namespace velcli
