/*
 * Hashes a message with the chosen method and returns the digest as hex through BufferToHex. Each
 * case first fills a fixed-size byte buffer.
 */
#include "workbench/MessageDigest.h"

#include "cipher/LbDigests.h"
#include "cipher/Lbutils.h"

#include <array>
#include <cstdint>

namespace {

// LMD is asked for 4 bytes, which become 8 hex digits.
constexpr int32_t kLMDSize = 4;

template <class Digest> std::string Hex(const Digest& digest) {
    return BufferToHex(digest.data(), static_cast<uint32_t>(digest.size()));
}

} // namespace

std::string MessageDigestHex(int method, const std::string& message) {
    switch (method) {
    case hmMD5: {
        TMD5Digest digest;
        StringHashMD5(digest, message);
        return Hex(digest);
    }
    case hmSHA1: {
        TSHA1Digest digest;
        StringHashSHA1(digest, message);
        return Hex(digest);
    }
    case hmLMD: {
        std::array<uint8_t, kLMDSize> digest;
        StringHashLMD(digest.data(), kLMDSize, message);
        return Hex(digest);
    }
    case hmELF: {
        int32_t hash = 0;
        StringHashELF(hash, message);
        // The integer's bytes in memory order, least significant first.
        const auto value = static_cast<uint32_t>(hash);
        // For example, a value of 0x12345678 yields the bytes 78 56 34 12.
        const std::array<uint8_t, 4> bytes = {
            static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        return Hex(bytes);
    }
    // Any method outside the four cases yields an empty string.
    default:
        return {};
    }
}
