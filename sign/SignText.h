#pragma once

// What every signature format here shares: files read whole, lines numbered for messages,
// strict Base64, and the times the user is shown.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velsign {

using TBytes = std::vector<uint8_t>;

// Asked only for a protected key; its answer is wiped after use.
using TPassphraseSource = std::function<std::string()>;

// A signature, key or signer list with the name its messages give it.
struct TSourceText {
    std::string Source;
    std::string Text;
};

// Raises TSignatureError naming the file when it cannot be read.
TSourceText ReadSourceFile(const std::string& name);

// A file's first bytes, enough to tell what it holds (4 KiB at most); empty when it cannot be
// read.
std::string FileHead(const std::string& path);

// The lines of a text without their line breaks (LF or CR LF); a last line break ends the last
// line rather than starting an empty one.
std::vector<std::string_view> SplitLines(std::string_view text);

// Raises TSignatureError "SOURCE:LINE: what"; line 0 names the source alone.
[[noreturn]] void Malformed(const std::string& source, std::size_t line, const std::string& what);

// Padded Base64 (RFC 4648, 4) with nothing else in it; nullopt otherwise.
std::optional<TBytes> DecodeBase64(std::string_view text);
std::string EncodeBase64(const uint8_t* data, std::size_t size);

// "YYYY-MM-DD HH:MM:SS" in UTC.
std::string UtcTimeText(std::time_t time);

// Upper-case hex digits of the bytes in the order given.
std::string HexText(const uint8_t* data, std::size_t size);

} // namespace velsign
