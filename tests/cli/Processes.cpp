/*
 * Runs programs as child processes for tests in three ways. The first runs one program with files
 * for its standard streams, in a session of its own. The second joins several programs into a
 * pipeline, and the third puts one on a pseudo-terminal and types answers at its prompts. Each way
 * forks, sets up descriptors and the ProcessSetting in the child, then execs. The parent waits
 * through StatusOf, which turns a signal into 128 plus its number and records peak memory from
 * wait4. The Veltool variants run veltoolPath, which is taken from the VELTOOL_PATH macro.
 */
#include "Processes.h"

#include "support/TempDir.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

std::string FileText(const std::string& name) {
    const auto bytes = ReadAllBytes(name);
    return {bytes.begin(), bytes.end()};
}

// argv[0] points into program's buffer and the rest into the argument strings, ending with a null
// pointer. The pointers stay valid only while program and arguments live, so both must outlast the
// exec call.
std::vector<char*> ArgumentVector(const std::vector<std::string>& arguments, std::string& program) {
    std::vector<char*> argv{program.data()};
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// In the child, before veltool starts.
void EnterSetting(const ProcessSetting& setting) {
    // Setup failures in the child exit with 126, apart from an exec failure's 127. _exit skips the
    // atexit handlers and stdio buffers copied from the parent.
    if (!setting.directory.empty() && ::chdir(setting.directory.c_str()) != 0)
        ::_exit(126);
    if (setting.addressSpaceLimit != 0) {
        // The soft and hard limits are equal, so the program cannot raise its own limit.
        const rlimit limit{setting.addressSpaceLimit, setting.addressSpaceLimit};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(126);
    }
    // Overwrite is set, so a listed variable replaces one of the same name that is already set.
    for (const auto& [name, value] : setting.environment)
        ::setenv(name.c_str(), value.c_str(), 1);
}

int StatusOf(pid_t pid, long* peakKilobytes = nullptr) {
    int raw = 0;
    rusage usage{};
    // Waits again when a signal interrupts the wait.
    while (::wait4(pid, &raw, 0, &usage) < 0 && errno == EINTR) {
    }
    if (peakKilobytes != nullptr)
        *peakKilobytes = usage.ru_maxrss;
    // For example, a process ended by SIGKILL (9) gives 137.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

void Redirect(const std::string& name, int flags, int target) {
    // Mode 0600 applies only when O_CREAT makes a new file.
    const int fd = ::open(name.c_str(), flags, 0600);
    if (fd < 0 || ::dup2(fd, target) < 0)
        ::_exit(126);
    ::close(fd);
}

bool EndsWithPrompt(const std::string& screen, std::size_t from) {
    // At least two bytes must have arrived since the last answer (`from`). This keeps a prompt
    // already answered from being answered again before new output comes: with from 20 and a
    // 21-byte screen, the result is false.
    return screen.size() >= from + 2 && screen.compare(screen.size() - 2, 2, ": ") == 0;
}

// Reads the terminal until the child closes it, typing the answers at the prompts.
std::string Converse(int master, const std::vector<std::string>& answers) {
    std::string screen;
    std::size_t answered = 0;
    std::size_t seenUpTo = 0;
    // One overall 20-second limit for the whole conversation.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        // Answers are typed one per prompt, in order. seenUpTo then marks the screen length at the
        // moment of the answer.
        if (answered < answers.size() && EndsWithPrompt(screen, seenUpTo)) {
            const std::string line = answers[answered++] + "\n";
            if (::write(master, line.data(), line.size()) < 0)
                break;
            seenUpTo = screen.size();
        }
        pollfd ready{master, POLLIN, 0};
        // The one-second poll timeout lets the deadline be checked at least about once a second
        // even when nothing is written.
        if (std::chrono::steady_clock::now() > deadline || ::poll(&ready, 1, 1000) < 0)
            break;
        if (ready.revents == 0)
            continue;
        char chunk[4096];
        const ssize_t got = ::read(master, chunk, sizeof chunk);
        // A read of 0 bytes also ends the loop.
        if (got <= 0)
            break; // EIO once the child has closed the terminal
        screen.append(chunk, static_cast<std::size_t>(got));
    }
    return screen;
}

TerminalSession RunChildOnTerminal(const std::function<void()>& child,
                                   const std::vector<std::string>& answers) {
    int master = -1;
    // forkpty makes the pseudo-terminal the child's controlling terminal and its three standard
    // streams; master is the parent's end.
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0)
        throw std::runtime_error("forkpty failed");
    if (pid == 0) {
        // The child function normally execs or exits. If it returns, the child exits with 127.
        child();
        ::_exit(127);
    }
    TerminalSession session;
    session.screen = Converse(master, answers);
    ::close(master);
    session.status = StatusOf(pid);
    return session;
}

std::string veltoolPath = VELTOOL_PATH;

} // namespace

ProcessResult RunVeltool(const std::vector<std::string>& arguments, const std::string& input,
                         const ProcessSetting& setting) {
    return RunProgram(veltoolPath, arguments, input, setting);
}

ProcessResult RunProgram(std::string program, const std::vector<std::string>& arguments,
                         const std::string& input, const ProcessSetting& setting) {
    // The same run with a callback that does nothing.
    return RunProgramWhile(
        std::move(program), arguments, setting, [](pid_t) {}, input);
}

ProcessResult RunVeltoolWhile(const std::vector<std::string>& arguments,
                              const ProcessSetting& setting,
                              const std::function<void(pid_t pid)>& whileRunning,
                              const std::string& input) {
    return RunProgramWhile(veltoolPath, arguments, setting, whileRunning, input);
}

ProcessResult RunProgramWhile(std::string program, const std::vector<std::string>& arguments,
                              const ProcessSetting& setting,
                              const std::function<void(pid_t pid)>& whileRunning,
                              const std::string& input) {
    // Input goes into a file before the fork, and output and errors into files read after the
    // wait. This way no pipe has to be drained while the program runs.
    TempDir scratch;
    const std::string in = scratch.File("in"), out = scratch.File("out"), err = scratch.File("err");
    WriteAllBytes(in, std::vector<uint8_t>(input.begin(), input.end()));
    auto argv = ArgumentVector(arguments, program);
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::setsid();
        Redirect(in, O_RDONLY, STDIN_FILENO);
        Redirect(out, O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
        Redirect(err, O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO);
        EnterSetting(setting);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    // Runs before the wait, so the callback can signal or watch the live process.
    whileRunning(pid);
    ProcessResult result;
    // The status is collected first, so the output files are complete when read.
    result.status = StatusOf(pid, &result.peakKilobytes);
    result.out = FileText(out);
    result.err = FileText(err);
    return result;
}

std::vector<ProcessResult> RunPipeline(const std::vector<std::vector<std::string>>& commands,
                                       const std::function<void(int fd)>& feed,
                                       const std::function<void(int fd)>& drain) {
    // pipes[i] joins stage i - 1 (or the feeder) to stage i; the last one leads to the drain.
    std::vector<std::array<int, 2>> pipes(commands.size() + 1);
    // Close-on-exec keeps every pipe end out of the exec'd programs except the two each one
    // receives through dup2, which clears the flag on the copy. A stray write end held elsewhere
    // would keep a reader from ever seeing end of file. With two commands there are three pipes:
    // feeder to 0, 0 to 1, and 1 to the drain.
    for (auto& ends : pipes)
        if (::pipe2(ends.data(), O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
    std::vector<pid_t> pids;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        std::string program = commands[i].front();
        const std::vector<std::string> arguments(commands[i].begin() + 1, commands[i].end());
        auto argv = ArgumentVector(arguments, program);
        const pid_t pid = ::fork();
        if (pid < 0)
            throw std::runtime_error("fork failed");
        if (pid == 0) {
            // Stage i reads from pipes[i] and writes to pipes[i + 1].
            if (::dup2(pipes[i][0], STDIN_FILENO) < 0 || ::dup2(pipes[i + 1][1], STDOUT_FILENO) < 0)
                ::_exit(126);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        pids.push_back(pid);
    }
    // The parent closes every end the children use. It keeps only the first pipe's write end for
    // the feeder and the last pipe's read end for the drain; without this the last reader would
    // never see end of file.
    for (std::size_t i = 0; i < pipes.size(); ++i) {
        if (i > 0)
            ::close(pipes[i][1]);
        if (i + 1 < pipes.size())
            ::close(pipes[i][0]);
    }
    // A program that stops reading must not end the test with SIGPIPE.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    // Feeding runs on its own thread while draining runs here, so neither blocks the other once
    // the pipe buffers fill.
    std::thread feeder([&] {
        // Closing after feed returns gives the first program end of file.
        feed(pipes.front()[1]);
        ::close(pipes.front()[1]);
    });
    drain(pipes.back()[0]);
    ::close(pipes.back()[0]);
    feeder.join();
    // Restores whatever SIGPIPE handling was in place before.
    std::signal(SIGPIPE, previous);
    std::vector<ProcessResult> results(pids.size());
    for (std::size_t i = 0; i < pids.size(); ++i)
        results[i].status = StatusOf(pids[i], &results[i].peakKilobytes);
    return results;
}

void EndWithin(pid_t pid, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // Checks every 20 ms until the deadline, then sends SIGKILL; the caller's StatusOf then sees
    // 137.
    while (std::chrono::steady_clock::now() < deadline) {
        siginfo_t info{};
        // WNOHANG returns at once, and WNOWAIT leaves the child waitable so StatusOf can still
        // collect it. With no exited child the call still returns 0 with si_pid left at 0, hence
        // the pid check.
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
}

TerminalSession RunVeltoolOnTerminal(const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& answers,
                                     const ProcessSetting& setting) {
    return RunProgramOnTerminal(veltoolPath, arguments, answers, setting);
}

TerminalSession RunProgramOnTerminal(std::string program, const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& answers,
                                     const ProcessSetting& setting) {
    // argv is built before the fork. The lambda uses it by reference in the child, which has its
    // own copy of this memory.
    auto argv = ArgumentVector(arguments, program);
    return RunChildOnTerminal(
        [&] {
            // No redirection is done here, because forkpty already connected the streams to the
            // terminal.
            EnterSetting(setting);
            ::execvp(argv[0], argv.data());
        },
        answers);
}

TerminalSession RunFunctionOnTerminal(const std::function<int()>& body,
                                      const std::vector<std::string>& answers) {
    // The function's return value becomes the child's exit status.
    return RunChildOnTerminal([&] { ::_exit(body()); }, answers);
}
