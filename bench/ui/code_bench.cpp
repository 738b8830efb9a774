// Applying a colour code in the main dialog on the off-screen display,
// beside a memcpy of the plane image's bytes (382 x 414, 32-bit pixels)
// taken in the same run:
//   BM_ApplyCode/DEPTH   Enter in the code field holding a typed code, until
//                        both images are rendered, installed and painted and
//                        the read-outs show the colour;
//   BM_ModelChange/DEPTH one arrow key on the tab control, the same work for
//                        a change of model (the aim: the code no slower);
//   BM_MemcpyPlane       the floor.
// median_us and p99_us over the iterations; x_memcpy is the median over the
// memcpy's median.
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

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

CExplorerApp theApp;

namespace {

using benchstats::Quantile;
using Clock = std::chrono::steady_clock;

constexpr int kPlaneWidth = 382, kPlaneHeight = 414;

double MemcpyMedianUs() {
    static const double median =
        benchfloor::MemcpyNanos(std::size_t(kPlaneWidth) * kPlaneHeight * 4, 1, 2000).first /
        1000.0;
    return median;
}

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
        platform::PumpUntilIdle();
    }
    ~Dialog() {
        dlg_.reset();
        theApp.m_pMainWnd = nullptr;
        platform::SetPreTranslateHook({});
        platform::WaitForWorkers(10000);
        platform::PumpUntilIdle();
        platform::display::SetDepth(32);
    }
    CExplorerDlg* operator->() { return dlg_.get(); }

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

void Key(UINT vk) {
    platform::InjectKey(vk, true);
    platform::InjectKey(vk, false);
}

void BM_ApplyCode(benchmark::State& state) {
    Dialog dlg(int(state.range(0)));
    ::SetFocus(dlg->m_codeEdit.m_hWnd);
    const char* codes[] = {"#00A342", "#C86432"};
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        // The code typed (not timed): the field holds changed text.
        dlg->m_codeEdit.SetWindowText(codes[step++ % 2]);
        dlg->m_codeEdit.SetModify(TRUE);
        platform::PumpUntilIdle();
        const auto t0 = Clock::now();
        Key(VK_RETURN);
        platform::PumpUntilIdle();
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        times.push_back(us);
        state.SetIterationTime(us / 1e6);
        if (dlg->m_codeEdit.GetModify()) {
            state.SkipWithError("Enter did not apply the code");
            break;
        }
    }
    Report(state, times);
}
BENCHMARK(BM_ApplyCode)->Arg(32)->Arg(8)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ModelChange(benchmark::State& state) {
    Dialog dlg(int(state.range(0)));
    ::SetFocus(dlg->m_modelTabs.m_hWnd);
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        const UINT key = (step++ % 2) ? VK_LEFT : VK_RIGHT;
        const auto t0 = Clock::now();
        Key(key);
        platform::PumpUntilIdle();
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        times.push_back(us);
        state.SetIterationTime(us / 1e6);
    }
    Report(state, times);
}
BENCHMARK(BM_ModelChange)->Arg(32)->Arg(8)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
