/*
 * Hands a message to a callback in blocks of kBlockSize bytes, either slicing bytes already in
 * memory or reading the named file through a read-only descriptor hinted for sequential access.
 * ReadWholeMessage gathers those blocks into one buffer. A file that cannot be opened or read
 * raises std::runtime_error with the file name and errno's text.
 */
#include "sign/MessageFile.h"

#include "platform/Streams.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace velsign {

namespace {

constexpr auto kBlockSize = static_cast<std::size_t>(kWholeFilePiece);

class OpenFile {
public:
    explicit OpenFile(const std::string& name)
        : name_(name), fd_(::open(name.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ < 0)
            Fail("Cannot open file ");
        ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    // Only an opened descriptor reaches here: a failed open throws from the constructor, and the
    // destructor of an unfinished object does not run.
    ~OpenFile() { ::close(fd_); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    // 0 at the end.
    std::size_t Read(uint8_t* into, std::size_t size) {
        // A read interrupted by a signal is retried; any other error throws, and a return of 0
        // means end of file.
        for (;;) {
            const ssize_t got = ::read(fd_, into, size);
            if (got >= 0)
                return static_cast<std::size_t>(got);
            if (errno != EINTR)
                Fail("Cannot read file ");
        }
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error(what + name_ + ": " + std::strerror(errno));
    }

    std::string name_;
    int fd_;
};

} // namespace

TMessage TMessage::InMemory(std::string_view bytes, const std::string& name) {
    TMessage message(name);
    message.bytes_ = bytes;
    message.inMemory_ = true;
    return message;
}

void ReadInBlocks(const TMessage& message,
                  const std::function<void(const uint8_t* data, std::size_t size)>& take) {
    if (const std::string_view* bytes = message.Bytes()) {
        // Example: 10 bytes with a block size of 4 go to `take` as 4, 4 and 2 bytes; empty bytes
        // give no call at all.
        for (std::size_t at = 0; at < bytes->size(); at += kBlockSize) {
            const std::string_view block = bytes->substr(at, kBlockSize);
            take(reinterpret_cast<const uint8_t*>(block.data()), block.size());
        }
        return;
    }
    OpenFile file(message.Name());
    TFilePieceBuffer block;
    // The loop ends when Read returns 0, at end of file.
    while (const std::size_t size = file.Read(block.Piece(), kBlockSize))
        take(block.Piece(), size);
}

TBytes ReadWholeMessage(const TMessage& source) {
    TBytes message;
    ReadInBlocks(source, [&](const uint8_t* data, std::size_t size) {
        message.insert(message.end(), data, data + size);
    });
    return message;
}

} // namespace velsign
