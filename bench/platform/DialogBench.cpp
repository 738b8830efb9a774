// Whole-dialog repaints, input that a control answers without painting, and
// the 8-bit colour matcher.
//
// BM_DialogRepaint: the gallery dialog (760 x 460 client pixels, 30
// controls with their texts, glyph cache warm) invalidated and painted
// again through the message pump, beside a memcpy of the same surface's
// bytes in the same run (x_memcpy: wall time over memcpy's; x_memcpy_cpu:
// thread CPU time over memcpy's). BM_MouseMoveUnpainted: one injected mouse
// move over a push button, routed and dispatched (hit test, WM_SETCURSOR,
// WM_MOUSEMOVE), which paints nothing. BM_DepthChange: the gallery dialog's
// surface converted to 8 bits per pixel and back (two SetDepth calls, no
// repaint), the picture a window shows until it has painted again.
// BM_Encode8: one colour encoded for
// an 8-bit target (a 1 x 1 FillSolidRect), the matcher cached per palette
// state; BM_Encode8MatcherRebuilt: what each such call cost while the
// matcher was built afresh for every colour.
#include "platform/core/Input.h"
#include "platform/core/Pump.h"
#include "platform/display/Display.h"
#include "platform/display/DisplayInternal.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"

#include "support/ControlGallery.h"

#include "platform/MemcpyFloor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

namespace {

using benchfloor::Clock;
using benchfloor::MemcpyNanos;
using benchfloor::ThreadCpuNanos;

void BM_DialogRepaint(benchmark::State& state) {
    const int depth = int(state.range(0));
    platform::display::SetDepth(depth);
    HWND dlg = testsupport::MakeGallery();
    if (!dlg) {
        state.SkipWithError("no gallery dialog");
        return;
    }
    platform::PumpUntilIdle(); // first paint: glyph cache warm
    RECT client{};
    GetClientRect(dlg, &client);
    const double cpuStart = ThreadCpuNanos();
    const auto start = Clock::now();
    for (auto _ : state) {
        InvalidateRect(dlg, nullptr, TRUE);
        platform::PumpUntilIdle();
    }
    const double n = double(state.iterations());
    const double wall = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / n;
    const double cpu = (ThreadCpuNanos() - cpuStart) / n;
    const std::size_t bytes =
        std::size_t(client.right) * std::size_t(client.bottom) *
        std::size_t(platform::display::BytesPerPixel(platform::display::FormatForDepth(depth)));
    const auto [floorWall, floorCpu] = MemcpyNanos(bytes, 100);
    state.counters["pixels"] = double(client.right) * client.bottom;
    state.counters["memcpy_ns"] = floorWall;
    state.counters["x_memcpy"] = wall / floorWall;
    state.counters["x_memcpy_cpu"] = cpu / floorCpu;
    DestroyWindow(dlg);
    platform::display::SetDepth(32);
}
BENCHMARK(BM_DialogRepaint)->Arg(32)->Arg(16)->Arg(8)->Unit(benchmark::kMicrosecond);

void BM_MouseMoveUnpainted(benchmark::State& state) {
    HWND dlg = testsupport::MakeGallery();
    if (!dlg) {
        state.SkipWithError("no gallery dialog");
        return;
    }
    platform::PumpUntilIdle();
    RECT rc{};
    GetWindowRect(GetDlgItem(dlg, 160), &rc); // the Apply button
    POINT a{rc.left + 2, rc.top + 2}, b{rc.left + 6, rc.top + 3};
    bool flip = false;
    for (auto _ : state) {
        platform::InjectMouseMove(flip ? a : b);
        platform::PumpUntilIdle();
        flip = !flip;
    }
    DestroyWindow(dlg);
}
BENCHMARK(BM_MouseMoveUnpainted);

void BM_DepthChange(benchmark::State& state) {
    HWND dlg = testsupport::MakeGallery();
    if (!dlg) {
        state.SkipWithError("no gallery dialog");
        return;
    }
    platform::PumpUntilIdle();
    for (auto _ : state) {
        platform::display::SetDepth(8);
        platform::display::SetDepth(32);
    }
    RECT rc{};
    GetWindowRect(dlg, &rc);
    state.counters["pixels"] = double(rc.right - rc.left) * (rc.bottom - rc.top);
    DestroyWindow(dlg);
    platform::PumpUntilIdle();
}
BENCHMARK(BM_DepthChange)->Unit(benchmark::kMicrosecond);

// A memory context on a 1 x 1 bitmap at 8 bits per pixel.
struct Pixel8 {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    Pixel8() {
        platform::display::SetDepth(8);
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, 1, 1);
        old = SelectObject(dc, bitmap);
    }
    ~Pixel8() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        platform::display::SetDepth(32);
    }
};

void BM_Encode8(benchmark::State& state) {
    Pixel8 target;
    RECT one{0, 0, 1, 1};
    std::uint32_t i = 0;
    for (auto _ : state) {
        FillSolidRect(target.dc, &one, RGB(i & 0xFF, 128, 77)); // mostly off the cube
        ++i;
    }
}
BENCHMARK(BM_Encode8);

void BM_Encode8MatcherRebuilt(benchmark::State& state) {
    namespace di = platform::display::internal;
    using platform::gdi::IndexMatcher;
    std::vector<IndexMatcher::Candidate> statics;
    for (int k = 0; k < 20; ++k)
        statics.push_back({di::ColorRefToRgb(di::StaticColours()[k].colour),
                           std::uint8_t(di::StaticColours()[k].index)});
    std::uint32_t i = 0;
    for (auto _ : state) {
        IndexMatcher m(statics);
        benchmark::DoNotOptimize(m.Match(((i & 0xFF) << 16) | 0x804D));
        ++i;
    }
}
BENCHMARK(BM_Encode8MatcherRebuilt);

} // namespace
