// MD5 and SHA-1 over a 64 MiB buffer and over a 256 MiB file, beside OpenSSL's libcrypto on
// the same data in the same run. The file benchmarks also report the peak resident size of a
// separate process that hashes the file with our routine.
#include "PairReporter.h"
#include "Throughput.h"
#include "cipher/LbDigests.h"
#include "cipher/Lbproc.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// 64 MiB, or 67,108,864 bytes, which still fits the int32_t length that the hash routines take in
// OursBuffer.
constexpr std::size_t kBufferSize = 64u << 20;
constexpr std::size_t kFileSize = 256u << 20;

// Built on the first call and shared by all benchmarks. Each byte is the top 8 bits of a
// fixed-seed linear congruential recurrence, so every run hashes the same data.
const std::vector<uint8_t>& Buffer() {
    static const std::vector<uint8_t> buffer = [] {
        std::vector<uint8_t> bytes(kBufferSize);
        uint32_t x = 12345;
        for (auto& b : bytes)
            b = static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 24);
        return bytes;
    }();
    return buffer;
}

// Created on the first call from kFileSize / kBufferSize = 4 writes of the buffer, and a short
// write aborts. main unlinks the file at exit.
const std::string& File() {
    static const std::string name = [] {
        std::string path = "/tmp/velkora-bench-XXXXXX";
        const int fd = ::mkstemp(path.data());
        for (std::size_t written = 0; written < kFileSize; written += kBufferSize)
            if (::write(fd, Buffer().data(), kBufferSize) != static_cast<ssize_t>(kBufferSize))
                std::abort();
        ::close(fd);
        return path;
    }();
    return name;
}

// Hash is a template argument, so one body serves MD5 and SHA-1, with each iteration hashing the
// whole buffer.
template <typename Digest, void (*Hash)(Digest&, const void*, int32_t)>
void OursBuffer(benchmark::State& state) {
    Digest digest;
    for (auto _ : state) {
        Hash(digest, Buffer().data(), static_cast<int32_t>(kBufferSize));
        benchmark::DoNotOptimize(digest);
    }
    Throughput(state, kBufferSize);
}

void ReferenceBuffer(benchmark::State& state, const EVP_MD* md) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    for (auto _ : state) {
        EVP_Digest(Buffer().data(), kBufferSize, digest, &size, md, nullptr);
        benchmark::DoNotOptimize(digest);
    }
    Throughput(state, kBufferSize);
}

// Peak resident size, in MiB, of this program run in its file-hashing mode, which reports it.
double PeakResidentMiB(const char* algorithm) {
    // The buffer is zeroed and readlink is given one byte less, so the path stays terminated,
    // which readlink itself does not do.
    char self[4096] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return -1;
    // Runs this same executable, which main sends to HashFileMode, so the reported high-water mark
    // covers only hashing the file, not this process's 64 MiB buffer or earlier benchmarks.
    const std::string command = std::string(self) + " --hash-file " + algorithm + " " + File();
    FILE* child = ::popen(command.c_str(), "r");
    double kib = -1;
    // The child prints its peak in KiB, and a failure of readlink, popen or the read gives a
    // negative result.
    if (child && std::fscanf(child, "%lf", &kib) != 1)
        kib = -1;
    if (child)
        ::pclose(child);
    return kib / 1024.0;
}

// The peak resident size of this process so far, in KiB.
long PeakResidentKiB() {
    FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    long kib = -1;
    while (status && std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld", &kib) == 1)
            break;
    if (status)
        std::fclose(status);
    return kib;
}

template <typename Digest, void (*HashFile)(Digest&, const std::string&)>
void OursFile(benchmark::State& state, const char* algorithm) {
    Digest digest;
    for (auto _ : state) {
        HashFile(digest, File());
        benchmark::DoNotOptimize(digest);
    }
    Throughput(state, kFileSize);
    // Measured once after the timed loop, since it hashes the whole file again in another process.
    state.counters["peak_rss_MiB"] = PeakResidentMiB(algorithm);
}

void ReferenceFile(benchmark::State& state, const EVP_MD* md) {
    // A new descriptor and context are made every iteration, so opening and reading the file are
    // both timed, with 64 KiB reads until read returns 0.
    std::vector<unsigned char> chunk(64 * 1024);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    for (auto _ : state) {
        const int fd = ::open(File().c_str(), O_RDONLY);
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        EVP_DigestInit_ex(context, md, nullptr);
        for (ssize_t got; (got = ::read(fd, chunk.data(), chunk.size())) > 0;)
            EVP_DigestUpdate(context, chunk.data(), static_cast<std::size_t>(got));
        EVP_DigestFinal_ex(context, digest, &size);
        EVP_MD_CTX_free(context);
        ::close(fd);
        benchmark::DoNotOptimize(digest);
    }
    Throughput(state, kFileSize);
}

// Anything but md5 is hashed as SHA-1, and the peak in KiB goes to stdout for PeakResidentMiB.
int HashFileMode(const std::string& algorithm, const std::string& name) {
    if (algorithm == "md5") {
        TMD5Digest digest;
        FileHashMD5(digest, name);
    } else {
        TSHA1Digest digest;
        FileHashSHA1(digest, name);
    }
    std::printf("%ld\n", PeakResidentKiB());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Checked before File(), so the child hashes the file named in its arguments and creates none
    // of its own.
    if (argc == 4 && std::strcmp(argv[1], "--hash-file") == 0)
        return HashFileMode(argv[2], argv[3]);

    // Creates the file before any benchmark runs, so writing it is never timed.
    File();
    benchmark::RegisterBenchmark("md5-buffer/ours", OursBuffer<TMD5Digest, HashMD5>);
    benchmark::RegisterBenchmark("md5-buffer/reference", ReferenceBuffer, EVP_md5());
    benchmark::RegisterBenchmark("sha1-buffer/ours", OursBuffer<TSHA1Digest, HashSHA1>);
    benchmark::RegisterBenchmark("sha1-buffer/reference", ReferenceBuffer, EVP_sha1());
    benchmark::RegisterBenchmark("md5-file/ours", OursFile<TMD5Digest, FileHashMD5>, "md5");
    benchmark::RegisterBenchmark("md5-file/reference", ReferenceFile, EVP_md5());
    benchmark::RegisterBenchmark("sha1-file/ours", OursFile<TSHA1Digest, FileHashSHA1>, "sha1");
    benchmark::RegisterBenchmark("sha1-file/reference", ReferenceFile, EVP_sha1());
    // The file is unlinked after all benchmarks, including every child run.
    const int status = RunPairedBenchmarks(argc, argv);
    ::unlink(File().c_str());
    return status;
}
