/*
 * Produces random bytes by hashing a 16-byte pool together with a 32-bit block counter. The
 * constructor seeds the pool from the secure source, and ChurnSeed or MixSeed can stir more bytes
 * in later. Each 16-byte output block of RandomBytes uses the next counter value. MD5 states,
 * fresh seed bytes and digests are zeroed once used, and the destructor zeroes the pool and
 * counter.
 */
#include "cipher/Lbrandom.h"

#include "cipher/LbDigests.h"
#include "platform/SecureRandom.h"

#include <algorithm>

TLbRandomGenerator::TLbRandomGenerator() {
    ChurnSeed();
}

TLbRandomGenerator::~TLbRandomGenerator() {
    SecureZero(&counter_, sizeof counter_);
    SecureZero(pool_.data(), pool_.size());
}

void TLbRandomGenerator::ChurnSeed() {
    std::array<uint8_t, 16> fresh;
    SecureRandomBytes(fresh.data(), fresh.size());
    MixSeed(fresh);
    SecureZero(fresh.data(), fresh.size());
}

void TLbRandomGenerator::MixSeed(const std::array<uint8_t, 16>& fresh) {
    // Each of the five rounds replaces the pool with MD5(pool, fresh); the 16-byte MD5 result fits
    // the pool exactly.
    for (int round = 0; round < 5; ++round) {
        TMD5State state;
        InitMD5(state);
        UpdateMD5(state, pool_.data(), static_cast<int32_t>(pool_.size()));
        UpdateMD5(state, fresh.data(), static_cast<int32_t>(fresh.size()));
        FinalizeMD5(state, pool_);
        SecureZero(&state, sizeof state);
    }
}

void TLbRandomGenerator::RandomBytes(void* buffer, uint32_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        const uint8_t counterBytes[4] = {
            static_cast<uint8_t>(counter_), static_cast<uint8_t>(counter_ >> 8),
            static_cast<uint8_t>(counter_ >> 16), static_cast<uint8_t>(counter_ >> 24)};
        TMD5State state;
        InitMD5(state);
        UpdateMD5(state, pool_.data(), static_cast<int32_t>(pool_.size()));
        UpdateMD5(state, counterBytes, sizeof counterBytes);
        TMD5Digest digest;
        FinalizeMD5(state, digest);
        SecureZero(&state, sizeof state);
        // The increment goes through unsigned so that it wraps at 2^32 with no signed overflow.
        counter_ = static_cast<int32_t>(static_cast<uint32_t>(counter_) + 1);
        // For example, count 20 takes a full 16-byte block, then 4 bytes of the next block, and
        // the counter advances by 2.
        const uint32_t take = std::min<uint32_t>(count, static_cast<uint32_t>(digest.size()));
        std::copy_n(digest.begin(), take, out);
        out += take;
        count -= take;
        SecureZero(digest.data(), digest.size());
    }
}
