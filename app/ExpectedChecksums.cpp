/*
 * Guesses which hash made a pasted checksum from its length alone: the text is trimmed and must be
 * all hex digits, then the offered algorithms with that digest length are narrowed by the chosen
 * ones.
 */
#include "app/ExpectedChecksums.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace velapp {

namespace {

std::string WithoutSurroundingWhiteSpace(const std::string& text) {
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    const auto first = std::ranges::find_if_not(text, isSpace);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isSpace).base();
    return first < last ? std::string(first, last) : std::string();
}

bool AllHexDigits(const std::string& text) {
    return std::ranges::all_of(
        text, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

} // namespace

std::optional<HashAlgorithm> ExpectedChecksumAlgorithm(const std::string& text,
                                                       std::span<const HashAlgorithm> offered,
                                                       std::span<const HashAlgorithm> chosen) {
    const std::string digits = WithoutSurroundingWhiteSpace(text);
    // Any non-hex character rejects the text, so a "0x" prefix or a space inside the digits gives
    // nothing.
    if (digits.empty() || !AllHexDigits(digits))
        return std::nullopt;
    std::vector<HashAlgorithm> sameLength;
    std::ranges::copy_if(offered, std::back_inserter(sameLength), [&](HashAlgorithm algorithm) {
        return DigestTextLength(algorithm) == digits.size();
    });
    if (sameLength.empty())
        return std::nullopt;
    // Walks chosen in its own order: 32 digits fit MD5 and XXH128, so with XXH128 chosen it wins,
    // else MD5 when it comes first in offered.
    const auto chosenOne = std::ranges::find_first_of(chosen, sameLength);
    return chosenOne != chosen.end() ? *chosenOne : sameLength.front();
}

} // namespace velapp
