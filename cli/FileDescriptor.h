#pragma once

#include <unistd.h>

namespace velcli {

// An open file descriptor, closed on every way out; negative when the opening failed.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Fd() const { return fd_; }

private:
    int fd_;
};

} // namespace velcli
