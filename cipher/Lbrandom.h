#pragma once

#include <array>
#include <cstdint>

// Random bytes for the big-integer routines: MD5 of a 16-byte pool seeded from the secure
// random source and a block counter. Each object lives for one operation.
class TLbRandomGenerator {
public:
    TLbRandomGenerator();
    ~TLbRandomGenerator();
    TLbRandomGenerator(const TLbRandomGenerator&) = delete;
    TLbRandomGenerator& operator=(const TLbRandomGenerator&) = delete;

    // Mixes 16 fresh bytes from the secure random source into the pool.
    void ChurnSeed();
    // The mixing step of ChurnSeed with the fresh bytes given.
    void MixSeed(const std::array<uint8_t, 16>& fresh);
    void RandomBytes(void* buffer, uint32_t count);

    const std::array<uint8_t, 16>& Pool() const { return pool_; }
    int32_t Counter() const { return counter_; }

private:
    int32_t counter_ = 0;
    std::array<uint8_t, 16> pool_ = {};
};
