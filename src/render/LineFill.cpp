#include "render/LineFill.h"

#include "render/RenderJob.h"

#include <atomic>
#include <mutex>
#include <new>

namespace render_detail {

RunDivisor MakeRunDivisor(int n) {
    int log2Ceil = 0;
    while ((1 << log2Ceil) < n)
        ++log2Ceil;
    RunDivisor d;
    d.shift = 8 + log2Ceil;
    d.multiplier = (std::uint64_t(1) << (16 + d.shift)) / std::uint64_t(n) + 1;
    return d;
}

namespace {

// floor(m * trunc(d * 65536 / n) / 65536): the arithmetic shift of the 16.16
// accumulator, less its start.
std::int32_t Offset(int d, int n, int m) {
    const int delta = d * 65536 / n;
    return std::int32_t((m * delta) >> 16);
}

struct TableSet {
    std::once_flag built[kMaxTableRun + 1];
    // Set once built; read without the once-flag by every later plan.
    std::atomic<const std::int32_t*> table[kMaxTableRun + 1] = {};
};

} // namespace

const std::int32_t* RunOffsetTable(int n) {
    if (n < 2 || n > kMaxTableRun)
        return nullptr;
    // Never destroyed: a worker may still be filling while the process
    // exits and static objects are destroyed.
    static TableSet& tables = *new TableSet;
    if (const std::int32_t* built = tables.table[n].load(std::memory_order_acquire))
        return built;
    std::call_once(tables.built[n], [n] {
        // Each row of 16 offsets is one cache line.
        auto* t = static_cast<std::int32_t*>(
            ::operator new(sizeof(std::int32_t) * 3 * kTableChannel, std::align_val_t(64)));
        for (int channel = 0; channel < 3; ++channel)
            for (int d = -255; d <= 255; ++d)
                for (int m = 1; m <= 16; ++m)
                    t[channel * kTableChannel + (d + 255) * 16 + (m - 1)] = std::int32_t(
                        std::uint32_t(Offset(d, n, m)) << (8 * channel));
        tables.table[n].store(t, std::memory_order_release);
    });
    return tables.table[n].load(std::memory_order_acquire);
}

LinePlan::LinePlan(int length) {
    const int step = SampleStep(length);
    for (int k = 0; k < kLineSamples; ++k)
        pos[k] = SamplePosition(k, step, length);
    for (int k = 1; k < kLineSamples; ++k) {
        Run& r = run[k];
        r.steps = pos[k] - pos[k - 1];
        if (r.steps < 2)
            continue;
        r.table = RunOffsetTable(r.steps);
        if (!r.table)
            r.divisor = MakeRunDivisor(r.steps);
    }
}

} // namespace render_detail
