// The algorithm a pasted checksum is taken for: its length, and the choice where lengths agree.
#include "app/ExpectedChecksums.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using velapp::HashAlgorithm;
using enum velapp::HashAlgorithm;

// The candidates offered. LMD and ELF are absent, so an 8-digit text matches none.
constexpr HashAlgorithm kOffered[] = {MD5,      SHA1,     SHA256,  SHA512,
                                      SHA3_256, SHA3_512, BLAKE2b, XXH128};

TEST(ExpectedChecksumAlgorithm, TellsTheAlgorithmByLengthThenByChoice) {
    struct Case {
        std::string text;
        std::vector<HashAlgorithm> chosen;
        std::optional<HashAlgorithm> expected;
    };
    const std::string hex32 = "d41d8cd98f00b204e9800998ECF8427E";
    // Length picks the candidates: 32 digits give MD5 or XXH128, 64 give SHA256 or SHA3_256, 128
    // give SHA512, SHA3_512 or BLAKE2b. The first chosen algorithm of that length wins, and chosen
    // ones of another length are passed over. With none chosen, MD5, SHA256 or SHA512 is taken.
    // Surrounding white space is trimmed, and any other length, a non-hex digit, an inside space
    // or white space alone gives nothing.
    const Case cases[] = {
        {hex32, {}, MD5},
        {hex32, {SHA256, XXH128}, XXH128},
        {" \t" + hex32 + "\r\n", {MD5}, MD5},
        {std::string(40, 'a'), {SHA256}, SHA1},
        {std::string(64, 'F'), {SHA3_512, SHA3_256}, SHA3_256},
        {std::string(64, 'F'), {BLAKE2b}, SHA256},
        {std::string(128, '0'), {SHA256, BLAKE2b, SHA3_512}, BLAKE2b},
        {std::string(128, '0'), {}, SHA512},
        {std::string(8, 'a'), {MD5}, std::nullopt}, // LMD's length, not offered here
        {std::string(63, 'a'), {SHA256}, std::nullopt},
        {std::string(31, 'a') + "g", {MD5}, std::nullopt},
        {"d41d8cd98f00b204 e9800998ecf8427e", {MD5}, std::nullopt},
        {"   ", {MD5}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(velapp::ExpectedChecksumAlgorithm(c.text, kOffered, c.chosen), c.expected)
            << c.text;
}

} // namespace
