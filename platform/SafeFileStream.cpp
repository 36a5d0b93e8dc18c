// TSafeFileStream: output written beside its target and renamed over it on success.
#include "platform/Streams.h"

#include "platform/Exceptions.h"
#include "platform/SecureRandom.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
