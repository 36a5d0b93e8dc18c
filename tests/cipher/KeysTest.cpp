/*
 * Checks that keys made from a passphrase reuse the LMD and MD5 digests, that shorter LMD keys are
 * prefixes of longer ones, and that random keys fill only the bytes asked for.
 */
#include "cipher/Lbcipher.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> LMDKey(const std::string& passphrase, int32_t size) {
    std::vector<uint8_t> key(static_cast<std::size_t>(size));
    GenerateLMDKey(key.data(), size, passphrase);
    return key;
}

TEST(Keys, LMDKeyIsTheLMDDigestAndShorterKeysArePrefixes) {
    // The empty passphrase is included. Keys of sizes 8, 16 and 24 must be the first bytes of the
    // 32-byte key.
    for (const std::string passphrase : {"", "secret", "a much longer passphrase, with blanks"}) {
        const auto key32 = LMDKey(passphrase, 32);
        std::vector<uint8_t> digest(32);
        StringHashLMD(digest.data(), 32, passphrase);
        EXPECT_EQ(key32, digest);
        for (const int32_t size : {8, 16, 24})
            EXPECT_EQ(LMDKey(passphrase, size),
                      std::vector<uint8_t>(key32.begin(), key32.begin() + size));
    }
}

TEST(Keys, EveryByteOfThePassphraseMatters) {
    EXPECT_NE(LMDKey("Secret", 16), LMDKey("secret", 16));
    EXPECT_NE(LMDKey("secret ", 16), LMDKey("secret", 16));
    // Even an empty passphrase must not give an all-zero key.
    EXPECT_NE(LMDKey("", 8), std::vector<uint8_t>(8, 0));
}

TEST(Keys, LMDKeySizeOutsideOneTo256) {
    std::vector<uint8_t> key(300, 0xAB);
    GenerateLMDKey(key.data(), 300, "x");
    EXPECT_EQ(std::vector<uint8_t>(key.begin(), key.begin() + 256), LMDKey("x", 256));
    // As with StringHashLMD, only 256 bytes are written: the last 44 keep 0xAB, and a size of 0
    // writes nothing.
    EXPECT_EQ(std::count(key.begin() + 256, key.end(), 0xAB), 44);
    std::vector<uint8_t> untouched(4, 0xAB);
    GenerateLMDKey(untouched.data(), 0, "x");
    EXPECT_EQ(untouched, std::vector<uint8_t>(4, 0xAB));
}

TEST(Keys, MD5KeyIsTheMD5Digest) {
    TKey128 key;
    TMD5Digest digest;
    GenerateMD5Key(key, "passphrase");
    StringHashMD5(digest, "passphrase");
    EXPECT_TRUE(std::equal(key.begin(), key.end(), digest.begin()));
}

TEST(Keys, RandomKeyFillsOnlyTheAskedBytes) {
    std::vector<uint8_t> a(40, 0), b(40, 0);
    GenerateRandomKey(a.data(), 32);
    GenerateRandomKey(b.data(), 32);
    // Two calls must differ, and bytes 32 to 39 must stay zero. The zero-size call only has to
    // return.
    EXPECT_NE(a, b);
    EXPECT_EQ(std::count(a.begin() + 32, a.end(), 0), 8);
    GenerateRandomKey(b.data(), 0);
}

} // namespace
