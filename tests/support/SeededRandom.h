#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

// The run's seed: VELKORA_TEST_SEED when set (to replay a failure), else a fresh one per run.
inline uint64_t TestSeed() {
    static const uint64_t seed = [] {
        const char* text = std::getenv("VELKORA_TEST_SEED");
        if (text && *text) {
            char* end = nullptr;
            const uint64_t chosen = std::strtoull(text, &end, 0);
            if (*end != '\0')
                throw std::runtime_error("VELKORA_TEST_SEED is not a number: " + std::string(text));
            return chosen;
        }
        std::random_device device;
        return (uint64_t{device()} << 32) | device();
    }();
    return seed;
}

// Every program that draws random inputs names its seed before its first test, so the output of
// any failing run tells how to replay it.
class TSeedAnnouncement : public ::testing::Environment {
public:
    void SetUp() override {
        std::printf("Random inputs from seed %llu (VELKORA_TEST_SEED=%llu replays them)\n",
                    static_cast<unsigned long long>(TestSeed()),
                    static_cast<unsigned long long>(TestSeed()));
        std::fflush(stdout);
    }
};
inline ::testing::Environment* const SeedAnnouncement =
    ::testing::AddGlobalTestEnvironment(new TSeedAnnouncement);

// Random test inputs. Each test draws its own sequence from the run's seed and its own name, so
// replaying one test alone (--gtest_filter) draws the same inputs as the whole run did.
// A standard uniform random bit generator, usable with <random>'s distributions.
class TSeededRandom {
public:
    using result_type = std::mt19937_64::result_type;

    TSeededRandom() : Engine(SeedForCurrentTest()) {}

    static constexpr result_type min() { return std::mt19937_64::min(); }
    static constexpr result_type max() { return std::mt19937_64::max(); }
    result_type operator()() { return Engine(); }

    std::vector<uint8_t> Bytes(std::size_t count) {
        std::vector<uint8_t> bytes(count);
        for (auto& b : bytes)
            b = static_cast<uint8_t>(Engine());
        return bytes;
    }
    std::string Text(std::size_t count) {
        std::string text(count, '\0');
        for (auto& c : text)
            c = static_cast<char>(Engine());
        return text;
    }
    template <typename Array> Array Fill() {
        Array array;
        for (auto& b : array)
            b = static_cast<uint8_t>(Engine());
        return array;
    }
    std::size_t Below(std::size_t limit) { return static_cast<std::size_t>(Engine() % limit); }
    std::string Trace() const { return "random seed " + std::to_string(TestSeed()); }

private:
    static uint64_t SeedForCurrentTest() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name =
            test ? std::string(test->test_suite_name()) + "." + test->name() : std::string();
        uint64_t hash = 14695981039346656037ull; // FNV-1a: the same on every build
        for (const char c : name)
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        // A splitmix64 step, so that nearby seeds and names give unrelated sequences.
        uint64_t mixed = TestSeed() + hash + 0x9E3779B97F4A7C15ull;
        mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ull;
        mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBull;
        return mixed ^ (mixed >> 31);
    }

    std::mt19937_64 Engine;
};
