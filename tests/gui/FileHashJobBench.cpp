// How much the file-hashing job costs over hashing the file directly: the whole job (thread,
// synchronous step, panes, digest file) beside FileHashMD5 and OpenSSL's MD5 on the same file,
// with the ratio job / FileHashMD5 printed at the end. The file is 1 GiB unless
// VELKORA_BENCH_FILE_MIB says otherwise.
#include "ScriptedPrompts.h"
#include "support/Control.h"
#include "support/TempDir.h"

#include "cipher/Lbproc.h"
#include "ui/ErrorGuard.h"
#include "workbench/Vkde1.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QToolButton>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>

namespace {

using TClock = std::chrono::steady_clock;

// Fastest time seen for each label across all iterations, kept for the ratio printed in main.
std::map<std::string, double> fastestSeconds;

// Reports the time as the iteration's manual time and keeps the smallest per name: emplace adds
// the first time, and later ones replace it only when faster.
void Record(benchmark::State& state, const char* name, TClock::time_point start) {
    const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
    state.SetIterationTime(seconds);
    auto [entry, added] = fastestSeconds.emplace(name, seconds);
    if (!added && seconds < entry->second)
        entry->second = seconds;
}

// Writes the file by repeating one 1 MiB block of mt19937 output from seed 1. An unset, zero or
// negative VELKORA_BENCH_FILE_MIB gives 1024 MiB, and 16 gives 16 * 1024 * 1024 = 16777216 bytes
// in 16 writes. Sizes are computed in qint64, so 1 GiB does not overflow int.
class TBenchFile {
public:
    TBenchFile() : name_(dir_.File("big.bin")) {
        const qint64 mib = qEnvironmentVariableIntValue("VELKORA_BENCH_FILE_MIB");
        size_ = (mib > 0 ? mib : 1024) * 1024 * 1024;
        std::vector<char> block(1024 * 1024);
        std::mt19937 random(1);
        for (char& c : block)
            c = static_cast<char>(random());
        std::ofstream out(name_, std::ios::binary);
        // Whole blocks only, so the file's length is always a multiple of 1 MiB.
        for (qint64 written = 0; written < size_; written += std::ssize(block))
            out.write(block.data(), std::ssize(block));
    }
    const std::string& Name() const { return name_; }
    qint64 Size() const { return size_; }

private:
    TempDir dir_;
    std::string name_;
    qint64 size_;
};

// Built once on first use and shared by all three benchmarks, so each one hashes the same bytes.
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
    state.SetBytesProcessed(state.iterations() * File().Size());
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
        // Also runs for the last, shorter read: read then fails but gcount still counts the bytes
        // that arrived.
        while (in.read(chunk.data(), std::ssize(chunk)) || in.gcount() > 0)
            EVP_DigestUpdate(context, chunk.data(), static_cast<std::size_t>(in.gcount()));
        EVP_DigestFinal_ex(context, digest, &size);
        EVP_MD_CTX_free(context);
        benchmark::DoNotOptimize(digest);
        Record(state, "OpenSSL", start);
    }
    state.SetBytesProcessed(state.iterations() * File().Size());
}

void FileHashJob(benchmark::State& state) {
    TScriptedPrompts prompts;
    TVkDE window(prompts);
    // The file is selected once, before timing, through the scripted prompt and the HSSel button.
    prompts.AnswerFiles({QString::fromStdString(File().Name())});
    Control<QToolButton>(window, "HSSel").setEnabled(true);
    Control<QToolButton>(window, "HSSel").click();
    Control<QToolButton>(window, "HSHF").setEnabled(true);
    for (auto _ : state) {
        // A fresh event loop each iteration returns when the log's current text becomes Complete!.
        // The connection uses done as its context, so it ends with done at the end of the
        // iteration.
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
        // Cleared so the next run's Complete! changes the current text again and fires the signal.
        Control<QComboBox>(window, "CBLP").clear();
    }
    state.SetBytesProcessed(state.iterations() * File().Size());
}

// With UseManualTime the reported times are the ones Record sets; each benchmark runs exactly
// three iterations.
BENCHMARK(FileHashMD5Direct)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OpenSSLMD5)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FileHashJob)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char* argv[]) {
    // Uses the offscreen platform unless one is already set, so the window needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    SetApplicationTitle(QStringLiteral("Velkora Deluxe Edition"));
    benchmark::Initialize(&argc, argv);
    File(); // written, and so in the page cache, before anything is timed
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The ratio is printed only when both benchmarks ran, since a filter on the command line can
    // skip either.
    if (fastestSeconds.count("job") && fastestSeconds.count("FileHashMD5"))
        std::printf("file-hashing job / FileHashMD5 (fastest runs): %.3f\n",
                    fastestSeconds["job"] / fastestSeconds["FileHashMD5"]);
    return 0;
}
