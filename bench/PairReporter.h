#pragma once

// Benchmarks come in pairs named "<name>/ours" and "<name>/reference". After Google Benchmark's
// table, each pair gets one line
//     <name>: ours <x> <unit>, reference <y> <unit>, ratio <x/y>
// from its rates: bytes per second shown as MB/s, or items per second in the unit given for the
// name. With --benchmark_repetitions each side's figure is its best repetition: on a machine that
// other programs load, the best one is the one least disturbed (add
// --benchmark_enable_random_interleaving=true so both sides meet the same disturbances). A name
// with only our run prints "<name>: ours <x> <unit>". Any other counter of our run follows as
// "<name>: <counter> <value>".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

// One pair line, as described above; a reference of 0 means our run alone.
inline void PrintPairLine(const std::string& name, double ours, double reference,
                          const std::string& unit) {
    if (reference > 0)
        std::printf("%s: ours %.1f %s, reference %.1f %s, ratio %.2f\n", name.c_str(), ours,
                    unit.c_str(), reference, unit.c_str(), ours / reference);
    else
        std::printf("%s: ours %.1f %s\n", name.c_str(), ours, unit.c_str());
}

class TPairReporter : public benchmark::ConsoleReporter {
public:
    explicit TPairReporter(std::map<std::string, std::string> itemUnits = {})
        : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular),
          itemUnits_(std::move(itemUnits)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate)
                continue;
            const std::string full = run.benchmark_name();
            const auto slash = full.find('/');
            const std::string name = full.substr(0, slash);
            const std::string side = full.substr(slash + 1, full.find('/', slash + 1) - slash - 1);
            Pair& pair = pairs_[name];
            Figure& figure = side == "ours" ? pair.ours : pair.reference;
            const Figure rate = Rate(name, run);
            if (rate.value > figure.value)
                figure = rate;
            if (side == "ours" && pair.extras.empty())
                for (const auto& [counter, value] : run.counters)
                    if (!IsRate(counter))
                        pair.extras.emplace_back(counter, value.value);
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [name, pair] : pairs_) {
            PrintPairLine(name, pair.ours.value, pair.reference.value, pair.ours.unit);
            for (const auto& [counter, value] : pair.extras)
                std::printf("%s: %s %.1f\n", name.c_str(), counter.c_str(), value);
        }
        std::fflush(stdout);
    }

private:
    struct Figure {
        double value = 0;
        std::string unit;
    };
    struct Pair {
        Figure ours, reference;
        std::vector<std::pair<std::string, double>> extras;
    };

    static bool IsRate(const std::string& counter) {
        return counter == "bytes_per_second" || counter == "items_per_second";
    }

    Figure Rate(const std::string& name, const Run& run) const {
        const auto bytes = run.counters.find("bytes_per_second");
        if (bytes != run.counters.end())
            return {bytes->second.value / 1e6, "MB/s"};
        const auto items = run.counters.find("items_per_second");
        const auto unit = itemUnits_.find(name);
        return {items == run.counters.end() ? 0 : items->second.value,
                unit == itemUnits_.end() ? "items/s" : unit->second};
    }

    std::map<std::string, std::string> itemUnits_;
    std::map<std::string, Pair> pairs_; // printed in the order of their names
};

// Runs every registered benchmark with the pair reporter.
inline int RunPairedBenchmarks(int argc, char** argv,
                               std::map<std::string, std::string> itemUnits = {}) {
    benchmark::Initialize(&argc, argv);
    TPairReporter reporter(std::move(itemUnits));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
