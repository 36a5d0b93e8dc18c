/*
 * Checks TLbRandomGenerator against MD5 computed by OpenSSL. Each 16-byte output block is the MD5
 * of the 16-byte pool followed by a 32-bit counter, least significant byte first. ExpectedOutput
 * rebuilds that stream from a given counter and Draw pulls bytes from the generator, so the tests
 * compare the two while watching Counter and Pool. Seeding mixes fresh bytes into the pool through
 * five chained MD5 rounds, and destruction must leave the object's storage all zero.
 */
#include "cipher/Lbrandom.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <new>
#include <vector>

namespace {

std::vector<uint8_t> OpenSSLMD5(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> digest(16);
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), nullptr, EVP_md5(), nullptr);
    return digest;
}

// The output blocks MD5(pool, counter least significant byte first) from counter `first` on.
std::vector<uint8_t> ExpectedOutput(const std::array<uint8_t, 16>& pool, int32_t first,
                                    std::size_t count) {
    std::vector<uint8_t> out;
    // The signed start is reinterpreted as unsigned. A request that ends inside a digest takes
    // only that digest's first bytes: 17 bytes from counter 1 use all of digest 1 and one byte of
    // digest 2.
    for (uint32_t counter = static_cast<uint32_t>(first); out.size() < count; ++counter) {
        std::vector<uint8_t> input(pool.begin(), pool.end());
        for (int i = 0; i < 4; ++i)
            input.push_back(static_cast<uint8_t>(counter >> (8 * i)));
        const auto digest = OpenSSLMD5(input);
        out.insert(out.end(), digest.begin(),
                   digest.begin() +
                       static_cast<long>(std::min<std::size_t>(16, count - out.size())));
    }
    return out;
}

std::vector<uint8_t> Draw(TLbRandomGenerator& generator, uint32_t count) {
    std::vector<uint8_t> bytes(count);
    generator.RandomBytes(bytes.data(), count);
    return bytes;
}

TEST(RandomGenerator, OutputIsMD5OfPoolAndCounter) {
    TLbRandomGenerator generator;
    EXPECT_EQ(generator.Counter(), 0);
    const auto pool = generator.Pool();
    EXPECT_NE(pool, (std::array<uint8_t, 16>{})) << "seeded at creation";

    EXPECT_TRUE(Draw(generator, 0).empty());
    EXPECT_EQ(generator.Counter(), 0);
    EXPECT_EQ(Draw(generator, 16), ExpectedOutput(pool, 0, 16));
    EXPECT_EQ(generator.Counter(), 1);
    EXPECT_EQ(Draw(generator, 17), ExpectedOutput(pool, 1, 17));
    // 16 bytes moved the counter from 0 to 1, then 17 bytes needed digests 1 and 2, which leaves
    // it at 3.
    EXPECT_EQ(generator.Counter(), 3) << "the 17th byte costs a whole digest";
    EXPECT_EQ(generator.Pool(), pool) << "the pool never changes after seeding";
}

TEST(RandomGenerator, SuccessiveCallsContinueTheCounter) {
    TLbRandomGenerator generator;
    const auto pool = generator.Pool();
    auto both = Draw(generator, 16);
    const auto second = Draw(generator, 16);
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_EQ(both, ExpectedOutput(pool, 0, 32));
}

TEST(RandomGenerator, SeedingHashesPoolAndFreshBytesFiveTimes) {
    TLbRandomGenerator generator;
    std::array<uint8_t, 16> fresh;
    for (std::size_t i = 0; i < fresh.size(); ++i)
        fresh[i] = static_cast<uint8_t>(3 * i + 1);
    std::vector<uint8_t> pool(generator.Pool().begin(), generator.Pool().end());
    // Each round hashes the previous round's pool together with the same fresh bytes.
    for (int round = 0; round < 5; ++round) {
        std::vector<uint8_t> input = pool;
        input.insert(input.end(), fresh.begin(), fresh.end());
        pool = OpenSSLMD5(input);
    }
    generator.MixSeed(fresh);
    EXPECT_EQ(std::vector<uint8_t>(generator.Pool().begin(), generator.Pool().end()), pool);
}

TEST(RandomGenerator, GeneratorsAreSeededApart) {
    TLbRandomGenerator first, second;
    EXPECT_NE(first.Pool(), second.Pool());
    EXPECT_NE(Draw(first, 32), Draw(second, 32));
}

TEST(RandomGenerator, DestructionWipesPoolAndCounter) {
    // Placement new into raw storage lets the bytes be inspected after the destructor has ended
    // the object's life. Drawing 40 bytes first leaves a nonzero counter and pool to be wiped.
    alignas(TLbRandomGenerator) unsigned char storage[sizeof(TLbRandomGenerator)];
    auto* generator = new (storage) TLbRandomGenerator;
    Draw(*generator, 40);
    generator->~TLbRandomGenerator();
    EXPECT_TRUE(std::all_of(std::begin(storage), std::end(storage),
                            [](unsigned char b) { return b == 0; }));
}

} // namespace
