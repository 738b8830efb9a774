// Render jobs and the dither passes, each measured beside a memcpy of the
// image's bytes (382 x 414 for the plane, 20 x 406 for the strip, 32-bit
// pixels). The counter x_memcpy is the median wall time of one operation
// divided by the median wall time of that memcpy, both taken in the same run;
// x_memcpy_cpu is the same with the thread's CPU time, which a machine busy
// with other work disturbs less. ratios.sh beside this file reads the medians
// of the repetitions instead.
#include "models/ColorModels.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "render/DeviceBitmap.h"
#include "render/RenderJob.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

namespace {

constexpr int kPlaneWidth = 382, kPlaneHeight = 414;
constexpr int kStripWidth = 20, kStripHeight = 406;

using Clock = std::chrono::steady_clock;

double Nanos(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::nano>(to - from).count();
}

double Median(std::vector<double> v) {
    if (v.empty())
        return 0.0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

double ThreadCpuNanos() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Wall and thread-CPU times of single runs of an operation.
struct Times {
    std::vector<double> wall, cpu;
    template <typename Op> void Measure(Op&& op) {
        const double cpuStart = ThreadCpuNanos();
        const auto start = Clock::now();
        op();
        wall.push_back(Nanos(start, Clock::now()));
        cpu.push_back(ThreadCpuNanos() - cpuStart);
    }
};

Times MemcpyTimes(std::size_t bytes) {
    std::vector<char> from(bytes, 1), to(bytes, 0);
    Times times;
    for (int i = 0; i < 301; ++i)
        times.Measure([&] {
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::ClobberMemory();
        });
    return times;
}

void ReportAgainstMemcpy(benchmark::State& state, const Times& times, int width, int height) {
    const Times floor = MemcpyTimes(std::size_t(width) * height * 4);
    state.counters["x_memcpy"] = Median(times.wall) / Median(floor.wall);
    state.counters["x_memcpy_cpu"] = Median(times.cpu) / Median(floor.cpu);
    state.counters["memcpy_us"] = Median(floor.wall) / 1000.0;
}

std::vector<DibPixel> PlaneLikeImage(int width, int height) {
    // Smooth gradients with some noise, as the jobs produce.
    std::mt19937 rng(3);
    std::vector<DibPixel> image(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const DibPixel r = DibPixel(x * 255 / width), g = DibPixel(y * 255 / height),
                           b = DibPixel(rng() & 255);
            image[std::size_t(y) * width + x] = r << 16 | g << 8 | b;
        }
    return image;
}

void BM_Memcpy(benchmark::State& state) {
    const std::size_t bytes = std::size_t(state.range(0)) * std::size_t(state.range(1)) * 4;
    std::vector<char> from(bytes, 1), to(bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

// The in-place pass on a fresh copy of the image each time (the copy is
// left out of the timing).
template <void (*Dither)(DibPixel*, int, int)> void BM_Dither(benchmark::State& state) {
    const auto source = PlaneLikeImage(kPlaneWidth, kPlaneHeight);
    std::vector<DibPixel> work(source.size());
    Times times;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work.data(), source.data(), source.size() * sizeof(DibPixel));
        state.ResumeTiming();
        times.Measure([&] { Dither(work.data(), kPlaneWidth, kPlaneHeight); });
        benchmark::DoNotOptimize(work.data());
    }
    ReportAgainstMemcpy(state, times, kPlaneWidth, kPlaneHeight);
}

// A whole synchronous job as the explorer runs it: sampling, interpolation,
// the screen's context, the device conversion and the bitmap, at the display
// depth given; the bitmap is deleted after the timing.
template <UINT (*Job)(void*)> void BM_SyncJob(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    platform::display::SetDepth(int(state.range(2)));
    RenderJob job;
    job.model = int(state.range(3));
    job.channels = AssignmentFor(job.model, 0);
    job.width = width;
    job.height = height;
    job.synchronous = 1;
    job.color = 0x3080F0;
    Times times;
    for (auto _ : state) {
        job.generation = NextRenderGeneration();
        times.Measure([&] { Job(&job); });
        if (!job.result) {
            state.SkipWithError("no bitmap");
            break;
        }
        DeleteObject(job.result);
    }
    ReportAgainstMemcpy(state, times, width, height);
}

// The device conversion alone: CreateDeviceBitmap on a finished image.
void BM_CreateDeviceBitmap(benchmark::State& state) {
    platform::display::SetDepth(int(state.range(0)));
    const auto source = PlaneLikeImage(kPlaneWidth, kPlaneHeight);
    std::vector<DibPixel> work(source.size());
    HDC screen = GetDC(nullptr);
    Times times;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work.data(), source.data(), source.size() * sizeof(DibPixel));
        state.ResumeTiming();
        HBITMAP bitmap = nullptr;
        times.Measure(
            [&] { bitmap = CreateDeviceBitmap(work.data(), kPlaneWidth, kPlaneHeight, screen); });
        DeleteObject(bitmap);
    }
    ReleaseDC(nullptr, screen);
    ReportAgainstMemcpy(state, times, kPlaneWidth, kPlaneHeight);
}

#define RENDER_REPEAT Repetitions(5)->ReportAggregatesOnly(true)

BENCHMARK(BM_Memcpy)
    ->Args({kPlaneWidth, kPlaneHeight})
    ->Args({kStripWidth, kStripHeight})
    ->RENDER_REPEAT;
BENCHMARK(BM_Dither<DitherToCube>)->Name("BM_DitherToCube")->RENDER_REPEAT;
BENCHMARK(BM_Dither<DitherTo555>)->Name("BM_DitherTo555")->RENDER_REPEAT;
// Arguments: width, height, display depth, model (0 RGB, 3 HSI).
BENCHMARK(BM_SyncJob<RunPlaneJob>)
    ->Name("BM_PlaneJob")
    ->ArgNames({"w", "h", "depth", "model"})
    ->Args({kPlaneWidth, kPlaneHeight, 32, kModelRgb})
    ->Args({kPlaneWidth, kPlaneHeight, 16, kModelRgb})
    ->Args({kPlaneWidth, kPlaneHeight, 8, kModelRgb})
    ->Args({kPlaneWidth, kPlaneHeight, 32, kModelHsi})
    ->RENDER_REPEAT;
BENCHMARK(BM_SyncJob<RunStripJob>)
    ->Name("BM_StripJob")
    ->ArgNames({"w", "h", "depth", "model"})
    ->Args({kStripWidth, kStripHeight, 32, kModelRgb})
    ->Args({kStripWidth, kStripHeight, 16, kModelRgb})
    ->Args({kStripWidth, kStripHeight, 8, kModelRgb})
    ->RENDER_REPEAT;
BENCHMARK(BM_CreateDeviceBitmap)->ArgName("depth")->Arg(32)->Arg(16)->Arg(8)->RENDER_REPEAT;

} // namespace
