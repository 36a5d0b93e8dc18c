// Our modular exponentiation and RSA beside GMP's mpz_powm and OpenSSL's RSA key generation.
#include "cipher/Lbbigint.h"

#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

struct PowerCase {
    std::vector<uint8_t> base, exponent, modulus;
};

std::vector<uint8_t> RandomBytes(std::mt19937_64& random, std::size_t count) {
    std::vector<uint8_t> bytes(count);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

// An odd modulus with its top bit set, a base below it and an exponent of the full length.
PowerCase MakePowerCase(std::size_t bytes) {
    std::mt19937_64 random(bytes);
    PowerCase c{RandomBytes(random, bytes), RandomBytes(random, bytes), RandomBytes(random, bytes)};
    c.modulus.front() |= 1;
    c.modulus.back() |= 0x80;
    c.base.back() &= 0x7F;
    c.exponent.back() |= 0x80;
    return c;
}

void Load(TLbBigInt& number, const std::vector<uint8_t>& bytes) {
    number.CopyBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void Load(mpz_t number, const std::vector<uint8_t>& bytes) {
    mpz_import(number, bytes.size(), -1, 1, 0, 0, bytes.data());
}

void OursPowerAndMod(benchmark::State& state) {
    const PowerCase c = MakePowerCase(static_cast<std::size_t>(state.range(0)));
    TLbBigInt base(0), exponent(0), modulus(0), result(0);
    Load(base, c.base);
    Load(exponent, c.exponent);
    Load(modulus, c.modulus);
    for (auto _ : state) {
        result.Copy(base);
        result.PowerAndMod(exponent, modulus);
        benchmark::DoNotOptimize(result.GetIntBuf());
    }
    state.SetItemsProcessed(state.iterations());
}

void GmpPowm(benchmark::State& state) {
    const PowerCase c = MakePowerCase(static_cast<std::size_t>(state.range(0)));
    mpz_t base, exponent, modulus, result;
    mpz_inits(base, exponent, modulus, result, nullptr);
    Load(base, c.base);
    Load(exponent, c.exponent);
    Load(modulus, c.modulus);
    for (auto _ : state) {
        mpz_powm(result, base, exponent, modulus);
        benchmark::DoNotOptimize(result);
    }
    mpz_clears(base, exponent, modulus, result, nullptr);
    state.SetItemsProcessed(state.iterations());
}

// Keeps every run's rate by name so the comparison lines can follow the table.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            const auto found = run.counters.find("items_per_second");
            if (found != run.counters.end())
                rates[run.benchmark_name()] = found->second.value;
        }
    }
    std::map<std::string, double> rates;
};

void PrintComparison(const RateReporter& reporter, const char* name, const std::string& ours,
                     const std::string& reference, const char* unit) {
    const auto o = reporter.rates.find(ours);
    const auto r = reporter.rates.find(reference);
    if (o == reporter.rates.end() || r == reporter.rates.end())
        return;
    std::printf("%s: ours %.1f %s, reference %.1f %s, ratio %.2f\n", name, o->second, unit,
                r->second, unit, o->second / r->second);
}

} // namespace

BENCHMARK(OursPowerAndMod)->Name("PowerAndMod_Ours")->Arg(64)->Arg(128);
BENCHMARK(GmpPowm)->Name("PowerAndMod_GMP")->Arg(64)->Arg(128);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintComparison(reporter, "powermod-512", "PowerAndMod_Ours/64", "PowerAndMod_GMP/64", "ops/s");
    PrintComparison(reporter, "powermod-1024", "PowerAndMod_Ours/128", "PowerAndMod_GMP/128",
                    "ops/s");
    benchmark::Shutdown();
    return 0;
}
