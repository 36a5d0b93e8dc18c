/*
 * Shared helpers for the signature formats: a whole file read into memory under a size cap, a
 * short file head for telling formats apart, line splitting, errors that name a source and line,
 * strict Base64 through libsodium, and UTC time and hex text for display. Each function stands
 * alone and none keeps state between calls.
 */
#include "sign/SignText.h"

#include "sign/SignatureCheck.h"

#include <sodium.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace velsign {

namespace {

// Far beyond any signature or key; a bigger file was named by mistake.
constexpr std::size_t kSourceFileLimit = 16 * 1024 * 1024;

} // namespace

TSourceText ReadSourceFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in)
        throw TSignatureError("Cannot open file " + name + ": " + std::strerror(errno));
    std::string text;
    char block[4096];
    // The loop runs once more for a final partial block, because read fails at end of file while
    // gcount still holds the bytes it got. A 5000-byte file appends 4096 bytes, then 904.
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        text.append(block, static_cast<std::size_t>(in.gcount()));
        // The cap is checked after each append, so reading stops within one block past 16 MiB
        // instead of pulling in a huge file whole.
        if (text.size() > kSourceFileLimit)
            throw TSignatureError(name + ": too large for a signature, key or signer list");
    }
    // Only bad() counts as a failure here; eof and fail are the normal way the loop above ends.
    if (in.bad())
        throw TSignatureError("Cannot read file " + name + ": " + std::strerror(errno));
    return {name, std::move(text)};
}

std::string FileHead(const std::string& path) {
    std::array<char, 4096> buffer{};
    std::ifstream in(path, std::ios::binary);
    // Opening is not checked: a file that cannot be opened reads nothing, gcount stays 0 and the
    // result is empty.
    in.read(buffer.data(), buffer.size());
    return std::string(buffer.data(), static_cast<std::size_t>(in.gcount()));
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        // Without a newline, find gives npos, substr takes the rest and the whole remainder is
        // dropped. So "a\r\nb\n" gives "a" and "b", and no empty third line.
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

void Malformed(const std::string& source, std::size_t line, const std::string& what) {
    throw TSignatureError(source + (line == 0 ? "" : ":" + std::to_string(line)) + ": " + what);
}

std::optional<TBytes> DecodeBase64(std::string_view text) {
    // Padded Base64 always comes in 4-character groups. The buffer of size/4*3 bytes is the most
    // such text can hold, and it is trimmed to the real count once the padding is known.
    if (text.empty() || text.size() % 4 != 0)
        return std::nullopt;
    TBytes bytes(text.size() / 4 * 3);
    std::size_t size = 0;
    const char* end = nullptr;
    // A null ignore set skips no whitespace, and end must reach the text's end, so anything after
    // a valid prefix is refused.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &size,
                          &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    bytes.resize(size);
    return bytes;
}

std::string EncodeBase64(const uint8_t* data, std::size_t size) {
    // ENCODED_LEN counts the terminating NUL that sodium_bin2base64 writes.
    std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
    text.pop_back(); // its NUL
    return text;
}

std::string UtcTimeText(std::time_t time) {
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

std::string HexText(const uint8_t* data, std::size_t size) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        // High nibble first, so byte 0xA5 becomes "A5".
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 15];
    }
    return text;
}

} // namespace velsign
