/*
 * Converts byte buffers to capital hex text and back, and adds int32 min/max and buffer-equality
 * helpers. HexToBuffer first keeps only the hex digits of its text, so spaces, colons and other
 * separators are skipped, then pairs those digits into bytes.
 */
#include "cipher/Lbutils.h"

#include <algorithm>
#include <cstring>

std::string BufferToHex(const void* bytes, uint32_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const auto* in = static_cast<const uint8_t*>(bytes);
    std::string hex;
    hex.reserve(2 * static_cast<std::size_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        hex += kDigits[in[i] >> 4];
        hex += kDigits[in[i] & 15];
    }
    return hex;
}

namespace {

// Returns -1 for any character that is not a hex digit; HexToBuffer uses that as its filter.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

bool HexToBuffer(const std::string& hex, void* destination, uint32_t size) {
    std::string digits;
    std::copy_if(hex.begin(), hex.end(), std::back_inserter(digits),
                 [](char c) { return HexValue(c) >= 0; });
    auto* out = static_cast<uint8_t*>(destination);
    std::fill_n(out, size, uint8_t{0}); // memset may not be given a null pointer, even for 0 bytes
    // The count of bytes to fill follows the whole text's length, not its digits.
    const std::size_t n = std::min<std::size_t>(hex.size(), size);
    // For "1A 2" and size 4: the digits are "1A2" and n is 4. Byte 0 becomes 0x1A, and byte 1
    // becomes 2 from its lone digit. At j = 2 no digit is left, so the call returns false with
    // bytes 2 and 3 still zero.
    for (std::size_t j = 0; j < n; ++j) {
        if (2 * j >= digits.size())
            return false;
        int value = HexValue(digits[2 * j]);
        if (2 * j + 1 < digits.size())
            value = value * 16 + HexValue(digits[2 * j + 1]);
        out[j] = static_cast<uint8_t>(value);
    }
    return true;
}

int32_t Min(int32_t a, int32_t b) {
    return std::min(a, b);
}

int32_t Max(int32_t a, int32_t b) {
    return std::max(a, b);
}

// A count of 0 gives false, not true, and memcmp is never reached.
bool CompareBuffers(const void* first, const void* second, uint32_t count) {
    return count >= 1 && std::memcmp(first, second, count) == 0;
}
