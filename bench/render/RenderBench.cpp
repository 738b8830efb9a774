// Render jobs and the dither passes, each measured beside a memcpy of the
// image's bytes (382 x 414 and 3840 x 2160 for the plane, 20 x 406 for the
// strip, 32-bit pixels). Counters, all taken in the same run:
//   x_memcpy      median wall time of one operation / median wall time of
//                 that memcpy;
//   x_memcpy_cpu  the same in CPU time (the thread's for synchronous work,
//                 the process's for jobs on workers), which a machine busy
//                 with other work disturbs less;
//   faults_per_job  minor page faults of the process per operation (getrusage);
//   p90_us        90th percentile of the operation's wall time.
// ratios.sh beside this file runs the groups in one process or each in fresh
// processes and prints medians and spread over the repetitions.
// BM_EmptyJobOnWorker is the fixed cost of a job on a worker (thread start,
// post, dispatch) with no work, for comparison with BM_PlaneJobOnWorker.
#include "BenchStats.h"
#include "models/ColorModels.h"
#include "platform/MemcpyFloor.h"
#include "platform/core/Window.h"
#include "platform/display/Display.h"
#include "platform/framework/Thread.h"
#include "platform/gdi/Gdi.h"
#include "render/DeviceBitmap.h"
#include "render/FillKernels.h"
#include "render/Messages.h"
#include "render/RenderJob.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

namespace {

using benchstats::Median;
using benchstats::Quantile;

constexpr int kPlaneWidth = 382, kPlaneHeight = 414;
constexpr int k4kWidth = 3840, k4kHeight = 2160;
constexpr int kStripWidth = 20, kStripHeight = 406;

using Clock = std::chrono::steady_clock;

double Nanos(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::nano>(to - from).count();
}

double CpuNanos(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Wall and CPU times and minor page faults of single runs of an operation.
// The CPU clock is the thread's for work done on the calling thread and the
// process's for work that runs on workers.
struct Times {
    explicit Times(clockid_t cpuClock = CLOCK_THREAD_CPUTIME_ID) : clock(cpuClock) {}
    clockid_t clock;
    std::vector<double> wall, cpu;
    long faults = 0;
    template <typename Op> void Measure(Op&& op) {
        const long faultsBefore = MinorFaults();
        const double cpuStart = CpuNanos(clock);
        const auto start = Clock::now();
        op();
        const auto end = Clock::now();
        cpu.push_back(CpuNanos(clock) - cpuStart);
        wall.push_back(Nanos(start, end));
        faults += MinorFaults() - faultsBefore;
    }
};

// The floor's wall and CPU medians over single copies.
std::pair<double, double> MemcpyFloor(std::size_t bytes) {
    const int runs = bytes > (std::size_t(8) << 20) ? 31 : 301;
    return benchfloor::MemcpyNanos(bytes, 1, runs);
}

void ReportAgainstMemcpy(benchmark::State& state, const Times& times, int width, int height) {
    const auto [floorWall, floorCpu] = MemcpyFloor(std::size_t(width) * height * 4);
    state.counters["x_memcpy"] = Median(times.wall) / floorWall;
    state.counters["x_memcpy_cpu"] = Median(times.cpu) / floorCpu;
    state.counters["memcpy_us"] = floorWall / 1000.0;
    state.counters["median_us"] = Median(times.wall) / 1000.0;
    state.counters["p90_us"] = Quantile(times.wall, 0.9) / 1000.0;
    state.counters["faults_per_job"] =
        times.wall.empty() ? 0.0 : double(times.faults) / double(times.wall.size());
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

// The 8-bit dither straight to palette indices, with the cube table the
// halftone palette gives: consecutive entries but for the eight corners,
// which are static colours. Argument: the vector path (0 plain, 1 SSE2,
// 2 AVX2).
void BM_DitherToCubeIndices(benchmark::State& state) {
    const auto path = render_detail::FillPath(state.range(0));
    if (!render_detail::FillPathAvailable(path)) {
        state.SkipWithError("this processor lacks the path");
        return;
    }
    render_detail::UseFillPath(path);
    const auto source = PlaneLikeImage(kPlaneWidth, kPlaneHeight);
    std::vector<std::uint8_t> rows(source.size());
    std::uint8_t cube[216];
    for (int k = 0; k < 216; ++k)
        cube[k] = std::uint8_t(10 + k);
    const int corners[][2] = {{0, 0},     {5, 252},   {30, 250},  {35, 254},
                              {180, 249}, {185, 253}, {210, 251}, {215, 255}};
    for (const auto& c : corners)
        cube[c[0]] = std::uint8_t(c[1]);
    Times times;
    for (auto _ : state) {
        times.Measure([&] {
            DitherToCubeIndices(source.data(), kPlaneWidth, kPlaneHeight, false, rows.data(),
                                kPlaneWidth, cube);
        });
        benchmark::DoNotOptimize(rows.data());
    }
    render_detail::UseFillPath( // the widest again
        render_detail::FillPathAvailable(render_detail::FillPath::Avx2)
            ? render_detail::FillPath::Avx2
            : render_detail::FillPath::Sse2);
    ReportAgainstMemcpy(state, times, kPlaneWidth, kPlaneHeight);
}

// A whole synchronous job as the explorer runs it: sampling, interpolation,
// the screen's context, the device conversion and the bitmap, at the display
// depth given. As the control that shows them, the loop keeps each bitmap
// until the next one has been made and then deletes the older one, inside
// the measured step.
template <UINT (*Job)(void*), bool Marked = false> void BM_SyncJob(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    platform::display::SetDepth(int(state.range(2)));
    RenderJob job;
    job.model = int(state.range(3));
    job.channels = AssignmentFor(job.model, 0);
    job.width = width;
    job.height = height;
    job.synchronous = 1;
    job.color = 0x3080F0;
    job.markGamut = Marked;
    Times times;
    HBITMAP shown = nullptr;
    for (auto _ : state) {
        job.generation = NextRenderGeneration();
        times.Measure([&] {
            Job(&job);
            if (shown)
                DeleteObject(shown);
            shown = job.result;
        });
        if (!shown) {
            state.SkipWithError("no bitmap");
            break;
        }
    }
    if (shown)
        DeleteObject(shown);
    ReportAgainstMemcpy(state, times, width, height);
}

// A plane job as a pick starts it: on a worker, from StartRenderJob until
// its UM_PLANEREADY has been dispatched to the target by the message loop,
// whose handler installs the new bitmap and deletes the one it replaces.
bool g_arrived = false;
HBITMAP g_shown = nullptr;

LRESULT ReadyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == UM_PLANEREADY || msg == UM_STRIPREADY) {
        g_arrived = true;
        if (g_shown)
            DeleteObject(g_shown);
        g_shown = reinterpret_cast<HBITMAP>(wParam);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A window that takes ready messages as the main dialog does (null when
// none can be made).
HWND CreateTarget(int width, int height) {
    static const bool registered = [] {
        WNDCLASS wc;
        wc.lpfnWndProc = ReadyProc;
        wc.lpszClassName = "RenderBenchTarget";
        return RegisterClass(&wc) != 0;
    }();
    return registered ? CreateWindowEx(0, "RenderBenchTarget", "", WS_POPUP, 0, 0, width, height,
                                       nullptr, 0, nullptr)
                      : nullptr;
}

void BM_PlaneJobOnWorker(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    platform::display::SetDepth(int(state.range(2)));
    HWND target = CreateTarget(width, height);
    if (!target) {
        state.SkipWithError("no window");
        return;
    }
    const ColorModel model = int(state.range(3));
    ChannelTriple triple;
    RgbToModel(0x3080F0, &triple, model, false);
    Times times(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state) {
        bool ok = true;
        times.Measure([&] {
            g_arrived = false;
            if (!StartRenderJob(RenderKind::Plane, model, AssignmentFor(model, 0), width, height,
                                triple, target)) {
                ok = false;
                return;
            }
            MSG msg;
            while (!g_arrived && GetMessage(&msg, nullptr, 0, 0) > 0)
                DispatchMessage(&msg);
            ok = g_arrived;
        });
        if (!ok) {
            state.SkipWithError("no ready message");
            break;
        }
    }
    DestroyWindow(target);
    if (g_shown)
        DeleteObject(g_shown);
    g_shown = nullptr;
    ReportAgainstMemcpy(state, times, width, height);
}

// What a job on a worker costs before any work: a thread started as the
// jobs start theirs, whose procedure only posts the ready message (with no
// bitmap), until the message loop has dispatched it. Beside
// BM_PlaneJobOnWorker it gives the share of a pick that thread start-up
// takes.
UINT PostReadyOnly(void* target) {
    PostMessage(static_cast<HWND>(target), UM_PLANEREADY, 0, 0);
    return 0;
}

void BM_EmptyJobOnWorker(benchmark::State& state) {
    HWND target = CreateTarget(kPlaneWidth, kPlaneHeight);
    if (!target) {
        state.SkipWithError("no window");
        return;
    }
    Times times(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state) {
        bool ok = true;
        times.Measure([&] {
            g_arrived = false;
            if (!AfxBeginThread(PostReadyOnly, target, THREAD_PRIORITY_NORMAL, 0, 0, nullptr)) {
                ok = false;
                return;
            }
            MSG msg;
            while (!g_arrived && GetMessage(&msg, nullptr, 0, 0) > 0)
                DispatchMessage(&msg);
            ok = g_arrived;
        });
        if (!ok) {
            state.SkipWithError("no ready message");
            break;
        }
    }
    DestroyWindow(target);
    ReportAgainstMemcpy(state, times, kPlaneWidth, kPlaneHeight);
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

// Repetitions come from the command line (ratios.sh passes them), so that a
// group can also run once in each of several fresh processes.
BENCHMARK(BM_Memcpy)
    ->Args({kPlaneWidth, kPlaneHeight})
    ->Args({k4kWidth, k4kHeight})
    ->Args({kStripWidth, kStripHeight});
BENCHMARK(BM_Dither<DitherToCube>)->Name("BM_DitherToCube");
BENCHMARK(BM_Dither<DitherTo555>)->Name("BM_DitherTo555");
BENCHMARK(BM_DitherToCubeIndices)->ArgName("path")->Arg(0)->Arg(1)->Arg(2);
// Arguments: width, height, display depth, model (0 RGB, 3 HSI).
BENCHMARK(BM_SyncJob<RunPlaneJob>)
    ->Name("BM_PlaneJob")
    ->ArgNames({"w", "h", "depth", "model"})
    ->Args({kPlaneWidth, kPlaneHeight, 32, kModelRgb})
    ->Args({kPlaneWidth, kPlaneHeight, 16, kModelRgb})
    ->Args({kPlaneWidth, kPlaneHeight, 8, kModelRgb})
    ->Args({kPlaneWidth, kPlaneHeight, 32, kModelHsi})
    ->Args({k4kWidth, k4kHeight, 32, kModelRgb});
// The perceptual models' planes (exact per pixel, the gamut always marked),
// beside the RGB plane above, and device models' planes with the marking on.
BENCHMARK(BM_SyncJob<RunPlaneJob>)
    ->Name("BM_PerceptualPlaneJob")
    ->ArgNames({"w", "h", "depth", "model"})
    ->Args({kPlaneWidth, kPlaneHeight, 32, kModelLab})
    ->Args({kPlaneWidth, kPlaneHeight, 32, kModelLch})
    ->Args({kPlaneWidth, kPlaneHeight, 32, kModelOklab})
    ->Args({kPlaneWidth, kPlaneHeight, 32, kModelOklch})
    ->Args({kPlaneWidth, kPlaneHeight, 8, kModelOklch})
    ->Args({k4kWidth, k4kHeight, 32, kModelLab})
    ->Args({k4kWidth, k4kHeight, 32, kModelOklch});
BENCHMARK(BM_SyncJob<RunPlaneJob, true>)
    ->Name("BM_MarkedPlaneJob")
    ->ArgNames({"w", "h", "depth", "model"})
    ->Args({kPlaneWidth, kPlaneHeight, 32, kModelRgb})
    ->Args({kPlaneWidth, kPlaneHeight, 32, kModelYuv})
    ->Args({kPlaneWidth, kPlaneHeight, 32, kModelHrt})
    ->Args({k4kWidth, k4kHeight, 32, kModelYuv});
BENCHMARK(BM_PlaneJobOnWorker)
    ->ArgNames({"w", "h", "depth", "model"})
    ->Args({kPlaneWidth, kPlaneHeight, 32, kModelRgb})
    ->Args({kPlaneWidth, kPlaneHeight, 8, kModelRgb})
    ->UseRealTime();
BENCHMARK(BM_EmptyJobOnWorker)->UseRealTime();
BENCHMARK(BM_SyncJob<RunStripJob>)
    ->Name("BM_StripJob")
    ->ArgNames({"w", "h", "depth", "model"})
    ->Args({kStripWidth, kStripHeight, 32, kModelRgb})
    ->Args({kStripWidth, kStripHeight, 16, kModelRgb})
    ->Args({kStripWidth, kStripHeight, 8, kModelRgb});
BENCHMARK(BM_CreateDeviceBitmap)->ArgName("depth")->Arg(32)->Arg(16)->Arg(8);

} // namespace
