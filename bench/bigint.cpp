// Our modular exponentiation and RSA beside GMP's mpz_powm and OpenSSL's RSA key generation.
#include "PairReporter.h"
#include "cipher/Lbbigint.h"
#include "cipher/Lbrsa.h"

#include <benchmark/benchmark.h>
#include <gmp.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Byte strings loaded identically into our big integers and into GMP, so both sides compute the
// same power.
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
    // Seeded by the length, so a size always yields the same case for both sides and across runs.
    std::mt19937_64 random(bytes);
    PowerCase c{RandomBytes(random, bytes), RandomBytes(random, bytes), RandomBytes(random, bytes)};
    // With mpz_import's order -1 the front byte is least significant, so this makes the modulus
    // odd.
    c.modulus.front() |= 1;
    // Setting the top byte's high bit gives a modulus of exactly `bytes` bytes.
    c.modulus.back() |= 0x80;
    // Clearing the base's high bit, while the modulus has it set, keeps the base below the
    // modulus.
    c.base.back() &= 0x7F;
    c.exponent.back() |= 0x80;
    return c;
}

void Load(TLbBigInt& number, const std::vector<uint8_t>& bytes) {
    number.CopyBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void Load(mpz_t number, const std::vector<uint8_t>& bytes) {
    // Order -1 with 1-byte words: the first byte of the vector is least significant.
    mpz_import(number, bytes.size(), -1, 1, 0, 0, bytes.data());
}

void OursPowerAndMod(benchmark::State& state) {
    const PowerCase c = MakePowerCase(static_cast<std::size_t>(state.range(0)));
    TLbBigInt base(0), exponent(0), modulus(0), result(0);
    Load(base, c.base);
    Load(exponent, c.exponent);
    Load(modulus, c.modulus);
    for (auto _ : state) {
        // PowerAndMod works on result itself, so each round restarts it from the base. Without
        // this, each round would raise the previous round's result.
        result.Copy(base);
        result.PowerAndMod(exponent, modulus);
        benchmark::DoNotOptimize(result.GetIntBuf());
    }
    // One item per power; main names the unit "ops/s".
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

void OursKeyPair(benchmark::State& state) {
    std::unique_ptr<TLbRSAKey> privateKey, publicKey;
    for (auto _ : state)
        GenerateRSAKeysEx(privateKey, publicKey, aks1024, 20, nullptr);
    state.SetItemsProcessed(state.iterations());
}

void OpenSSLKeyPair(benchmark::State& state) {
    // The context is set up once, so each iteration times key generation alone.
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr);
    EVP_PKEY_keygen_init(context);
    EVP_PKEY_CTX_set_rsa_keygen_bits(context, 1024);
    for (auto _ : state) {
        EVP_PKEY* key = nullptr;
        // A failed generation marks the benchmark as errored instead of timing nothing.
        if (EVP_PKEY_keygen(context, &key) != 1)
            state.SkipWithError("OpenSSL key generation failed");
        // EVP_PKEY_free accepts a null pointer, as left by a failed generation.
        EVP_PKEY_free(key);
    }
    EVP_PKEY_CTX_free(context);
    state.SetItemsProcessed(state.iterations());
}

// One 1024-bit pair and one cipher block for both decryption figures.
struct DecryptCase {
    std::unique_ptr<TLbRSAKey> privateKey, publicKey;
    // 128 bytes, the length of a 1024-bit modulus.
    std::vector<uint8_t> block = std::vector<uint8_t>(128);
    DecryptCase() {
        // Key generation runs here, outside every timed loop.
        GenerateRSAKeysEx(privateKey, publicKey, aks1024, 20, nullptr);
        const std::vector<uint8_t> plain(117, 0x5A);
        EncryptRSAEx(*publicKey, plain.data(), block.data(), 117);
    }
};

const DecryptCase& Decryption() {
    // Built on first use, so both decryption benchmarks share one key pair and one block.
    static const DecryptCase c;
    return c;
}

void OursDecryptBlock(benchmark::State& state) {
    const DecryptCase& c = Decryption();
    std::vector<uint8_t> plain(128);
    for (auto _ : state)
        benchmark::DoNotOptimize(DecryptRSAEx(*c.privateKey, c.block.data(), plain.data()));
    state.SetItemsProcessed(state.iterations());
}

void GmpDecryptBlock(benchmark::State& state) {
    const DecryptCase& c = Decryption();
    mpz_t block, exponent, modulus, result;
    mpz_inits(block, exponent, modulus, result, nullptr);
    Load(block, c.block);
    // Only the bare power with the private exponent is timed on the GMP side; the exponent and
    // modulus are imported with the same byte order as Load.
    mpz_import(exponent, static_cast<size_t>(c.privateKey->Exponent().GetSize()), -1, 1, 0, 0,
               c.privateKey->Exponent().GetIntBuf());
    mpz_import(modulus, static_cast<size_t>(c.privateKey->Modulus().GetSize()), -1, 1, 0, 0,
               c.privateKey->Modulus().GetIntBuf());
    for (auto _ : state) {
        mpz_powm(result, block, exponent, modulus);
        benchmark::DoNotOptimize(result);
    }
    mpz_clears(block, exponent, modulus, result, nullptr);
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// The argument is the length in bytes: 64 bytes gives 512-bit numbers.
BENCHMARK(OursPowerAndMod)->Name("powermod-512/ours")->Arg(64);
BENCHMARK(GmpPowm)->Name("powermod-512/reference")->Arg(64);
// The same case at 128 bytes, 1024 bits.
BENCHMARK(OursPowerAndMod)->Name("powermod-1024/ours")->Arg(128);
BENCHMARK(GmpPowm)->Name("powermod-1024/reference")->Arg(128);
// Both key-generation sides are fixed at 40 iterations and report in milliseconds.
BENCHMARK(OursKeyPair)->Name("rsa1024-keygen/ours")->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenSSLKeyPair)
    ->Name("rsa1024-keygen/reference")
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
// Paired by name with the GMP line below; the reporter prints them as one line with a ratio.
BENCHMARK(OursDecryptBlock)->Name("rsa1024-decrypt-block/ours");
BENCHMARK(GmpDecryptBlock)->Name("rsa1024-decrypt-block/reference");

int main(int argc, char** argv) {
    // The units label the items-per-second figures of each pair; names not listed here would show
    // "items/s".
    return RunPairedBenchmarks(argc, argv,
                               {{"powermod-512", "ops/s"},
                                {"powermod-1024", "ops/s"},
                                {"rsa1024-keygen", "pairs/s"},
                                {"rsa1024-decrypt-block", "blocks/s"}});
}
