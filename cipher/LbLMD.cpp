// LMD, the library's own digest, with the LBC block cipher that finishes it.
#include "cipher/LbBytes.h"
#include "cipher/LbDigests.h"
#include "cipher/LbWipe.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The first 2048 bits of the fractional part of pi.
constexpr uint8_t kPiPool[256] = {
    0x24, 0x3F, 0x6A, 0x88, 0x85, 0xA3, 0x08, 0xD3, 0x13, 0x19, 0x8A, 0x2E, 0x03, 0x70, 0x73, 0x44,
    0xA4, 0x09, 0x38, 0x22, 0x29, 0x9F, 0x31, 0xD0, 0x08, 0x2E, 0xFA, 0x98, 0xEC, 0x4E, 0x6C, 0x89,
    0x45, 0x28, 0x21, 0xE6, 0x38, 0xD0, 0x13, 0x77, 0xBE, 0x54, 0x66, 0xCF, 0x34, 0xE9, 0x0C, 0x6C,
    0xC0, 0xAC, 0x29, 0xB7, 0xC9, 0x7C, 0x50, 0xDD, 0x3F, 0x84, 0xD5, 0xB5, 0xB5, 0x47, 0x09, 0x17,
    0x92, 0x16, 0xD5, 0xD9, 0x89, 0x79, 0xFB, 0x1B, 0xD1, 0x31, 0x0B, 0xA6, 0x98, 0xDF, 0xB5, 0xAC,
    0x2F, 0xFD, 0x72, 0xDB, 0xD0, 0x1A, 0xDF, 0xB7, 0xB8, 0xE1, 0xAF, 0xED, 0x6A, 0x26, 0x7E, 0x96,
    0xBA, 0x7C, 0x90, 0x45, 0xF1, 0x2C, 0x7F, 0x99, 0x24, 0xA1, 0x99, 0x47, 0xB3, 0x91, 0x6C, 0xF7,
    0x08, 0x01, 0xF2, 0xE2, 0x85, 0x8E, 0xFC, 0x16, 0x63, 0x69, 0x20, 0xD8, 0x71, 0x57, 0x4E, 0x69,
    0xA4, 0x58, 0xFE, 0xA3, 0xF4, 0x93, 0x3D, 0x7E, 0x0D, 0x95, 0x74, 0x8F, 0x72, 0x8E, 0xB6, 0x58,
    0x71, 0x8B, 0xCD, 0x58, 0x82, 0x15, 0x4A, 0xEE, 0x7B, 0x54, 0xA4, 0x1D, 0xC2, 0x5A, 0x59, 0xB5,
    0x9C, 0x30, 0xD5, 0x39, 0x2A, 0xF2, 0x60, 0x13, 0xC5, 0xD1, 0xB0, 0x23, 0x28, 0x60, 0x85, 0xF0,
    0xCA, 0x41, 0x79, 0x18, 0xB8, 0xDB, 0x38, 0xEF, 0x8E, 0x79, 0xDC, 0xB0, 0x60, 0x3A, 0x18, 0x0E,
    0x6C, 0x9E, 0x0E, 0x8B, 0xB0, 0x1E, 0x8A, 0x3E, 0xD7, 0x15, 0x77, 0xC1, 0xBD, 0x31, 0x4B, 0x27,
    0x78, 0xAF, 0x2F, 0xDA, 0x55, 0x60, 0x5C, 0x60, 0xE6, 0x55, 0x25, 0xF3, 0xAA, 0x55, 0xAB, 0x94,
    0x57, 0x48, 0x98, 0x62, 0x63, 0xE8, 0x14, 0x40, 0x55, 0xCA, 0x39, 0x6A, 0x2A, 0xAB, 0x10, 0xB6,
    0xB4, 0xCC, 0x5C, 0x34, 0x11, 0x41, 0xE8, 0xCE, 0xA1, 0x54, 0x86, 0xAF, 0x7C, 0x72, 0xE9, 0x93,
};

// Reads the 16 key bytes as four little-endian words, runs Stir128 four times over them in reverse
// word order, and stores the stirred words back in forward order.
void MixKey(TLMDState& state) {
    uint32_t k[4];
    for (int i = 0; i < 4; ++i)
        k[i] = Load32LE(state.Key + 4 * i);
    uint32_t w0 = k[3], w1 = k[2], w2 = k[1], w3 = k[0];
    for (int i = 0; i < 4; ++i)
        Stir128(w0, w1, w2, w3);
    const uint32_t mixed[4] = {w0, w1, w2, w3};
    for (int i = 0; i < 4; ++i)
        Store32LE(state.Key + 4 * i, mixed[i]);
}

// Each input byte goes into the 256-byte pool, cycling through it, and into key bytes 0-7; every
// eighth byte triggers a key mix, so the key changes as the input arrives.
void AbsorbByte(TLMDState& state, uint8_t b) {
    state.Pool[state.PoolIndex] ^= b;
    state.PoolIndex = (state.PoolIndex + 1) & 255;
    state.Key[state.KeyIndex] ^= b;
    if (++state.KeyIndex == 8) {
        MixKey(state);
        state.KeyIndex = 0;
    }
}

// The initialisation mix of the ISAAC generator.
void IsaacMix(uint32_t (&v)[8]) {
    auto& [a, b, c, d, e, f, g, h] = v;
    // clang-format off
    a ^= b << 11; d += a; b += c;
    b ^= c >> 2;  e += b; c += d;
    c ^= d << 8;  f += c; d += e;
    d ^= e >> 16; g += d; e += f;
    e ^= f << 10; h += e; f += g;
    f ^= g >> 4;  a += f; g += h;
    g ^= h << 8;  b += g; h += a;
    h ^= a >> 9;  c += h; a += b;
    // clang-format on
}

} // namespace

void Stir128(uint32_t& w0, uint32_t& w1, uint32_t& w2, uint32_t& w3) {
    // clang-format off
    w0 += w3; w3 += w0; w0 ^= w0 >> 7;
    w1 += w0; w0 += w1; w1 ^= w1 << 13;
    w2 += w1; w1 += w2; w2 ^= w2 >> 17;
    w3 += w2; w2 += w3; w3 ^= w3 << 9;
    w0 += w3; w3 += w0; w0 ^= w0 >> 3;
    w1 += w0; w0 += w1; w1 ^= w1 << 7;
    w2 += w1; w1 += w2; w2 ^= w3 >> 15;
    w3 += w2; w2 += w3; w3 ^= w3 << 11;
    // clang-format on
}

void InitEncryptLBC(const TKey128& key, TLBCContext& context, int32_t rounds, bool encrypt) {
    context.Encrypt = encrypt;
    // Out-of-range counts are pinned, e.g. 20 becomes 16 and 2 becomes 4, so SubKeys is never read
    // past its 16 pairs.
    context.Rounds = std::clamp(rounds, 4, 16);
    uint32_t k[4];
    for (int i = 0; i < 4; ++i)
        k[i] = Load32LE(key.data() + 4 * i);

    static constexpr uint32_t kScheduleConstants[4] = {0x55555555, 0xAAAAAAAA, 0x33333333,
                                                       0xCCCCCCCC};
    int pair = 0;
    for (const uint32_t s : kScheduleConstants) {
        // The key words interleaved with one constant, mixed eight times; each of the four
        // constants yields four subkey pairs, filling all 16.
        uint32_t v[8] = {k[0], s, k[1], s, k[2], s, k[3], s};
        for (int i = 0; i < 8; ++i)
            IsaacMix(v);
        for (int i = 0; i < 8; i += 2, ++pair) {
            context.SubKeys[pair][0] = v[i];
            context.SubKeys[pair][1] = v[i + 1];
        }
    }
    // Only the pairs the rounds use are reversed, so decryption applies the same subkeys last to
    // first.
    if (!encrypt)
        std::reverse(std::begin(context.SubKeys), std::begin(context.SubKeys) + context.Rounds);
}

// A Feistel network on two 64-bit halves: each round stirs the left half with the round's subkey
// pair twice, the second time with the words rotated by two, folds the four words into two, xors
// them into the right half, then swaps the halves.
void EncryptLBC(const TLBCContext& context, TLBCBlock& block) {
    uint32_t l0 = block[0], l1 = block[1], r0 = block[2], r1 = block[3];
    for (int r = 0; r < context.Rounds; ++r) {
        uint32_t x0 = l0, x1 = context.SubKeys[r][0], x2 = l1, x3 = context.SubKeys[r][1];
        Stir128(x0, x1, x2, x3);
        uint32_t y0 = x2, y1 = x3, y2 = x0, y3 = x1;
        Stir128(y0, y1, y2, y3);
        const uint32_t t0 = y0 ^ y1 ^ r0;
        const uint32_t t1 = y2 ^ y3 ^ r1;
        r0 = l0;
        r1 = l1;
        l0 = t0;
        l1 = t1;
    }
    // The halves go out swapped, undoing the last round's swap so that running with reversed
    // subkeys retraces the rounds.
    block = {r0, r1, l0, l1};
}

void InitLMD(TLMDState& state) {
    state.PoolIndex = 0;
    state.KeyIndex = 0;
    std::memcpy(state.Pool, kPiPool, sizeof state.Pool);
    std::memset(state.Key, 0x55, sizeof state.Key);
}

// A count of 0 or less absorbs nothing.
void UpdateLMD(TLMDState& state, const void* bytes, int32_t count) {
    const auto* in = static_cast<const uint8_t*>(bytes);
    for (int32_t i = 0; i < count; ++i)
        AbsorbByte(state, in[i]);
}

void FinalizeLMD(TLMDState& state, void* digest, int32_t digestSize) {
    // Padding is a 0x01 byte, then zeros until KeyIndex wraps to 0, so a key mix always follows
    // the last input byte. E.g. with KeyIndex 3 the 0x01 lands at index 3 and four zeros follow;
    // with KeyIndex 7 the 0x01 alone completes the eight.
    AbsorbByte(state, 0x01);
    while (state.KeyIndex != 0)
        AbsorbByte(state, 0x00);

    // The cipher's working state is as secret as the digest it makes (a passphrase key).
    TKey128 key;
    TLBCContext context;
    uint8_t encrypted[256];
    TLBCBlock block;
    // Wipes the key copy, the cipher context and both output buffers on every exit from the
    // function.
    const TWipeOnExit wipe([&] {
        SecureZero(key.data(), key.size());
        SecureZero(&context, sizeof context);
        SecureZero(encrypted, sizeof encrypted);
        SecureZero(block.data(), sizeof block);
    });
    std::memcpy(key.data(), state.Key, key.size());
    // The mixed 16-byte key drives an eight-round LBC encryption.
    InitEncryptLBC(key, context, 8, true);

    // The pool is encrypted as 16 blocks of 16 bytes, each block read and written as four
    // little-endian words.
    for (int offset = 0; offset < 256; offset += 16) {
        for (std::size_t i = 0; i < 4; ++i)
            block[i] = Load32LE(state.Pool + offset + 4 * i);
        EncryptLBC(context, block);
        for (std::size_t i = 0; i < 4; ++i)
            Store32LE(encrypted + offset + 4 * i, block[i]);
    }
    // The digest is a prefix of the 256 encrypted bytes, e.g. the first 16 for a 128-bit key.
    if (digestSize > 0)
        std::memcpy(digest, encrypted, static_cast<std::size_t>(std::min(digestSize, 256)));
}

namespace {

void HashAnyCountLMD(void* digest, int32_t digestSize, const void* bytes, std::size_t count) {
    TLMDState state;
    // The state takes in the whole input, so it is wiped whenever this function returns.
    const TWipeOnExit wipe([&] { SecureZero(&state, sizeof state); });
    InitLMD(state);
    ForEachPiece(count, [&state, bytes](std::size_t offset, int32_t piece) {
        UpdateLMD(state, static_cast<const uint8_t*>(bytes) + offset, piece);
    });
    FinalizeLMD(state, digest, digestSize);
}

} // namespace

void HashLMD(void* digest, int32_t digestSize, const void* bytes, int32_t count) {
    // A negative count is hashed as zero bytes.
    HashAnyCountLMD(digest, digestSize, bytes, static_cast<std::size_t>(std::max(count, 0)));
}

void StringHashLMD(void* digest, int32_t digestSize, const std::string& text) {
    HashAnyCountLMD(digest, digestSize, text.data(), text.size());
}
