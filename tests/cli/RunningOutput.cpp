/*
 * Lets a test catch a running process mid-job. OutputBeingWritten looks through the process's open
 * descriptors under /proc for an unnamed or hidden .part file in a folder and returns its size.
 * WaitUntil polls a condition until a deadline. InputPipe holds a FIFO open, so a run that reads
 * it blocks until the test feeds it and ends it.
 */
#include "RunningOutput.h"

#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

std::optional<std::uintmax_t> OutputBeingWritten(pid_t pid, const std::filesystem::path& folder) {
    std::error_code ignored;
    // Each entry here is a symlink to a file the process has open; errors land in `ignored`, so a
    // process that has exited gives an empty loop and nullopt.
    const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds, ignored)) {
        const std::filesystem::path link = std::filesystem::read_symlink(entry.path(), ignored);
        const std::string name = link.filename().string();
        struct stat info {};
        // stat on the /proc link follows it to the open file itself, so an output already unlinked
        // (" (deleted)") still reports its current size.
        if (link.parent_path() == folder &&
            (name.ends_with(" (deleted)") || (name.starts_with(".") && name.ends_with(".part"))) &&
            ::stat(entry.path().c_str(), &info) == 0)
            return static_cast<std::uintmax_t>(info.st_size);
    }
    return std::nullopt;
}

bool WaitUntil(const std::function<bool()>& ready, std::chrono::seconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Polling every millisecond keeps the wait short; a false result comes only once the
        // deadline has passed with `ready` still false.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Opened for reading and writing, the pipe opens at once and stays open for the run to open;
// close-on-exec, so no run holds it open and misses its end.
InputPipe::InputPipe(std::string name) : name_(std::move(name)) {
    if (::mkfifo(name_.c_str(), 0600) != 0 || (fd_ = ::open(name_.c_str(), O_RDWR | O_CLOEXEC)) < 0)
        throw std::runtime_error("cannot make the pipe " + name_);
}

InputPipe::~InputPipe() {
    End();
}

void InputPipe::Feed(const std::string& bytes) {
    if (::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("cannot feed the pipe " + name_);
}

void InputPipe::End() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}
