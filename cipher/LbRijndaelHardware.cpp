/*
 * Runs AES over whole blocks in place with the x86 AES instructions, and gives stubs on other
 * targets. Each call first loads the context's round keys into a TRoundKeys. Encryption keeps them
 * in context order; decryption reverses them and passes the inner ones through InvMixColumns. ECB
 * runs, and CBC decryption, push eight independent blocks at a time through CryptLanes and finish
 * the remainder one by one. CBC encryption is chained and stays serial. Both CBC routines read the
 * chaining value from chain and leave the last ciphertext block there.
 */
#include "cipher/LbRijndaelHardware.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <utility>

// Enables AES and SSE4.1 code generation only for the functions marked with it, so the rest of the
// program builds without them. These functions must run only after the runtime check passes.
#define VELKORA_AES_TARGET __attribute__((target("aes,sse4.1")))

namespace {

// Independent blocks go through the rounds side by side, so the AES units stay busy.
constexpr std::size_t kLanes = 8;

struct TRoundKeys {
    __m128i Key[15];
    int Rounds;
};

VELKORA_AES_TARGET TRoundKeys EncryptionKeys(const TRDLContext& context) {
    TRoundKeys keys;
    keys.Rounds = context.Rounds;
    // Loads Rounds + 1 keys, at most 15 for 14 rounds, which is the size of Key.
    for (int r = 0; r <= context.Rounds; ++r)
        keys.Key[r] =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(context.RoundKeys[r].data()));
    return keys;
}

// The instructions run the equivalent inverse cipher, whose inner round keys pass through
// InvMixColumns; the result is that of the inverse cipher on the context's keys.
VELKORA_AES_TARGET TRoundKeys DecryptionKeys(const TRDLContext& context) {
    const TRoundKeys forward = EncryptionKeys(context);
    TRoundKeys keys;
    keys.Rounds = forward.Rounds;
    // With 10 rounds: Key[0] is forward key 10, Key[1..9] are InvMixColumns of forward keys 9 down
    // to 1, and Key[10] is forward key 0.
    keys.Key[0] = forward.Key[forward.Rounds];
    for (int r = 1; r < forward.Rounds; ++r)
        keys.Key[r] = _mm_aesimc_si128(forward.Key[forward.Rounds - r]);
    keys.Key[forward.Rounds] = forward.Key[0];
    return keys;
}

VELKORA_AES_TARGET inline __m128i Load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

VELKORA_AES_TARGET inline void Store(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

VELKORA_AES_TARGET inline __m128i EncryptOne(const TRoundKeys& keys, __m128i block) {
    block = _mm_xor_si128(block, keys.Key[0]);
    for (int r = 1; r < keys.Rounds; ++r)
        block = _mm_aesenc_si128(block, keys.Key[r]);
    return _mm_aesenclast_si128(block, keys.Key[keys.Rounds]);
}

VELKORA_AES_TARGET inline __m128i DecryptOne(const TRoundKeys& keys, __m128i block) {
    block = _mm_xor_si128(block, keys.Key[0]);
    for (int r = 1; r < keys.Rounds; ++r)
        block = _mm_aesdec_si128(block, keys.Key[r]);
    return _mm_aesdeclast_si128(block, keys.Key[keys.Rounds]);
}

template <bool Encrypt, std::size_t... Lane>
VELKORA_AES_TARGET inline void CryptLanes(const TRoundKeys& keys, __m128i* b,
                                          std::index_sequence<Lane...>) {
    ((b[Lane] = _mm_xor_si128(b[Lane], keys.Key[0])), ...);
    // Each round key is read once per round and applied to all eight blocks. The blocks do not
    // depend on each other, so their instructions can overlap.
    for (int r = 1; r < keys.Rounds; ++r) {
        const __m128i k = keys.Key[r];
        if constexpr (Encrypt)
            ((b[Lane] = _mm_aesenc_si128(b[Lane], k)), ...);
        else
            ((b[Lane] = _mm_aesdec_si128(b[Lane], k)), ...);
    }
    const __m128i k = keys.Key[keys.Rounds];
    if constexpr (Encrypt)
        ((b[Lane] = _mm_aesenclast_si128(b[Lane], k)), ...);
    else
        ((b[Lane] = _mm_aesdeclast_si128(b[Lane], k)), ...);
}

template <bool Encrypt>
VELKORA_AES_TARGET void RunECB(const TRoundKeys& keys, uint8_t* data, std::size_t blocks) {
    // For 19 blocks this runs two groups of eight, then the tail loop handles the last three
    // singly.
    for (; blocks >= kLanes; blocks -= kLanes, data += 16 * kLanes) {
        __m128i b[kLanes];
        for (std::size_t i = 0; i < kLanes; ++i)
            b[i] = Load(data + 16 * i);
        CryptLanes<Encrypt>(keys, b, std::make_index_sequence<kLanes>());
        for (std::size_t i = 0; i < kLanes; ++i)
            Store(data + 16 * i, b[i]);
    }
    for (; blocks > 0; --blocks, data += 16)
        Store(data, Encrypt ? EncryptOne(keys, Load(data)) : DecryptOne(keys, Load(data)));
}

// Each block needs the one before, so encryption runs one block at a time; the plain block
// and the first round key are combined ahead, off that path.
VELKORA_AES_TARGET void RunCBCEncrypt(const TRoundKeys& keys, TRDLBlock& chain, uint8_t* data,
                                      std::size_t blocks) {
    __m128i previous = Load(chain.data());
    for (; blocks > 0; --blocks, data += 16) {
        // Only the XOR with previous depends on the prior block. The input and the first round key
        // are combined before it.
        __m128i block = _mm_xor_si128(_mm_xor_si128(Load(data), keys.Key[0]), previous);
        for (int r = 1; r < keys.Rounds; ++r)
            block = _mm_aesenc_si128(block, keys.Key[r]);
        previous = _mm_aesenclast_si128(block, keys.Key[keys.Rounds]);
        Store(data, previous);
    }
    // With zero blocks this writes back the unchanged chain.
    Store(chain.data(), previous);
}

VELKORA_AES_TARGET void RunCBCDecrypt(const TRoundKeys& keys, TRDLBlock& chain, uint8_t* data,
                                      std::size_t blocks) {
    __m128i previous = Load(chain.data());
    // Decryption can be batched because every block's input is ciphertext already in memory. The
    // saved copies are needed because the stores overwrite that memory before the next block's
    // XOR.
    for (; blocks >= kLanes; blocks -= kLanes, data += 16 * kLanes) {
        __m128i cipher[kLanes];
        __m128i b[kLanes];
        for (std::size_t i = 0; i < kLanes; ++i)
            b[i] = cipher[i] = Load(data + 16 * i);
        CryptLanes<false>(keys, b, std::make_index_sequence<kLanes>());
        for (std::size_t i = 0; i < kLanes; ++i) {
            Store(data + 16 * i, _mm_xor_si128(b[i], previous));
            previous = cipher[i];
        }
    }
    for (; blocks > 0; --blocks, data += 16) {
        const __m128i cipher = Load(data);
        Store(data, _mm_xor_si128(DecryptOne(keys, cipher), previous));
        previous = cipher;
    }
    Store(chain.data(), previous);
}

} // namespace

bool RDLHardwareSupported() {
    // Checked once and cached in a static. Both features must be present, matching the target
    // attribute above.
    static const bool supported = __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse4.1");
    return supported;
}

void EncryptRDLBlocksHardware(const TRDLContext& context, uint8_t* data, std::size_t blocks) {
    if (context.Encrypt)
        RunECB<true>(EncryptionKeys(context), data, blocks);
    else
        RunECB<false>(DecryptionKeys(context), data, blocks);
}

void EncryptRDLBlocksCBCHardware(const TRDLContext& context, TRDLBlock& chain, uint8_t* data,
                                 std::size_t blocks) {
    if (context.Encrypt)
        RunCBCEncrypt(EncryptionKeys(context), chain, data, blocks);
    else
        RunCBCDecrypt(DecryptionKeys(context), chain, data, blocks);
}

#else

bool RDLHardwareSupported() {
    return false;
}

// These stubs do nothing. UseHardware never reaches them on this target, because
// RDLHardwareSupported returns false.
void EncryptRDLBlocksHardware(const TRDLContext&, uint8_t*, std::size_t) {}

void EncryptRDLBlocksCBCHardware(const TRDLContext&, TRDLBlock&, uint8_t*, std::size_t) {}

#endif
