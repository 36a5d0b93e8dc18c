#pragma once

#include "age/AgeKeys.h"
#include "platform/ProgressStream.h"
#include "platform/Streams.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace age {

// The first bytes of a moved file's plain text, wiped when they go: what the legacy passphrase
// gave, to be judged in memory, never written anywhere.
class PlainSample {
public:
    explicit PlainSample(std::size_t limit) : limit_(limit) { bytes_.reserve(limit); }
    PlainSample(PlainSample&& other) noexcept = default;
    PlainSample(const PlainSample&) = delete;
    PlainSample& operator=(const PlainSample&) = delete;
    ~PlainSample();

    // Keeps what still fits of `count` more bytes of the plain text.
    void Keep(const void* buffer, std::size_t count);

    std::string_view Bytes() const { return {bytes_.data(), bytes_.size()}; }
    // Whether the sample holds all of the plain text.
    bool Whole() const { return !cut_; }

private:
    std::size_t limit_;
    std::vector<char> bytes_;
    bool cut_ = false;
};

// Decrypts a legacy file from `input` to `output`: one of the library's stream routines.
using LegacyDecryptor = std::function<void(TStream& input, TStream& output)>;

// Moves a legacy file to age in one pass: the legacy routine decrypts straight into the age
// writer, so the plain bytes never reach the disk. The new file is then read back and
// decrypted in full, and only when its plain bytes match what went in does it take the target
// name. The legacy file is only read. Any failure leaves no output and an existing target
// unchanged. `readBackWatch`, when given, is told after each read of the new file how far the
// reading back has got; it may raise to stop the move, as any failure does. `replace` says
// whether the new file may replace one of its name.
// Reading back proves only that the new file holds what the legacy routine gave: the legacy
// formats have no check value, so a wrong passphrase may give noise. The plain text's first
// chunk is returned for the caller to judge.
PlainSample MigrateFileToAge(const std::string& legacyName, const std::string& ageName,
                             const LegacyDecryptor& decrypt,
                             const std::vector<const Recipient*>& recipients,
                             const TProgressStream::TWatcher& readBackWatch = {},
                             TSafeFileStream::TReplace replace = TSafeFileStream::kReplaceExisting);

} // namespace age
