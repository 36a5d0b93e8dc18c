#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// Runs the built veltool as a user would and collects what it did.
// Under AddressSanitizer a program reserves terabytes of shadow memory: address-space limits,
// peak sizes and scans of its memory then tell nothing of the program itself.
#ifdef __SANITIZE_ADDRESS__
inline constexpr bool kMemoryMeasuresHold = false;
#else
inline constexpr bool kMemoryMeasuresHold = true;
#endif
inline constexpr char kMemoryMeasuresDoNotHold[] = "memory is measured in the plain build only";

struct ProcessResult {
    int status = -1; // exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
    long peakKilobytes = 0; // the most memory it held at once
};

struct ProcessSetting {
    std::string directory = {}; // working directory; empty keeps ours
    std::vector<std::pair<std::string, std::string>> environment = {}; // added variables
    uint64_t addressSpaceLimit = 0; // bytes of address space it may take; 0: no limit
};

// Standard input from `input`. The process runs in a session of its own without a controlling
// terminal, so nothing can be asked on one.
ProcessResult RunVeltool(const std::vector<std::string>& arguments, const std::string& input = "",
                         const ProcessSetting& setting = {});

// The same for another program, looked up along PATH unless the name holds a "/".
ProcessResult RunProgram(std::string program, const std::vector<std::string>& arguments,
                         const std::string& input = "", const ProcessSetting& setting = {});

// The same with `whileRunning` called once the process has started, before it is waited for
// (to send it a signal).
ProcessResult RunVeltoolWhile(const std::vector<std::string>& arguments,
                              const ProcessSetting& setting,
                              const std::function<void(pid_t pid)>& whileRunning,
                              const std::string& input = "");
ProcessResult RunProgramWhile(std::string program, const std::vector<std::string>& arguments,
                              const ProcessSetting& setting,
                              const std::function<void(pid_t pid)>& whileRunning,
                              const std::string& input = "");

// Runs the programs joined by pipes, as a shell's "a | b | c" does, each looked up along PATH
// unless its name holds a "/" (the first word of each command). `feed` writes the first one's
// standard input to the descriptor it is given, `drain` reads the last one's standard output from
// its descriptor until the end; the two run at once. Standard error is ours. Each program's result
// has its status and peak memory.
std::vector<ProcessResult> RunPipeline(const std::vector<std::vector<std::string>>& commands,
                                       const std::function<void(int fd)>& feed,
                                       const std::function<void(int fd)>& drain);

// Kills the process unless it has ended within `seconds`: for whileRunning, so that a program
// that would run on forever fails its test instead of hanging it.
void EndWithin(pid_t pid, int seconds);

// What a user would see on a terminal.
struct TerminalSession {
    int status = -1;
    std::string screen; // everything written to the terminal, answers echoed or not
};

// Whether each piece shows on the screen after the one before it.
inline bool ShowsInOrder(const std::string& screen, const std::vector<std::string>& pieces) {
    std::size_t from = 0;
    for (const std::string& piece : pieces) {
        from = screen.find(piece, from);
        if (from == std::string::npos)
            return false;
        from += piece.size();
    }
    return true;
}

// Runs veltool on a new pseudo-terminal (its controlling terminal and all three standard
// streams). Each time the screen ends in a prompt (": "), the next answer is typed, then Enter.
TerminalSession RunVeltoolOnTerminal(const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& answers,
                                     const ProcessSetting& setting = {});

// The same for another program, looked up along PATH unless the name holds a "/".
TerminalSession RunProgramOnTerminal(std::string program, const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& answers,
                                     const ProcessSetting& setting = {});

// The same for a function run in a child process in place of veltool.
template <typename Function>
TerminalSession RunOnTerminal(Function body, const std::vector<std::string>& answers);

// ---- implementation details ----

TerminalSession RunFunctionOnTerminal(const std::function<int()>& body,
                                      const std::vector<std::string>& answers);

template <typename Function>
TerminalSession RunOnTerminal(Function body, const std::vector<std::string>& answers) {
    return RunFunctionOnTerminal(std::function<int()>(body), answers);
}
