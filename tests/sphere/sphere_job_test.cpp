// Sphere render jobs on the platform: synchronous and asynchronous renders,
// hand-off of the bitmap, overtaken jobs and every failure path, with the
// live GDI objects and workers back where they started after each.
//
// A top-level window stands in for the sphere view (its client context is
// used for the conversion) and another for the sphere dialog that receives
// UM_SPHEREREADY.
#include "platform/core/Input.h"
#include "platform/core/Window.h"
#include "platform/display/Display.h"
#include "platform/framework/Thread.h"
#include "platform/gdi/Gdi.h"
#include "sphere/SphereJob.h"
#include "support/TestWindows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 176;
constexpr int kHeight = 191;
constexpr int kStartLevels[3] = {75, 75, 75};
constexpr PackedColor kRed = 0x0000FF;

// Colours as ReadBitmapPixels gives them: 0x00RRGGBB.
constexpr std::uint32_t kStartCentre = 0x009E1111; // red 158, green 17, blue 17
constexpr std::uint32_t kStartBackground = 0x00BFBFBF;

// The UM_SPHEREREADY messages received so far, oldest first.
std::vector<testsupport::Received> Deliveries() {
    std::vector<testsupport::Received> out;
    for (const testsupport::Received& r : testsupport::Log())
        if (r.msg == UM_SPHEREREADY)
            out.push_back(r);
    return out;
}

// Holds jobs of chosen generations at the start of their procedure until
// they are let go.
class Gate {
public:
    static Gate& Instance() {
        static Gate gate;
        return gate;
    }
    static void Hook(const SphereJob& job) { Instance().Arrive(job.generation); }

    void Hold(int generation) {
        std::lock_guard lock(mutex_);
        held_.insert(generation);
    }
    void Release(int generation) {
        std::lock_guard lock(mutex_);
        held_.erase(generation);
        changed_.notify_all();
    }
    void ReleaseAll() {
        std::lock_guard lock(mutex_);
        held_.clear();
        changed_.notify_all();
    }
    // Waits until a job of the generation is held at the gate.
    bool WaitArrived(int generation) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return waiting_.count(generation) > 0; });
    }

private:
    void Arrive(int generation) {
        std::unique_lock lock(mutex_);
        waiting_.insert(generation);
        changed_.notify_all();
        changed_.wait(lock, [&] { return held_.count(generation) == 0; });
        waiting_.erase(generation);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<int> held_;
    std::set<int> waiting_;
};

// Waits until at most `count` workers run.
bool WaitForWorkersAtMost(int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (platform::RunningWorkerCount() > count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels; // row 0 at the top of the screen
    std::uint32_t At(int x, int bufferRow) const {
        return pixels[std::size_t(height - 1 - bufferRow) * width + x];
    }
};
Picture Read(HBITMAP bitmap) {
    Picture p;
    if (!ReadBitmapPixels(bitmap, &p.width, &p.height, nullptr))
        return p;
    p.pixels.resize(std::size_t(p.width) * p.height);
    ReadBitmapPixels(bitmap, &p.width, &p.height, p.pixels.data());
    return p;
}

class SphereJobTest : public testsupport::WindowTest {
protected:
    void SetUp() override {
        testsupport::WindowTest::SetUp();
        platform::display::SetDepth(32);
        view_ = testsupport::MakeTopLevel({10, 10, 10 + kWidth + 4, 10 + kHeight + 4});
        dialog_ = testsupport::MakeTopLevel({300, 10, 500, 210});
        ASSERT_NE(view_, nullptr);
        ASSERT_NE(dialog_, nullptr);
        ASSERT_TRUE(platform::PumpUntilIdle());
        map_ = MakeShadingMap(kWidth, kHeight);
        ASSERT_NE(map_, nullptr);
        BuildPowerTable();
        testsupport::ClearLog();
        gdiBefore_ = GdiLiveTotal();
        bitmapsBefore_ = GdiLiveCount(GdiKind::Bitmap);
        SetSphereJobHook(&Gate::Hook);
    }

    void TearDown() override {
        Gate::Instance().ReleaseAll();
        EXPECT_TRUE(platform::WaitForWorkers(10000));
        EXPECT_TRUE(platform::PumpUntilIdle());
        SetSphereJobHook(nullptr);
        DeleteDelivered();
        EXPECT_EQ(GdiLiveTotal(), gdiBefore_);
        EXPECT_EQ(platform::RunningWorkerCount(), 0);
        platform::display::SetDepth(32);
        testsupport::WindowTest::TearDown();
    }

    // Deletes the bitmaps received so far, as the dialog would, and forgets
    // the messages.
    void DeleteDelivered() {
        for (const testsupport::Received& r : Deliveries())
            if (r.wParam != 0)
                DeleteObject(reinterpret_cast<HBITMAP>(r.wParam));
        testsupport::ClearLog();
    }

    int NextGeneration() const { return g_sphereGeneration.load() + 1; }

    // Issues an asynchronous job and holds it at the gate before it reads
    // the map; returns its generation.
    int StartHeld(const int (&levels)[3] = kStartLevels, PackedColor color = kRed) {
        const int generation = NextGeneration();
        Gate::Instance().Hold(generation);
        EXPECT_TRUE(StartSphereRender(levels, color, map_, view_, dialog_));
        EXPECT_TRUE(Gate::Instance().WaitArrived(generation));
        return generation;
    }

    static HBITMAP DeliveredBitmap(std::size_t i) {
        return reinterpret_cast<HBITMAP>(Deliveries().at(i).wParam);
    }

    HWND view_ = nullptr;
    HWND dialog_ = nullptr;
    std::shared_ptr<const ShadingMap> map_;
    int gdiBefore_ = 0;
    int bitmapsBefore_ = 0;
};

TEST_F(SphereJobTest, SynchronousRenderReturnsTheRedSphere) {
    const int generation = NextGeneration();
    HBITMAP bitmap = RenderSphereNow(kStartLevels, kRed, map_, view_);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(g_sphereGeneration.load(), generation);
    const Picture p = Read(bitmap);
    ASSERT_EQ(p.width, kWidth);
    ASSERT_EQ(p.height, kHeight);
    EXPECT_EQ(p.At(88, 95), kStartCentre);
    EXPECT_EQ(p.At(0, 0), kStartBackground);
    EXPECT_EQ(p.At(kWidth - 1, kHeight - 1), kStartBackground);
    // Buffer rows grow upward on the screen: the lit side is the upper right.
    EXPECT_GT(p.At(88 + 39, 95 + 39) >> 16, p.At(88 - 39, 95 - 39) >> 16);
    EXPECT_TRUE(platform::PumpUntilIdle());
    EXPECT_TRUE(Deliveries().empty());
    DeleteObject(bitmap);
}

TEST_F(SphereJobTest, SynchronousRenderAtEveryDepth) {
    for (int depth : {8, 15, 16, 24, 32}) {
        platform::display::SetDepth(depth);
        HBITMAP bitmap = RenderSphereNow(kStartLevels, kRed, map_, view_);
        ASSERT_NE(bitmap, nullptr) << depth;
        const Picture p = Read(bitmap);
        EXPECT_EQ(p.width, kWidth) << depth;
        EXPECT_EQ(p.height, kHeight) << depth;
        DeleteObject(bitmap);
        EXPECT_EQ(GdiLiveTotal(), gdiBefore_) << depth;
    }
}

TEST_F(SphereJobTest, PictureSizeCanChangeBetweenRenders) {
    // Renders of different sizes one after another each get a whole picture
    // of their own size.
    const auto small = MakeShadingMap(60, 50);
    const std::shared_ptr<const ShadingMap> maps[] = {map_, small, small, map_, map_};
    for (const auto& map : maps) {
        HBITMAP bitmap = RenderSphereNow(kStartLevels, kRed, map, view_);
        ASSERT_NE(bitmap, nullptr);
        const Picture p = Read(bitmap);
        ASSERT_EQ(p.width, map->width);
        ASSERT_EQ(p.height, map->height);
        const SphereGeometry g = SphereGeometryFor(map->width, map->height);
        EXPECT_EQ(p.At(g.cx, g.cy), kStartCentre) << map->width;
        EXPECT_EQ(p.At(map->width - 1, map->height - 1), kStartBackground) << map->width;
        DeleteObject(bitmap);
    }
}

TEST_F(SphereJobTest, AsynchronousJobPostsItsBitmap) {
    ASSERT_TRUE(StartSphereRender(kStartLevels, kRed, map_, view_, dialog_));
    ASSERT_TRUE(platform::PumpUntilIdle());
    ASSERT_EQ(Deliveries().size(), 1u);
    EXPECT_EQ(Deliveries()[0].hwnd, dialog_);
    // The job's generation rides along, so the receiver can refuse a late one.
    EXPECT_EQ(Deliveries()[0].lParam, LPARAM(g_sphereGeneration.load()));
    const Picture p = Read(DeliveredBitmap(0));
    ASSERT_EQ(p.width, kWidth);
    EXPECT_EQ(p.At(88, 95), kStartCentre);
    EXPECT_EQ(p.At(3, 3), kStartBackground);
    EXPECT_EQ(GdiLiveCount(GdiKind::Bitmap), bitmapsBefore_ + 1); // the receiver's
}

TEST_F(SphereJobTest, OvertakenJobDeliversNothingWhicheverFinishesFirst) {
    const int dark[3] = {0, 0, 0};
    for (bool olderFinishesFirst : {true, false}) {
        SCOPED_TRACE(olderFinishesFirst ? "older finishes first" : "newer finishes first");
        DeleteDelivered();
        const int older = StartHeld(dark);
        const int newer = StartHeld(kStartLevels);
        Gate::Instance().Release(olderFinishesFirst ? older : newer);
        ASSERT_TRUE(WaitForWorkersAtMost(1));
        Gate::Instance().Release(olderFinishesFirst ? newer : older);
        ASSERT_TRUE(platform::WaitForWorkers(10000));
        ASSERT_TRUE(platform::PumpUntilIdle());

        ASSERT_EQ(Deliveries().size(), 1u);
        EXPECT_EQ(Read(DeliveredBitmap(0)).At(88, 95), kStartCentre); // the newer job's
        EXPECT_EQ(GdiLiveCount(GdiKind::Bitmap), bitmapsBefore_ + 1);
        DeleteDelivered();
        EXPECT_EQ(GdiLiveTotal(), gdiBefore_);
    }
}

TEST_F(SphereJobTest, SynchronousRenderOvertakesARunningJob) {
    const int running = StartHeld();
    HBITMAP now = RenderSphereNow(kStartLevels, kRed, map_, view_);
    ASSERT_NE(now, nullptr);
    Gate::Instance().Release(running);
    ASSERT_TRUE(platform::WaitForWorkers(10000));
    ASSERT_TRUE(platform::PumpUntilIdle());
    EXPECT_TRUE(Deliveries().empty());
    EXPECT_EQ(GdiLiveCount(GdiKind::Bitmap), bitmapsBefore_ + 1);
    DeleteObject(now);
}

TEST_F(SphereJobTest, FailedPostDeletesTheBitmap) {
    const int job = StartHeld();
    ASSERT_TRUE(DestroyWindow(dialog_));
    Gate::Instance().Release(job);
    ASSERT_TRUE(platform::WaitForWorkers(10000));
    ASSERT_TRUE(platform::PumpUntilIdle());
    EXPECT_TRUE(Deliveries().empty());
    EXPECT_EQ(GdiLiveTotal(), gdiBefore_);
}

TEST_F(SphereJobTest, ViewGoneAbandonsTheJobQuietly) {
    // No context can be had for a destroyed view: the job must not reach the
    // conversion (which would end the process on a context of no depth).
    const int job = StartHeld();
    ASSERT_TRUE(DestroyWindow(view_));
    Gate::Instance().Release(job);
    ASSERT_TRUE(platform::WaitForWorkers(10000));
    ASSERT_TRUE(platform::PumpUntilIdle());
    EXPECT_TRUE(Deliveries().empty());
    EXPECT_EQ(GdiLiveTotal(), gdiBefore_);

    EXPECT_EQ(RenderSphereNow(kStartLevels, kRed, map_, view_), nullptr);
    EXPECT_EQ(GdiLiveTotal(), gdiBefore_);
}

TEST_F(SphereJobTest, FailedThreadStartFreesTheJob) {
    platform::FailNextThreadStarts(1);
    EXPECT_FALSE(StartSphereRender(kStartLevels, kRed, map_, view_, dialog_));
    EXPECT_EQ(map_.use_count(), 1); // the job's share went with it
    EXPECT_EQ(platform::RunningWorkerCount(), 0);
    ASSERT_TRUE(platform::PumpUntilIdle());
    EXPECT_TRUE(Deliveries().empty());
    EXPECT_EQ(GdiLiveTotal(), gdiBefore_);
}

TEST_F(SphereJobTest, MapOutlivesItsOwnerWhileAJobRuns) {
    // The map's owner (the view, in the program) goes away while a job that
    // rendering from its map is still held before its pixel loop.
    struct Owner {
        std::shared_ptr<const ShadingMap> map;
    };
    auto owner = std::make_unique<Owner>();
    owner->map = MakeShadingMap(kWidth, kHeight);
    std::weak_ptr<const ShadingMap> watch = owner->map;
    const int generation = NextGeneration();
    Gate::Instance().Hold(generation);
    ASSERT_TRUE(StartSphereRender(kStartLevels, kRed, owner->map, view_, dialog_));
    ASSERT_TRUE(Gate::Instance().WaitArrived(generation));

    owner.reset();
    EXPECT_FALSE(watch.expired()); // the job's share keeps it
    Gate::Instance().Release(generation);
    ASSERT_TRUE(platform::WaitForWorkers(10000));
    EXPECT_TRUE(watch.expired()); // and the job let it go when done
    ASSERT_TRUE(platform::PumpUntilIdle());
    ASSERT_EQ(Deliveries().size(), 1u);
    EXPECT_EQ(Read(DeliveredBitmap(0)).At(88, 95), kStartCentre);
}

TEST_F(SphereJobTest, JobsWithoutAFittingMapDeliverNothing) {
    EXPECT_EQ(RenderSphereProc(nullptr), 0u);
    EXPECT_EQ(RenderSphereNow(kStartLevels, kRed, nullptr, view_), nullptr);
    ASSERT_TRUE(StartSphereRender(kStartLevels, kRed, nullptr, view_, dialog_));

    // Records whose size disagrees with their map, or is empty; the
    // asynchronous ones are freed by the procedure.
    const int sizes[][2] = {{kWidth, kHeight + 1}, {kWidth - 1, kHeight}, {0, 0}, {-kWidth, -1}};
    for (const auto& size : sizes) {
        SphereJob job;
        FillSphereJob(job, kStartLevels, kRed, map_, view_);
        job.synchronous = 1;
        job.width = size[0];
        job.height = size[1];
        EXPECT_EQ(RenderSphereProc(&job), 0u);
        EXPECT_EQ(job.result, nullptr);

        auto* heapJob = new SphereJob(job);
        heapJob->synchronous = 0;
        heapJob->notifyWnd = dialog_;
        RenderSphereProc(heapJob);
    }
    EXPECT_EQ(map_.use_count(), 1);

    ASSERT_TRUE(platform::WaitForWorkers(10000));
    ASSERT_TRUE(platform::PumpUntilIdle());
    EXPECT_TRUE(Deliveries().empty());
    EXPECT_EQ(GdiLiveTotal(), gdiBefore_);
}

TEST_F(SphereJobTest, BurstOfJobsDeliversTheNewestPicture) {
    // Jobs run at once and deliver in whatever order they finish; an
    // overtaken one delivers nothing, the newest always does.
    SetSphereJobHook(nullptr);
    for (int i = 0; i < 12; ++i) {
        const int levels[3] = {i == 11 ? 75 : i * 5, 75, 75};
        ASSERT_TRUE(StartSphereRender(levels, kRed, map_, view_, dialog_));
        // Every new view asks for the power table again while jobs read it.
        BuildPowerTable();
    }
    ASSERT_TRUE(platform::WaitForWorkers(10000));
    ASSERT_TRUE(platform::PumpUntilIdle());
    int newest = 0;
    for (std::size_t i = 0; i < Deliveries().size(); ++i)
        newest += Read(DeliveredBitmap(i)).At(88, 95) == kStartCentre;
    EXPECT_EQ(newest, 1);
    EXPECT_EQ(GdiLiveCount(GdiKind::Bitmap), bitmapsBefore_ + int(Deliveries().size()));
}

// Both generation counters wrap the same, defined way: from the largest int
// to the smallest.
TEST(SphereGeneration, WrapsFromTheLargestIntToTheSmallest) {
    const int saved = g_sphereGeneration.load();
    g_sphereGeneration.store(INT_MAX);
    const int levels[3] = {0, 0, 0};
    SphereJob job;
    FillSphereJob(job, levels, 0, nullptr, nullptr);
    EXPECT_EQ(job.generation, INT_MIN);
    EXPECT_EQ(g_sphereGeneration.load(), INT_MIN);
    g_sphereGeneration.store(saved);
}

void PrintRecordedMessageBoxes() {
    for (const auto& box : platform::display::RecordedMessageBoxes())
        std::fprintf(stderr, "[box caption=<%s> type=%u]\n", box.caption.c_str(), box.type);
}

using SphereJobDeathTest = SphereJobTest;

TEST_F(SphereJobDeathTest, AWorkerMeetingAnUnsupportedDepthEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SetSphereJobHook(nullptr);
    EXPECT_EXIT(
        {
            std::atexit(PrintRecordedMessageBoxes);
            platform::display::SetDepth(4);
            StartSphereRender(kStartLevels, kRed, map_, view_, dialog_);
            platform::WaitForWorkers(10000);
            platform::PumpUntilIdle(10000);
            std::fprintf(stderr, "returned\n");
        },
        ::testing::ExitedWithCode(1), "\\[box caption=<Fatal Error> type=16\\]");
}

} // namespace
