// Text drawing with the glyph cache warm, each measured beside a memcpy of
// the pixel area the text occupies, in the same run: a dialog label
// (TextOut, the longest radio-button label, 156 x 13 pixels) and a word-
// wrapped DrawText of three lines (160 x 39 pixels), at 32 and 8 bits per
// pixel. The counter x_memcpy is the mean wall time of one call divided by
// the wall time of one memcpy of that area's bytes (4 or 1 per pixel);
// x_memcpy_cpu is the same in thread CPU time, which other work on the
// machine disturbs less.
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"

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

// A memory context on a bitmap in the display's format at a depth.
struct Canvas {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    Canvas(int depth, int w, int h) {
        platform::display::SetDepth(depth);
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, w, h);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, w, h};
        FillSolidRect(dc, &all, RGB(192, 192, 192));
        SetBkMode(dc, TRANSPARENT);
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

template <class Op> void Measure(benchmark::State& state, int w, int h, Op&& op) {
    const int depth = int(state.range(0));
    Canvas canvas(depth, w, h);
    op(canvas.dc); // fills the glyph cache
    const double cpuStart = ThreadCpuNanos();
    const auto start = Clock::now();
    for (auto _ : state) {
        op(canvas.dc);
        benchmark::ClobberMemory();
    }
    const double n = double(state.iterations());
    const double wall = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / n;
    const double cpu = (ThreadCpuNanos() - cpuStart) / n;
    const auto [floorWall, floorCpu] = MemcpyNanos(std::size_t(w) * h * (depth == 8 ? 1 : 4));
    state.counters["memcpy_ns"] = floorWall;
    state.counters["x_memcpy"] = wall / floorWall;
    state.counters["x_memcpy_cpu"] = cpu / floorCpu;
}

void BM_TextOutLabel(benchmark::State& state) {
    static const char kLabel[] = "P -  Phi (Green Speciosity)";
    Measure(state, 156, 13, [](HDC dc) { TextOut(dc, 0, 0, kLabel, int(sizeof kLabel - 1)); });
}
BENCHMARK(BM_TextOutLabel)->Arg(32)->Arg(8);

void BM_DrawTextWordBreak(benchmark::State& state) {
    static const char kText[] = "Copyright (C) 2026 Pigmenta Works. Show &Sphere opens the sphere "
                                "view; E&xit ends.";
    Measure(state, 160, 39, [](HDC dc) {
        RECT r{0, 0, 160, 39};
        DrawText(dc, kText, -1, &r, DT_WORDBREAK);
    });
}
BENCHMARK(BM_DrawTextWordBreak)->Arg(32)->Arg(8);

} // namespace
