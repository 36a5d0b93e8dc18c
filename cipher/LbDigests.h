/*
 * Declares the working records and entry points of the MD5, SHA-1, SHA-256, SHA-512, LMD and ELF
 * digests, plus the LBC cipher and the Stir128 mix that LMD is built from. Each digest runs as
 * Init on a caller-owned record, Update on successive byte runs, then Finalize to write the
 * digest. The Hash and StringHash forms do all three steps for one buffer. HashAnyCount lifts
 * Update's 32-bit count to any size_t count by feeding pieces, and the HashAnyCount constants bind
 * it to each digest.
 */
#pragma once

#include "cipher/LbKeys.h"
#include "platform/Pieces.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

// Working records of the digests. The caller owns them (usually on the stack).
struct TMD5State {
    uint32_t BitCountLow;
    uint32_t BitCountHigh;
    uint32_t Chain[4];
    uint8_t Buffer[64];
};
// Each asserted size equals the sum of the field sizes, so these records carry no padding and keep
// a fixed layout.
static_assert(sizeof(TMD5State) == 88);

struct TSHA1Context {
    uint32_t BitCountHigh;
    uint32_t BitCountLow;
    uint32_t BufferFill;
    uint32_t Chain[5];
    uint8_t Buffer[64];
};
static_assert(sizeof(TSHA1Context) == 96);

struct TLMDState {
    int32_t PoolIndex;
    uint8_t Pool[256];
    // Counts 0 to 7 as bytes are absorbed, so input reaches only Key bytes 0-7 directly; each key
    // mix spreads them over all 16.
    int32_t KeyIndex;
    uint8_t Key[16]; // K0..K3, each least significant byte first
};
// 4 + 256 + 4 + 16: the two indices and both byte arrays, with no padding between them.
static_assert(sizeof(TLMDState) == 264 + 16);

struct TLBCContext {
    bool Encrypt;
    // Clamped to 4-16 by InitEncryptLBC; only the first Rounds subkey pairs are used.
    int32_t Rounds;
    uint32_t SubKeys[16][2];
};

using TLBCBlock = std::array<uint32_t, 4>;

struct evp_md_ctx_st;

// The SHA-2 working records hold libcrypto's digest context, released with the record.
class TEVPDigestContext {
public:
    TEVPDigestContext();
    ~TEVPDigestContext();
    // Copying is deleted because the record owns its libcrypto context, which two copies would
    // both release.
    TEVPDigestContext(const TEVPDigestContext&) = delete;
    TEVPDigestContext& operator=(const TEVPDigestContext&) = delete;
    // Hands out the raw handle without giving up ownership.
    evp_md_ctx_st* Handle() const { return context_; }

private:
    evp_md_ctx_st* context_;
};
// Separate empty subclasses make each SHA-2 record a distinct type, so a SHA-256 record can't be
// passed where a SHA-512 one is expected.
struct TSHA256Context : TEVPDigestContext {};
struct TSHA512Context : TEVPDigestContext {};

using TMD5Digest = std::array<uint8_t, 16>;
using TSHA1Digest = std::array<uint8_t, 20>;
using TSHA256Digest = std::array<uint8_t, 32>;
using TSHA512Digest = std::array<uint8_t, 64>;

void InitMD5(TMD5State& state);
void UpdateMD5(TMD5State& state, const void* bytes, int32_t count);
void FinalizeMD5(TMD5State& state, TMD5Digest& digest);
void HashMD5(TMD5Digest& digest, const void* bytes, int32_t count);
void StringHashMD5(TMD5Digest& digest, const std::string& text);

void InitSHA1(TSHA1Context& context);
void UpdateSHA1(TSHA1Context& context, const void* bytes, int32_t count);
void FinalizeSHA1(TSHA1Context& context, TSHA1Digest& digest);
void HashSHA1(TSHA1Digest& digest, const void* bytes, int32_t count);
void StringHashSHA1(TSHA1Digest& digest, const std::string& text);

// SHA-256 and SHA-512 (FIPS 180-4) as libcrypto computes them.
void InitSHA256(TSHA256Context& context);
void UpdateSHA256(TSHA256Context& context, const void* bytes, int32_t count);
void FinalizeSHA256(TSHA256Context& context, TSHA256Digest& digest);
void HashSHA256(TSHA256Digest& digest, const void* bytes, int32_t count);
void StringHashSHA256(TSHA256Digest& digest, const std::string& text);

void InitSHA512(TSHA512Context& context);
void UpdateSHA512(TSHA512Context& context, const void* bytes, int32_t count);
void FinalizeSHA512(TSHA512Context& context, TSHA512Digest& digest);
void HashSHA512(TSHA512Digest& digest, const void* bytes, int32_t count);
void StringHashSHA512(TSHA512Digest& digest, const std::string& text);

void InitLMD(TLMDState& state);
void UpdateLMD(TLMDState& state, const void* bytes, int32_t count);
// Writes min(256, digestSize) bytes; nothing when digestSize is 0 or less.
void FinalizeLMD(TLMDState& state, void* digest, int32_t digestSize);
void HashLMD(void* digest, int32_t digestSize, const void* bytes, int32_t count);
void StringHashLMD(void* digest, int32_t digestSize, const std::string& text);

void HashELF(int32_t& hash, const void* bytes, int32_t count);
void StringHashELF(int32_t& hash, const std::string& text);

// A digest of bytes of any count through its Init, Update and Finalize, Update getting pieces
// a 32-bit count can hold.
template <typename Context, typename Digest, void (*Init)(Context&),
          void (*Update)(Context&, const void*, int32_t), void (*Finalize)(Context&, Digest&)>
void HashAnyCount(Digest& digest, const void* bytes, std::size_t count) {
    // Default-constructed here, so a SHA-2 record gets its libcrypto context in this call and
    // releases it on return.
    Context context;
    Init(context);
    ForEachPiece(count, [&context, bytes](std::size_t offset, int32_t piece) {
        Update(context, static_cast<const uint8_t*>(bytes) + offset, piece);
    });
    Finalize(context, digest);
}
inline constexpr auto HashAnyCountMD5 =
    HashAnyCount<TMD5State, TMD5Digest, InitMD5, UpdateMD5, FinalizeMD5>;
inline constexpr auto HashAnyCountSHA1 =
    HashAnyCount<TSHA1Context, TSHA1Digest, InitSHA1, UpdateSHA1, FinalizeSHA1>;
inline constexpr auto HashAnyCountSHA256 =
    HashAnyCount<TSHA256Context, TSHA256Digest, InitSHA256, UpdateSHA256, FinalizeSHA256>;
inline constexpr auto HashAnyCountSHA512 =
    HashAnyCount<TSHA512Context, TSHA512Digest, InitSHA512, UpdateSHA512, FinalizeSHA512>;

// Rotation left by count mod 32.
inline uint32_t RolX(uint32_t value, uint32_t count) {
    // For example, a count of 33 rotates by 1, and a count of 32 by 0.
    return std::rotl(value, static_cast<int>(count & 31));
}
void Stir128(uint32_t& w0, uint32_t& w1, uint32_t& w2, uint32_t& w3);

void InitEncryptLBC(const TKey128& key, TLBCContext& context, int32_t rounds, bool encrypt);
void EncryptLBC(const TLBCContext& context, TLBCBlock& block);
