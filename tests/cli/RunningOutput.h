#pragma once

// Seeing a running veltool mid-job: the output it is writing, and an input that keeps it there.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

// The size of the output `pid` is writing in `folder` and has not named yet: a file without a
// name, or the hidden ".<target>.<random>.part" where the file system has none.
std::optional<std::uintmax_t> OutputBeingWritten(pid_t pid, const std::filesystem::path& folder);

// Waits until `ready` holds; false when it still does not after `patience`.
bool WaitUntil(const std::function<bool()>& ready,
               std::chrono::seconds patience = std::chrono::seconds(30));

// A named pipe as a run's input: the run waits on it mid-job, its output open, until the test
// feeds it and ends it. Fed bytes must fit the pipe (64 KiB), so feeding never blocks.
class InputPipe {
public:
    explicit InputPipe(std::string name);
    ~InputPipe();
    InputPipe(const InputPipe&) = delete;
    InputPipe& operator=(const InputPipe&) = delete;

    void Feed(const std::string& bytes);
    // The end of the input: the run finishes its work.
    void End();

private:
    std::string name_;
    int fd_ = -1;
};
