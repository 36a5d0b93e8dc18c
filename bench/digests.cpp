// Our MD5 and SHA-1 beside OpenSSL's on the same 64 KiB buffer.
#include "cipher/LbDigests.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <vector>

namespace {

const std::vector<uint8_t>& Message() {
    static const std::vector<uint8_t> message(64 * 1024, 0x5A);
    return message;
}

void OursMD5(benchmark::State& state) {
    TMD5Digest digest;
    for (auto _ : state) {
        HashMD5(digest, Message().data(), static_cast<int32_t>(Message().size()));
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Message().size()));
}

void OursSHA1(benchmark::State& state) {
    TSHA1Digest digest;
    for (auto _ : state) {
        HashSHA1(digest, Message().data(), static_cast<int32_t>(Message().size()));
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Message().size()));
}

void OpenSSL(benchmark::State& state, const EVP_MD* md) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    for (auto _ : state) {
        EVP_Digest(Message().data(), Message().size(), digest, &size, md, nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Message().size()));
}

void OpenSSLMD5(benchmark::State& state) {
    OpenSSL(state, EVP_md5());
}
void OpenSSLSHA1(benchmark::State& state) {
    OpenSSL(state, EVP_sha1());
}

void OursLMD(benchmark::State& state) {
    uint8_t digest[16];
    for (auto _ : state) {
        HashLMD(digest, 16, Message().data(), static_cast<int32_t>(Message().size()));
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Message().size()));
}

} // namespace

BENCHMARK(OursMD5)->Name("MD5_Ours");
BENCHMARK(OpenSSLMD5)->Name("MD5_OpenSSL");
BENCHMARK(OursSHA1)->Name("SHA1_Ours");
BENCHMARK(OpenSSLSHA1)->Name("SHA1_OpenSSL");
BENCHMARK(OursLMD)->Name("LMD_Ours");
