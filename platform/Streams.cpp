#include "platform/Streams.h"

#include "platform/Exceptions.h"
#include "platform/SecureRandom.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

// ---- TStream ----

int64_t TStream::Size() {
    const int64_t position = Position();
    const int64_t size = Seek(0, TSeekOrigin::soEnd);
    Seek(position, TSeekOrigin::soBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, int32_t count) {
    if (count > 0 && Read(buffer, count) != count)
        throw EReadError();
}

void TStream::WriteBuffer(const void* buffer, int32_t count) {
    if (count > 0 && Write(buffer, count) != count)
        throw EWriteError();
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    std::vector<uint8_t> chunk(static_cast<std::size_t>(std::min<int64_t>(count, 64 * 1024)));
    int64_t left = count;
    while (left > 0) {
        const auto n = static_cast<int32_t>(std::min<int64_t>(left, std::ssize(chunk)));
        source.ReadBuffer(chunk.data(), n);
        WriteBuffer(chunk.data(), n);
        left -= n;
    }
    return count;
}

// ---- TMemoryStream ----

int32_t TMemoryStream::Read(void* buffer, int32_t count) {
    if (count <= 0 || position_ >= Size())
        return 0;
    const auto n = static_cast<int32_t>(std::min<int64_t>(count, Size() - position_));
    std::memcpy(buffer, data_.data() + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
    if (count <= 0)
        return 0;
    const int64_t end = position_ + count;
    if (end > Size())
        data_.resize(static_cast<std::size_t>(end));
    std::memcpy(data_.data() + position_, buffer, static_cast<std::size_t>(count));
    position_ = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    switch (origin) {
    case TSeekOrigin::soBeginning:
        position_ = offset;
        break;
    case TSeekOrigin::soCurrent:
        position_ += offset;
        break;
    case TSeekOrigin::soEnd:
        position_ = Size() + offset;
        break;
    }
    position_ = std::max<int64_t>(position_, 0);
    return position_;
}

void TMemoryStream::SetSize(int64_t size) {
    data_.resize(static_cast<std::size_t>(std::max<int64_t>(size, 0)));
    position_ = std::min(position_, Size());
}

void TMemoryStream::Clear() {
    data_.clear();
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
    source.SetPosition(0);
    SetSize(source.Size());
    source.ReadBuffer(data_.data(), static_cast<int32_t>(data_.size()));
    position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const std::string& fileName) {
    TSafeFileStream file(fileName);
    file.WriteBuffer(data_.data(), static_cast<int32_t>(data_.size()));
    file.Commit();
}

// ---- TFileStream ----

namespace {

int OpenForMode(const std::string& fileName, uint16_t mode) {
    if (mode == fmCreate) {
        const int fd = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0)
            throw EFCreateError(fileName);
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

// Writes both pieces, in order, in as few system calls as the file takes.
void WriteAllOf(int fd, const uint8_t* first, std::size_t firstCount, const uint8_t* second,
                std::size_t secondCount) {
    while (firstCount + secondCount > 0) {
        iovec pieces[2] = {{const_cast<uint8_t*>(first), firstCount},
                           {const_cast<uint8_t*>(second), secondCount}};
        const ssize_t n = ::writev(fd, pieces, 2);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EWriteError();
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

void WriteAll(int fd, const uint8_t* data, std::size_t count) {
    WriteAllOf(fd, data, count, nullptr, 0);
}

int32_t ReadSome(int fd, uint8_t* data, int32_t count) {
    for (;;) {
        const ssize_t n = ::read(fd, data, static_cast<std::size_t>(count));
        if (n >= 0)
            return static_cast<int32_t>(n);
        if (errno != EINTR)
            throw EReadError();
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
    WriteAll(fd_, buffer_.data(), static_cast<std::size_t>(pending));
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
            const int32_t n = ReadSome(fd_, out + done, count - done);
            if (n == 0)
                break;
            done += n;
            continue;
        }
        readPos_ = 0;
        readLen_ = ReadSome(fd_, buffer_.data(), kBufferSize);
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
    WriteAllOf(fd_, buffer_.data(), static_cast<std::size_t>(fromBuffer), in,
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
        throw EReadError();
    return result;
}

int64_t TFileStream::Size() {
    Flush();
    struct stat info {};
    if (::fstat(fd_, &info) != 0)
        throw EReadError();
    return info.st_size;
}

void TFileStream::SetSize(int64_t size) {
    Flush();
    DropReadAhead();
    if (::ftruncate(fd_, size) != 0)
        throw EWriteError();
}

bool TFileStream::IsSameFile(const std::string& fileName) const {
    struct stat mine {
    }, theirs{};
    return ::fstat(fd_, &mine) == 0 && ::stat(fileName.c_str(), &theirs) == 0 &&
           mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

// ---- TSafeFileStream ----

namespace {

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RandomSuffix() {
    uint8_t bytes[6];
    SecureRandomBytes(bytes, sizeof bytes);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string suffix;
    for (const uint8_t b : bytes) {
        suffix += kDigits[b >> 4];
        suffix += kDigits[b & 15];
    }
    return suffix;
}

} // namespace

TSafeFileStream::Temporary TSafeFileStream::CreateTemporary(const std::string& targetName,
                                                            const TFileStream* source,
                                                            TAccess access) {
    struct stat existing {};
    const bool targetExists = ::stat(targetName.c_str(), &existing) == 0;
    if (targetExists && (S_ISDIR(existing.st_mode) || (source && source->IsSameFile(targetName))))
        throw EFCreateError(targetName);
    // The folder must let us create and rename; an unwritable target is refused as the
    // platform's create mode would refuse it.
    if (targetExists && ::access(targetName.c_str(), W_OK) != 0)
        throw EFCreateError(targetName);

    const mode_t allowed = access == kOwnerOnly ? 0700 : 07777;
    const std::string prefix = FolderOf(targetName) + "/." + BaseNameOf(targetName) + ".";
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = prefix + RandomSuffix() + ".part";
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666 & allowed);
        if (fd >= 0) {
            if (targetExists)
                ::fchmod(fd, existing.st_mode & allowed);
            return {fd, std::move(name)};
        }
        if (errno != EEXIST)
            break;
    }
    throw EFCreateError(targetName);
}

TSafeFileStream::TSafeFileStream(const std::string& targetName, const TFileStream* source,
                                 TAccess access)
    : TSafeFileStream(CreateTemporary(targetName, source, access), targetName) {}

TSafeFileStream::TSafeFileStream(Temporary temporary, std::string targetName)
    : TFileStream(temporary.fd, std::move(targetName)), temporaryName_(std::move(temporary.name)) {}

TSafeFileStream::~TSafeFileStream() {
    if (committed_)
        return;
    writeLen_ = 0; // nothing of an abandoned output is worth writing
    CloseHandle();
    ::unlink(temporaryName_.c_str());
}

void TSafeFileStream::Commit() {
    Flush();
    if (::fsync(Handle()) != 0)
        throw EWriteError();
    if (::rename(temporaryName_.c_str(), FileName().c_str()) != 0)
        throw EFCreateError(FileName());
    committed_ = true;
}
