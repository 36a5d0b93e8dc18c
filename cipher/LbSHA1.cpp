// SHA-1 as FIPS 180-1 defines it.
#include "cipher/LbBytes.h"
#include "cipher/LbDigests.h"
#include "cipher/LbSHA1Blocks.h"
#include "platform/SecureRandom.h"

#include <algorithm>
#include <cstring>

void SHA1BlocksPortable(uint32_t chain[5], const uint8_t* blocks, std::size_t count) {
    for (; count > 0; --count, blocks += 64) {
        // The 80-word message schedule: the block's 16 big-endian words, each later word the XOR
        // of four earlier words rotated left by one.
        uint32_t w[80];
        for (int t = 0; t < 16; ++t)
            w[t] = Load32BE(blocks + 4 * t);
        for (int t = 16; t < 80; ++t)
            w[t] = RolX(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

        uint32_t a = chain[0], b = chain[1], c = chain[2], d = chain[3], e = chain[4];
        // Each round computes the new a from a, e, the round function, the schedule word and the
        // constant, then shifts the other registers down, rotating b by 30 as it becomes c.
        const auto round = [&](int t, uint32_t f, uint32_t k) {
            const uint32_t temp = RolX(a, 5) + f + e + w[t] + k;
            e = d;
            d = c;
            c = RolX(b, 30);
            b = a;
            a = temp;
        };
        // Rounds 0-19 select c or d by b, rounds 40-59 take the majority, and the rest take the
        // parity, each with its own constant.
        for (int t = 0; t < 20; ++t)
            round(t, (b & c) | (~b & d), 0x5A827999);
        for (int t = 20; t < 40; ++t)
            round(t, b ^ c ^ d, 0x6ED9EBA1);
        for (int t = 40; t < 60; ++t)
            round(t, (b & c) | (b & d) | (c & d), 0x8F1BBCDC);
        for (int t = 60; t < 80; ++t)
            round(t, b ^ c ^ d, 0xCA62C1D6);
        // The working registers are added back into the chain, so each block updates the running
        // state.
        chain[0] += a;
        chain[1] += b;
        chain[2] += c;
        chain[3] += d;
        chain[4] += e;
        // The message schedule would let a reader of the stack recover the block.
        SecureZero(w, sizeof w);
    }
}

namespace {

void Blocks(uint32_t chain[5], const uint8_t* blocks, std::size_t count) {
    // The implementation is picked on the first call and kept in a static for all later calls.
    static const auto chosen =
        SHA1InstructionsAvailable() ? SHA1BlocksAccelerated : SHA1BlocksPortable;
    chosen(chain, blocks, count);
}

void TransformBuffer(TSHA1Context& context) {
    Blocks(context.Chain, context.Buffer, 1);
    // The buffered input is wiped once it has been hashed, and the buffer starts empty again.
    SecureZero(context.Buffer, sizeof context.Buffer);
    context.BufferFill = 0;
}

} // namespace

void InitSHA1(TSHA1Context& context) {
    context = {};
    context.Chain[0] = 0x67452301;
    context.Chain[1] = 0xEFCDAB89;
    context.Chain[2] = 0x98BADCFE;
    context.Chain[3] = 0x10325476;
    context.Chain[4] = 0xC3D2E1F0;
}

void UpdateSHA1(TSHA1Context& context, const void* bytes, int32_t count) {
    if (count <= 0)
        return;
    const auto* in = static_cast<const uint8_t*>(bytes);
    const auto n = static_cast<uint32_t>(count);

    // Keeps a 64-bit bit count in two words. The low word adds n * 8 with a carry; n >> 29 adds
    // the bits of n * 8 above 32. For n = 0x20000000 the low word gains 0 and the high word gains
    // 1.
    const uint32_t low = context.BitCountLow + (n << 3);
    if (low < context.BitCountLow)
        ++context.BitCountHigh;
    context.BitCountLow = low;
    context.BitCountHigh += n >> 29;

    uint32_t left = n;
    // Input first tops up a partly filled buffer. If it still does not reach 64 bytes, nothing is
    // hashed yet.
    if (context.BufferFill > 0) {
        const uint32_t take = std::min<uint32_t>(64 - context.BufferFill, left);
        std::memcpy(context.Buffer + context.BufferFill, in, take);
        context.BufferFill += take;
        in += take;
        left -= take;
        if (context.BufferFill < 64)
            return;
        TransformBuffer(context);
    }
    // Whole blocks are hashed straight from the input, and only the last 0 to 63 bytes are
    // buffered.
    Blocks(context.Chain, in, left / 64);
    in += left / 64 * 64;
    left %= 64;
    std::memcpy(context.Buffer, in, left);
    context.BufferFill = left;
}

void FinalizeSHA1(TSHA1Context& context, TSHA1Digest& digest) {
    uint8_t length[8];
    // The length is captured first because the padding goes through UpdateSHA1, which advances the
    // bit count.
    Store32BE(length, context.BitCountHigh);
    Store32BE(length + 4, context.BitCountLow);
    const uint32_t fill = context.BufferFill;
    static constexpr uint8_t kPadding[64] = {0x80};
    // Pads to 56 mod 64 so the 8 length bytes complete a block. With fill 10, 46 bytes are added.
    // With fill 60, 60 bytes are added, reaching 120, and the length brings the total to 128, two
    // blocks.
    UpdateSHA1(context, kPadding, static_cast<int32_t>(fill < 56 ? 56 - fill : 120 - fill));
    UpdateSHA1(context, length, 8);
    for (int i = 0; i < 5; ++i)
        Store32BE(digest.data() + 4 * i, context.Chain[i]);
    // The whole context is wiped, so it must be reinitialized with InitSHA1 before reuse.
    SecureZero(&context, sizeof context);
}

void HashSHA1(TSHA1Digest& digest, const void* bytes, int32_t count) {
    TSHA1Context context;
    InitSHA1(context);
    UpdateSHA1(context, bytes, count);
    FinalizeSHA1(context, digest);
}

void StringHashSHA1(TSHA1Digest& digest, const std::string& text) {
    // The size is passed as std::size_t rather than through HashSHA1's int32_t count.
    HashAnyCountSHA1(digest, text.data(), text.size());
}
