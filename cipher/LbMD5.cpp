// MD5 as RFC 1321 defines it.
#include "cipher/LbBytes.h"
#include "cipher/LbDigests.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// F and G in shorter forms with the same values.
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) {
    // F picks bits: where x has a 1 the result is z ^ y ^ z = y, and where x has a 0 it is z. This
    // is the same as (x & y) | (~x & z).
    return z ^ (x & (y ^ z));
}
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) {
    // G picks x where z has a 1 (y ^ x ^ y = x) and y where z has a 0.
    return y ^ (z & (x ^ y));
}
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) {
    // H is the bitwise parity of its three inputs.
    return x ^ y ^ z;
}
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) {
    // I's result depends on all three inputs at every bit.
    return y ^ (x | ~z);
}

// Mix is a template argument, so each of the 64 calls binds one fixed function at compile time.
// The rotation amount s and the constant t are fixed per step.
template <uint32_t (*Mix)(uint32_t, uint32_t, uint32_t)>
inline void Step(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t s,
                 uint32_t t) {
    a = b + RolX(a + Mix(b, c, d) + x + t, s);
}

// G's two terms share no bits, so they can be added one at a time, which shortens the chain
// of dependent operations.
template <>
inline void Step<G>(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t s,
                    uint32_t t) {
    // In Step<G> the mix is G(b, c, d) = (b & d) | (c & ~d). This first sum takes the term that
    // does not read b, so it can start before the previous step has produced b.
    a += x + t + (c & ~d);
    // This is the term that does read b. Because the two terms never share a set bit, adding them
    // gives the same value as the OR in G.
    a += b & d;
    a = b + RolX(a, s);
}

// The 64 steps of RFC 1321, section 3.4, written out so every index and constant is fixed, for
// each of `count` blocks in turn. The chaining values stay in registers from block to block: a
// round trip through memory would add a store-to-load delay per block to MD5's serial chain.
void TransformBlocks(uint32_t chain[4], const uint8_t* block, std::size_t count) {
    // Local copies of the chaining values for the duration of all blocks.
    uint32_t chainA = chain[0], chainB = chain[1], chainC = chain[2], chainD = chain[3];
    for (; count > 0; --count, block += 64) {
        // x(i) is word i of the current block, read little-endian as RFC 1321 requires.
        const auto x = [block](int i) { return Load32LE(block + 4 * i); };
        // Working registers for one block; the chaining values must stay untouched until the
        // feed-forward below.
        uint32_t a = chainA, b = chainB, c = chainC, d = chainD;

        // Round 1
        Step<F>(a, b, c, d, x(0), 7, 0xD76AA478);
        // The registers rotate roles: each step updates a, d, c, b in turn, and the other three
        // are passed shifted one place.
        Step<F>(d, a, b, c, x(1), 12, 0xE8C7B756);
        Step<F>(c, d, a, b, x(2), 17, 0x242070DB);
        Step<F>(b, c, d, a, x(3), 22, 0xC1BDCEEE);
        Step<F>(a, b, c, d, x(4), 7, 0xF57C0FAF);
        Step<F>(d, a, b, c, x(5), 12, 0x4787C62A);
        Step<F>(c, d, a, b, x(6), 17, 0xA8304613);
        Step<F>(b, c, d, a, x(7), 22, 0xFD469501);
        Step<F>(a, b, c, d, x(8), 7, 0x698098D8);
        Step<F>(d, a, b, c, x(9), 12, 0x8B44F7AF);
        Step<F>(c, d, a, b, x(10), 17, 0xFFFF5BB1);
        Step<F>(b, c, d, a, x(11), 22, 0x895CD7BE);
        Step<F>(a, b, c, d, x(12), 7, 0x6B901122);
        Step<F>(d, a, b, c, x(13), 12, 0xFD987193);
        Step<F>(c, d, a, b, x(14), 17, 0xA679438E);
        Step<F>(b, c, d, a, x(15), 22, 0x49B40821);
        // Round 2
        Step<G>(a, b, c, d, x(1), 5, 0xF61E2562);
        Step<G>(d, a, b, c, x(6), 9, 0xC040B340);
        Step<G>(c, d, a, b, x(11), 14, 0x265E5A51);
        Step<G>(b, c, d, a, x(0), 20, 0xE9B6C7AA);
        Step<G>(a, b, c, d, x(5), 5, 0xD62F105D);
        Step<G>(d, a, b, c, x(10), 9, 0x02441453);
        Step<G>(c, d, a, b, x(15), 14, 0xD8A1E681);
        Step<G>(b, c, d, a, x(4), 20, 0xE7D3FBC8);
        Step<G>(a, b, c, d, x(9), 5, 0x21E1CDE6);
        Step<G>(d, a, b, c, x(14), 9, 0xC33707D6);
        Step<G>(c, d, a, b, x(3), 14, 0xF4D50D87);
        Step<G>(b, c, d, a, x(8), 20, 0x455A14ED);
        Step<G>(a, b, c, d, x(13), 5, 0xA9E3E905);
        Step<G>(d, a, b, c, x(2), 9, 0xFCEFA3F8);
        Step<G>(c, d, a, b, x(7), 14, 0x676F02D9);
        Step<G>(b, c, d, a, x(12), 20, 0x8D2A4C8A);
        // Round 3
        Step<H>(a, b, c, d, x(5), 4, 0xFFFA3942);
        Step<H>(d, a, b, c, x(8), 11, 0x8771F681);
        Step<H>(c, d, a, b, x(11), 16, 0x6D9D6122);
        Step<H>(b, c, d, a, x(14), 23, 0xFDE5380C);
        Step<H>(a, b, c, d, x(1), 4, 0xA4BEEA44);
        Step<H>(d, a, b, c, x(4), 11, 0x4BDECFA9);
        Step<H>(c, d, a, b, x(7), 16, 0xF6BB4B60);
        Step<H>(b, c, d, a, x(10), 23, 0xBEBFBC70);
        Step<H>(a, b, c, d, x(13), 4, 0x289B7EC6);
        Step<H>(d, a, b, c, x(0), 11, 0xEAA127FA);
        Step<H>(c, d, a, b, x(3), 16, 0xD4EF3085);
        Step<H>(b, c, d, a, x(6), 23, 0x04881D05);
        Step<H>(a, b, c, d, x(9), 4, 0xD9D4D039);
        Step<H>(d, a, b, c, x(12), 11, 0xE6DB99E5);
        Step<H>(c, d, a, b, x(15), 16, 0x1FA27CF8);
        Step<H>(b, c, d, a, x(2), 23, 0xC4AC5665);
        // Round 4
        Step<I>(a, b, c, d, x(0), 6, 0xF4292244);
        Step<I>(d, a, b, c, x(7), 10, 0x432AFF97);
        Step<I>(c, d, a, b, x(14), 15, 0xAB9423A7);
        Step<I>(b, c, d, a, x(5), 21, 0xFC93A039);
        Step<I>(a, b, c, d, x(12), 6, 0x655B59C3);
        Step<I>(d, a, b, c, x(3), 10, 0x8F0CCC92);
        Step<I>(c, d, a, b, x(10), 15, 0xFFEFF47D);
        Step<I>(b, c, d, a, x(1), 21, 0x85845DD1);
        Step<I>(a, b, c, d, x(8), 6, 0x6FA87E4F);
        Step<I>(d, a, b, c, x(15), 10, 0xFE2CE6E0);
        Step<I>(c, d, a, b, x(6), 15, 0xA3014314);
        Step<I>(b, c, d, a, x(13), 21, 0x4E0811A1);
        Step<I>(a, b, c, d, x(4), 6, 0xF7537E82);
        Step<I>(d, a, b, c, x(11), 10, 0xBD3AF235);
        Step<I>(c, d, a, b, x(2), 15, 0x2AD7D2BB);
        Step<I>(b, c, d, a, x(9), 21, 0xEB86D391);

        // Feed-forward: the block's result is added to the chaining values modulo 2^32.
        chainA += a;
        chainB += b;
        chainC += c;
        chainD += d;
    }
    // Written back once. With count 0 the chain is stored unchanged.
    chain[0] = chainA;
    chain[1] = chainB;
    chain[2] = chainC;
    chain[3] = chainD;
}

} // namespace

// An empty message: a bit count of zero and the four starting words from RFC 1321.
void InitMD5(TMD5State& state) {
    state.BitCountLow = 0;
    state.BitCountHigh = 0;
    state.Chain[0] = 0x67452301;
    state.Chain[1] = 0xEFCDAB89;
    state.Chain[2] = 0x98BADCFE;
    state.Chain[3] = 0x10325476;
}

void UpdateMD5(TMD5State& state, const void* bytes, int32_t count) {
    // Zero or negative counts add nothing, so one call takes fewer than 2^31 bytes.
    if (count <= 0)
        return;
    const auto* in = static_cast<const uint8_t*>(bytes);
    const auto n = static_cast<uint32_t>(count);
    // fill is the number of bytes waiting in Buffer, which is the byte count mod 64. For example,
    // after 100 bytes BitCountLow is 800, 800 >> 3 = 100, and 100 & 63 = 36.
    uint32_t fill = (state.BitCountLow >> 3) & 63;

    // The bit count is 64 bits wide, split across two words. A wrap of the low word shows up as
    // low < old and carries one into the high word.
    const uint32_t low = state.BitCountLow + (n << 3);
    if (low < state.BitCountLow)
        ++state.BitCountHigh;
    state.BitCountLow = low;
    // n << 3 drops the top three bits of n. n >> 29 puts them back into the high word.
    state.BitCountHigh += n >> 29;

    uint32_t left = n;
    // A partial block is topped up from the input before any whole block is taken straight from
    // the caller's bytes.
    if (fill > 0) {
        const uint32_t take = std::min<uint32_t>(64 - fill, left);
        std::memcpy(state.Buffer + fill, in, take);
        in += take;
        left -= take;
        fill += take;
        // The input still did not complete the buffered block; it stays buffered for the next call
        // or for padding.
        if (fill < 64)
            return;
        TransformBlocks(state.Chain, state.Buffer, 1);
    }
    // Whole blocks are hashed in place without copying; left / 64 may be zero.
    TransformBlocks(state.Chain, in, left / 64);
    in += left & ~63u;
    left &= 63;
    std::memcpy(state.Buffer, in, left);
}

void FinalizeMD5(TMD5State& state, TMD5Digest& digest) {
    // The length is captured first, because the padding updates below also advance the bit count.
    uint8_t length[8];
    Store32LE(length, state.BitCountLow);
    Store32LE(length + 4, state.BitCountHigh);
    const uint32_t fill = (state.BitCountLow >> 3) & 63;
    // A single 0x80 byte followed by zeros.
    static constexpr uint8_t kPadding[64] = {0x80};
    // Pads until 56 bytes are buffered, always adding at least one byte. fill 20 takes 36 bytes;
    // fill 56 takes 64; fill 60 takes 60, reaching 120 = 64 + 56.
    UpdateMD5(state, kPadding, static_cast<int32_t>(fill < 56 ? 56 - fill : 120 - fill));
    // The 8 length bytes bring the buffer to 64, so the final block is hashed.
    UpdateMD5(state, length, 8);
    // The digest is the four chaining words, each stored little-endian.
    for (int i = 0; i < 4; ++i)
        Store32LE(digest.data() + 4 * i, state.Chain[i]);
}

void HashMD5(TMD5Digest& digest, const void* bytes, int32_t count) {
    // The state is value-initialized, so Buffer starts zeroed.
    TMD5State state{};
    InitMD5(state);
    UpdateMD5(state, bytes, count);
    FinalizeMD5(state, digest);
}

void StringHashMD5(TMD5Digest& digest, const std::string& text) {
    // Passes the string's size_t length on, rather than narrowing it to HashMD5's int32_t count.
    HashAnyCountMD5(digest, text.data(), text.size());
}
