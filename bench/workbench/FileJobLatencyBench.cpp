// How the window fares while the workbench encrypts a large file: a timer due every 10 ms on
// the UI thread measures how late it fires (p99), and the job's whole time is set beside the
// library routine alone on the same file (ratio = reference / ours), on the benchmark file of
// BenchSupport.h.
#include "BenchSupport.h"
#include "support/Control.h"
#include "support/ScriptedPrompts.h"

#include "app/CipherMethods.h"
#include "cipher/LbBlockStream.h"
#include "ui/Controls.h"
#include "workbench/Vkde1.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

// Index into the cipher method list. main selects the same index in CBSCM, so the job and
// ReferenceSeconds use one method.
constexpr int kMethod = 6; // Rijndael
constexpr int kTimerMs = 10;
// Each side keeps its fastest of these runs, and lateness is pooled over all of them.
constexpr int kRuns = 3;

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point start) {
    return std::chrono::duration<double>(TClock::now() - start).count();
}

// Where the job writes the encrypted file.
std::string OutputOf(const TBenchFile& file) {
    return file.Name() + velapp::CipherMethodAt(kMethod).extension;
}

// Key setup from the passphrase that main types into SOPP happens before the clock starts. The
// timed part is CipherFile, which opens both files, runs the method over them and commits the
// output.
double ReferenceSeconds(const TBenchFile& file) {
    const velapp::SymmetricKeys keys(velapp::SecretText("bench passphrase"));
    const velapp::CipherMethod& method = velapp::CipherMethodAt(kMethod);
    const auto start = TClock::now();
    CipherFile(file.Name(), OutputOf(file), [&](TStream& input, TStream& output) {
        method.CipherStream(input, output, keys, true);
    });
    return SecondsSince(start);
}

struct TJobFigures {
    double seconds;
    std::vector<double> latenessMs;
};

// Runs one job from the SYE click until its log line reads Complete! or starts with Cannot, so a
// failed job ends the run instead of hanging it.
TJobFigures JobRun(TVkDE& window) {
    TJobFigures figures{};
    QElapsedTimer clock;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(kTimerMs);
    qint64 last = 0;
    // Lateness is the gap since the previous tick, or since clock.start() for the first, less the
    // 10 ms interval and floored at zero. A tick 25 ms after the last is 15 ms late, and one after
    // 9.8 ms counts as 0.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        figures.latenessMs.push_back(
            std::max(0.0, static_cast<double>(now - last) / 1e6 - kTimerMs));
        last = now;
    });
    QEventLoop done;
    QObject::connect(&Control<QComboBox>(window, "CBLP"), &QComboBox::currentTextChanged, &done,
                     [&](const QString& line) {
                         if (line == QStringLiteral("Complete!") ||
                             line.startsWith(QStringLiteral("Cannot")))
                             done.quit();
                     });
    const auto start = TClock::now();
    clock.start();
    timer.start();
    Control<QToolButton>(window, "SYE").click();
    done.exec();
    figures.seconds = SecondsSince(start);
    timer.stop();
    // Clearing the log lets the next run's closing line change the current text and so emit the
    // signal again.
    window.ClearLog();
    return figures;
}

// Takes values by copy, so sorting leaves the caller's vector alone. The index is floor(fraction ×
// (n − 1)), so with 1000 ticks 0.99 gives index 989 and 1.0 gives the maximum. An empty set gives
// 0.
double Percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

} // namespace

int main(int argc, char* argv[]) {
    const TBenchApplication application(argc, argv);
    const TBenchFile file;

    TScriptedPrompts prompts;
    TVkDE window(prompts);
    window.show();
    Control<QComboBox>(window, "CBSCM").setCurrentIndex(kMethod);
    Control<TLabeledEdit>(window, "SOPP").setText(QStringLiteral("bench passphrase"));
    prompts.AnswerFiles({QString::fromStdString(file.Name())});
    Control<QToolButton>(window, "SYSel").click();

    // These start high so the first run's times replace them.
    double reference = 1e9;
    double ours = 1e9;
    std::vector<double> lateness;
    // Both sides write a new output: an existing one would make the window ask first.
    for (int run = 0; run < kRuns; ++run) {
        std::filesystem::remove(OutputOf(file));
        reference = std::min(reference, ReferenceSeconds(file));
        std::filesystem::remove(OutputOf(file));
        const TJobFigures job = JobRun(window);
        ours = std::min(ours, job.seconds);
        lateness.insert(lateness.end(), job.latenessMs.begin(), job.latenessMs.end());
    }
    std::printf("file: %lld MiB in %s, method %s, best of %d runs\n",
                static_cast<long long>(file.Mebibytes()), file.Name().c_str(),
                velapp::CipherMethodAt(kMethod).name, kRuns);
    std::printf("ui-latency-during-file-job: p99 %.1f ms (%zu timer ticks, max %.1f ms)\n",
                Percentile(lateness, 0.99), lateness.size(), Percentile(lateness, 1.0));
    std::printf("file-job: ours %.3f s, reference %.3f s, ratio %.3f\n", ours, reference,
                reference / ours);
    return 0;
}
