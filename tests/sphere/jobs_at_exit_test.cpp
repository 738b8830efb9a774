// Worker jobs while the process ends: jobs of every kind (strip, plane,
// sphere) held mid-run when main returns and let go while static objects
// are being destroyed, and several workers meeting an unsupported display
// depth at once. Each runs in a child process; the sanitizer builds report
// any use of destroyed memory there.
#include "render/RenderJob.h"
#include "sphere/SphereJob.h"
#include "sphere/SphereRenderer.h"

#include "platform/core/Window.h"
#include "platform/display/Display.h"
#include "platform/framework/Thread.h"
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Where held jobs wait. Never destroyed, so that it is still there for the
// workers while the process exits.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    int held = 0; // jobs waiting at their first stop
    bool released = false;
    int stoppedAgain = 0;  // render jobs that went on and reached another checkpoint
    bool stopAgain = true; // whether they stop there for good
};
Gate& TheGate() {
    static Gate* const gate = new Gate;
    return *gate;
}

// Every job stops at its first hook until released: a sphere job as it
// starts, a render job at its first checkpoint in the column pass, when its
// fill already holds what it reads. A render job that then goes on stops for
// good at its next checkpoint: by then it has filled one more run.
thread_local int t_stops = 0;

void Stop() {
    Gate& g = TheGate();
    std::unique_lock lock(g.mutex);
    if (t_stops++ == 0) {
        ++g.held;
        g.changed.notify_all();
        g.changed.wait(lock, [&] { return g.released; });
        return;
    }
    if (!g.stopAgain)
        return;
    ++g.stoppedAgain;
    g.changed.notify_all();
    for (;;)
        g.changed.wait(lock);
}

void RenderHook(const RenderJob&, RenderCheckpoint where) {
    if (t_stops == 0 && where != RenderCheckpoint::B)
        return;
    Stop();
}
void SphereHook(const SphereJob&) {
    Stop();
}

bool WaitFor(int heldJobs) {
    Gate& g = TheGate();
    std::unique_lock lock(g.mutex);
    return g.changed.wait_for(lock, std::chrono::seconds(20), [&] { return g.held == heldJobs; });
}

void ReleaseAll() {
    Gate& g = TheGate();
    std::lock_guard lock(g.mutex);
    g.released = true;
    g.changed.notify_all();
}

HWND MakeWindow(const char* title) {
    static const bool registered = [] {
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "JobsAtExitWindow";
        return RegisterClass(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    return CreateWindowEx(0, "JobsAtExitWindow", title, WS_POPUP, 0, 0, 200, 200, nullptr, 0,
                          nullptr);
}

// Starts a strip job, a plane job and a sphere job, and waits until all
// three are held; then makes the strip job stale, as a newer strip job
// would.
void StartHeldJobsOfEveryKind() {
    HWND target = MakeWindow("target");
    HWND view = MakeWindow("view");
    ASSERT_NE(target, nullptr);
    ASSERT_NE(view, nullptr);
    SetRenderCheckpointHook(RenderHook);
    SetSphereJobHook(SphereHook);
    const ChannelAssignment channels = AssignmentFor(kModelHsi, 0);
    ChannelTriple triple;
    RgbToModel(0x3080F0, &triple, kModelHsi, false);
    ASSERT_TRUE(StartRenderJob(RenderKind::Strip, kModelHsi, channels, 20, 406, triple, target));
    ASSERT_TRUE(WaitFor(1));
    ASSERT_TRUE(StartRenderJob(RenderKind::Plane, kModelHsi, channels, 382, 414, triple, target));
    ASSERT_TRUE(WaitFor(2));
    NextRenderGeneration(RenderKind::Strip);
    BuildPowerTable();
    const int levels[3] = {75, 75, 75};
    ASSERT_TRUE(StartSphereRender(levels, 0x3080F0, MakeShadingMap(176, 191), view, view));
    ASSERT_TRUE(WaitFor(3));
}

// Registered before any job runs, so that it runs after every static object
// the jobs made has been destroyed: the held jobs go on then.
void ReleaseAtExit() {
    ReleaseAll();
    // The plane job, still current, fills a run and stops again; the
    // strip job is stale and returns; the sphere job finishes its picture.
    Gate& g = TheGate();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool planeWentOn = false;
    {
        std::unique_lock lock(g.mutex);
        planeWentOn = g.changed.wait_until(lock, until, [&] { return g.stoppedAgain == 1; });
    }
    while (platform::RunningWorkerCount() > 1 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::fprintf(stderr, "[plane went on: %d, workers left: %d]\n", int(planeWentOn),
                 platform::RunningWorkerCount());
}

TEST(JobsAtExitDeathTest, MainReturnsWhileJobsOfEveryKindAreHeld) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(ReleaseAtExit);
            // A job that runs to the end first, so that whatever the jobs
            // make once (tables, buffers) exists before the held ones stop.
            RenderJob job;
            job.model = kModelHsi;
            job.channels = AssignmentFor(kModelHsi, 0);
            job.width = 382;
            job.height = 414;
            job.synchronous = 1;
            job.color = 0x3080F0;
            job.generation = NextRenderGeneration();
            RunPlaneJob(&job);
            DeleteObject(job.result);
            StartHeldJobsOfEveryKind();
            std::exit(0); // as main returning
        },
        ::testing::ExitedWithCode(0), "\\[plane went on: 1, workers left: 1\\]");
}

// Counts message boxes and keeps the first one open a while, so that a
// second thread on its way to the fatal path gets there while it is shown.
class BoxCountingBackend : public platform::display::Backend {
public:
    int ShowMessageBox(HWND, const std::string&, const std::string&, UINT) override {
        Gate& g = TheGate();
        std::unique_lock lock(g.mutex);
        ++boxes;
        g.changed.notify_all();
        g.changed.wait_for(lock, std::chrono::seconds(2), [] { return boxes > 1; });
        return IDOK;
    }
    bool WaitForEvents(int timeoutMs) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 1)));
        return false;
    }
    static inline int boxes = 0;
};

void PrintBoxCount() {
    std::lock_guard lock(TheGate().mutex);
    std::fprintf(stderr, "[boxes: %d]\n", BoxCountingBackend::boxes);
}

TEST(JobsAtExitDeathTest, WorkersMeetingAnUnsupportedDepthTogetherEndTheProcessOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(PrintBoxCount);
            platform::display::InstallBackend(std::make_unique<BoxCountingBackend>());
            TheGate().stopAgain = false;
            StartHeldJobsOfEveryKind();
            // The strip job is stale and returns; the plane and sphere jobs
            // go on into the device conversion at the same moment.
            platform::display::SetDepth(4);
            ReleaseAll();
            platform::WaitForWorkers(20000);
            std::fprintf(stderr, "returned\n");
        },
        ::testing::ExitedWithCode(1), "\\[boxes: 1\\]");
}

} // namespace
