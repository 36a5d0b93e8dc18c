// Our DES, Triple DES, AES-128 and Blowfish block throughput over a 64 MiB buffer, and our file
// routines over a 256 MiB file, each beside OpenSSL's libcrypto on the same data in the same
// run; the file lines also give the peak resident size of a process running our routine.
// Buffers are timed in processor time, files in real time. The files live in /dev/shm where it
// exists; the OpenSSL side of a file line is a plain read/write loop that, like our routines,
// syncs its output at the end.
#include "PairReporter.h"
#include "cipher/Lbcipher.h"
#include "cipher/Lbproc.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kBufferSize = 64u << 20;
constexpr std::size_t kFileSize = 256u << 20;
constexpr std::size_t kChunk = 64u << 10;

const TKey128 kKey = {0x2B, 0x7E, 0x15, 0x16, 0x28, 0xAE, 0xD2, 0xA6,
                      0xAB, 0xF7, 0x15, 0x88, 0x09, 0xCF, 0x4F, 0x3C};
const TKey64 kDESKey = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};

std::vector<uint8_t> Pattern(std::size_t size) {
    std::vector<uint8_t> bytes(size);
    uint32_t x = 12345;
    for (auto& b : bytes)
        b = static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 24);
    return bytes;
}

// ---- OpenSSL ----

using TCipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// A keyed OpenSSL cipher without padding; single DES lives in the legacy provider.
TCipherContext Reference(const char* name, const uint8_t* key, bool encrypt) {
    static OSSL_PROVIDER* const legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    static OSSL_PROVIDER* const standard = OSSL_PROVIDER_load(nullptr, "default");
    const std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> cipher(
        EVP_CIPHER_fetch(nullptr, name, nullptr), EVP_CIPHER_free);
    TCipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    const uint8_t iv[16] = {};
    if (!legacy || !standard || !cipher ||
        !EVP_CipherInit_ex2(context.get(), cipher.get(), key, iv, encrypt, nullptr) ||
        !EVP_CIPHER_CTX_set_padding(context.get(), 0)) {
        std::fprintf(stderr, "OpenSSL cipher %s unavailable\n", name);
        std::exit(1);
    }
    return context;
}

void ReferenceUpdate(EVP_CIPHER_CTX* context, uint8_t* data, std::size_t size) {
    int length = 0;
    EVP_CipherUpdate(context, data, &length, data, static_cast<int>(size));
}

// ---- Buffers ----

using TBlockRun = std::function<void(uint8_t* data, std::size_t size)>;

void Throughput(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BufferBenchmark(benchmark::State& state, const std::function<TBlockRun()>& make) {
    std::vector<uint8_t> buffer = Pattern(kBufferSize);
    const TBlockRun run = make();
    for (auto _ : state) {
        run(buffer.data(), buffer.size());
        benchmark::ClobberMemory();
    }
    Throughput(state, kBufferSize);
}

std::function<TBlockRun()> ReferenceBuffer(const char* name, const uint8_t* key, bool encrypt) {
    return [=] {
        auto context = std::make_shared<TCipherContext>(Reference(name, key, encrypt));
        return TBlockRun([context](uint8_t* data, std::size_t size) {
            ReferenceUpdate(context->get(), data, size);
        });
    };
}

std::function<TBlockRun()> OursAES(bool encrypt, bool cbc) {
    return [=] {
        auto context = std::make_shared<TRDLContext>();
        InitEncryptRDL(kKey.data(), 16, *context, encrypt);
        auto chain = std::make_shared<TRDLBlock>();
        return TBlockRun([=](uint8_t* data, std::size_t size) {
            if (cbc)
                EncryptRDLBlocksCBC(*context, *chain, data, size / 16);
            else
                EncryptRDLBlocks(*context, data, size / 16);
        });
    };
}

std::function<TBlockRun()> OursDES(bool cbc) {
    return [=] {
        auto context = std::make_shared<TDESContext>();
        InitEncryptDES(kDESKey, *context, true);
        auto chain = std::make_shared<TDESBlock>();
        return TBlockRun([=](uint8_t* data, std::size_t size) {
            if (cbc)
                EncryptDESBlocksCBC(*context, *chain, data, size / 8);
            else
                EncryptDESBlocks(*context, data, size / 8);
        });
    };
}

std::function<TBlockRun()> OursTripleDES(bool cbc) {
    return [=] {
        auto context = std::make_shared<TTripleDESContext>();
        InitEncryptTripleDES(kKey, *context, true);
        auto chain = std::make_shared<TDESBlock>();
        return TBlockRun([=](uint8_t* data, std::size_t size) {
            if (cbc)
                EncryptTripleDESBlocksCBC(*context, *chain, data, size / 8);
            else
                EncryptTripleDESBlocks(*context, data, size / 8);
        });
    };
}

std::function<TBlockRun()> OursBlowfish() {
    return [] {
        auto context = std::make_shared<TBFContext>();
        InitEncryptBF(kKey, *context);
        return TBlockRun([=](uint8_t* data, std::size_t size) {
            EncryptBFBlocks(*context, data, size / 8, true);
        });
    };
}

// ---- Files ----

class TBenchFiles {
public:
    TBenchFiles() {
        // In memory where the system offers it, so the figures show our routines and not the
        // disk that other programs are using at the same time.
        std::string pattern = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        pattern += "/velkora-bench-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        folder_ = pattern;
        const std::vector<uint8_t> chunk = Pattern(kChunk);
        const int fd = ::open(Plain().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        for (std::size_t written = 0; written < kFileSize; written += kChunk)
            if (::write(fd, chunk.data(), kChunk) != static_cast<ssize_t>(kChunk))
                std::abort();
        ::close(fd);
    }
    ~TBenchFiles() { std::system(("rm -rf " + folder_).c_str()); }

    std::string Plain() const { return folder_ + "/plain"; }
    std::string Named(const std::string& name) const { return folder_ + "/" + name; }

private:
    std::string folder_;
};

const TBenchFiles& Files() {
    static const TBenchFiles files;
    return files;
}

using TFileRoutine = std::function<void(const std::string& input, const std::string& output)>;

// Our file routine once in a child process; its peak resident size in MiB.
double PeakResidentMiBOf(const TFileRoutine& routine, const std::string& input,
                         const std::string& output) {
    const pid_t child = ::fork();
    if (child == 0) {
        routine(input, output);
        ::_exit(0);
    }
    int status = 0;
    struct rusage usage {};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || status != 0)
        return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void OursFile(benchmark::State& state, const TFileRoutine& routine, const std::string& input,
              const std::string& output) {
    ::sync();
    for (auto _ : state)
        routine(input, output);
    Throughput(state, kFileSize);
    state.counters["peak_rss_MiB"] = PeakResidentMiBOf(routine, input, output);
}

void ReferenceFile(benchmark::State& state, const char* name, const uint8_t* key, bool encrypt,
                   const std::string& input, const std::string& output) {
    std::vector<uint8_t> chunk(kChunk);
    ::sync();
    for (auto _ : state) {
        const TCipherContext context = Reference(name, key, encrypt);
        const int in = ::open(input.c_str(), O_RDONLY);
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        for (ssize_t got; (got = ::read(in, chunk.data(), chunk.size())) > 0;) {
            const auto whole = static_cast<std::size_t>(got) / 16 * 16;
            ReferenceUpdate(context.get(), chunk.data(), whole);
            if (::write(out, chunk.data(), whole) != static_cast<ssize_t>(whole))
                std::abort();
        }
        // Our file routines make their output durable before it replaces the target; so
        // does the reference, or the two would not do the same work.
        if (::fsync(out) != 0)
            std::abort();
        ::close(in);
        ::close(out);
    }
    Throughput(state, kFileSize);
}

void RegisterBuffer(const std::string& name, const std::function<TBlockRun()>& ours,
                    const char* reference, const uint8_t* key, bool encrypt) {
    benchmark::RegisterBenchmark((name + "/ours").c_str(), BufferBenchmark, ours)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((name + "/reference").c_str(), BufferBenchmark,
                                 ReferenceBuffer(reference, key, encrypt))
        ->Unit(benchmark::kMillisecond);
}

void RegisterFile(const std::string& name, const TFileRoutine& ours, const char* reference,
                  const uint8_t* key, bool encrypt, const std::string& input) {
    const std::string oursOutput = Files().Named(name + ".ours");
    const std::string referenceOutput = Files().Named(name + ".reference");
    benchmark::RegisterBenchmark((name + "-file/ours").c_str(), OursFile, ours, input, oursOutput)
        ->UseRealTime()
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((name + "-file/reference").c_str(), ReferenceFile, reference, key,
                                 encrypt, input, referenceOutput)
        ->UseRealTime()
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);
}

TFileRoutine AESFile(bool cbc, bool encrypt) {
    return [=](const std::string& in, const std::string& out) {
        (cbc ? RDLEncryptFileCBC : RDLEncryptFile)(in, out, kKey.data(), 16, encrypt);
    };
}

// Our own encryption of the plain file, as the input of a decryption benchmark.
std::string CipherFileOf(bool cbc) {
    const std::string name = Files().Named(cbc ? "plain.vric" : "plain.vri");
    AESFile(cbc, true)(Files().Plain(), name);
    return name;
}

} // namespace

int main(int argc, char** argv) {
    RegisterBuffer("aes128-ecb-encrypt", OursAES(true, false), "AES-128-ECB", kKey.data(), true);
    RegisterBuffer("aes128-ecb-decrypt", OursAES(false, false), "AES-128-ECB", kKey.data(), false);
    RegisterBuffer("aes128-cbc-encrypt", OursAES(true, true), "AES-128-CBC", kKey.data(), true);
    RegisterBuffer("aes128-cbc-decrypt", OursAES(false, true), "AES-128-CBC", kKey.data(), false);
    RegisterBuffer("des-ecb-encrypt", OursDES(false), "DES-ECB", kDESKey.data(), true);
    RegisterBuffer("des-cbc-encrypt", OursDES(true), "DES-CBC", kDESKey.data(), true);
    RegisterBuffer("tdes-ecb-encrypt", OursTripleDES(false), "DES-EDE-ECB", kKey.data(), true);
    RegisterBuffer("tdes-cbc-encrypt", OursTripleDES(true), "DES-EDE-CBC", kKey.data(), true);
    benchmark::RegisterBenchmark("bf-ecb-encrypt/ours", BufferBenchmark, OursBlowfish())
        ->Unit(benchmark::kMillisecond);

    const std::string plain = Files().Plain();
    RegisterFile("aes128-ecb-encrypt", AESFile(false, true), "AES-128-ECB", kKey.data(), true,
                 plain);
    RegisterFile("aes128-ecb-decrypt", AESFile(false, false), "AES-128-ECB", kKey.data(), false,
                 CipherFileOf(false));
    RegisterFile("aes128-cbc-encrypt", AESFile(true, true), "AES-128-CBC", kKey.data(), true,
                 plain);
    RegisterFile("aes128-cbc-decrypt", AESFile(true, false), "AES-128-CBC", kKey.data(), false,
                 CipherFileOf(true));
    RegisterFile(
        "des-ecb-encrypt",
        [](const std::string& in, const std::string& out) {
            DESEncryptFile(in, out, kDESKey, true);
        },
        "DES-ECB", kDESKey.data(), true, plain);
    RegisterFile(
        "des-cbc-encrypt",
        [](const std::string& in, const std::string& out) {
            DESEncryptFileCBC(in, out, kDESKey, true);
        },
        "DES-CBC", kDESKey.data(), true, plain);
    RegisterFile(
        "tdes-ecb-encrypt",
        [](const std::string& in, const std::string& out) {
            TripleDESEncryptFile(in, out, kKey, true);
        },
        "DES-EDE-ECB", kKey.data(), true, plain);
    RegisterFile(
        "tdes-cbc-encrypt",
        [](const std::string& in, const std::string& out) {
            TripleDESEncryptFileCBC(in, out, kKey, true);
        },
        "DES-EDE-CBC", kKey.data(), true, plain);

    return RunPairedBenchmarks(argc, argv);
}
