// The long-run soak: the program's main dialog run modally in this process as
// the application runs it, driven through the scripted driver's C++ interface
// from the dialog's own message loop (one batch of input each time the loop
// falls idle), phase after phase:
//   drag    100,000 mouse moves with the button down, mostly on the plane and
//           now and then on the strip, each a pick that starts render jobs;
//   tabs    10,000 tab changes over all ten models, by mouse and by keyboard;
//   sphere  1,000 openings of the sphere dialog ("Show Sphere"), a pick while
//           it is shown (it renders the new colour), and a close (Close or
//           Escape);
//   depth   1,000 display depth changes among 8, 15, 16, 24 and 32, each
//           followed by a pick;
//   drag2   the drag phase once more.
// Between phases the loop runs until it is idle and no worker runs; then the
// resident memory (/proc/self/statm, not the peak), the bytes in use in the
// heap (mallinfo2, beside it: a leak grows it, memory the allocator keeps
// does not), the GDI-object, window and worker counts are sampled. A short
// warm-up of every phase comes first, so that what the program makes once
// and keeps (the sphere dialog's window, the fonts, the halftone palette) is
// part of the starting sample.
//
// Targets: resident memory after phases 2.. within 2 MB above its level after
// the first phase (rss_growth_mb), and the GDI objects, windows and workers
// back at their starting values after every phase. A missed target ends the
// run with an error naming it; the figures go to the counters and to a table
// on standard error. SOAK_SCALE (default 1) scales every phase's size.
#include "platform/base/Workers.h"
#include "platform/core/Input.h"
#include "platform/core/Internal.h"
#include "platform/core/Pump.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/script/Driver.h"
#include "render/Messages.h"
#include "res/AppResources.h"
#include "res/ResourceIds.h"
#include "ui/DisplayDepth.h"
#include "ui/ExplorerApp.h"
#include "ui/ExplorerDlg.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

CExplorerApp theApp;

// A sanitizer's allocator keeps freed memory in quarantine and its own
// bookkeeping: resident memory then says nothing about the program, and the
// memory target is not checked.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SOAK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SOAK_SANITIZED 1
#endif
#endif
#ifndef SOAK_SANITIZED
#define SOAK_SANITIZED 0
#endif

namespace {

using Clock = std::chrono::steady_clock;
using platform::script::Button;
using platform::script::Driver;
using platform::script::KeyChord;

constexpr const char* kMain = "Tintara";
constexpr const char* kSphere = "ViverEverar";
constexpr int kDepths[] = {8, 15, 16, 24, 32};
constexpr int kModels = 10;
constexpr int kSettleTimeoutMs = 30000;

double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// What the program holds in malloc's heap (blocks in use, mapped blocks
// included): beside the resident memory it tells a leak, which grows it,
// from freed memory that the allocator keeps, which does not.
double HeapInUseMb() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

int CountTree(HWND hwnd) {
    int n = 1;
    for (HWND c = ::GetWindow(hwnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        n += CountTree(c);
    return n;
}

// Live windows: the top-level windows and all their descendants.
int LiveWindowCount() {
    int n = 0;
    for (HWND top : platform::core::TopLevelWindows())
        n += CountTree(top);
    return n;
}

// SOAK_SCALE as a positive number; 1 when unset; 0 when it is not one.
double ScaleFromEnvironment() {
    const char* text = std::getenv("SOAK_SCALE");
    if (!text || !*text)
        return 1.0;
    char* end = nullptr;
    const double scale = std::strtod(text, &end);
    return (*end == '\0' && std::isfinite(scale) && scale > 0) ? scale : 0.0;
}

long Scaled(long count, double scale) {
    return std::max(1L, std::lround(double(count) * scale));
}

HWND MainWindow() {
    CWnd* w = theApp.m_pMainWnd;
    return w && w->m_hWnd && ::IsWindow(w->m_hWnd) ? w->m_hWnd : nullptr;
}

RECT ClientOf(int id) {
    RECT r{};
    ::GetClientRect(::GetDlgItem(MainWindow(), id), &r);
    return r;
}

// A point of a path that sweeps a control's client area (and a little
// beyond its edges) in a Lissajous figure; step by step the pointer moves a
// few pixels, as a hand's drag does.
POINT Sweep(const RECT& client, long step, int overshoot) {
    const double t = double(step) * 0.013;
    const double w = double(client.right + 2 * overshoot - 1);
    const double h = double(client.bottom + 2 * overshoot - 1);
    return POINT{LONG(std::lround(-overshoot + w * (0.5 + 0.5 * std::sin(3.0 * t)))),
                 LONG(std::lround(-overshoot + h * (0.5 + 0.5 * std::sin(2.0 * t + 0.7))))};
}

// A point of the plane, along the sweep from step on, that no other window
// (the sphere dialog) covers: a click there reaches the plane.
POINT UncoveredOnPlane(long step) {
    const HWND plane = ::GetDlgItem(MainWindow(), IDC_PLANE);
    const RECT client = ClientOf(IDC_PLANE);
    for (long i = 0; i < 2000; ++i) {
        POINT at = Sweep(client, step + i * 7, 0), screen = at;
        ::ClientToScreen(plane, &screen);
        if (::WindowFromPoint(screen) == plane)
            return at;
    }
    return Sweep(client, step, 0);
}

// Ready messages the program's loop has retrieved: images that render jobs
// finished and handed over (installed, or dropped as older than the one
// shown).
struct ReadyCounts {
    long strip = 0, plane = 0, sphere = 0;
};
ReadyCounts g_ready;

struct Sample {
    std::string phase;
    long steps = 0;
    double seconds = 0;
    double rssMb = 0;
    double heapMb = 0;
    int gdi = 0;
    int workers = 0;
    int windows = 0;
    ReadyCounts ready; // during the phase
};

// One phase: Step queues the next input (through the driver) and returns
// false once the phase has none left. An error ends the soak.
class Phase {
public:
    virtual ~Phase() = default;
    virtual const char* Name() const = 0;
    virtual long Steps() const = 0;
    // Sets *settle when the loop should run until no worker runs before the
    // next step.
    virtual bool Step(Driver& d, bool* settle, std::string* error) = 0;
};

// Drags on the plane (seven of eight) and the strip: a press, up to 250
// moves, a release. The workers are waited for after every fourth move, so
// that most jobs are overtaken by the next pick (and dropped stale) while
// every fourth runs to its end and its image is installed.
class DragPhase : public Phase {
public:
    DragPhase(const char* name, long moves) : name_(name), moves_(moves) {}
    const char* Name() const override { return name_; }
    long Steps() const override { return moves_; }
    bool Step(Driver& d, bool* settle, std::string* error) override {
        if (!pressed_) {
            if (done_ >= moves_)
                return false;
            id_ = (drag_++ % 8 == 7) ? IDC_STRIP : IDC_PLANE;
            client_ = ClientOf(id_);
            inDrag_ = 0;
            last_ = Sweep(client_, done_, 0);
            *error = d.Press(kMain, id_, last_, Button::Left);
            pressed_ = true;
            return true;
        }
        if (inDrag_ == kMovesPerDrag || done_ >= moves_) {
            *error = d.Release(kMain, id_, last_, Button::Left);
            pressed_ = false;
            *settle = true;
            return true;
        }
        last_ = Sweep(client_, done_, 12);
        *error = d.Move(kMain, id_, last_);
        ++done_;
        ++inDrag_;
        *settle = done_ % 4 == 0;
        return true;
    }

private:
    static constexpr int kMovesPerDrag = 250;
    const char* name_;
    long moves_;
    long done_ = 0, drag_ = 0;
    int inDrag_ = 0;
    int id_ = IDC_PLANE;
    RECT client_{};
    POINT last_{};
    bool pressed_ = false;
};

// Tab changes in blocks of ten: a block by mouse clicks on the tabs (stride
// three, so every model comes up; a tab scrolled out of the row is brought
// in with the row's arrows first, which changes no tab), then a block by the
// arrow keys on the focused tab control, sweeping back and forth. Each step
// checks that the previous change took.
class TabPhase : public Phase {
public:
    explicit TabPhase(long changes) : changes_(changes) {}
    const char* Name() const override { return "tabs"; }
    long Steps() const override { return changes_; }
    bool Step(Driver& d, bool* settle, std::string* error) override {
        const HWND tabs = ::GetDlgItem(MainWindow(), IDC_MODEL_TABS);
        const int current = int(::SendMessage(tabs, TCM_GETCURSEL, 0, 0));
        if (expected_ >= 0 && current != expected_) {
            *error = "tab change " + std::to_string(done_) + ": model " +
                     std::to_string(expected_) + " expected, " + std::to_string(current) +
                     " selected";
            return true;
        }
        if (done_ >= changes_)
            return false;
        *settle = done_ % 2 == 1;
        if ((done_ / kModels) % 2 == 0)
            return ByMouse(d, tabs, current, error);
        if (current + direction_ < 0 || current + direction_ >= kModels)
            direction_ = -direction_;
        expected_ = current + direction_;
        ++done_;
        *error = d.Key(KeyChord{UINT(direction_ > 0 ? VK_RIGHT : VK_LEFT)});
        return true;
    }

private:
    bool ByMouse(Driver& d, HWND tabs, int current, std::string* error) {
        const int target = (current + 3) % kModels;
        RECT slot{}, client{};
        ::SendMessage(tabs, TCM_GETITEMRECT, WPARAM(target), LPARAM(&slot));
        ::GetClientRect(tabs, &client);
        const int arrowsLeft = int(client.right) - 2 * 16;
        if (slot.left >= 0 && slot.right <= arrowsLeft) {
            scrolls_ = 0;
            expected_ = target;
            ++done_;
            POINT centre{(slot.left + slot.right) / 2, (slot.top + slot.bottom) / 2};
            *error = d.Click(kMain, IDC_MODEL_TABS, &centre, Button::Left);
            return true;
        }
        if (++scrolls_ > 2 * kModels) {
            *error = "the tab row does not scroll model " + std::to_string(target) + " into view";
            return true;
        }
        expected_ = -1;
        POINT arrow{slot.left < 0 ? arrowsLeft + 8 : arrowsLeft + 24, slot.bottom - 10};
        *error = d.Click(kMain, IDC_MODEL_TABS, &arrow, Button::Left);
        return true;
    }

    long changes_;
    long done_ = 0;
    int expected_ = -1;
    int direction_ = 1;
    int scrolls_ = 0;
};

// Show Sphere, a pick on the plane while the sphere shows (it renders the
// new colour), then a close: by its Close button, or by Escape after a click
// that makes it active again. Every other cycle the sphere's job is left
// running into the close. Each cycle starts by checking that the sphere is
// hidden and Show Sphere enabled again.
class SpherePhase : public Phase {
public:
    explicit SpherePhase(long cycles) : cycles_(cycles) {}
    const char* Name() const override { return "sphere"; }
    long Steps() const override { return cycles_; }
    bool Step(Driver& d, bool* settle, std::string* error) override {
        auto* dlg = dynamic_cast<CExplorerDlg*>(theApp.m_pMainWnd);
        const bool escape = cycle_ % 2 == 1;
        switch (stage_++) {
        case 0: {
            if (cycle_ >= cycles_)
                return false;
            const HWND sphere = dlg->m_sphereDlg.m_hWnd;
            if ((sphere && ::IsWindowVisible(sphere)) ||
                !::IsWindowEnabled(::GetDlgItem(MainWindow(), IDC_SHOW_SPHERE))) {
                *error = "cycle " + std::to_string(cycle_) +
                         ": the sphere dialog did not close, or Show Sphere stays disabled";
                return true;
            }
            *error = d.Click(kMain, IDC_SHOW_SPHERE, nullptr, Button::Left);
            *settle = !escape;
            return true;
        }
        case 1: {
            if (!dlg->m_sphereDlg.m_hWnd || !::IsWindowVisible(dlg->m_sphereDlg.m_hWnd)) {
                *error = "cycle " + std::to_string(cycle_) + ": Show Sphere showed no sphere";
                return true;
            }
            POINT at = UncoveredOnPlane(cycle_ * 37);
            *error = d.Click(kMain, IDC_PLANE, &at, Button::Left);
            *settle = !escape;
            return true;
        }
        case 2:
            if (escape) {
                *error = d.Click(kSphere, IDC_SPHERE_VIEW, nullptr, Button::Left);
                return true;
            }
            ++stage_;
            [[fallthrough]];
        default:
            *error =
                escape ? d.Key(KeyChord{VK_ESCAPE}) : d.Click(kSphere, IDOK, nullptr, Button::Left);
            stage_ = 0;
            ++cycle_;
            *settle = true;
            return true;
        }
    }

private:
    long cycles_;
    long cycle_ = 0;
    int stage_ = 0;
};

// A depth change (as the script's `depth` does: every window repaints, the
// main dialog re-renders its images for the new depth), then a pick on the
// plane; every other pick's job is still running at the next change. The
// depths cycle so that the last one is 32, the starting depth.
class DepthPhase : public Phase {
public:
    explicit DepthPhase(long changes) : changes_(changes) {}
    const char* Name() const override { return "depth"; }
    long Steps() const override { return changes_; }
    bool Step(Driver& d, bool* settle, std::string* error) override {
        if (done_ >= changes_)
            return false;
        if (!picked_) {
            const long left = changes_ - done_ - 1; // the last change is to 32
            *error = d.Depth(kDepths[(std::size(kDepths) - 1 - left % std::size(kDepths))]);
            picked_ = true;
            return true;
        }
        POINT at = Sweep(ClientOf(IDC_PLANE), done_ * 53, 0);
        *error = d.Click(kMain, IDC_PLANE, &at, Button::Left);
        picked_ = false;
        ++done_;
        *settle = done_ % 2 == 0 || done_ == changes_;
        return true;
    }

private:
    long changes_;
    long done_ = 0;
    bool picked_ = false;
};

// Runs the phases from the idle hook of the program's own loop, samples
// after each (the warm-up's sample is the start), then closes the program
// with its Exit button.
class Soak {
public:
    Soak(std::vector<std::unique_ptr<Phase>> phases) : phases_(std::move(phases)) {}

    // Runs the program to its end; false with Error() when the soak failed.
    bool Run() {
        platform::SetPreTranslateHook([](MSG& msg) {
            g_ready.strip += msg.message == UM_STRIPREADY;
            g_ready.plane += msg.message == UM_PLANEREADY;
            g_ready.sphere += msg.message == UM_SPHEREREADY;
            return theApp.PreTranslateMessage(&msg);
        });
        auto previous = platform::SetIdleHook([this](long count) { return OnIdle(count); });
        g_lastDisplayDepth = -1;
        phaseStart_ = Clock::now();
        theApp.InitInstance();
        platform::SetIdleHook(std::move(previous));
        platform::SetPreTranslateHook({});
        // A quit posted to end a failed run.
        MSG m;
        while (::PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        if (error_.empty() && next_ < phases_.size())
            error_ =
                "the program ended during the " + std::string(phases_[next_]->Name()) + " phase";
        return error_.empty();
    }
    const std::string& Error() const { return error_; }
    const std::vector<Sample>& Samples() const { return samples_; }

private:
    bool OnIdle(long count) {
        if (inside_ || finished_)
            return false;
        inside_ = true;
        const bool more = Advance(count);
        inside_ = false;
        return more;
    }

    bool Advance(long count) {
        if (!MainWindow())
            return false; // closing; Run reports a phase left unfinished
        if (settling_ && !Settled(count))
            return !finished_;
        if (sampleDue_) {
            // The phase has ended and the loop has settled: it is idle and
            // no worker runs.
            const Phase& ended = *phases_[next_];
            samples_.push_back(Sample{
                ended.Name(), ended.Steps(),
                std::chrono::duration<double>(Clock::now() - phaseStart_).count(), ResidentMb(),
                HeapInUseMb(), GdiLiveTotal(), platform::RunningWorkerCount(), LiveWindowCount(),
                ReadyCounts{g_ready.strip - readyAtStart_.strip,
                            g_ready.plane - readyAtStart_.plane,
                            g_ready.sphere - readyAtStart_.sphere}});
            readyAtStart_ = g_ready;
            sampleDue_ = false;
            ++next_;
            phaseStart_ = Clock::now();
        }
        if (next_ >= phases_.size()) {
            finished_ = true;
            if (std::string e = driver_.Click(kMain, IDOK, nullptr, Button::Left); !e.empty())
                Fail("closing the program: " + e);
            return false;
        }
        Phase& phase = *phases_[next_];
        bool settle = false;
        std::string error;
        const bool more = phase.Step(driver_, &settle, &error);
        if (!error.empty()) {
            Fail(std::string(phase.Name()) + " phase: " + error);
            return false;
        }
        if (!more)
            sampleDue_ = settle = true;
        if (settle) {
            settling_ = true;
            quietTurns_ = 0;
            settleDeadline_ = Clock::now() + std::chrono::milliseconds(kSettleTimeoutMs);
        }
        return true;
    }

    // True once no worker runs and two idle turns in a row found nothing
    // queued (a worker that just ended may have posted its image).
    bool Settled(long count) {
        if (count == 0)
            quietTurns_ = 0;
        if (platform::RunningWorkerCount() > 0) {
            quietTurns_ = 0;
            if (Clock::now() >= settleDeadline_) {
                Fail("workers still run after " + std::to_string(kSettleTimeoutMs) +
                     " ms: " + Driver::Busy());
                return false;
            }
            platform::WaitForWorkersWhilePumping(5);
            return false;
        }
        if (++quietTurns_ < 2)
            return false;
        settling_ = false;
        return true;
    }

    void Fail(std::string error) {
        error_ = std::move(error);
        finished_ = true;
        ::PostQuitMessage(1);
    }

    std::ostringstream dumps_;
    Driver driver_{dumps_};
    std::vector<std::unique_ptr<Phase>> phases_;
    std::vector<Sample> samples_;
    std::size_t next_ = 0;
    bool inside_ = false, finished_ = false, settling_ = false, sampleDue_ = false;
    int quietTurns_ = 0;
    ReadyCounts readyAtStart_;
    Clock::time_point settleDeadline_, phaseStart_;
    std::string error_;
};

void BM_Soak(benchmark::State& state) {
    const double scale = ScaleFromEnvironment();
    if (scale <= 0) {
        state.SkipWithError("SOAK_SCALE must be a positive number");
        for (auto _ : state) {
        }
        return;
    }
    RegisterAppResources();
    platform::display::SetDepth(32);
    const int gdiBefore = GdiLiveTotal();

    std::vector<std::unique_ptr<Phase>> phases;
    // The warm-up: a little of everything.
    struct WarmUp : Phase {
        std::vector<std::unique_ptr<Phase>> parts;
        std::size_t at = 0;
        const char* Name() const override { return "start"; }
        long Steps() const override { return 0; }
        bool Step(Driver& d, bool* settle, std::string* error) override {
            while (at < parts.size()) {
                if (parts[at]->Step(d, settle, error))
                    return true;
                ++at;
            }
            return false;
        }
    };
    auto warmUp = std::make_unique<WarmUp>();
    warmUp->parts.push_back(std::make_unique<DragPhase>("drag", 600));
    warmUp->parts.push_back(std::make_unique<TabPhase>(40));
    warmUp->parts.push_back(std::make_unique<SpherePhase>(4));
    warmUp->parts.push_back(std::make_unique<DepthPhase>(10));
    phases.push_back(std::move(warmUp));
    phases.push_back(std::make_unique<DragPhase>("drag", Scaled(100000, scale)));
    phases.push_back(std::make_unique<TabPhase>(Scaled(10000, scale)));
    phases.push_back(std::make_unique<SpherePhase>(Scaled(1000, scale)));
    phases.push_back(std::make_unique<DepthPhase>(Scaled(1000, scale)));
    phases.push_back(std::make_unique<DragPhase>("drag2", Scaled(100000, scale)));

    bool ran = false;
    std::vector<Sample> samples;
    std::string error;
    for (auto _ : state) {
        Soak soak(std::move(phases));
        ran = soak.Run();
        samples = soak.Samples();
        error = soak.Error();
    }
    platform::WaitForWorkers(10000);
    platform::PumpUntilIdle();
    const int gdiAfter = GdiLiveTotal();

    // The figures, and the targets each misses.
    std::vector<std::string> missed;
    if (!ran)
        missed.push_back(error);
    double growth = 0;
    const Sample* first = samples.size() > 1 ? &samples[1] : nullptr;
    for (const Sample& s : samples) {
        const std::string key = s.phase == "start" ? "at_start" : "after_" + s.phase;
        state.counters["rss_mb_" + key] = s.rssMb;
        state.counters["heap_mb_" + key] = s.heapMb;
        state.counters["gdi_" + key] = s.gdi;
        state.counters["workers_" + key] = s.workers;
        state.counters["windows_" + key] = s.windows;
        state.counters["sec_" + key] = s.seconds;
        if (s.gdi != samples[0].gdi)
            missed.push_back("GDI objects after " + s.phase + ": " + std::to_string(s.gdi) +
                             ", at the start " + std::to_string(samples[0].gdi));
        if (s.windows != samples[0].windows)
            missed.push_back("windows after " + s.phase + ": " + std::to_string(s.windows) +
                             ", at the start " + std::to_string(samples[0].windows));
        if (s.workers != samples[0].workers)
            missed.push_back("workers after " + s.phase + ": " + std::to_string(s.workers) +
                             ", at the start " + std::to_string(samples[0].workers));
        if (first && &s > first)
            growth = std::max(growth, s.rssMb - first->rssMb);
    }
    state.counters["rss_growth_mb"] = growth;
    if (growth > 2.0 && !SOAK_SANITIZED) {
        char text[96];
        std::snprintf(text, sizeof text, "resident memory grew %.2f MB after the drag phase",
                      growth);
        missed.push_back(text);
    }

    std::fprintf(stderr,
                 "\nsoak (SOAK_SCALE %g)\n%-8s %8s %9s %9s %9s %9s %6s %8s %8s %8s %8s %8s\n",
                 scale, "phase", "steps", "seconds", "rss_mb", "vs_drag", "heap_mb", "gdi",
                 "workers", "windows", "strips", "planes", "spheres");
    for (const Sample& s : samples)
        std::fprintf(stderr, "%-8s %8ld %9.2f %9.2f %9.2f %9.2f %6d %8d %8d %8ld %8ld %8ld\n",
                     s.phase.c_str(), s.steps, s.seconds, s.rssMb,
                     first ? s.rssMb - first->rssMb : 0.0, s.heapMb, s.gdi, s.workers, s.windows,
                     s.ready.strip, s.ready.plane, s.ready.sphere);
    std::fprintf(stderr, "GDI objects before the program %d, after it ended %d\n", gdiBefore,
                 gdiAfter);
    if (SOAK_SANITIZED)
        std::fprintf(stderr,
                     "built with a sanitizer: the memory target is not checked, nor the heap "
                     "measured\n");
    for (const std::string& m : missed)
        std::fprintf(stderr, "MISSED: %s\n", m.c_str());

    if (!missed.empty()) {
        std::string all;
        for (const std::string& m : missed)
            all += (all.empty() ? "" : "; ") + m;
        state.SkipWithError(all.c_str());
    }
}
BENCHMARK(BM_Soak)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
