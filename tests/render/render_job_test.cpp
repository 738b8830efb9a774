// Strip and plane jobs, synchronous and on workers: their images against a
// per-pixel reference, staleness at every checkpoint, and every way a job can
// end without delivering, each leaving no GDI object and no worker behind.
#include "render/DeviceBitmap.h"
#include "render/Messages.h"
#include "render/Reference.h"
#include "render/RenderJob.h"

#include "platform/core/Input.h"
#include "platform/core/Window.h"
#include "platform/display/Display.h"
#include "platform/framework/Thread.h"
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

using namespace render_test;

// --- The target window ------------------------------------------------------------

struct Delivery {
    UINT message;
    HBITMAP bitmap;
    LPARAM lParam;
};
std::vector<Delivery> g_delivered; // user-interface thread only

LRESULT TargetProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == UM_STRIPREADY || msg == UM_PLANEREADY) {
        g_delivered.push_back({msg, reinterpret_cast<HBITMAP>(wParam), lParam});
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND MakeTarget() {
    static const bool registered = [] {
        WNDCLASS wc;
        wc.lpfnWndProc = TargetProc;
        wc.lpszClassName = "RenderJobTarget";
        return RegisterClass(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    return CreateWindowEx(0, "RenderJobTarget", "", WS_POPUP, 0, 0, 100, 100, nullptr, 0, nullptr);
}

// --- Holding a job at a checkpoint ------------------------------------------------

struct Hold {
    std::mutex mutex;
    std::condition_variable changed;
    int generation = -100; // the job to hold
    RenderCheckpoint where = RenderCheckpoint::A;
    int skip = 0;                       // occurrences of `where` to let pass first
    bool held = false;                  // the job is waiting at the checkpoint
    bool released = false;              // the test let it go on
    std::vector<RenderCheckpoint> seen; // checkpoints of the held job, in order
};
Hold g_hold;

void HoldHook(const RenderJob& job, RenderCheckpoint where) {
    std::unique_lock lock(g_hold.mutex);
    if (job.generation != g_hold.generation)
        return;
    g_hold.seen.push_back(where);
    if (where != g_hold.where || g_hold.held)
        return;
    if (g_hold.skip-- > 0)
        return;
    g_hold.held = true;
    g_hold.changed.notify_all();
    g_hold.changed.wait(lock, [] { return g_hold.released; });
}

void HoldNextJobAt(RenderCheckpoint where, int skip = 0) {
    std::lock_guard lock(g_hold.mutex);
    g_hold.generation = g_renderGeneration.load() + 1;
    g_hold.where = where;
    g_hold.skip = skip;
    g_hold.held = false;
    g_hold.released = false;
    g_hold.seen.clear();
}

bool WaitUntilHeld() {
    std::unique_lock lock(g_hold.mutex);
    return g_hold.changed.wait_for(lock, std::chrono::seconds(10), [] { return g_hold.held; });
}

void Release() {
    std::lock_guard lock(g_hold.mutex);
    g_hold.released = true;
    g_hold.changed.notify_all();
}

// A synchronous hook: moves the counter on at the chosen checkpoint, as a
// newer job started right then would.
RenderCheckpoint g_bumpAt;
std::vector<RenderCheckpoint> g_bumpSeen;
bool g_bumped;
void BumpHook(const RenderJob&, RenderCheckpoint where) {
    g_bumpSeen.push_back(where);
    if (where == g_bumpAt && !g_bumped) {
        g_bumped = true;
        NextRenderGeneration();
    }
}

// --- Fixture ----------------------------------------------------------------------

class RenderJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::display::SetDepth(32);
        target_ = MakeTarget();
        ASSERT_NE(target_, nullptr);
        g_delivered.clear();
        bitmaps_ = GdiLiveCount(GdiKind::Bitmap);
        palettes_ = GdiLiveCount(GdiKind::Palette);
        total_ = GdiLiveTotal();
        workers_ = platform::RunningWorkerCount();
    }
    void TearDown() override {
        SetRenderCheckpointHook(nullptr);
        Release();
        EXPECT_TRUE(platform::WaitForWorkers(10000));
        platform::PumpUntilIdle(10000);
        for (const Delivery& d : g_delivered)
            if (d.bitmap)
                DeleteObject(d.bitmap);
        g_delivered.clear();
        if (IsWindow(target_))
            DestroyWindow(target_);
        platform::display::SetDepth(32);
    }
    // Nothing left behind: no GDI object and no running worker.
    void ExpectNothingLeft() {
        ASSERT_TRUE(platform::WaitForWorkers(10000));
        EXPECT_EQ(platform::RunningWorkerCount(), workers_);
        EXPECT_EQ(GdiLiveCount(GdiKind::Bitmap), bitmaps_);
        EXPECT_EQ(GdiLiveCount(GdiKind::Palette), palettes_);
        EXPECT_EQ(GdiLiveTotal(), total_);
    }

    static RenderJob SyncJob(ColorModel model, int strip, int width, int height,
                             PackedColor colour) {
        RenderJob job;
        job.model = model;
        job.channels = AssignmentFor(model, strip);
        job.width = width;
        job.height = height;
        job.synchronous = 1;
        job.color = colour;
        job.target = nullptr;
        job.generation = NextRenderGeneration();
        return job;
    }

    HWND target_ = nullptr;
    int bitmaps_ = 0, palettes_ = 0, total_ = 0, workers_ = 0;
};

TEST_F(RenderJobTest, AsynchronousJobsPostTheirBitmapsToTheTarget) {
    const ChannelTriple t = TripleOf(RGB(90, 140, 220), kModelHls);
    const ChannelAssignment ch = AssignmentFor(kModelHls, 1);
    const int before = g_renderGeneration.load();
    ASSERT_TRUE(StartRenderJob(RenderKind::Plane, kModelHls, ch, 120, 80, t, target_));
    ASSERT_TRUE(StartRenderJob(RenderKind::Strip, kModelHls, ch, 12, 406, t, target_));
    EXPECT_EQ(g_renderGeneration.load(), before + 2);
    ASSERT_TRUE(platform::WaitForWorkers(10000));
    ASSERT_TRUE(platform::PumpUntilIdle(10000));
    // Each is the newest job of its kind: both deliver, in either order.
    ASSERT_EQ(g_delivered.size(), 2u);
    EXPECT_NE(g_delivered[0].message, g_delivered[1].message);
    for (const Delivery& d : g_delivered) {
        // The job's generation rides along in lParam.
        EXPECT_EQ(d.lParam, LPARAM(d.message == UM_STRIPREADY ? before + 2 : before + 1));
        ASSERT_NE(d.bitmap, nullptr);
        if (d.message == UM_STRIPREADY)
            EXPECT_EQ(BitmapPixels(d.bitmap, 12, 406),
                      ReferenceStrip(kModelHls, ch.strip, t, 12, 406));
        else
            EXPECT_EQ(BitmapPixels(d.bitmap, 120, 80), ReferencePlane(kModelHls, ch, t, 120, 80));
    }
}

// --- Staleness ----------------------------------------------------------------------

TEST_F(RenderJobTest, ASynchronousJobThatGoesStaleDeliversNothingAndFreesEverything) {
    // A newer job at each checkpoint kind; HandOff is after the bitmap was
    // made, which must then be deleted.
    SetRenderCheckpointHook(BumpHook);
    for (RenderKind kind : {RenderKind::Strip, RenderKind::Plane}) {
        for (RenderCheckpoint where : {RenderCheckpoint::A, RenderCheckpoint::B,
                                       RenderCheckpoint::C, RenderCheckpoint::HandOff}) {
            SCOPED_TRACE(::testing::Message() << "plane " << (kind == RenderKind::Plane)
                                              << " checkpoint " << int(where));
            g_bumpAt = where;
            g_bumpSeen.clear();
            g_bumped = false;
            RenderJob job = SyncJob(kModelRgb, 0, 60, 50, RGB(1, 2, 3));
            job.result = reinterpret_cast<HBITMAP>(&job); // reset by the job
            (kind == RenderKind::Strip ? RunStripJob : RunPlaneJob)(&job);
            EXPECT_TRUE(g_bumped);
            EXPECT_EQ(job.result, nullptr);
            // The job stopped at the checkpoint that saw the change.
            ASSERT_FALSE(g_bumpSeen.empty());
            EXPECT_EQ(g_bumpSeen.back(), where);
            ExpectNothingLeft();
        }
    }
}

TEST_F(RenderJobTest, CheckpointsComeInTheStatedPlaces) {
    SetRenderCheckpointHook(BumpHook);
    g_bumpAt = RenderCheckpoint(-1);
    g_bumped = false;
    auto count = [](RenderCheckpoint where) {
        return std::count(g_bumpSeen.begin(), g_bumpSeen.end(), where);
    };
    g_bumpSeen.clear();
    RenderJob strip = SyncJob(kModelRgb, 0, 5, 406, RGB(1, 2, 3));
    RunStripJob(&strip);
    // Twice around sampling, after each of the first 34 column runs, once
    // before the copy across, and at the hand-off.
    EXPECT_EQ(count(RenderCheckpoint::A), 2);
    EXPECT_EQ(count(RenderCheckpoint::B), 34);
    EXPECT_EQ(count(RenderCheckpoint::C), 1);
    EXPECT_EQ(count(RenderCheckpoint::HandOff), 1);
    DeleteObject(strip.result);

    // The same at 8 bits, where the rows are filled in bands.
    for (int depth : {32, 8}) {
        SCOPED_TRACE(::testing::Message() << "depth " << depth);
        platform::display::SetDepth(depth);
        g_bumpSeen.clear();
        RenderJob plane = SyncJob(kModelRgb, 0, 40, 45, RGB(1, 2, 3));
        RunPlaneJob(&plane);
        EXPECT_EQ(count(RenderCheckpoint::A), 2);
        EXPECT_EQ(count(RenderCheckpoint::B), 36 * 34);
        EXPECT_EQ(count(RenderCheckpoint::C), 45 * 34);
        EXPECT_EQ(count(RenderCheckpoint::HandOff), 1);
        EXPECT_NE(plane.result, nullptr);
        DeleteObject(plane.result);
    }
    ExpectNothingLeft();
}

// A job held at a checkpoint while another starts: a newer job of the same
// kind makes it stale right there; one of the other kind leaves it to finish
// and deliver the image of its own colour.
TEST_F(RenderJobTest, AHeldWorkerGoesStaleOnlyWhenANewerJobOfItsKindStarts) {
    SetRenderCheckpointHook(HoldHook);
    constexpr int kW = 64, kH = 48;
    struct Case {
        ColorModel model;
        RenderKind older, newer;
        RenderCheckpoint where;
        int skip;
    };
    const Case cases[] = {
        {kModelRgb, RenderKind::Plane, RenderKind::Plane, RenderCheckpoint::A, 0},
        {kModelRgb, RenderKind::Strip, RenderKind::Strip, RenderCheckpoint::A, 1}, // after sampling
        {kModelRgb, RenderKind::Plane, RenderKind::Strip, RenderCheckpoint::B, 100},
        {kModelRgb, RenderKind::Strip, RenderKind::Plane, RenderCheckpoint::B, 0},
        {kModelRgb, RenderKind::Plane, RenderKind::Plane, RenderCheckpoint::C, 500},
        {kModelRgb, RenderKind::Plane, RenderKind::Strip, RenderCheckpoint::C, 500},
        {kModelRgb, RenderKind::Strip, RenderKind::Strip, RenderCheckpoint::C, 0},
        {kModelRgb, RenderKind::Plane, RenderKind::Strip, RenderCheckpoint::HandOff, 0},
        {kModelRgb, RenderKind::Strip, RenderKind::Plane, RenderCheckpoint::HandOff, 0},
        // The perceptual plane is converted pixel by pixel, checked per row.
        {kModelOklch, RenderKind::Plane, RenderKind::Plane, RenderCheckpoint::C, 10},
        {kModelOklch, RenderKind::Plane, RenderKind::Strip, RenderCheckpoint::C, 10},
        {kModelLab, RenderKind::Plane, RenderKind::Strip, RenderCheckpoint::A, 0},
    };
    // The image a job of this kind and colour makes on its own.
    auto alone = [&](const Case& c, RenderKind kind, const ChannelTriple& t) {
        RenderJob job;
        job.model = c.model;
        job.channels = AssignmentFor(c.model, 2);
        job.width = kW;
        job.height = kH;
        job.synchronous = 1;
        job.triple = t;
        job.markGamut = IsPerceptualModel(c.model);
        job.generation = NextRenderGeneration();
        (kind == RenderKind::Strip ? RunStripJob : RunPlaneJob)(&job);
        std::vector<DibPixel> pixels = BitmapPixels(job.result, kW, kH);
        DeleteObject(job.result);
        return pixels;
    };
    // At 8 bits the plane's rows are filled and converted in bands inside
    // the bitmap's making: a job held there must leave nothing behind either.
    for (int depth : {32, 8})
        for (const Case& c : cases) {
            platform::display::SetDepth(depth);
            SCOPED_TRACE(::testing::Message()
                         << "depth " << depth << " model " << c.model << " checkpoint "
                         << int(c.where) << " skip " << c.skip << " older/newer plane "
                         << (c.older == RenderKind::Plane) << (c.newer == RenderKind::Plane));
            const ChannelAssignment ch = AssignmentFor(c.model, 2);
            const ChannelTriple first = TripleOf(RGB(20, 40, 60), c.model);
            const ChannelTriple second = TripleOf(RGB(200, 90, 30), c.model);
            const bool sameKind = c.older == c.newer;
            g_delivered.clear();
            HoldNextJobAt(c.where, c.skip);
            ASSERT_TRUE(StartRenderJob(c.older, c.model, ch, kW, kH, first, target_,
                                       IsPerceptualModel(c.model)));
            const int olderGeneration = g_renderGeneration.load();
            ASSERT_TRUE(WaitUntilHeld());
            ASSERT_TRUE(StartRenderJob(c.newer, c.model, ch, kW, kH, second, target_,
                                       IsPerceptualModel(c.model)));
            Release();
            ASSERT_TRUE(platform::WaitForWorkers(10000));
            ASSERT_TRUE(platform::PumpUntilIdle(10000));
            {
                std::lock_guard lock(g_hold.mutex);
                EXPECT_EQ(g_hold.seen.back(), sameKind ? c.where : RenderCheckpoint::HandOff)
                    << (sameKind ? "the held job went on past its checkpoint"
                                 : "the held job stopped for a job of the other kind");
            }
            ASSERT_EQ(g_delivered.size(), sameKind ? 1u : 2u);
            for (const Delivery& d : g_delivered) {
                const bool isOlder = d.lParam == LPARAM(olderGeneration);
                const RenderKind kind = isOlder ? c.older : c.newer;
                EXPECT_TRUE(isOlder || d.lParam == LPARAM(olderGeneration + 1));
                EXPECT_EQ(d.message, kind == RenderKind::Strip ? UM_STRIPREADY : UM_PLANEREADY);
                if (depth == 32) {
                    EXPECT_EQ(BitmapPixels(d.bitmap, kW, kH),
                              alone(c, kind, isOlder ? first : second));
                }
                DeleteObject(d.bitmap);
            }
            g_delivered.clear();
            ExpectNothingLeft();
        }
}

// --- Failures -----------------------------------------------------------------------

TEST_F(RenderJobTest, APostToADestroyedTargetDeletesTheBitmap) {
    SetRenderCheckpointHook(HoldHook);
    const ChannelTriple t = TripleOf(RGB(20, 40, 60), kModelRgb);
    HoldNextJobAt(RenderCheckpoint::HandOff);
    ASSERT_TRUE(StartRenderJob(RenderKind::Plane, kModelRgb, AssignmentFor(kModelRgb, 0), 64, 48, t,
                               target_));
    ASSERT_TRUE(WaitUntilHeld()); // the bitmap exists now
    EXPECT_EQ(GdiLiveCount(GdiKind::Bitmap), bitmaps_ + 1);
    DestroyWindow(target_);
    Release();
    ASSERT_TRUE(platform::WaitForWorkers(10000));
    platform::PumpUntilIdle(10000);
    EXPECT_TRUE(g_delivered.empty());
    ExpectNothingLeft();
}

TEST_F(RenderJobTest, ATargetGoneBeforeTheConversionEndsTheJobQuietly) {
    // Without a context there is no depth to measure: the job must neither
    // show the fatal message nor leave anything behind.
    SetRenderCheckpointHook(HoldHook);
    const ChannelTriple t = TripleOf(RGB(20, 40, 60), kModelRgb);
    for (RenderKind kind : {RenderKind::Strip, RenderKind::Plane}) {
        HWND target = MakeTarget();
        HoldNextJobAt(RenderCheckpoint::C, kind == RenderKind::Plane ? 48 * 34 - 1 : 0);
        ASSERT_TRUE(
            StartRenderJob(kind, kModelRgb, AssignmentFor(kModelRgb, 0), 64, 48, t, target));
        ASSERT_TRUE(WaitUntilHeld());
        DestroyWindow(target);
        Release();
        ASSERT_TRUE(platform::WaitForWorkers(10000));
        platform::PumpUntilIdle(10000);
        EXPECT_TRUE(platform::display::RecordedMessageBoxes().empty());
        EXPECT_TRUE(g_delivered.empty());
        ExpectNothingLeft();
    }
}

TEST_F(RenderJobTest, AThreadThatDoesNotStartFreesItsRecord) {
    const ChannelTriple t = TripleOf(RGB(20, 40, 60), kModelRgb);
    const int before = g_renderGeneration.load();
    platform::FailNextThreadStarts(1);
    EXPECT_FALSE(StartRenderJob(RenderKind::Plane, kModelRgb, AssignmentFor(kModelRgb, 0), 64, 48,
                                t, target_));
    // The start still made older jobs stale.
    EXPECT_EQ(g_renderGeneration.load(), before + 1);
    platform::PumpUntilIdle(10000);
    EXPECT_TRUE(g_delivered.empty());
    ExpectNothingLeft(); // the record itself: the leak checker's part
}

TEST_F(RenderJobTest, BadJobsStartNothingAndDeliverNothing) {
    const ChannelTriple t;
    const int before = g_renderGeneration.load();
    ChannelAssignment same;
    same.strip = same.horizontal = same.vertical = 1;
    ChannelAssignment outOfRange;
    outOfRange.vertical = 3;
    EXPECT_FALSE(StartRenderJob(RenderKind::Plane, kModelCount, AssignmentFor(0, 0), 8, 8, t, target_));
    EXPECT_FALSE(StartRenderJob(RenderKind::Plane, -1, AssignmentFor(0, 0), 8, 8, t, target_));
    EXPECT_FALSE(StartRenderJob(RenderKind::Plane, 0, same, 8, 8, t, target_));
    EXPECT_FALSE(StartRenderJob(RenderKind::Strip, 0, outOfRange, 8, 8, t, target_));
    EXPECT_FALSE(StartRenderJob(RenderKind::Strip, 0, AssignmentFor(0, 0), 0, 8, t, target_));
    EXPECT_FALSE(StartRenderJob(RenderKind::Strip, 0, AssignmentFor(0, 0), 8, -3, t, target_));
    EXPECT_FALSE(StartRenderJob(RenderKind::Plane, 0, AssignmentFor(0, 0), kMaxRenderSide + 1, 8, t,
                                target_));
    EXPECT_FALSE(StartRenderJob(RenderKind::Plane, 0, AssignmentFor(0, 0), 8, 8, t, nullptr));
    EXPECT_EQ(g_renderGeneration.load(), before);

    RenderJob job = SyncJob(kModelRgb, 0, 0, 10, RGB(1, 2, 3));
    RunPlaneJob(&job);
    EXPECT_EQ(job.result, nullptr);
    job.width = 10;
    job.model = 42;
    RunStripJob(&job);
    EXPECT_EQ(job.result, nullptr);
    EXPECT_EQ(RunStripJob(nullptr), 0u);
    platform::PumpUntilIdle(10000);
    EXPECT_TRUE(g_delivered.empty());
    ExpectNothingLeft();
}

} // namespace
