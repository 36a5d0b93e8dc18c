#include "cipher/LbDigests.h"

// The object-file hash of the System V ABI.
void HashELF(int32_t& hash, const void* bytes, int32_t count) {
    const auto* in = static_cast<const uint8_t*>(bytes);
    uint32_t h = 0;
    for (int32_t i = 0; i < count; ++i) {
        h = (h << 4) + in[i];
        const uint32_t g = h & 0xF0000000;
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    hash = static_cast<int32_t>(h);
}

void StringHashELF(int32_t& hash, const std::string& text) {
    HashELF(hash, text.data(), static_cast<int32_t>(text.size()));
}
