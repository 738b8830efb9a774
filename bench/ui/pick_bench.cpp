// The main dialog on the off-screen display, driven through the input path,
// each measure beside a memcpy of the plane image's bytes (382 x 414, 32-bit
// pixels) taken in the same run:
//   BM_Pick/DEPTH    one injected mouse move on the plane (button held) until
//                    the strip image the move asked for is installed and
//                    painted; median_us and p99_us over the iterations;
//   BM_TabChange     one arrow key on the tab control: the model changes,
//                    both images are rendered synchronously and repainted;
//   BM_Drag10000     a drag of 10,000 moves across the plane, then waiting
//                    until idle: peak_rss_mb of the whole process, and the
//                    GDI objects and worker threads left over against the
//                    start (gdi_left, workers_left; both should be 0);
//   BM_MemcpyPlane   the floor: a memcpy of the plane image's bytes.
// x_memcpy is the operation's median over the memcpy's median.
#include "BenchStats.h"
#include "platform/MemcpyFloor.h"
#include "ui/ExplorerApp.h"
#include "ui/ExplorerDlg.h"

#include "platform/base/Workers.h"
#include "platform/core/Input.h"
#include "platform/core/Pump.h"
#include "platform/display/Display.h"
#include "res/AppResources.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

CExplorerApp theApp;

namespace {

using benchstats::Quantile;

constexpr int kPlaneWidth = 382, kPlaneHeight = 414;

using Clock = std::chrono::steady_clock;

double Micros(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

// The memcpy floor's median, measured once per process and shared.
double MemcpyMedianUs() {
    static const double median =
        benchfloor::MemcpyNanos(std::size_t(kPlaneWidth) * kPlaneHeight * 4, 1, 2000).first /
        1000.0;
    return median;
}

// The main dialog made modeless at a place with room around it, keys going
// through the dialog manager as in the program's modal loop.
class Dialog {
public:
    explicit Dialog(int depth) {
        static const bool registered = (RegisterAppResources(), true);
        (void)registered;
        platform::display::SetDepth(depth);
        platform::SetPreTranslateHook([](MSG& msg) { return theApp.PreTranslateMessage(&msg); });
        dlg_ = std::make_unique<CExplorerDlg>();
        theApp.m_pMainWnd = dlg_.get();
        dlg_->Create(IDD_EXPLORER_DIALOG);
        RECT wr{};
        ::GetWindowRect(dlg_->m_hWnd, &wr);
        ::MoveWindow(dlg_->m_hWnd, 100, 100, wr.right - wr.left, wr.bottom - wr.top, TRUE);
        platform::PumpUntilIdle();
    }
    ~Dialog() {
        dlg_.reset();
        platform::SetPreTranslateHook({});
        platform::WaitForWorkers(10000);
        platform::PumpUntilIdle();
        platform::display::SetDepth(32);
    }
    CExplorerDlg& operator*() { return *dlg_; }
    CExplorerDlg* operator->() { return dlg_.get(); }
    // A point of the plane's client area on the screen.
    POINT OnPlane(int x, int y) const {
        POINT p{x, y};
        ::ClientToScreen(dlg_->m_explorer.m_plane.m_hWnd, &p);
        return p;
    }

private:
    std::unique_ptr<CExplorerDlg> dlg_;
};

void Report(benchmark::State& state, const std::vector<double>& times) {
    const double median = Quantile(times, 0.5);
    state.counters["median_us"] = median;
    state.counters["p99_us"] = Quantile(times, 0.99);
    state.counters["memcpy_us"] = MemcpyMedianUs();
    state.counters["x_memcpy"] = median / MemcpyMedianUs();
}

void BM_Pick(benchmark::State& state) {
    Dialog dlg(int(state.range(0)));
    platform::InjectMouseButton(dlg.OnPlane(100, 100), platform::MouseButton::Left, true);
    platform::PumpUntilIdle();
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        // Back and forth along a row: every move is a new position.
        const int x = 50 + (step++ % 200);
        const auto t0 = Clock::now();
        platform::InjectMouseMove(dlg.OnPlane(x, 150));
        platform::PumpUntilIdle();
        const double us = Micros(t0, Clock::now());
        times.push_back(us);
        state.SetIterationTime(us / 1e6);
    }
    platform::InjectMouseButton(dlg.OnPlane(100, 150), platform::MouseButton::Left, false);
    platform::PumpUntilIdle();
    Report(state, times);
}
BENCHMARK(BM_Pick)->Arg(32)->Arg(8)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_TabChange(benchmark::State& state) {
    Dialog dlg(32);
    ::SetFocus(dlg->m_modelTabs.m_hWnd);
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        const UINT key = (step++ % 2) ? VK_LEFT : VK_RIGHT;
        const auto t0 = Clock::now();
        platform::InjectKey(key, true);
        platform::InjectKey(key, false);
        platform::PumpUntilIdle();
        const double us = Micros(t0, Clock::now());
        times.push_back(us);
        state.SetIterationTime(us / 1e6);
    }
    Report(state, times);
}
BENCHMARK(BM_TabChange)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Drag10000(benchmark::State& state) {
    { Dialog warmUp(32); } // the template's font is made once per process
    for (auto _ : state) {
        const int gdiBefore = GdiLiveTotal();
        const int workersBefore = platform::RunningWorkerCount();
        const auto t0 = Clock::now();
        {
            Dialog dlg(32);
            platform::InjectMouseButton(dlg.OnPlane(1, 1), platform::MouseButton::Left, true);
            platform::PumpUntilIdle();
            for (int i = 0; i < 10000; ++i) {
                // Diagonally across and back, beyond the edges now and then.
                const int k = i % 500;
                platform::InjectMouseMove(dlg.OnPlane(k - 50, (k * 7) % 460 - 20));
                platform::PumpUntilIdle();
            }
            platform::InjectMouseButton(dlg.OnPlane(10, 10), platform::MouseButton::Left, false);
            platform::WaitForWorkers(10000);
            platform::PumpUntilIdle();
        }
        state.SetIterationTime(Micros(t0, Clock::now()) / 1e6);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024.0;
        state.counters["gdi_left"] = GdiLiveTotal() - gdiBefore;
        state.counters["workers_left"] = platform::RunningWorkerCount() - workersBefore;
    }
}
BENCHMARK(BM_Drag10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MemcpyPlane(benchmark::State& state) {
    std::vector<std::uint32_t> from(std::size_t(kPlaneWidth) * kPlaneHeight, 0x00336699u);
    std::vector<std::uint32_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["memcpy_us"] = MemcpyMedianUs();
}
BENCHMARK(BM_MemcpyPlane)->Unit(benchmark::kMicrosecond);

} // namespace
