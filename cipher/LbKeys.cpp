/*
 * Derives keys from a passphrase by its LMD or MD5 digest, fills keys from the secure random
 * source, and exclusive-ors byte ranges.
 */
#include "cipher/LbKeys.h"

#include "cipher/LbDigests.h"
#include "platform/SecureRandom.h"

#include <cstring>

void GenerateLMDKey(void* key, int32_t keySize, const std::string& passphrase) {
    StringHashLMD(key, keySize, passphrase);
}

void GenerateMD5Key(TKey128& key, const std::string& passphrase) {
    TMD5Digest digest;
    StringHashMD5(digest, passphrase);
    std::memcpy(key.data(), digest.data(), key.size());
}

void GenerateRandomKey(void* key, int32_t keySize) {
    if (keySize > 0)
        SecureRandomBytes(key, static_cast<std::size_t>(keySize));
}

void XorMem(void* destination, const void* source, uint32_t count) {
    auto* out = static_cast<uint8_t*>(destination);
    const auto* in = static_cast<const uint8_t*>(source);
    uint32_t i = 0;
    // Whole 4-byte words go first through memcpy, which needs no alignment; e.g. a count of 7 does
    // one word, then bytes 4-6 in the tail loop.
    for (; i + 4 <= count; i += 4) {
        uint32_t a, b;
        std::memcpy(&a, out + i, 4);
        std::memcpy(&b, in + i, 4);
        a ^= b;
        std::memcpy(out + i, &a, 4);
    }
    for (; i < count; ++i)
        out[i] ^= in[i];
}
