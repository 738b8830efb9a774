// The floor every benchmark is measured against: a memcpy of the same bytes
// in the same run, in wall and thread-CPU time.
#pragma once

#include "BenchStats.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

namespace benchfloor {

using Clock = std::chrono::steady_clock;

inline double ThreadCpuNanos() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

using benchstats::Median;

// Wall and thread-CPU nanoseconds of one memcpy of `bytes`: medians over
// `batches` batches of `perBatch` copies (perBatch 1: over single copies).
inline std::pair<double, double> MemcpyNanos(std::size_t bytes, int perBatch = 1000,
                                             int batches = 21) {
    std::vector<char> from(bytes, 1), to(bytes, 0);
    std::vector<double> wall, cpu;
    for (int batch = 0; batch < batches; ++batch) {
        const double cpuStart = ThreadCpuNanos();
        const auto start = Clock::now();
        for (int i = 0; i < perBatch; ++i) {
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::ClobberMemory();
        }
        wall.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                       perBatch);
        cpu.push_back((ThreadCpuNanos() - cpuStart) / perBatch);
    }
    return {Median(wall), Median(cpu)};
}

} // namespace benchfloor
