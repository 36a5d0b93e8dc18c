/*
 * Encodes and decodes the two text forms that age uses. Base64 uses one table look-up per
 * character, and its decoder accepts only canonical unpadded text. Bech32 encoding expands the
 * human-readable part, regroups the 8-bit data into 5-bit values and appends a six-character
 * checksum from Bech32Polymod. Decoding checks case, charset and checksum, then regroups back to
 * bytes and refuses non-zero padding bits. DecodeBech32 wipes its working buffers on every return.
 */
#include "age/AgeEncoding.h"

#include "age/AgeCrypto.h"

#include <array>
#include <cctype>

namespace age {

namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each character's six bits, -1 outside the alphabet: one look-up, as the armor decodes
// gigabytes.
constexpr std::array<int8_t, 256> kBase64Values = [] {
    // Built at compile time: the 64 alphabet characters map to their index, every other byte to
    // -1.
    std::array<int8_t, 256> values{};
    values.fill(-1);
    for (int8_t i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(kBase64[i])] = i;
    return values;
}();

int Base64Value(char c) {
    return kBase64Values[static_cast<unsigned char>(c)];
}

constexpr char kBech32[] = "qpzry9x8gf2tvdw0s3jn54khce6mua7l";

// Wipes a string's or a byte vector's whole buffer when it goes.
template <typename Container> struct WipedOnExit {
    Container& container;
    // Wipes the whole capacity, not just the size, so bytes left behind by shrinking are cleared
    // too.
    ~WipedOnExit() { WipeBytes(container.data(), container.capacity()); }
};
template <typename Container> WipedOnExit(Container&) -> WipedOnExit<Container>;

uint32_t Bech32Polymod(const std::vector<uint8_t>& values) {
    constexpr std::array<uint32_t, 5> kGenerator = {0x3b6a57b2, 0x26508e6d, 0x1ea119fa, 0x3d4233dd,
                                                    0x2a1462b3};
    uint32_t check = 1;
    for (const uint8_t value : values) {
        // The top 5 bits of the 30-bit state choose which generator words are xored in after the
        // next 5-bit value is shifted in.
        const uint32_t top = check >> 25;
        check = ((check & 0x1ffffff) << 5) ^ value;
        for (std::size_t i = 0; i < kGenerator.size(); ++i)
            if ((top >> i) & 1)
                check ^= kGenerator[i];
    }
    return check;
}

// High 3 bits of each character, a zero, then the low 5 bits: "age" becomes 3, 3, 3, 0, 1, 7, 5.
std::vector<uint8_t> ExpandedHrp(std::string_view hrp) {
    std::vector<uint8_t> out;
    for (const char c : hrp)
        out.push_back(static_cast<uint8_t>(c) >> 5);
    out.push_back(0);
    for (const char c : hrp)
        out.push_back(static_cast<uint8_t>(c) & 31);
    return out;
}

// Regroups bits; when decoding (pad false) leftover bits must be fewer than `from` and zero.
std::optional<std::vector<uint8_t>> ConvertBits(const std::vector<uint8_t>& in, int from, int to,
                                                bool pad) {
    std::vector<uint8_t> out;
    uint32_t accumulator = 0;
    int bits = 0;
    const uint32_t mask = (1u << to) - 1;
    // For 32 bytes from 8 to 5 bits, 256 bits give 51 values plus 1 leftover bit, which padding
    // turns into a 52nd value. Back from 5 to 8, 260 bits give 32 bytes and 4 leftover zero bits,
    // which are accepted.
    for (const uint8_t value : in) {
        accumulator = (accumulator << from) | value;
        bits += from;
        while (bits >= to) {
            bits -= to;
            out.push_back(static_cast<uint8_t>((accumulator >> bits) & mask));
        }
    }
    if (pad) {
        if (bits > 0)
            out.push_back(static_cast<uint8_t>((accumulator << (to - bits)) & mask));
    } else if (bits >= from || ((accumulator << (to - bits)) & mask) != 0) {
        return std::nullopt;
    }
    return out;
}

} // namespace

bool IsBase64Character(char c) {
    return Base64Value(c) >= 0;
}

std::string EncodeBase64Raw(const uint8_t* data, std::size_t size) {
    // One byte gives 2 characters, two give 3, three give 4.
    std::string out((size * 4 + 2) / 3, '\0');
    char* at = out.data();
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const uint32_t group = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8 | data[i + 2];
        *at++ = kBase64[group >> 18];
        *at++ = kBase64[(group >> 12) & 63];
        *at++ = kBase64[(group >> 6) & 63];
        *at++ = kBase64[group & 63];
    }
    if (size - i == 1) {
        *at++ = kBase64[data[i] >> 2];
        *at = kBase64[(data[i] & 3) << 4];
    } else if (size - i == 2) {
        *at++ = kBase64[data[i] >> 2];
        *at++ = kBase64[((data[i] & 3) << 4) | (data[i + 1] >> 4)];
        *at = kBase64[(data[i + 1] & 15) << 2];
    }
    return out;
}

std::string EncodeBase64Padded(const uint8_t* data, std::size_t size) {
    std::string out = EncodeBase64Raw(data, size);
    // Pads to a multiple of four: 1 byte becomes 2 characters plus "==".
    out.append((4 - out.size() % 4) % 4, '=');
    return out;
}

std::optional<std::vector<uint8_t>> DecodeBase64Raw(std::string_view text) {
    const std::size_t rest = text.size() % 4;
    // A lone trailing character carries only 6 bits, which is never a whole byte.
    if (rest == 1)
        return std::nullopt;
    // For example, 6 characters make one group of 3 bytes, plus rest 2 giving 1 byte, so 4 bytes.
    std::vector<uint8_t> out(text.size() / 4 * 3 + (rest > 0 ? rest - 1 : 0));
    uint8_t* at = out.data();
    // Whole groups of four characters; any character outside the alphabet makes one negative.
    std::size_t i = 0;
    for (; i + 4 <= text.size(); i += 4) {
        const int a = Base64Value(text[i]), b = Base64Value(text[i + 1]),
                  c = Base64Value(text[i + 2]), d = Base64Value(text[i + 3]);
        // ORing the values is negative when any one is -1.
        if ((a | b | c | d) < 0)
            return std::nullopt;
        const auto group = static_cast<uint32_t>(a << 18 | b << 12 | c << 6 | d);
        *at++ = static_cast<uint8_t>(group >> 16);
        *at++ = static_cast<uint8_t>(group >> 8);
        *at++ = static_cast<uint8_t>(group);
    }
    if (rest == 0)
        return out;
    uint32_t group = 0;
    for (; i < text.size(); ++i) {
        const int value = Base64Value(text[i]);
        if (value < 0)
            return std::nullopt;
        group = group << 6 | static_cast<uint32_t>(value);
    }
    // Canonical (RFC 4648, 3.5): the bits left over in the last character are zero.
    const int unused = rest == 2 ? 4 : 2;
    if ((group & ((1u << unused) - 1)) != 0)
        return std::nullopt;
    group >>= unused;
    if (rest == 3)
        *at++ = static_cast<uint8_t>(group >> 8);
    *at = static_cast<uint8_t>(group);
    return out;
}

std::string EncodeBech32(std::string_view hrp, const std::vector<uint8_t>& data) {
    // With padding on, ConvertBits always returns a value, so dereferencing is sound.
    std::vector<uint8_t> values = *ConvertBits(data, 8, 5, true);
    std::vector<uint8_t> checked = ExpandedHrp(hrp);
    checked.insert(checked.end(), values.begin(), values.end());
    // Six zero values stand in for the checksum while it is computed; xor with 1 gives the Bech32
    // constant.
    checked.insert(checked.end(), 6, 0);
    const uint32_t polymod = Bech32Polymod(checked) ^ 1;
    std::string out(hrp);
    out += '1';
    for (const uint8_t value : values)
        out += kBech32[value];
    for (int i = 0; i < 6; ++i)
        out += kBech32[(polymod >> (5 * (5 - i))) & 31];
    return out;
}

std::optional<Bech32> DecodeBech32(std::string_view text) {
    bool lower = false, upper = false;
    for (const char c : text) {
        // Only printable ASCII without space is allowed; mixed case is refused below.
        if (c < 33 || c > 126)
            return std::nullopt;
        lower |= std::islower(static_cast<unsigned char>(c)) != 0;
        upper |= std::isupper(static_cast<unsigned char>(c)) != 0;
    }
    if (lower && upper)
        return std::nullopt;
    // Identities pass through here: every copy of their text and bits is wiped on the way out.
    std::string folded(text);
    std::vector<uint8_t> values;
    std::vector<uint8_t> checked;
    // The wipers are declared after their containers, so they are destroyed first and wipe before
    // the buffers are freed.
    const WipedOnExit wipeFolded{folded};
    const WipedOnExit wipeValues{values};
    const WipedOnExit wipeChecked{checked};
    for (char& c : folded)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The last '1' separates, since the human-readable part may itself contain '1'.
    const std::size_t separator = folded.rfind('1');
    // At least six characters must follow the separator to hold the checksum.
    if (separator == std::string::npos || separator == 0 || separator + 7 > folded.size())
        return std::nullopt;
    const std::string hrp = folded.substr(0, separator);
    for (std::size_t i = separator + 1; i < folded.size(); ++i) {
        const char* found = std::char_traits<char>::find(kBech32, 32, folded[i]);
        if (found == nullptr)
            return std::nullopt;
        values.push_back(static_cast<uint8_t>(found - kBech32));
    }
    checked = ExpandedHrp(hrp);
    checked.insert(checked.end(), values.begin(), values.end());
    if (Bech32Polymod(checked) != 1)
        return std::nullopt;
    // Drops the six checksum values before regrouping to bytes.
    values.resize(values.size() - 6);
    auto data = ConvertBits(values, 5, 8, false);
    if (!data)
        return std::nullopt;
    return Bech32{hrp, std::move(*data)};
}

} // namespace age
