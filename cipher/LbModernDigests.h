#pragma once

#include "cipher/LbDigests.h"
#include "cipher/LbStreamHash.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// SHA3-256 and SHA3-512 (FIPS 202) and BLAKE2b-512 (RFC 7693) as libcrypto computes them, and
// XXH128 as libxxhash does. XXH128 only tells copies apart: it offers no security at all.
enum class TModernDigest { SHA3_256, SHA3_512, BLAKE2b512, XXH128 };

constexpr std::size_t ModernDigestSize(TModernDigest algorithm) {
    switch (algorithm) {
    case TModernDigest::SHA3_256:
        return 32;
    case TModernDigest::XXH128:
        return 16;
    default:
        return 64;
    }
}

template <TModernDigest Algorithm>
using TModernDigestBytes = std::array<uint8_t, ModernDigestSize(Algorithm)>;
using TSHA3_256Digest = TModernDigestBytes<TModernDigest::SHA3_256>;
using TSHA3_512Digest = TModernDigestBytes<TModernDigest::SHA3_512>;
using TBLAKE2b512Digest = TModernDigestBytes<TModernDigest::BLAKE2b512>;
using TXXH128Digest = TModernDigestBytes<TModernDigest::XXH128>;

struct XXH3_state_s;
struct TXXH3StateRelease {
    void operator()(XXH3_state_s* state) const;
};

// The running state of one of the digests: libcrypto's context or libxxhash's state, released
// with the record.
class TModernDigestContext {
public:
    explicit TModernDigestContext(TModernDigest algorithm);
    void Restart();
    void Update(const void* bytes, std::size_t count);
    // Writes ModernDigestSize(algorithm) bytes; XXH128 in its canonical, big-endian form, as
    // xxhsum prints it.
    void Finish(uint8_t* digest);

private:
    TModernDigest algorithm_;
    std::optional<TEVPDigestContext> evp_;
    std::unique_ptr<XXH3_state_s, TXXH3StateRelease> xxh3_;
};

// The forms SHA-256 has, for each of them: Init, Update and Finalize on a typed record, one-shot
// over bytes of any count and over a string, and the stream and file forms.
template <TModernDigest Algorithm> struct TModernContext : TModernDigestContext {
    TModernContext() : TModernDigestContext(Algorithm) {}
};

template <TModernDigest Algorithm> void InitModern(TModernContext<Algorithm>& context) {
    context.Restart();
}

template <TModernDigest Algorithm>
void UpdateModern(TModernContext<Algorithm>& context, const void* bytes, int32_t count) {
    if (count > 0)
        context.Update(bytes, static_cast<std::size_t>(count));
}

template <TModernDigest Algorithm>
void FinalizeModern(TModernContext<Algorithm>& context, TModernDigestBytes<Algorithm>& digest) {
    context.Finish(digest.data());
}

template <TModernDigest Algorithm>
void HashModern(TModernDigestBytes<Algorithm>& digest, const void* bytes, std::size_t count) {
    TModernContext<Algorithm> context;
    context.Update(bytes, count);
    context.Finish(digest.data());
}

template <TModernDigest Algorithm>
void StringHashModern(TModernDigestBytes<Algorithm>& digest, const std::string& text) {
    HashModern<Algorithm>(digest, text.data(), text.size());
}

template <TModernDigest Algorithm>
void HashStreamModern(TModernDigestBytes<Algorithm>& digest, TStream& stream, uint8_t* buffer,
                      int32_t bufferSize) {
    HashRestOfStream<TModernContext<Algorithm>, TModernDigestBytes<Algorithm>,
                     InitModern<Algorithm>, UpdateModern<Algorithm>, FinalizeModern<Algorithm>>(
        digest, stream, buffer, bufferSize);
}

template <TModernDigest Algorithm>
void StreamHashModern(TModernDigestBytes<Algorithm>& digest, TStream& stream) {
    HashStreamRest<TModernDigestBytes<Algorithm>, HashStreamModern<Algorithm>>(digest, stream);
}

template <TModernDigest Algorithm>
void FileHashModern(TModernDigestBytes<Algorithm>& digest, const std::string& fileName) {
    HashWholeFile<TModernDigestBytes<Algorithm>, HashStreamModern<Algorithm>>(digest, fileName);
}
