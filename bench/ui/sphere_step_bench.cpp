// One step of the sphere dialog's slider, end to end: a key press injected on
// the focused slider until the new sphere picture is installed in the view
// and painted. Reported per depth as the median and the 99th percentile in
// microseconds, beside the median memcpy of the sphere picture's bytes
// (BM_MemcpyPicture measures that memcpy on its own as well).
#include "platform/MemcpyFloor.h"
#include "platform/core/Input.h"
#include "platform/display/Display.h"
#include "res/AppResources.h"
#include "res/ResourceIds.h"
#include "ui/SphereDlg.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

double Percentile(std::vector<double> v, double p) {
    const auto k = std::ptrdiff_t(double(v.size() - 1) * p);
    std::nth_element(v.begin(), v.begin() + k, v.end());
    return v[std::size_t(k)];
}

// The bytes of the view's 32-bit picture, measured from a real dialog once.
std::size_t PictureBytes() {
    static const std::size_t bytes = [] {
        RegisterAppResources();
        CSphereDlg dlg;
        if (!dlg.Create(IDD_SPHERE_DIALOG))
            return std::size_t(0);
        const std::size_t n = std::size_t(dlg.m_view.m_width) * dlg.m_view.m_height * 4;
        dlg.DestroyWindow();
        return n;
    }();
    return bytes;
}

double MemcpyMicros(std::size_t bytes) {
    return benchfloor::MemcpyNanos(bytes, 1, 301).first / 1000.0;
}

// Runs the application's loop one message at a time until done().
template <class Done> bool PumpUntil(Done done) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!done()) {
        MSG msg;
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!AfxPreTranslateWindows(&msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        } else if (Clock::now() > deadline) {
            return false;
        } else {
            std::this_thread::yield(); // the job runs on its worker
        }
    }
    return true;
}

void BM_SliderStep(benchmark::State& state) {
    const int depth = int(state.range(0));
    RegisterAppResources();
    platform::display::SetDepth(depth);
    auto dlg = std::make_unique<CSphereDlg>();
    dlg->m_view.m_color = RGB(30, 160, 140);
    if (!dlg->Create(IDD_SPHERE_DIALOG)) {
        state.SkipWithError("no dialog");
        return;
    }
    dlg->ShowWindow(SW_SHOW);
    platform::PumpUntilIdle();
    HWND view = dlg->m_view.m_hWnd;
    const double memcpyMicros = MemcpyMicros(PictureBytes());

    std::vector<double> times;
    bool up = true;
    for (auto _ : state) {
        const int before = g_sphereGeneration.load();
        const auto start = Clock::now();
        platform::InjectKey(up ? VK_UP : VK_DOWN, true);
        platform::InjectKey(up ? VK_UP : VK_DOWN, false);
        const bool done = PumpUntil([&] {
            return g_sphereGeneration.load() != before &&
                   dlg->m_view.m_generation == g_sphereGeneration.load() &&
                   !GetUpdateRect(view, nullptr, FALSE);
        });
        times.push_back(Micros(start, Clock::now()));
        if (!done) {
            state.SkipWithError("the picture did not arrive");
            break;
        }
        up = !up;
    }
    if (!times.empty()) {
        state.counters["median_us"] = Percentile(times, 0.5);
        state.counters["p99_us"] = Percentile(times, 0.99);
        state.counters["memcpy_us"] = memcpyMicros;
        state.counters["x_memcpy"] = Percentile(times, 0.5) / memcpyMicros;
    }
    dlg.reset();
    platform::PumpUntilIdle();
    platform::display::SetDepth(32);
}

void BM_MemcpyPicture(benchmark::State& state) {
    const std::size_t bytes = PictureBytes();
    std::vector<char> from(bytes, 1), to(bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

BENCHMARK(BM_MemcpyPicture)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_SliderStep)
    ->Arg(32)
    ->Arg(8)
    ->Iterations(1000)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

} // namespace
