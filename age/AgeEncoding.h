#pragma once

// The text encodings of c2sp.org/age: Base64 (RFC 4648, section 4) and Bech32 (BIP 173 without
// its length limit).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace age {

// Without "=" padding, as in the header.
std::string EncodeBase64Raw(const uint8_t* data, std::size_t size);
// The armor's form: "=" padding to a whole group.
std::string EncodeBase64Padded(const uint8_t* data, std::size_t size);
// Nothing unless the text is the canonical unpadded encoding of some bytes: alphabet
// characters only, no "=", no incomplete group of one character, unused bits zero.
std::optional<std::vector<uint8_t>> DecodeBase64Raw(std::string_view text);
bool IsBase64Character(char c);

std::string EncodeBech32(std::string_view hrp, const std::vector<uint8_t>& data);
struct Bech32 {
    std::string hrp; // lower case
    std::vector<uint8_t> data;
};
// Nothing for mixed case, a bad checksum, characters outside the charset or padding bits set.
std::optional<Bech32> DecodeBech32(std::string_view text);

} // namespace age
