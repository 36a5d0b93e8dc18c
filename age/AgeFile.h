#pragma once

// Reading and writing age files (c2sp.org/age, version 1) as streams of any size in constant
// memory: the payload moves in 64 KiB chunks, sealed and opened on every core. Progress goes to the
// library's hook (LbOnProgress, LbProgressSize); a hook that raises cancels the work, and since
// every file output goes through TSafeFileStream, a cancelled or failed run leaves no output
// behind.

#include "age/AgeArmor.h"
#include "age/AgeKeys.h"
#include "age/AgePayload.h"
#include "platform/Streams.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace age {

// Plain bytes written here leave encrypted to the output, sealed on every core; Finish writes
// the final chunk (and the armor's end). Without Finish the output is incomplete: an abandoned
// writer's output is meant to be discarded.
class AgeWriter : public TStream {
public:
    // Raises EAgeError for no recipient, or a passphrase beside other recipients.
    AgeWriter(TStream& output, const std::vector<const Recipient*>& recipients, bool armor);
    ~AgeWriter() override;

    int32_t Write(const void* buffer, int32_t count) override;
    void Finish();
    // The key of this file, to read it back before it is committed.
    const FileKey& Key() const { return fileKey_; }

    int32_t Read(void*, int32_t) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t) override;

private:
    std::unique_ptr<ArmorWriter> armor_;
    TStream& sink_;
    FileKey fileKey_;
    std::unique_ptr<PayloadSealer> sealer_;
    int64_t written_ = 0;
    bool finished_ = false;
};

// The plain bytes of an age file, binary or armored. The header is read, its key unwrapped and
// its MAC checked on construction; each chunk is authenticated before any of its bytes is
// returned. Failures raise EAgeError naming the part: header, header MAC, payload chunk N.
class AgeReader : public TStream {
public:
    AgeReader(TStream& input, const std::vector<const Identity*>& identities);
    // With the file key already known (reading back a file just written).
    AgeReader(TStream& input, const FileKey& fileKey);
    // The header's stanzas, read without any key: what kind of key the file was made for.
    static std::vector<Stanza> StanzasOf(TStream& input);
    ~AgeReader() override;

    int32_t Read(void* buffer, int32_t count) override;
    // Writes all plain bytes to `plain` (a regular file's at their places, by the workers),
    // calling `afterChunk` after each chunk; in place of Read.
    void CopyTo(TStream& plain, const std::function<void()>& afterChunk);
    // Input bytes taken so far, for progress.
    int64_t InputConsumed() const { return raw_->Consumed(); }

    int32_t Write(const void*, int32_t) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return -1; }
    void SetSize(int64_t) override;

private:
    explicit AgeReader(TStream& input);
    void StartPayload(const FileKey& fileKey);

    std::unique_ptr<BufferedSource> raw_;
    std::unique_ptr<ArmorReader> armor_;
    std::unique_ptr<BufferedSource> decoded_;
    BufferedSource* source_;
    Header header_;
    std::unique_ptr<PayloadOpener> opener_;
    std::span<const uint8_t> plain_;
    int64_t returned_ = 0;
};

// Whole streams and files. The file routines write through TSafeFileStream: the output
// appears only when everything succeeded, and an existing output is otherwise unchanged.
void AgeEncryptStream(TStream& plain, TStream& output,
                      const std::vector<const Recipient*>& recipients, bool armor);
void AgeDecryptStream(TStream& input, TStream& plain,
                      const std::vector<const Identity*>& identities);
void AgeEncryptFile(const std::string& inputName, const std::string& outputName,
                    const std::vector<const Recipient*>& recipients, bool armor);
void AgeDecryptFile(const std::string& inputName, const std::string& outputName,
                    const std::vector<const Identity*>& identities);

} // namespace age
