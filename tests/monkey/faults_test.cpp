// Failures injected while the program runs: a worker thread that does not
// start, a post that fails, a bitmap that cannot be made, pixel memory that
// cannot be had. For each, and for each kind of job (the strip re-rendered
// after a pick on the plane, the plane after a pick on the strip, the sphere
// after a lighting change), the pictures shown stay exactly as they were
// (but for a bitmap that cannot be made, the sphere's also when its pixel
// memory fails: the job still reports, and the control shows its empty
// picture), no window or message box appears, the
// next pick without the failure shows a new picture, and nothing is left
// behind. And the sphere dialog closed while
// posts fail can still be shown again.
#include "Monkey.h"

#include "platform/base/Workers.h"
#include "platform/core/Metrics.h"
#include "platform/core/Window.h"
#include "platform/display/Display.h"
#include "platform/gdi/BitmapTakeover.h"
#include "platform/gdi/Gdi.h"
#include "platform/script/Driver.h"
#include "platform/script/Script.h"
#include "support/GdiTest.h"
#include "ui/DisplayDepth.h"
#include "ui/ProgramTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

CExplorerApp theApp;

namespace {

// More failures than one pick and its wait can use up; disarmed afterwards.
constexpr int kMany = 1000;

struct Failure {
    const char* name;
    void (*arm)(int count);
    bool empties; // the job reports without a bitmap: the empty picture
};
constexpr Failure kFailures[] = {
    {"thread start", platform::FailNextThreadStarts, false},
    {"post", platform::FailNextPosts, false},
    {"bitmap", platform::FailNextBitmapCreations, true},
    {"pixel memory", platform::FailNextPixelAllocations, false},
};

enum class Job { Strip, Plane, Sphere };
constexpr std::pair<Job, const char*> kJobs[] = {
    {Job::Strip, "strip"}, {Job::Plane, "plane"}, {Job::Sphere, "sphere"}};

// A picture as shown: its handle and its pixels.
struct Picture {
    HBITMAP handle = nullptr;
    std::vector<std::uint32_t> pixels;
    bool operator==(const Picture&) const = default;
};

class Faults : public testsupport::ProgramTest, protected testsupport::ScriptSteps {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ASSERT_TRUE(CreateMainDialog());
        Do("wait");
        Do("click Tintara " + std::to_string(IDC_SHOW_SPHERE));
        Do("wait");
        ASSERT_TRUE(dlg_->m_sphereDlg.IsWindowVisible());
        // Beside the main dialog, so that clicks on the strip reach it: the
        // main dialog (centred on the screen) goes to the left edge first.
        RECT main{}, sphere{};
        ::SetWindowPos(dlg_->m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::GetWindowRect(dlg_->m_hWnd, &main);
        ::GetWindowRect(dlg_->m_sphereDlg.m_hWnd, &sphere);
        const int w = sphere.right - sphere.left, h = sphere.bottom - sphere.top;
        ASSERT_LE(main.right + w, ::GetSystemMetrics(SM_CXSCREEN));
        ::MoveWindow(dlg_->m_sphereDlg.m_hWnd, main.right, 0, w, h, TRUE);
        Do("wait");
    }
    void TearDown() override {
        for (const Failure& f : kFailures)
            f.arm(0);
        ProgramTest::TearDown();
    }

    HBITMAP Shown(Job job) const {
        switch (job) {
        case Job::Strip:
            return dlg_->m_explorer.m_strip.m_bitmap;
        case Job::Plane:
            return dlg_->m_explorer.m_plane.m_bitmap;
        case Job::Sphere:
            break;
        }
        return dlg_->m_sphereDlg.m_view.m_bitmap;
    }
    Picture Take(Job job) const { return {Shown(job), gdisupport::Pixels(Shown(job))}; }

    // Starts one job of the kind as a user would, each time somewhere else:
    // a click on the plane (a new strip), on the strip (a new plane), or on
    // the sphere dialog's slider away from its thumb (a new sphere).
    void Start(Job job) {
        ++picks_;
        switch (job) {
        case Job::Strip:
            Do("click Tintara " + std::to_string(IDC_PLANE) + " " +
               std::to_string(20 + 37 * (picks_ % 5)) + " " +
               std::to_string(30 + 23 * (picks_ % 7)));
            break;
        case Job::Plane:
            Do("click Tintara " + std::to_string(IDC_STRIP) + " 9 " +
               std::to_string(15 + 29 * (picks_ % 6)));
            break;
        case Job::Sphere: {
            const HWND slider = ::GetDlgItem(dlg_->m_sphereDlg.m_hWnd, IDC_SPHERE_SLIDER);
            RECT rc{};
            ::GetClientRect(slider, &rc);
            // A page toward the end chosen for the case (the lighting level,
            // chosen, is 100 - the thumb's position).
            Do("click ViverEverar " + std::to_string(IDC_SPHERE_SLIDER) + " " +
               std::to_string(rc.right / 2) + " " +
               std::to_string(sphereDown_ ? rc.bottom - 4 : 4));
            break;
        }
        }
        Do("wait");
    }

    int picks_ = 0;
    // The lighting goes down a page at each sphere job of a case while it
    // has room for the case's three, else up.
    bool sphereDown_ = true;
};

TEST_F(Faults, AFailedJobLeavesNoTraceAndTheNextOneShowsANewPicture) {
    for (const auto& [job, jobName] : kJobs)
        for (const Failure& failure : kFailures) {
            SCOPED_TRACE(std::string(failure.name) + " failing for a " + jobName + " job");
            sphereDown_ = dlg_->m_sphereDlg.m_levels[kSphereLighting] >= 40;
            Start(job);
            const Picture before = Take(job);
            ASSERT_NE(before.handle, nullptr);
            const int gdi = GdiLiveTotal();
            const int windows = monkey::LiveWindowCount();
            const std::size_t boxes = platform::display::RecordedMessageBoxes().size();

            failure.arm(kMany);
            Start(job);
            failure.arm(0);
            // The sphere job's picture buffer is its own memory: failing
            // pixel memory reaches it only at its bitmap.
            const bool empties =
                failure.empties ||
                (job == Job::Sphere && failure.arm == platform::FailNextPixelAllocations);
            if (empties)
                EXPECT_EQ(Shown(job), nullptr) << "no empty picture";
            else
                EXPECT_EQ(Take(job), before) << "the picture changed";
            EXPECT_EQ(monkey::LiveWindowCount(), windows);
            EXPECT_EQ(platform::display::RecordedMessageBoxes().size(), boxes);
            EXPECT_EQ(platform::RunningWorkerCount(), 0);

            Start(job);
            const Picture after = Take(job);
            ASSERT_NE(after.handle, nullptr);
            EXPECT_NE(after.pixels, before.pixels) << "no new picture";
            // The swatch may have lost its bitmap to the failure and made it
            // again since: the count is back where it was.
            EXPECT_EQ(GdiLiveTotal(), gdi) << "GDI objects left behind";
            EXPECT_EQ(monkey::LiveWindowCount(), windows);
        }
}

} // namespace

// The sphere dialog closed while posts fail: "Show Sphere" comes back all
// the same (the dialog tells its owner), and shows the sphere again.
TEST_F(Faults, TheSphereDialogClosedWhilePostsFailCanBeShownAgain) {
    auto exactlyOne = [this] {
        return dlg_->m_sphereDlg.IsWindowVisible() !=
               bool(dlg_->m_showSphereButton.IsWindowEnabled());
    };
    ASSERT_TRUE(exactlyOne());
    platform::FailNextPosts(kMany);
    Do("click ViverEverar 0 5 5");
    Do("key escape");
    Do("wait");
    platform::FailNextPosts(0);
    EXPECT_FALSE(dlg_->m_sphereDlg.IsWindowVisible());
    EXPECT_TRUE(exactlyOne());
    Do("click Tintara " + std::to_string(IDC_SHOW_SPHERE));
    Do("wait");
    EXPECT_TRUE(dlg_->m_sphereDlg.IsWindowVisible());
    EXPECT_TRUE(exactlyOne());
}

// The hooks themselves: each fails exactly the next n calls, from any
// thread, and a failure takes nothing from the caller (a failed post queues
// nothing, a failed take-over leaves the image with its owner).
TEST_F(Faults, EachHookFailsTheNextCallsAndNoMore) {
    HDC screen = ::GetDC(nullptr);
    auto post = [this] { return ::PostMessage(dlg_->m_hWnd, WM_NULL, 0, 0) != FALSE; };
    auto bitmap = [screen] {
        HBITMAP b = ::CreateCompatibleBitmap(screen, 64, 64);
        ::DeleteObject(b);
        return b != nullptr;
    };
    const struct {
        const char* name;
        void (*arm)(int);
        std::function<bool()> call;
    } cases[] = {
        {"post", platform::FailNextPosts, post},
        {"bitmap", platform::FailNextBitmapCreations, bitmap},
        {"pixel memory", platform::FailNextPixelAllocations, bitmap},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arm(2);
        bool results[3] = {};
        std::thread([&] { results[0] = c.call(); }).join();
        results[1] = c.call();
        results[2] = c.call();
        EXPECT_FALSE(results[0]);
        EXPECT_FALSE(results[1]);
        EXPECT_TRUE(results[2]);
    }
    // One WM_NULL queued: the post that succeeded.
    MSG m;
    int queued = 0;
    while (::PeekMessage(&m, dlg_->m_hWnd, WM_NULL, WM_NULL, PM_REMOVE))
        ++queued;
    EXPECT_EQ(queued, 1);

    platform::gdi::OwnedPixels image;
    ASSERT_TRUE(image.Resize(16 * 16));
    for (std::size_t i = 0; i < image.size(); ++i)
        image.data()[i] = std::uint32_t(i * 0x010203);
    platform::FailNextBitmapCreations(1);
    EXPECT_EQ(platform::gdi::CreateBitmapFromOwnedPixels(screen, 16, 16, image), nullptr);
    ASSERT_EQ(image.size(), 16u * 16u);
    for (std::size_t i = 0; i < image.size(); ++i)
        ASSERT_EQ(image.data()[i], std::uint32_t(i * 0x010203));
    platform::FailNextPixelAllocations(1);
    EXPECT_FALSE(image.Resize(64 * 64));
    ::ReleaseDC(nullptr, screen);
}
