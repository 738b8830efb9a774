// Building a shading map and rendering the sphere, each measured beside a
// memcpy of the picture's bytes. The counter x_memcpy is the time of one
// operation divided by the time of that memcpy (take the median of the
// repetitions).
#include "BenchStats.h"
#include "platform/MemcpyFloor.h"
#include "platform/core/Window.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "sphere/SphereJob.h"
#include "sphere/SphereRenderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

using benchstats::Median;

using Clock = std::chrono::steady_clock;

double Nanos(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::nano>(to - from).count();
}

// Median time of one memcpy of the given size, in nanoseconds.
double MemcpyNanos(std::size_t bytes) {
    return benchfloor::MemcpyNanos(bytes, 1, 301).first;
}

// Runs op once per iteration and reports the median time of one run as a
// multiple of the median memcpy of a picture of width x height 32-bit
// pixels. Medians keep a busy machine's preemptions out of the ratio.
template <typename Op>
void MeasureAgainstMemcpy(benchmark::State& state, int width, int height, Op op) {
    const double memcpyNanos = MemcpyNanos(std::size_t(width) * height * 4);
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Clock::now();
        op();
        times.push_back(Nanos(start, Clock::now()));
    }
    state.counters["x_memcpy"] = Median(times) / memcpyNanos;
    state.counters["memcpy_us"] = memcpyNanos / 1000.0;
}

void BM_Memcpy(benchmark::State& state) {
    const std::size_t bytes = std::size_t(state.range(0)) * state.range(1) * 4;
    std::vector<char> from(bytes, 1), to(bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

void BM_RasterizeSphere(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const SphereGeometry g = SphereGeometryFor(width, height);
    std::vector<std::uint16_t> words(std::size_t(width) * height);
    MeasureAgainstMemcpy(state, width, height, [&] {
        std::fill(words.begin(), words.end(), kSphereBackgroundWord);
        RasterizeSphere(g.cx, g.cy, g.radius, words.data(), width);
        benchmark::DoNotOptimize(words.data());
    });
}

void BM_ShadeSpherePixels(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    BuildPowerTable();
    const auto map = MakeShadingMap(width, height);
    std::vector<DibPixel> pixels(map->words.size());
    const SphereLighting lighting = SphereLightingFor(75, 75, 75);
    MeasureAgainstMemcpy(state, width, height, [&] {
        ShadeSpherePixels(map->words.data(), pixels.size(), 0x3080F0, lighting, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    });
}

// The whole synchronous job at depth 32: pixel loop, device context, device
// bitmap and its deletion.
void BM_RenderSphereNow(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    platform::display::SetDepth(32);
    static const bool registered = [] {
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "SphereBenchView";
        return RegisterClass(&wc) != 0;
    }();
    (void)registered;
    HWND view = CreateWindowEx(0, "SphereBenchView", "", WS_POPUP, 0, 0, width, height, nullptr, 0,
                               nullptr);
    if (view == nullptr) {
        state.SkipWithError("no window");
        return;
    }
    BuildPowerTable();
    const auto map = MakeShadingMap(width, height);
    const int levels[3] = {75, 75, 75};
    MeasureAgainstMemcpy(state, width, height, [&] {
        HBITMAP bitmap = RenderSphereNow(levels, 0x3080F0, map, view);
        benchmark::DoNotOptimize(bitmap);
        DeleteObject(bitmap);
    });
    DestroyWindow(view);
}

#define SPHERE_SIZES                                                                               \
    Args({176, 191})->Args({1024, 1024})->Repetitions(5)->ReportAggregatesOnly(true)
BENCHMARK(BM_Memcpy)->SPHERE_SIZES;
BENCHMARK(BM_RasterizeSphere)->SPHERE_SIZES;
BENCHMARK(BM_ShadeSpherePixels)->SPHERE_SIZES;
BENCHMARK(BM_RenderSphereNow)->SPHERE_SIZES;

} // namespace
