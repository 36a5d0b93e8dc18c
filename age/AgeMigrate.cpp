/*
 * Moves a legacy encrypted file to age in one streaming pass. The legacy decryptor writes plain
 * text into a DigestingStream. That stream hashes the text, keeps its first chunk in a PlainSample
 * and forwards it to an AgeWriter over a TSafeFileStream. After Finish, the new file is rewound
 * and decrypted with the writer's file key, and its plain text is hashed again. Only equal digests
 * let the output commit. The sample goes back to the caller and is wiped when destroyed.
 */
#include "age/AgeMigrate.h"

#include "age/AgeError.h"
#include "age/AgeFile.h"

#include <openssl/crypto.h>

#include <algorithm>

namespace age {

PlainSample::~PlainSample() {
    // The sample holds plain text, so it is wiped before the vector frees it.
    WipeBytes(bytes_.data(), bytes_.size());
}

void PlainSample::Keep(const void* buffer, std::size_t count) {
    // bytes_ never grows past limit_, so this cannot underflow. With limit 65536, 65000 held and
    // 1000 offered, 536 are taken and cut_ is set.
    const std::size_t taken = std::min(count, limit_ - bytes_.size());
    const auto* bytes = static_cast<const char*>(buffer);
    bytes_.insert(bytes_.end(), bytes, bytes + taken);
    // Once cut, the sample stays cut, even if later calls bring nothing.
    cut_ = cut_ || taken < count;
}

namespace {

// Passes written bytes on and keeps their digest and the first chunk of them.
class DigestingStream : public TStream {
public:
    explicit DigestingStream(TStream& target) : target_(target), sample_(kChunkSize) {}

    int32_t Write(const void* buffer, int32_t count) override {
        hasher_.Update(buffer, static_cast<std::size_t>(count));
        sample_.Keep(buffer, static_cast<std::size_t>(count));
        written_ += count;
        return target_.Write(buffer, count);
    }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        // A zero seek from the current spot is a position query, answered with the bytes passed on
        // so far; every other seek is refused.
        if (offset == 0 && origin == TSeekOrigin::soCurrent)
            return written_;
        RaiseNotSupported();
    }
    int32_t Read(void*, int32_t) override { return 0; }
    void SetSize(int64_t) override { RaiseNotSupported(); }
    std::array<uint8_t, 32> Digest() { return hasher_.Final(); }
    PlainSample TakeSample() { return std::move(sample_); }

private:
    TStream& target_;
    Sha256Hasher hasher_;
    PlainSample sample_;
    int64_t written_ = 0;
};

std::array<uint8_t, 32> DigestOfPlainText(TStream& ageFile, const FileKey& fileKey,
                                          const TProgressStream::TWatcher& watch) {
    // The writer left the position at the end; reading back must start at the header.
    ageFile.SetPosition(0);
    TProgressStream watched(
        ageFile, watch ? watch : [](int64_t, int64_t) {});
    AgeReader reader(watched, fileKey);
    Sha256Hasher hasher;
    std::vector<uint8_t> buffer(kChunkSize);
    for (int32_t got; (got = reader.Read(buffer.data(), static_cast<int32_t>(buffer.size()))) > 0;)
        hasher.Update(buffer.data(), static_cast<std::size_t>(got));
    // The buffer held plain text.
    WipeBytes(buffer.data(), buffer.size());
    return hasher.Final();
}

} // namespace

PlainSample MigrateFileToAge(const std::string& legacyName, const std::string& ageName,
                             const LegacyDecryptor& decrypt,
                             const std::vector<const Recipient*>& recipients,
                             const TProgressStream::TWatcher& readBackWatch,
                             TSafeFileStream::TReplace replace) {
    TFileStream legacy(legacyName, fmOpenRead | fmShareDenyWrite);
    TSafeFileStream output(ageName, &legacy, TSafeFileStream::kShared, replace);
    AgeWriter writer(output, recipients, false);
    DigestingStream plain(writer);
    decrypt(legacy, plain);
    writer.Finish();
    const auto written = plain.Digest();
    const auto readBack = DigestOfPlainText(output, writer.Key(), readBackWatch);
    // CRYPTO_memcmp takes the same time whatever bytes differ.
    if (CRYPTO_memcmp(written.data(), readBack.data(), written.size()) != 0)
        throw EAgeError("the new age file does not read back to the same bytes");
    // Commit happens only after the digests match; an exception before this point leaves no
    // output.
    output.Commit();
    return plain.TakeSample();
}

} // namespace age
