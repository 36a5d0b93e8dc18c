/*
 * Computes the System V ELF hash of raw bytes or of a string's bytes through one shared loop.
 */
#include "cipher/LbDigests.h"

#include <algorithm>

// The object-file hash of the System V ABI.
namespace {

int32_t ElfHashOf(const void* bytes, std::size_t count) {
    const auto* in = static_cast<const uint8_t*>(bytes);
    uint32_t h = 0;
    for (std::size_t i = 0; i < count; ++i) {
        h = (h << 4) + in[i];
        // The top nibble is folded into bits 4-7 and then cleared, so h stays below 2^28 and the
        // int32 result is never negative.
        const uint32_t g = h & 0xF0000000;
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    return static_cast<int32_t>(h);
}

} // namespace

void HashELF(int32_t& hash, const void* bytes, int32_t count) {
    hash = ElfHashOf(bytes, static_cast<std::size_t>(std::max(count, 0)));
}

void StringHashELF(int32_t& hash, const std::string& text) {
    hash = ElfHashOf(text.data(), text.size());
}
