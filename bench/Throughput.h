#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

// Each iteration handled `bytes`: Google Benchmark then reports the rate.
inline void Throughput(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
