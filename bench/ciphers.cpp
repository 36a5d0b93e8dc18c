// Our DES, Triple DES, AES-128 and Blowfish block throughput over a 64 MiB buffer, timed in
// processor time, beside OpenSSL's libcrypto on the same data in the same run.
//
// Then what a user gets from our file routines: the real time to turn a file that is already
// in the page cache into its encryption (or decryption) in the same folder, made durable
// (fsync) in a new file and renamed over the previous output, as our routines do so that a
// failure never damages an existing target. The reference does that same work in the plain
// loop: 64 KiB reads through OpenSSL, written to a new file, fsync, rename. Both take turns on
// the same input and the same output file, so each finds the page cache and the free memory the
// other left; each figure is the best of the rounds, which keeps out the moments when other
// programs hold the processors. On a busy machine the real times still wander, so each line
// also gives the ratio of the best processor times (user and system, of this process): the
// work each side made the machine do, without the waiting. The lines run in memory (/dev/shm,
// tmpfs) and again on disk
// (/var/tmp, lines ending in "-disk"): 256 MiB files for AES, 32 MiB for the slower DES and
// Triple DES. Each file line also gives the peak resident size of a process running our routine.
#include "PairReporter.h"
#include "Throughput.h"
#include "cipher/Lbcipher.h"
#include "cipher/Lbproc.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kBufferSize = 64u << 20;
constexpr std::size_t kFileSize = 256u << 20;
constexpr std::size_t kSlowFileSize = 32u << 20; // DES and Triple DES: the cipher dominates
constexpr int kFileRounds = 6;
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

// A folder of benchmark files: the plain input, and our encryptions of it as the inputs of the
// decryption lines.
class TBenchFolder {
public:
    TBenchFolder(const std::string& parent, std::size_t size) {
        std::string pattern = parent + "/velkora-bench-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        folder_ = pattern;
        const std::vector<uint8_t> chunk = Pattern(kChunk);
        const int fd = ::open(Plain().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        for (std::size_t written = 0; written < size; written += kChunk)
            if (::write(fd, chunk.data(), kChunk) != static_cast<ssize_t>(kChunk))
                std::abort();
        if (::fsync(fd) != 0)
            std::abort();
        ::close(fd);
    }
    TBenchFolder(const TBenchFolder&) = delete;
    TBenchFolder& operator=(const TBenchFolder&) = delete;
    ~TBenchFolder() { std::filesystem::remove_all(folder_); }

    std::string Plain() const { return folder_ + "/plain"; }
    std::string Named(const std::string& name) const { return folder_ + "/" + name; }

private:
    std::string folder_;
};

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

// The plain loop with OpenSSL: 64 KiB reads, each encrypted and written to a new file beside
// the output, which is synced and renamed over the output: the durability work of our routines.
TFileRoutine ReferenceFileRoutine(const char* name, const uint8_t* key, bool encrypt) {
    return [=](const std::string& input, const std::string& output) {
        std::vector<uint8_t> chunk(kChunk);
        const TCipherContext context = Reference(name, key, encrypt);
        const std::string temporary = output + ".part";
        const int in = ::open(input.c_str(), O_RDONLY);
        const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        for (ssize_t got; (got = ::read(in, chunk.data(), chunk.size())) > 0;) {
            const auto whole = static_cast<std::size_t>(got) / 16 * 16;
            ReferenceUpdate(context.get(), chunk.data(), whole);
            if (::write(out, chunk.data(), whole) != static_cast<ssize_t>(whole))
                std::abort();
        }
        if (::fsync(out) != 0 || ::rename(temporary.c_str(), output.c_str()) != 0)
            std::abort();
        ::close(in);
        ::close(out);
    };
}

// The real time and the processor time (this process's, user and system) of one run.
struct TTimes {
    double real, processor;
};

double ProcessorSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

TTimes TimesOf(const TFileRoutine& routine, const std::string& input, const std::string& output) {
    const auto start = std::chrono::steady_clock::now();
    const double processorStart = ProcessorSeconds();
    routine(input, output);
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            ProcessorSeconds() - processorStart};
}

struct TBestTimes {
    double real = 1e9, processor = 1e9;
    void Add(const TTimes& times) {
        real = std::min(real, times.real);
        processor = std::min(processor, times.processor);
    }
};

struct TFileLine {
    std::string name;
    TFileRoutine ours, reference;
    TFileRoutine makeInput; // the decryptions' input from the plain file; empty for the others
};

// Our routine and the reference take turns, starting alternately, on the same input and the
// same output file, so each meets the page cache and free memory the other left. Each side's
// figures are its best round, in real time and in processor time.
void RunFileLine(const TFileLine& line, const TBenchFolder& folder, const std::string& suffix,
                 std::size_t size, int rounds) {
    const std::string input = line.makeInput ? folder.Named(line.name + ".input") : folder.Plain();
    if (line.makeInput)
        line.makeInput(folder.Plain(), input);
    const std::string output = folder.Named(line.name + ".output");
    TBestTimes ours, reference;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0)
            ours.Add(TimesOf(line.ours, input, output));
        reference.Add(TimesOf(line.reference, input, output));
        if (round % 2 == 1)
            ours.Add(TimesOf(line.ours, input, output));
    }
    const std::string name = line.name + "-file" + suffix;
    const double megabytes = static_cast<double>(size) / 1e6;
    PrintPairLine(name, megabytes / ours.real, megabytes / reference.real, "MB/s");
    std::printf("%s: processor_time_ratio %.2f\n", name.c_str(),
                reference.processor / ours.processor);
    std::printf("%s: peak_rss_MiB %.1f\n", name.c_str(),
                PeakResidentMiBOf(line.ours, input, output));
    std::fflush(stdout);
    std::filesystem::remove(output);
    if (line.makeInput)
        std::filesystem::remove(input);
}

void RegisterBuffer(const std::string& name, const std::function<TBlockRun()>& ours,
                    const char* reference, const uint8_t* key, bool encrypt) {
    benchmark::RegisterBenchmark((name + "/ours").c_str(), BufferBenchmark, ours)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((name + "/reference").c_str(), BufferBenchmark,
                                 ReferenceBuffer(reference, key, encrypt))
        ->Unit(benchmark::kMillisecond);
}

TFileRoutine AESFile(bool cbc, bool encrypt) {
    return [=](const std::string& in, const std::string& out) {
        (cbc ? RDLEncryptFileCBC : RDLEncryptFile)(in, out, kKey.data(), 16, encrypt);
    };
}

// The file lines obey --benchmark_filter=REGEX too (Google Benchmark takes it out of argv).
std::string FileLineFilter(int argc, char** argv) {
    const std::string flag = "--benchmark_filter=";
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).starts_with(flag))
            return std::string(argv[i]).substr(flag.size());
    return "";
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

    const std::regex fileFilter(FileLineFilter(argc, argv));
    RunPairedBenchmarks(argc, argv);

    const std::vector<TFileLine> aes = {
        {"aes128-ecb-encrypt",
         AESFile(false, true),
         ReferenceFileRoutine("AES-128-ECB", kKey.data(), true),
         {}},
        {"aes128-ecb-decrypt", AESFile(false, false),
         ReferenceFileRoutine("AES-128-ECB", kKey.data(), false), AESFile(false, true)},
        {"aes128-cbc-encrypt",
         AESFile(true, true),
         ReferenceFileRoutine("AES-128-CBC", kKey.data(), true),
         {}},
        {"aes128-cbc-decrypt", AESFile(true, false),
         ReferenceFileRoutine("AES-128-CBC", kKey.data(), false), AESFile(true, true)},
    };
    const std::vector<TFileLine> des = {
        {"des-ecb-encrypt",
         [](const std::string& in, const std::string& out) {
             DESEncryptFile(in, out, kDESKey, true);
         },
         ReferenceFileRoutine("DES-ECB", kDESKey.data(), true),
         {}},
        {"des-cbc-encrypt",
         [](const std::string& in, const std::string& out) {
             DESEncryptFileCBC(in, out, kDESKey, true);
         },
         ReferenceFileRoutine("DES-CBC", kDESKey.data(), true),
         {}},
        {"tdes-ecb-encrypt",
         [](const std::string& in, const std::string& out) {
             TripleDESEncryptFile(in, out, kKey, true);
         },
         ReferenceFileRoutine("DES-EDE-ECB", kKey.data(), true),
         {}},
        {"tdes-cbc-encrypt",
         [](const std::string& in, const std::string& out) {
             TripleDESEncryptFileCBC(in, out, kKey, true);
         },
         ReferenceFileRoutine("DES-EDE-CBC", kKey.data(), true),
         {}},
    };
    // In memory (tmpfs) and on the disk that holds /var/tmp.
    const std::vector<std::pair<std::string, std::string>> places = {{"/dev/shm", ""},
                                                                     {"/var/tmp", "-disk"}};
    for (const auto& [parent, suffix] : places) {
        if (::access(parent.c_str(), W_OK) != 0) {
            std::printf("%s is not writable: no%s file lines\n", parent.c_str(), suffix.c_str());
            continue;
        }
        for (const auto& [lines, size] :
             {std::pair{&aes, kFileSize}, std::pair{&des, kSlowFileSize}}) {
            const TBenchFolder folder(parent, size);
            for (const TFileLine& line : *lines)
                if (std::regex_search(line.name + "-file" + suffix, fileFilter))
                    RunFileLine(line, folder, suffix, size, kFileRounds);
        }
    }
    return 0;
}
