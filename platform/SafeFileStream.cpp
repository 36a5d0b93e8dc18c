// TSafeFileStream: output written beside its target and given the target's name on success.
#include "platform/Streams.h"

#include "platform/Exceptions.h"
#include "platform/SecureRandom.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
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

// Read where it does not change: umask(2) reads the mask only by setting it, which would race
// with the files other threads create meanwhile.
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("Umask:"))
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

[[noreturn]] void RaiseCreateError(const std::string& targetName, int error) {
    if (error == EEXIST)
        throw EFileExists(targetName);
    throw EFCreateError(targetName, error);
}

// Tries `create` on fresh hidden names beside the target (".out.3fa9c2d1e07b.part") until one
// is free, and returns the name it took.
std::string OnFreshName(const std::string& targetName,
                        const std::function<bool(const std::string&)>& create) {
    const std::string prefix = FolderOf(targetName) + "/." + BaseNameOf(targetName) + ".";
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = prefix + RandomSuffix() + ".part";
        if (create(name))
            return name;
        if (errno != EEXIST)
            break;
    }
    throw EFCreateError(targetName, errno);
}

// A file without a name in the folder, or -1 where the file system has none. Such a file gets
// its name at Commit through /proc, so without /proc there is none either.
int OpenUnnamed(const std::string& targetName) {
    if (::access("/proc/self/fd", X_OK) != 0)
        return -1;
    const int fd = ::open(FolderOf(targetName).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Older kernels take O_TMPFILE for a directory to open (EISDIR).
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        throw EFCreateError(targetName, errno);
    return fd;
}

} // namespace

TSafeFileStream::Temporary TSafeFileStream::CreateTemporary(const std::string& targetName,
                                                            const TFileStream* source,
                                                            TAccess access, TReplace replace) {
    struct stat existing {};
    const bool targetExists = ::stat(targetName.c_str(), &existing) == 0;
    if (targetExists) {
        if (S_ISDIR(existing.st_mode))
            throw EFCreateError(targetName, EISDIR);
        if (source && source->IsSameFile(targetName))
            throw EFCreateError(targetName);
        if (replace == kKeepExisting)
            throw EFileExists(targetName);
        // The folder must let us create and rename; an unwritable target is refused as the
        // platform's create mode would refuse it.
        if (::access(targetName.c_str(), W_OK) != 0)
            throw EFCreateError(targetName, errno);
    }
    // Until Commit the output is its owner's alone, whatever it becomes.
    const mode_t allowed = access == kOwnerOnly ? 0700 : 07777;
    const mode_t mode =
        (targetExists ? existing.st_mode & 07777 : 0666 & ~CurrentUmask()) & allowed;
    if (const int fd = OpenUnnamed(targetName); fd >= 0)
        return {fd, {}, mode};
    int fd = -1;
    std::string name = OnFreshName(targetName, [&fd](const std::string& candidate) {
        fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        return fd >= 0;
    });
    return {fd, std::move(name), mode};
}

TSafeFileStream::TSafeFileStream(const std::string& targetName, const TFileStream* source,
                                 TAccess access, TReplace replace)
    : TSafeFileStream(CreateTemporary(targetName, source, access, replace), targetName, replace) {}

TSafeFileStream::TSafeFileStream(Temporary temporary, std::string targetName, TReplace replace)
    : TFileStream(temporary.fd, std::move(targetName)), temporaryName_(std::move(temporary.name)),
      mode_(temporary.mode), replace_(replace) {}

TSafeFileStream::~TSafeFileStream() {
    if (committed_)
        return;
    writeLen_ = 0; // nothing of an abandoned output is worth writing
    CloseHandle();
    if (!temporaryName_.empty())
        ::unlink(temporaryName_.c_str());
}

void TSafeFileStream::Commit() {
    Flush();
    if (::fchmod(Handle(), mode_) != 0)
        throw EFCreateError(FileName(), errno);
    if (::fsync(Handle()) != 0)
        throw EWriteError(FileName(), errno);
    if (temporaryName_.empty())
        LinkUnnamed();
    else
        RenameNamed();
    committed_ = true;
}

// The /proc form needs no privilege; linkat's AT_EMPTY_PATH would need CAP_DAC_READ_SEARCH.
// A link never replaces a name, so the target is replaced through a fresh name and a rename.
void TSafeFileStream::LinkUnnamed() {
    const std::string self = "/proc/self/fd/" + std::to_string(Handle());
    const auto linkAs = [&self](const std::string& name) {
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    };
    if (linkAs(FileName()))
        return;
    if (errno != EEXIST || replace_ == kKeepExisting)
        RaiseCreateError(FileName(), errno);
    const std::string named = OnFreshName(FileName(), linkAs);
    if (::rename(named.c_str(), FileName().c_str()) != 0) {
        const int error = errno;
        ::unlink(named.c_str());
        throw EFCreateError(FileName(), error);
    }
}

void TSafeFileStream::RenameNamed() {
    const char* from = temporaryName_.c_str();
    const char* to = FileName().c_str();
    if (replace_ == kReplaceExisting) {
        if (::rename(from, to) != 0)
            throw EFCreateError(FileName(), errno);
        return;
    }
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return;
    if (errno != EINVAL && errno != ENOSYS)
        RaiseCreateError(FileName(), errno);
    // A file system without RENAME_NOREPLACE: a link refuses an existing name as well.
    if (::link(from, to) != 0)
        RaiseCreateError(FileName(), errno);
    ::unlink(from);
}
