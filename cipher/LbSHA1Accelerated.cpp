/*
 * Compresses whole 64-byte SHA-1 blocks with the x86 SHA instructions, once a CPUID check shows
 * them, SSSE3 and SSE4.1 present; SHA1BlocksAccelerated may only run after that check succeeds. It
 * holds A–D and E in two vectors across blocks, and Group runs four rounds at a time, twenty times
 * per block, rolling the message schedule through a four-slot ring in Rounds.
 */
#include "cipher/LbSHA1Blocks.h"

#include <cpuid.h>
#include <immintrin.h>

bool SHA1InstructionsAvailable() {
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    const bool ssse3AndSse41 = (ecx & bit_SSSE3) && (ecx & bit_SSE4_1);
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx))
        return false;
    return ssse3AndSse41 && (ebx & bit_SHA);
}

namespace {

struct Rounds {
    __m128i abcd;
    __m128i e;    // E for the next group of four rounds, before its message words are added
    __m128i m[4]; // the last four groups of message words
};

// Four rounds: group g of the 20, with F the round function's index (g / 5).
template <int F>
__attribute__((target("sha,sse4.1,ssse3"))) inline void Group(Rounds& r, int g,
                                                              const uint8_t* block) {
    const __m128i byteSwap = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
    // Slot g % 4 holds group g - 4's words until they are replaced here by group g's; the other
    // slots hold groups g - 3 to g - 1.
    __m128i& slot = r.m[g % 4];
    if (g < 4) {
        slot = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * g)),
                                byteSwap);
    } else {
        const __m128i mixed =
            _mm_xor_si128(_mm_sha1msg1_epu32(slot, r.m[(g + 1) % 4]), r.m[(g + 2) % 4]);
        slot = _mm_sha1msg2_epu32(mixed, r.m[(g + 3) % 4]);
    }
    // Only group 0 adds the true E; later groups get E as the previous A rotated left 30, which
    // sha1nexte takes from the abcd kept in r.e.
    const __m128i e = g == 0 ? _mm_add_epi32(r.e, slot) : _mm_sha1nexte_epu32(r.e, slot);
    r.e = r.abcd;
    r.abcd = _mm_sha1rnds4_epu32(r.abcd, e, F);
}

} // namespace

__attribute__((target("sha,sse4.1,ssse3"))) void
SHA1BlocksAccelerated(uint32_t chain[5], const uint8_t* blocks, std::size_t count) {
    __m128i abcd =
        _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(chain)), 0x1B);
    __m128i e0 = _mm_set_epi32(static_cast<int>(chain[4]), 0, 0, 0);
    for (; count > 0; --count, blocks += 64) {
        Rounds r{abcd, e0, {}};
        for (int g = 0; g < 5; ++g)
            Group<0>(r, g, blocks);
        for (int g = 5; g < 10; ++g)
            Group<1>(r, g, blocks);
        for (int g = 10; g < 15; ++g)
            Group<2>(r, g, blocks);
        for (int g = 15; g < 20; ++g)
            Group<3>(r, g, blocks);
        // Adds the block's starting E to its final E, which is derived from the last saved abcd.
        e0 = _mm_sha1nexte_epu32(r.e, e0);
        abcd = _mm_add_epi32(r.abcd, abcd);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(chain), _mm_shuffle_epi32(abcd, 0x1B));
    chain[4] = static_cast<uint32_t>(_mm_extract_epi32(e0, 3));
}
