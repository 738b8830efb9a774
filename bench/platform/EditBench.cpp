// BM_EditTypeChar: one character typed into a single-line edit field that
// holds about 40 characters, from the injected character until the field
// has been repainted (WM_CHAR, the edit, EN_UPDATE / EN_CHANGE to the
// parent, the repaint, the caret moved), beside a memcpy of the field's
// pixels in the same run (x_memcpy: wall time over memcpy's; x_memcpy_cpu:
// thread CPU time over memcpy's). Each iteration types a letter and then a
// Backspace, two characters; the figures are per character.
#include "platform/controls/Controls.h"
#include "platform/controls/Register.h"
#include "platform/core/Input.h"
#include "platform/core/Pump.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Styles.h"

#include "platform/MemcpyFloor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

using benchfloor::Clock;
using benchfloor::MemcpyNanos;
using benchfloor::ThreadCpuNanos;

LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProc(hwnd, msg, wp, lp);
}

void BM_EditTypeChar(benchmark::State& state) {
    platform::controls::RegisterControlClasses();
    platform::FreezeClock(true);
    WNDCLASS wc;
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = "EditBenchParent";
    wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    RegisterClass(&wc);
    HWND top = CreateWindowEx(0, "EditBenchParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 60,
                              nullptr, 0, nullptr);
    const std::string text = "The quick brown fox jumps over the lazy";
    HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, WC_EDIT, text.c_str(),
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 10, 10, 270, 21,
                               top, 1, nullptr);
    if (!edit) {
        state.SkipWithError("no edit control");
        return;
    }
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, WPARAM(text.size()), LPARAM(text.size()));
    platform::PumpUntilIdle();
    const double cpuStart = ThreadCpuNanos();
    const auto start = Clock::now();
    for (auto _ : state) {
        platform::InjectChar('y');
        platform::PumpUntilIdle();
        platform::InjectChar('\b');
        platform::PumpUntilIdle();
    }
    const double n = 2.0 * double(state.iterations());
    const double wall = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / n;
    const double cpu = (ThreadCpuNanos() - cpuStart) / n;
    RECT client{};
    GetClientRect(edit, &client);
    const std::size_t bytes = std::size_t(client.right) * std::size_t(client.bottom) * 4;
    const auto [floorWall, floorCpu] = MemcpyNanos(bytes);
    state.counters["chars"] = double(text.size() + 1);
    state.counters["ns_per_char_cpu"] = cpu;
    state.counters["memcpy_ns"] = floorWall;
    state.counters["x_memcpy"] = wall / floorWall;
    state.counters["x_memcpy_cpu"] = cpu / floorCpu;
    DestroyWindow(top);
    platform::FreezeClock(false);
}
BENCHMARK(BM_EditTypeChar)->Unit(benchmark::kMicrosecond);

} // namespace
