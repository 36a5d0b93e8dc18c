// How much the file-hashing job costs over hashing the file directly: the whole job (thread,
// synchronous step, panes, digest file) beside FileHashMD5 and OpenSSL's MD5 on the same file,
// with the ratio job / FileHashMD5 printed at the end, on the benchmark file of BenchSupport.h.
#include "BenchSupport.h"
#include "support/Control.h"
#include "support/ScriptedPrompts.h"

#include "cipher/Lbproc.h"
#include "workbench/Vkde1.h"

#include <QComboBox>
#include <QEventLoop>
#include <QToolButton>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>

namespace {

using TClock = std::chrono::steady_clock;

// Fastest iteration time in seconds for each name, filled by Record and read by main for the
// closing ratio.
std::map<std::string, double> fastestSeconds;

// Reports the time since start as the iteration time, which UseManualTime makes the benchmark's
// figure. It also keeps the smallest time seen for that name: the first call adds the entry and
// later calls only lower it.
void Record(benchmark::State& state, const char* name, TClock::time_point start) {
    const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
    state.SetIterationTime(seconds);
    auto [entry, added] = fastestSeconds.emplace(name, seconds);
    if (!added && seconds < entry->second)
        entry->second = seconds;
}

// The one benchmark file, shared by all three benchmarks and removed by its destructor when the
// program exits.
const TBenchFile& File() {
    static const TBenchFile file;
    return file;
}

void FileHashMD5Direct(benchmark::State& state) {
    TMD5Digest digest;
    for (auto _ : state) {
        const auto start = TClock::now();
        FileHashMD5(digest, File().Name());
        benchmark::DoNotOptimize(digest);
        Record(state, "FileHashMD5", start);
    }
    state.SetBytesProcessed(state.iterations() * File().Bytes());
}

void OpenSSLMD5(benchmark::State& state) {
    std::vector<char> chunk(64 * 1024);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    for (auto _ : state) {
        const auto start = TClock::now();
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        EVP_DigestInit_ex(context, EVP_md5(), nullptr);
        std::ifstream in(File().Name(), std::ios::binary);
        // A short final read makes read() false but leaves gcount() above zero, so those bytes are
        // still hashed, and the next read gives zero and ends the loop. A 100 KiB file is hashed
        // as 64 KiB and then 36 KiB.
        while (in.read(chunk.data(), std::ssize(chunk)) || in.gcount() > 0)
            EVP_DigestUpdate(context, chunk.data(), static_cast<std::size_t>(in.gcount()));
        EVP_DigestFinal_ex(context, digest, &size);
        EVP_MD_CTX_free(context);
        benchmark::DoNotOptimize(digest);
        Record(state, "OpenSSL", start);
    }
    state.SetBytesProcessed(state.iterations() * File().Bytes());
}

void FileHashJob(benchmark::State& state) {
    TScriptedPrompts prompts;
    TVkDE window(prompts);
    prompts.AnswerFiles({QString::fromStdString(File().Name())});
    // HSSel and HSHF are enabled by hand because Qt ignores click() on a disabled button, and the
    // file answer is queued before the HSSel click.
    Control<QToolButton>(window, "HSSel").setEnabled(true);
    Control<QToolButton>(window, "HSSel").click();
    Control<QToolButton>(window, "HSHF").setEnabled(true);
    for (auto _ : state) {
        // A new loop is made each iteration and the connection uses it as context, so the
        // connection is dropped when the loop goes out of scope and connections do not pile up
        // across iterations.
        QEventLoop done;
        QObject::connect(&Control<QComboBox>(window, "CBLP"), &QComboBox::currentTextChanged, &done,
                         [&done](const QString& line) {
                             if (line == QStringLiteral("Complete!"))
                                 done.quit();
                         });
        const auto start = TClock::now();
        Control<QToolButton>(window, "HSHF").click();
        done.exec();
        Record(state, "job", start);
        // Cleared after the time is recorded, so the next run's Complete! changes the current text
        // again and emits the signal.
        Control<QComboBox>(window, "CBLP").clear();
    }
    state.SetBytesProcessed(state.iterations() * File().Bytes());
}

BENCHMARK(FileHashMD5Direct)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OpenSSLMD5)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FileHashJob)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char* argv[]) {
    const TBenchApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    File(); // written, and so in the page cache, before anything is timed
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Both entries must exist, since a benchmark filter can leave one benchmark out.
    if (fastestSeconds.count("job") && fastestSeconds.count("FileHashMD5"))
        std::printf("file-hashing job / FileHashMD5 (fastest runs): %.3f\n",
                    fastestSeconds["job"] / fastestSeconds["FileHashMD5"]);
    return 0;
}
