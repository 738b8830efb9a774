// Building a shading map and rendering the sphere, each measured beside a
// memcpy of the picture's bytes. The counter x_memcpy is the time of one
// operation divided by the time of that memcpy, x_memcpy_cpu the same for
// the thread's mean CPU time (take the median of the repetitions).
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
#include <ctime>
#include <vector>

namespace {

using benchstats::Median;

using Clock = std::chrono::steady_clock;

double Nanos(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::nano>(to - from).count();
}

// The calling thread's CPU time in nanoseconds.
double CpuNanos() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// The median wall time of single runs of op, each taken with the clock
// alone around it, and the mean CPU time of a run over the whole loop (the
// CPU clock is read only before and after the loop, so that its cost and
// its effect on the caches stay out of every run).
struct Times {
    double wall = 0, cpu = 0;
};
template <typename Op> Times Time(int runs, Op&& op, benchmark::State* state = nullptr) {
    std::vector<double> wall;
    const double cpuStart = CpuNanos();
    auto once = [&] {
        const auto start = Clock::now();
        op();
        wall.push_back(Nanos(start, Clock::now()));
    };
    if (state)
        for (auto _ : *state)
            once();
    else
        for (int i = 0; i < runs; ++i)
            once();
    const double cpu = CpuNanos() - cpuStart;
    return {Median(wall), wall.empty() ? 0.0 : cpu / double(wall.size())};
}

// The times of one memcpy of the given size (wall: median of single
// copies; CPU: median over the same copies).
Times MemcpyTimes(std::size_t bytes) {
    const auto floor = benchfloor::MemcpyNanos(bytes, 1, 301);
    return {floor.first, floor.second};
}

// Runs op once per iteration and reports the median time of one run as a
// multiple of the median memcpy of a picture of width x height 32-bit
// pixels (x_memcpy; medians keep a busy machine's preemptions out of the
// ratio), and the mean CPU time of a run over that of the memcpy
// (x_memcpy_cpu, which other work on the machine disturbs less).
template <typename Op>
void MeasureAgainstMemcpy(benchmark::State& state, int width, int height, Op op) {
    const Times floor = MemcpyTimes(std::size_t(width) * height * 4);
    const Times times = Time(0, op, &state);
    state.counters["x_memcpy"] = times.wall / floor.wall;
    state.counters["x_memcpy_cpu"] = times.cpu / floor.cpu;
    state.counters["memcpy_us"] = floor.wall / 1000.0;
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
