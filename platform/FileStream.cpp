// TFileStream: buffered POSIX file access.
#include "platform/Streams.h"

#include "platform/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

int OpenForMode(const std::string& fileName, uint16_t mode) {
    if (mode == fmCreate) {
        const int fd = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0)
            throw EFCreateError(fileName, errno);
        return fd;
    }
    static constexpr int kAccess[] = {O_RDONLY, O_WRONLY, O_RDWR};
    const int fd = ::open(fileName.c_str(), kAccess[std::min(mode & 3, 2)] | O_CLOEXEC);
    if (fd < 0)
        throw EFOpenError(fileName);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        throw EFOpenError(fileName);
    }
    return fd;
}

// Writes both pieces, in order, in as few system calls as the file takes. A failure names the
// file and the reason.
void WriteAllOf(int fd, const std::string& fileName, const uint8_t* first, std::size_t firstCount,
                const uint8_t* second, std::size_t secondCount) {
    while (firstCount + secondCount > 0) {
        iovec pieces[2] = {{const_cast<uint8_t*>(first), firstCount},
                           {const_cast<uint8_t*>(second), secondCount}};
        const ssize_t n = ::writev(fd, pieces, 2);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EWriteError(fileName, errno);
        }
        auto done = static_cast<std::size_t>(n);
        const std::size_t fromFirst = std::min(done, firstCount);
        first += fromFirst;
        firstCount -= fromFirst;
        done -= fromFirst;
        second += done;
        secondCount -= done;
    }
}

int32_t ReadSome(int fd, const std::string& fileName, uint8_t* data, int32_t count) {
    for (;;) {
        const ssize_t n = ::read(fd, data, static_cast<std::size_t>(count));
        if (n >= 0)
            return static_cast<int32_t>(n);
        if (errno != EINTR)
            throw EReadError(fileName, errno);
    }
}

} // namespace

TFileStream::TFileStream(const std::string& fileName, uint16_t mode)
    : TFileStream(OpenForMode(fileName, mode), fileName) {}

TFileStream::TFileStream(int fd, std::string fileName)
    : fd_(fd), fileName_(std::move(fileName)), buffer_(kBufferSize) {}

TFileStream::~TFileStream() {
    try {
        Flush();
    } catch (const EWriteError&) {
        // A destructor cannot report; callers that need the data call Flush or Commit first.
    }
    CloseHandle();
}

void TFileStream::CloseHandle() noexcept {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void TFileStream::Flush() {
    if (writeLen_ == 0)
        return;
    const int32_t pending = writeLen_;
    writeLen_ = 0;
    WriteAllOf(fd_, fileName_, buffer_.data(), static_cast<std::size_t>(pending), nullptr, 0);
}

void TFileStream::DropReadAhead() {
    if (readPos_ < readLen_)
        ::lseek(fd_, -static_cast<off_t>(readLen_ - readPos_), SEEK_CUR);
    readPos_ = readLen_ = 0;
}

int32_t TFileStream::Read(void* buffer, int32_t count) {
    Flush();
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        if (readPos_ < readLen_) {
            const int32_t n = std::min(count - done, readLen_ - readPos_);
            std::memcpy(out + done, buffer_.data() + readPos_, static_cast<std::size_t>(n));
            readPos_ += n;
            done += n;
            continue;
        }
        // A large read takes the rest straight from the file, even after draining the buffer:
        // a reader of whole chunks a few bytes off the buffer's grid never copies twice.
        if (count >= kBufferSize) {
            const int32_t n = ReadSome(fd_, fileName_, out + done, count - done);
            if (n == 0)
                break;
            done += n;
            continue;
        }
        readPos_ = 0;
        readLen_ = ReadSome(fd_, fileName_, buffer_.data(), kBufferSize);
        if (readLen_ == 0)
            break;
    }
    return done;
}

// What does not fit the buffer goes out at once, together with what waits in it, in whole pages:
// a file written from its start, as the cipher routines write theirs, gets only page-aligned
// writes (a partial page costs the file system more), and less than a page is kept back.
int32_t TFileStream::Write(const void* buffer, int32_t count) {
    if (count <= 0)
        return 0;
    DropReadAhead();
    const auto* in = static_cast<const uint8_t*>(buffer);
    if (writeLen_ + count <= kBufferSize) {
        std::memcpy(buffer_.data() + writeLen_, in, static_cast<std::size_t>(count));
        writeLen_ += count;
        return count;
    }
    const int32_t total = writeLen_ + count;
    const int32_t now = total - total % kPageSize;
    const int32_t fromBuffer = std::min(now, writeLen_);
    const int32_t pending = writeLen_;
    writeLen_ = 0;
    WriteAllOf(fd_, fileName_, buffer_.data(), static_cast<std::size_t>(fromBuffer), in,
               static_cast<std::size_t>(now - fromBuffer));
    // The rest: the buffer's tail (when the new bytes were fewer than a page) and the new tail.
    const int32_t bufferRest = pending - fromBuffer;
    std::memmove(buffer_.data(), buffer_.data() + fromBuffer, static_cast<std::size_t>(bufferRest));
    const int32_t inputUsed = now - fromBuffer;
    std::memcpy(buffer_.data() + bufferRest, in + inputUsed,
                static_cast<std::size_t>(count - inputUsed));
    writeLen_ = bufferRest + count - inputUsed;
    return count;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    if (offset == 0 && origin == TSeekOrigin::soCurrent) {
        const off_t physical = ::lseek(fd_, 0, SEEK_CUR);
        return physical + writeLen_ - (readLen_ - readPos_);
    }
    Flush();
    DropReadAhead();
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    const off_t result = ::lseek(fd_, offset, kWhence[static_cast<int>(origin)]);
    if (result < 0)
        throw EReadError(fileName_, errno);
    return result;
}

int64_t TFileStream::Size() {
    Flush();
    struct stat info {};
    if (::fstat(fd_, &info) != 0)
        throw EReadError(fileName_, errno);
    return info.st_size;
}

void TFileStream::SetSize(int64_t size) {
    Flush();
    DropReadAhead();
    if (::ftruncate(fd_, size) != 0)
        throw EWriteError(fileName_, errno);
}

int TFileStream::PositionedHandle() {
    Flush();
    DropReadAhead();
    struct stat info {};
    return ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) ? fd_ : -1;
}

bool TFileStream::IsSameFile(const std::string& fileName) const {
    struct stat mine {
    }, theirs{};
    return ::fstat(fd_, &mine) == 0 && ::stat(fileName.c_str(), &theirs) == 0 &&
           mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}
