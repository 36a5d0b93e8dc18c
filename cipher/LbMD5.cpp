// MD5 as RFC 1321 defines it.
#include "cipher/LbBytes.h"
#include "cipher/LbDigests.h"

#include <algorithm>
#include <cstring>

namespace {

inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) {
    return (x & y) | (~x & z);
}
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) {
    return (x & z) | (y & ~z);
}
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) {
    return x ^ y ^ z;
}
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) {
    return y ^ (x | ~z);
}

template <uint32_t (*Mix)(uint32_t, uint32_t, uint32_t)>
inline void Step(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t s,
                 uint32_t t) {
    a = b + RolX(a + Mix(b, c, d) + x + t, s);
}

void Transform(uint32_t chain[4], const uint8_t block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = Load32LE(block + 4 * i);
    uint32_t a = chain[0], b = chain[1], c = chain[2], d = chain[3];

    static constexpr uint32_t kT[64] = {
        0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613,
        0xFD469501, 0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193,
        0xA679438E, 0x49B40821, 0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D,
        0x02441453, 0xD8A1E681, 0xE7D3FBC8, 0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED,
        0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A, 0xFFFA3942, 0x8771F681, 0x6D9D6122,
        0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70, 0x289B7EC6, 0xEAA127FA,
        0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665, 0xF4292244,
        0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
        0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB,
        0xEB86D391};
    static constexpr uint32_t kS[4][4] = {
        {7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

    for (int i = 0; i < 16; i += 4) {
        Step<F>(a, b, c, d, x[i], kS[0][0], kT[i]);
        Step<F>(d, a, b, c, x[i + 1], kS[0][1], kT[i + 1]);
        Step<F>(c, d, a, b, x[i + 2], kS[0][2], kT[i + 2]);
        Step<F>(b, c, d, a, x[i + 3], kS[0][3], kT[i + 3]);
    }
    for (int i = 0; i < 16; i += 4) {
        Step<G>(a, b, c, d, x[(5 * i + 1) % 16], kS[1][0], kT[16 + i]);
        Step<G>(d, a, b, c, x[(5 * i + 6) % 16], kS[1][1], kT[17 + i]);
        Step<G>(c, d, a, b, x[(5 * i + 11) % 16], kS[1][2], kT[18 + i]);
        Step<G>(b, c, d, a, x[(5 * i + 16) % 16], kS[1][3], kT[19 + i]);
    }
    for (int i = 0; i < 16; i += 4) {
        Step<H>(a, b, c, d, x[(3 * i + 5) % 16], kS[2][0], kT[32 + i]);
        Step<H>(d, a, b, c, x[(3 * i + 8) % 16], kS[2][1], kT[33 + i]);
        Step<H>(c, d, a, b, x[(3 * i + 11) % 16], kS[2][2], kT[34 + i]);
        Step<H>(b, c, d, a, x[(3 * i + 14) % 16], kS[2][3], kT[35 + i]);
    }
    for (int i = 0; i < 16; i += 4) {
        Step<I>(a, b, c, d, x[(7 * i) % 16], kS[3][0], kT[48 + i]);
        Step<I>(d, a, b, c, x[(7 * i + 7) % 16], kS[3][1], kT[49 + i]);
        Step<I>(c, d, a, b, x[(7 * i + 14) % 16], kS[3][2], kT[50 + i]);
        Step<I>(b, c, d, a, x[(7 * i + 21) % 16], kS[3][3], kT[51 + i]);
    }
    chain[0] += a;
    chain[1] += b;
    chain[2] += c;
    chain[3] += d;
}

} // namespace

void InitMD5(TMD5State& state) {
    state.BitCountLow = 0;
    state.BitCountHigh = 0;
    state.Chain[0] = 0x67452301;
    state.Chain[1] = 0xEFCDAB89;
    state.Chain[2] = 0x98BADCFE;
    state.Chain[3] = 0x10325476;
}

void UpdateMD5(TMD5State& state, const void* bytes, int32_t count) {
    if (count <= 0)
        return;
    const auto* in = static_cast<const uint8_t*>(bytes);
    const auto n = static_cast<uint32_t>(count);
    uint32_t fill = (state.BitCountLow >> 3) & 63;

    const uint32_t low = state.BitCountLow + (n << 3);
    if (low < state.BitCountLow)
        ++state.BitCountHigh;
    state.BitCountLow = low;
    state.BitCountHigh += n >> 29;

    uint32_t left = n;
    if (fill > 0) {
        const uint32_t take = std::min<uint32_t>(64 - fill, left);
        std::memcpy(state.Buffer + fill, in, take);
        in += take;
        left -= take;
        fill += take;
        if (fill < 64)
            return;
        Transform(state.Chain, state.Buffer);
    }
    for (; left >= 64; in += 64, left -= 64)
        Transform(state.Chain, in);
    std::memcpy(state.Buffer, in, left);
}

void FinalizeMD5(TMD5State& state, TMD5Digest& digest) {
    uint8_t length[8];
    Store32LE(length, state.BitCountLow);
    Store32LE(length + 4, state.BitCountHigh);
    const uint32_t fill = (state.BitCountLow >> 3) & 63;
    static constexpr uint8_t kPadding[64] = {0x80};
    UpdateMD5(state, kPadding, static_cast<int32_t>(fill < 56 ? 56 - fill : 120 - fill));
    UpdateMD5(state, length, 8);
    for (int i = 0; i < 4; ++i)
        Store32LE(digest.data() + 4 * i, state.Chain[i]);
}

void HashMD5(TMD5Digest& digest, const void* bytes, int32_t count) {
    TMD5State state{};
    InitMD5(state);
    UpdateMD5(state, bytes, count);
    FinalizeMD5(state, digest);
}

void StringHashMD5(TMD5Digest& digest, const std::string& text) {
    HashMD5(digest, text.data(), static_cast<int32_t>(text.size()));
}
