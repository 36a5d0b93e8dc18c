#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// A seekable byte stream. Read returns how many bytes it could read (0 at the end); Write
// writes all bytes or raises.
class TStream {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    virtual ~TStream() = default;

    virtual int32_t Read(void* buffer, int32_t count) = 0;
    virtual int32_t Write(const void* buffer, int32_t count) = 0;
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t Size();
    virtual void SetSize(int64_t size) = 0;

    int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }

    // Reads exactly count bytes or raises EReadError.
    void ReadBuffer(void* buffer, int32_t count);
    void WriteBuffer(const void* buffer, int32_t count);
    // The same for counts beyond 32 bits.
    void ReadBytes(void* buffer, std::size_t count);
    void WriteBytes(const void* buffer, std::size_t count);
    // Copies count bytes from the source's position; a count of 0 copies the whole source
    // from its start. Returns the number of bytes copied.
    int64_t CopyFrom(TStream& source, int64_t count);
};

class TMemoryStream : public TStream {
public:
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return static_cast<int64_t>(data_.size()); }
    void SetSize(int64_t size) override;

    uint8_t* Memory() { return data_.data(); }
    const uint8_t* Memory() const { return data_.data(); }
    void Clear();
    void LoadFromStream(TStream& source);
    void LoadFromFile(const std::string& fileName);
    // Writes the whole content through a safe file stream: the target changes only on success.
    void SaveToFile(const std::string& fileName);

private:
    std::vector<uint8_t> data_;
    int64_t position_ = 0;
};

// Open modes of the original platform. On Linux the sharing bits are accepted and have no
// effect; fmCreate creates or truncates.
enum : uint16_t {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareCompat = 0x0000,
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyRead = 0x0030,
    fmShareDenyNone = 0x0040,
    fmCreate = 0xFF00,
};

// Whole files are hashed in pieces this large, read straight into the hashing buffer: fewer
// system calls than the stream's own buffer makes, and a piece still stays in the processor's
// second-level cache while it is hashed.
inline constexpr int32_t kWholeFilePiece = 256 * 1024;

// A buffer of one whole-file piece that starts on a page: the kernel copies from the page cache
// into it a good deal faster than into a misaligned one (hashing a cached file took a sixth
// longer with malloc's alignment). roomBefore bytes before the piece are the caller's too. The
// page is found inside an ordinary allocation, which the heap reuses from file to file; an
// aligned allocation this large was mapped afresh, and its pages cleared, for every file.
class TFilePieceBuffer {
public:
    explicit TFilePieceBuffer(std::size_t roomBefore = 0);

    uint8_t* Piece() { return piece_; }

private:
    static constexpr std::size_t kAlignment = 4096;

    std::unique_ptr<uint8_t[]> bytes_;
    uint8_t* piece_;
};

// A buffered file stream. Opening failures raise EFOpenError, creating failures
// EFCreateError, both naming the file.
class TFileStream : public TStream {
public:
    TFileStream(const std::string& fileName, uint16_t mode);
    ~TFileStream() override;

    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override;
    void SetSize(int64_t size) override;

    const std::string& FileName() const { return fileName_; }
    // For reads and writes at positions from several threads, past this stream's buffer: the
    // descriptor of a regular file, with everything buffered written out and the stream's
    // position where it was; -1 for anything else (a pipe, a device). Seek afterwards to move
    // the stream past what was written that way.
    int PositionedHandle();
    // True when the named file is this stream's file (same device and inode).
    bool IsSameFile(const std::string& fileName) const;

protected:
    TFileStream(int fd, std::string fileName);
    // Writes out buffered data so the file holds everything written so far.
    void Flush();
    int Handle() const { return fd_; }

private:
    void DropReadAhead();
    void CloseHandle() noexcept;

    static constexpr int32_t kBufferSize = 64 * 1024;
    static constexpr int32_t kPageSize = 4096;
    int fd_ = -1;
    std::string fileName_;
    std::vector<uint8_t> buffer_;
    int32_t readPos_ = 0; // read-ahead: buffer_[readPos_, readLen_) is ahead of the position
    int32_t readLen_ = 0;
    int32_t writeLen_ = 0; // write-behind: buffer_[0, writeLen_) is not yet in the file

    friend class TSafeFileStream;
};

// Output that never damages what was there: everything goes to a new file in the target's
// folder, which takes the target's name only on Commit. The new file has no name until then
// where the file system allows (else a hidden one only its owner may read), so a failure, or
// even a killed process, leaves no partial output and an existing target unchanged.
class TSafeFileStream : public TFileStream {
public:
    // Who may read the output: everyone the umask lets, or its owner only (private keys). An
    // output replacing a file keeps that file's permissions, narrowed to its owner's for
    // kOwnerOnly.
    enum TAccess { kShared, kOwnerOnly };
    // Whether the output may replace a file of its name, or must fail with EFileExists when one
    // exists at creation or appears before Commit.
    enum TReplace { kReplaceExisting, kKeepExisting };

    // Raises EFCreateError naming the target when it cannot be created, or when it is the file
    // that `source` reads (Linux has no deny-write sharing to stop that otherwise).
    explicit TSafeFileStream(const std::string& targetName, const TFileStream* source = nullptr,
                             TAccess access = kShared, TReplace replace = kReplaceExisting);
    ~TSafeFileStream() override;

    void Commit();

private:
    struct Temporary {
        int fd;
        std::string name; // empty for a file without a name
        mode_t mode;      // what the output gets at Commit
    };
    TSafeFileStream(Temporary temporary, std::string targetName, TReplace replace);
    static Temporary CreateTemporary(const std::string& targetName, const TFileStream* source,
                                     TAccess access, TReplace replace);
    void LinkUnnamed();
    void RenameNamed();

    std::string temporaryName_;
    mode_t mode_;
    TReplace replace_;
    bool committed_ = false;
};
