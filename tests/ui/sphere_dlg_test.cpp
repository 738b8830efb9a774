// The sphere dialog driven through the input path on the off-screen display,
// hosted by a plain recording window that stands in for the main dialog (it
// is the application's main window, so it owns the dialog).

#include "ui/SphereDlg.h"

#include "platform/base/Workers.h"
#include "platform/core/Input.h"
#include "platform/core/Pump.h"
#include "platform/display/Display.h"
#include "platform/script/Driver.h"
#include "platform/script/Script.h"
#include "res/AppResources.h"
#include "res/ResourceIds.h"
#include "support/TestWindows.h"
#include "ui/ProgramTest.h"
#include "ui/SpherePicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using sphere_test::Expected;
using sphere_test::Shown;

CWinApp theApp("sphere_dlg_test");

constexpr PackedColor kTeal = RGB(30, 160, 140);

// --- The fixture ----------------------------------------------------------------------

// What the dialog keeps that the test may read.
class CTestSphereDlg : public CSphereDlg {
public:
    int Property() const { return m_property; }
    // The slider's position runs against the level: position = 100 - level, so the start level 75
    // sits at position 25 and a thumb at the top, position 0, means level 100.
    int SliderPos() const { return m_slider.GetPos(); }
    // What the dialog answered to each WM_QUERYNEWPALETTE; with
    // ignorePaletteQueries they do not reach it.
    std::vector<LRESULT> paletteAnswers;
    bool ignorePaletteQueries = false;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Returning before the base class keeps the dialog from realising its palette and also
        // leaves no entry in paletteAnswers. The palette test needs both to activate the dialog
        // while another palette stays in force.
        if (message == WM_QUERYNEWPALETTE && ignorePaletteQueries)
            return 0;
        const LRESULT result = CSphereDlg::WindowProc(message, wParam, lParam);
        if (message == WM_QUERYNEWPALETTE)
            paletteAnswers.push_back(result);
        return result;
    }
};

// SetUp makes the owner window and the dialog object, but no dialog window: that comes with the
// first Open() or a direct Create(). Tests then send keys and clicks through Do(), let them take
// effect with Wait(), and compare levels, render counts and pixels. TearDown takes everything
// apart and checks that no worker and no GDI object remains.
class SphereDlgTest : public testsupport::WindowTest, protected testsupport::ScriptSteps {
protected:
    void SetUp() override {
        RegisterAppResources();
        platform::display::SetDepth(32);
        WindowTest::SetUp();
        // Lets the windows see each pumped message before it is dispatched, as PumpUntil does by
        // hand. Dialog keys such as Enter and Escape depend on this step.
        platform::SetPreTranslateHook([](MSG& msg) { return bool(AfxPreTranslateWindows(&msg)); });
        ASSERT_TRUE(platform::PumpUntilIdle());
        owner_ = testsupport::MakeTopLevel({500, 400, 700, 500},
                                           WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU);
        // (The caption's font is made once, at the first caption painted.)
        ASSERT_TRUE(platform::PumpUntilIdle());
        // Taken with the owner up and its caption painted, but before the dialog exists, so that
        // whatever the dialog creates and fails to free shows as a difference in TearDown.
        gdiBaseline_ = GdiLiveTotal();
        ASSERT_TRUE(ownerWnd_.Attach(owner_));
        // Must be set before the dialog's window is created: Create() is given no parent, and the
        // dialog takes its owner from here. The owner is also where UM_SPHERECLOSED arrives and is
        // counted.
        theApp.m_pMainWnd = &ownerWnd_;
        dlg_ = std::make_unique<CTestSphereDlg>();
    }
    void TearDown() override {
        // The hook goes first, so that a job starting during the teardown no longer calls into the
        // test. The dialog goes next, while its owner and the main window pointer are still valid.
        SetSphereJobHook(nullptr);
        dlg_.reset();
        theApp.m_pMainWnd = nullptr;
        ownerWnd_.Detach();
        platform::SetPreTranslateHook({});
        WindowTest::TearDown();
        // Jobs can outlive the windows and may still hold bitmaps, so they have to finish, and the
        // messages they leave have to be pumped, before the GDI objects are counted.
        EXPECT_TRUE(platform::WaitForWorkers(10000));
        platform::PumpUntilIdle();
        EXPECT_EQ(platform::RunningWorkerCount(), 0);
        platform::display::SetDepth(32);
        EXPECT_EQ(GdiLiveTotal(), gdiBaseline_) << "GDI objects left behind";
    }

    // As the main dialog does it: the colour, the window, shown.
    void Open(PackedColor colour = kTeal) {
        // The colour has to be in the view before either branch, because both render from it. The
        // first call creates the window, which renders during creation; later calls find the
        // window still there, hidden, and start a job instead. Either way one Open() adds one to
        // the generation.
        dlg_->m_view.m_color = colour;
        if (dlg_->m_hWnd)
            dlg_->m_view.StartRender(dlg_->m_levels);
        else
            ASSERT_TRUE(dlg_->Create(IDD_SPHERE_DIALOG));
        dlg_->ShowWindow(SW_SHOW);
        Wait();
    }
    // Goes up by one with each render started and is not reset between tests, so tests compare it
    // with a value read beforehand and not with a fixed number.
    int Generation() const { return g_sphereGeneration.load(); }
    int Closed() const { return testsupport::CountOf(owner_, UM_SPHERECLOSED); }
    // The slider's thumb in the dialog's client coordinates.
    RECT Thumb() {
        // The control reports the thumb in its own client coordinates, while the script's clicks
        // are given in the dialog's. Mapping two points converts both corners of the rectangle.
        // The result is out of date once the slider moves, so read it again after each move.
        HWND slider = ::GetDlgItem(dlg_->m_hWnd, IDC_SPHERE_SLIDER);
        RECT r{};
        ::SendMessage(slider, TBM_GETTHUMBRECT, 0, LPARAM(&r));
        ::MapWindowPoints(slider, dlg_->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    static std::string At(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
    void ExpectPicture(const int (&levels)[3], PackedColor colour = kTeal) {
        EXPECT_EQ(Shown(dlg_->m_view), Expected(dlg_->m_view, colour, levels));
    }

    HWND owner_ = nullptr;
    CWnd ownerWnd_;
    std::unique_ptr<CTestSphereDlg> dlg_;
    int gdiBaseline_ = 0;
};

// --- First show -----------------------------------------------------------------------

class SphereDlgDepthTest : public SphereDlgTest, public testing::WithParamInterface<int> {};

TEST_P(SphereDlgDepthTest, FirstShowRendersAtOnceWithTheStartLevels) {
    // The depth has to change before Create(), since the first picture is made during creation and
    // must already suit the display.
    platform::display::SetDepth(GetParam());
    const int before = Generation();
    dlg_->m_view.m_color = kTeal;
    ASSERT_TRUE(dlg_->Create(IDD_SPHERE_DIALOG));
    // Created hidden, with the picture already made on this thread.
    EXPECT_FALSE(dlg_->IsWindowVisible());
    EXPECT_NE(dlg_->m_view.m_bitmap, nullptr);
    EXPECT_EQ(Generation(), before + 1);
    EXPECT_EQ(::GetParent(dlg_->m_hWnd), owner_);
    dlg_->ShowWindow(SW_SHOW);
    Wait();
    EXPECT_EQ(Generation(), before + 1) << "showing renders nothing more";

    const int start[3] = {75, 75, 75};
    EXPECT_EQ(std::vector<int>(dlg_->m_levels, dlg_->m_levels + 3),
              std::vector<int>(start, start + 3));
    EXPECT_EQ(dlg_->SliderPos(), 25);
    EXPECT_EQ(dlg_->Property(), kSphereLighting);
    HWND combo = ::GetDlgItem(dlg_->m_hWnd, IDC_SPHERE_PROPERTY);
    // CB_GETLBTEXT is told no buffer size. The longest name, "Phong Highlight", needs 15
    // characters and the terminator, well within 32.
    char text[32] = "";
    EXPECT_EQ(::SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
    const char* names[3] = {"Lighting", "Background", "Phong Highlight"};
    ASSERT_EQ(::SendMessage(combo, CB_GETCOUNT, 0, 0), 3);
    for (int i = 0; i < 3; ++i) {
        ::SendMessage(combo, CB_GETLBTEXT, i, LPARAM(text));
        EXPECT_STREQ(text, names[i]);
    }
    HWND slider = ::GetDlgItem(dlg_->m_hWnd, IDC_SPHERE_SLIDER);
    EXPECT_EQ(::SendMessage(slider, TBM_GETRANGEMIN, 0, 0), 0);
    EXPECT_EQ(::SendMessage(slider, TBM_GETRANGEMAX, 0, 0), 100);
    EXPECT_EQ(::SendMessage(slider, TBM_GETPAGESIZE, 0, 0), 10);
    // The keyboard tests rely on this: after Open() they send "key up" and the like without first
    // giving the slider the focus.
    EXPECT_EQ(::GetFocus(), slider);

    ExpectPicture(start);
    {
        // The depth in the name keeps the three runs from overwriting each other's picture. The
        // file is only written here; the check is the pixel comparison above.
        const std::string file = "/tmp/tintara_sphere_" + std::to_string(GetParam()) + ".png";
        Do("shot ViverEverar \"" + file + "\"");
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, SphereDlgDepthTest, testing::Values(32, 16, 8));

// --- The slider -----------------------------------------------------------------------

TEST_F(SphereDlgTest, EachKeyboardStepRendersOnce) {
    Open();
    // Each row starts from the level the row before left, so the order matters. Up and left lower
    // the position and raise the level: from 75, "up" moves position 25 to 24 and gives 76. Page
    // keys move by 10, home and end go to 100 and 0. The second "end" and the "pagedown" after it
    // find the level at 0 already and must not render.
    struct Step {
        const char* key;
        int level; // of Lighting afterwards
    } steps[] = {
        {"up", 76},   {"down", 75},   {"down", 74},     {"right", 73},
        {"left", 74}, {"pageup", 84}, {"pagedown", 74}, {"home", 100},
        {"end", 0},   {"end", 0},     {"pagedown", 0},  {"pageup", 10},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        const int before = Generation();
        const int old = dlg_->m_levels[kSphereLighting];
        Do(std::string("key ") + step.key);
        Wait();
        EXPECT_EQ(dlg_->m_levels[kSphereLighting], step.level);
        EXPECT_EQ(dlg_->SliderPos(), 100 - step.level);
        EXPECT_EQ(Generation() - before, step.level != old ? 1 : 0);
        // The picture installed is the one from the newest render, not an earlier one that
        // happened to finish.
        EXPECT_EQ(dlg_->m_view.m_generation, Generation());
    }
    const int levels[3] = {10, 75, 75};
    ExpectPicture(levels);
    EXPECT_EQ(Closed(), 0);
}

TEST_F(SphereDlgTest, MouseDragAndChannelClickRenderTheNewLevel) {
    Open();
    // A drag past the top end: the level follows the thumb to 100.
    RECT thumb = Thumb();
    const int x = (thumb.left + thumb.right) / 2, y = (thumb.top + thumb.bottom) / 2;
    RECT slider;
    ::GetWindowRect(::GetDlgItem(dlg_->m_hWnd, IDC_SPHERE_SLIDER), &slider);
    ::MapWindowPoints(nullptr, dlg_->m_hWnd, reinterpret_cast<POINT*>(&slider), 2);
    // The end point is one pixel inside the slider's top edge, beyond the thumb's travel, so the
    // position stops at 0 and the level at 100. The renders are not counted here, because a drag
    // may pass through several levels on its way.
    Do("drag ViverEverar 0 " + At(x, y) + " " + At(x, slider.top + 1) + " 12");
    Wait();
    EXPECT_EQ(dlg_->m_levels[kSphereLighting], 100);
    EXPECT_EQ(dlg_->SliderPos(), 0);
    const int top[3] = {100, 75, 75};
    ExpectPicture(top);

    // A click on the channel below the thumb pages down by 10: one render.
    const int before = Generation();
    // The drag moved the thumb to the top, so its old rectangle no longer tells where the channel
    // is free. Eight pixels under the new one lies on the channel: position 0 pages to 10, which
    // is level 90.
    thumb = Thumb();
    Do("click ViverEverar 0 " + At(x, thumb.bottom + 8));
    Wait();
    EXPECT_EQ(dlg_->m_levels[kSphereLighting], 90);
    EXPECT_EQ(Generation() - before, 1);
    const int paged[3] = {90, 75, 75};
    ExpectPicture(paged);
}

TEST_F(SphereDlgTest, PropertySwitchesMoveTheThumbAndRenderNothing) {
    Open();
    Do("key down"); // Lighting 74
    Wait();
    HWND combo = ::GetDlgItem(dlg_->m_hWnd, IDC_SPHERE_PROPERTY);
    // The thumb expected for each property is 100 minus that property's own level: 26 for Lighting
    // at 74, 25 for the two still at 75.
    struct Switch {
        int property;
        int thumb;
    } switches[] = {{kSphereBackground, 25}, {kSpherePhongHighlight, 25}, {kSphereLighting, 26}};
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.property);
        const int before = Generation();
        // Through the keyboard on the combobox, as the user would: Tab to it,
        // then the arrow (a drop-down list changes its choice in place).
        ::SetFocus(combo);
        const int current = dlg_->Property();
        // Lighting to Background and Background to Phong Highlight each give one step, sent as
        // "key down". Phong Highlight back to Lighting gives (0 - 2 + 3) % 3 = 1, sent as "key
        // up", and the second loop adds the 2 - 0 - 1 = 1 press still missing.
        const int steps = (s.property - current + 3) % 3;
        for (int i = 0; i < steps; ++i)
            Do(s.property > current ? "key down" : "key up");
        if (s.property < current)
            for (int i = 0; i < current - s.property - 1; ++i)
                Do("key up");
        Wait();
        EXPECT_EQ(dlg_->Property(), s.property);
        EXPECT_EQ(dlg_->SliderPos(), s.thumb);
        // Moving the thumb to the other property's level is not a change of level, so it must not
        // start a render.
        EXPECT_EQ(Generation(), before);
    }
    const int levels[3] = {74, 75, 75};
    EXPECT_EQ(std::vector<int>(dlg_->m_levels, dlg_->m_levels + 3),
              std::vector<int>(levels, levels + 3));
}

TEST_F(SphereDlgTest, BackgroundGoesWhiteAtTheTopAndBlackAtTheBottom) {
    Open();
    HWND combo = ::GetDlgItem(dlg_->m_hWnd, IDC_SPHERE_PROPERTY);
    ::SetFocus(combo);
    Do("key down");
    Wait();
    ASSERT_EQ(dlg_->Property(), kSphereBackground);
    ::SetFocus(::GetDlgItem(dlg_->m_hWnd, IDC_SPHERE_SLIDER));
    struct End {
        const char* key;
        std::uint32_t background;
        int level;
    } ends[] = {{"home", 0xFFFFFF, 100}, {"end", 0x000000, 0}};
    for (const End& end : ends) {
        SCOPED_TRACE(end.key);
        Do(std::string("key ") + end.key);
        Wait();
        EXPECT_EQ(dlg_->m_levels[kSphereBackground], end.level);
        const int levels[3] = {75, end.level, 75};
        const auto shown = Shown(dlg_->m_view);
        EXPECT_EQ(shown, Expected(dlg_->m_view, kTeal, levels));
        // The first pixel is a corner of the picture, outside the sphere, and so shows the plain
        // background.
        EXPECT_EQ(shown.front(), end.background);
        // The sphere itself is that of the start levels.
        const int start[3] = {75, 75, 75};
        const auto startPicture = Expected(dlg_->m_view, kTeal, start);
        const auto& words = dlg_->m_view.m_shadingMap->words;
        // The shading map and the pictures share one index per pixel. Entries of 0xFFFF are
        // background, which is meant to differ from the start picture, so only the others are
        // compared.
        for (std::size_t i = 0; i < words.size(); ++i)
            if (words[i] != 0xFFFF) {
                // ASSERT ends the test at the first wrong pixel; EXPECT would report every one of
                // them.
                ASSERT_EQ(shown[i], startPicture[i]) << i;
            }
    }
}

// --- Closing ----------------------------------------------------------------------------

TEST_F(SphereDlgTest, EveryClosePathPostsOneClosedMessageAndOnlyHides) {
    struct Path {
        const char* name;
        std::string line; // empty: the close box
    } paths[] = {
        {"Close button", "click ViverEverar 1"},
        {"Enter", "key enter"},
        {"Escape", "key escape"},
        {"close box", ""},
        {"Alt+F4", "key alt+f4"},
    };
    // Runs on through all the paths, because the owner's record is not cleared between them: the
    // first close expects 1, the fifth expects 5.
    int closed = 0;
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        Open();
        ASSERT_TRUE(dlg_->IsWindowVisible());
        HWND window = dlg_->m_hWnd;
        if (path.line.empty()) {
            RECT r;
            ::GetWindowRect(window, &r);
            // The close box acts on the release, so both press and release are injected at the
            // same point, given in screen coordinates from the window's top right corner.
            platform::InjectMouseButton({r.right - 13, r.top + 12}, platform::MouseButton::Left,
                                        true);
            platform::InjectMouseButton({r.right - 13, r.top + 12}, platform::MouseButton::Left,
                                        false);
        } else {
            Do(path.line);
        }
        Wait();
        EXPECT_EQ(Closed(), ++closed);
        const auto* last = testsupport::LastOf(owner_, UM_SPHERECLOSED);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->wParam, 0u);
        EXPECT_EQ(last->lParam, 0);
        EXPECT_FALSE(dlg_->IsWindowVisible());
        // The same window and its picture must survive the close, since the next Open() in this
        // loop shows them again without calling Create().
        EXPECT_EQ(dlg_->m_hWnd, window);
        EXPECT_TRUE(::IsWindow(window));
        EXPECT_NE(dlg_->m_view.m_bitmap, nullptr);
        // Closing a closed dialog says nothing more.
        ::SendMessage(window, WM_CLOSE, 0, 0);
        Wait();
        EXPECT_EQ(Closed(), closed);
    }
}

TEST_F(SphereDlgTest, ReopeningKeepsLevelsAndPropertyAndRendersTheNewColour) {
    Open();
    HWND combo = ::GetDlgItem(dlg_->m_hWnd, IDC_SPHERE_PROPERTY);
    ::SetFocus(combo);
    Do("key down");
    Do("key down"); // Phong Highlight
    Wait();
    ::SetFocus(::GetDlgItem(dlg_->m_hWnd, IDC_SPHERE_SLIDER));
    Do("key pageup");
    Wait();
    Do("key escape");
    Wait();
    ASSERT_FALSE(dlg_->IsWindowVisible());

    // Read after the page key's own render, so that the difference below counts only the
    // reopening.
    const int before = Generation();
    Open(RGB(200, 40, 90));
    EXPECT_EQ(Generation(), before + 1);
    EXPECT_EQ(dlg_->Property(), kSpherePhongHighlight);
    EXPECT_EQ(dlg_->SliderPos(), 15);
    const int levels[3] = {75, 75, 85};
    EXPECT_EQ(std::vector<int>(dlg_->m_levels, dlg_->m_levels + 3),
              std::vector<int>(levels, levels + 3));
    ExpectPicture(levels, RGB(200, 40, 90));
}

// A key moves the slider and the dialog is closed before the slider
// repaints: the level was stored at the key, so reopening renders once.
TEST_F(SphereDlgTest, AKeyJustBeforeClosingStoresItsLevel) {
    Open();
    const int before = Generation();
    // There is deliberately no Wait() between the two keys: it would let the slider repaint before
    // the dialog closes, and the case under test would not arise.
    Do("key pageup");
    Do("key escape");
    Wait();
    ASSERT_FALSE(dlg_->IsWindowVisible());
    EXPECT_EQ(dlg_->m_levels[kSphereLighting], 85);
    EXPECT_EQ(Generation(), before + 1);
    Open(RGB(200, 40, 90));
    EXPECT_EQ(Generation(), before + 2) << "reopening renders once";
    const int levels[3] = {85, 75, 75};
    ExpectPicture(levels, RGB(200, 40, 90));
}

// --- Pictures from the jobs -------------------------------------------------------------

TEST_F(SphereDlgTest, PictureArrivingWhileHiddenIsInstalled) {
    Open();
    Do("key escape");
    Wait();
    ASSERT_FALSE(dlg_->IsWindowVisible());
    dlg_->m_view.m_color = RGB(250, 200, 0);
    dlg_->m_view.StartRender(dlg_->m_levels);
    ASSERT_TRUE(platform::WaitForWorkers(10000));
    // The job has ended, but its picture is still a message in the queue, so this is the old
    // bitmap. The Wait() after it delivers the message and the view swaps bitmaps, although the
    // dialog is hidden.
    HBITMAP shownBefore = dlg_->m_view.m_bitmap;
    Wait();
    EXPECT_NE(dlg_->m_view.m_bitmap, shownBefore);
    EXPECT_EQ(dlg_->m_view.m_generation, Generation());
    dlg_->ShowWindow(SW_SHOW); // as the main dialog does, with no new render
    Wait();
    const int start[3] = {75, 75, 75};
    ExpectPicture(start, RGB(250, 200, 0));
}

// Jobs hold at their start until the test lets them go, and record their
// Lighting levels.
std::atomic<int> g_held{0};
std::atomic<bool> g_release{true};
std::mutex g_levelsMutex;
// Written by the job threads and read by the test, so touch it only with g_levelsMutex held.
std::vector<int> g_jobLevels;
void HoldJob(const SphereJob& job) {
    {
        std::lock_guard lock(g_levelsMutex);
        g_jobLevels.push_back(job.lightingLevel);
    }
    // Counted after the level is recorded and before the hold: once a test sees the count rise,
    // the level is in the list and the job is under way. The count does not fall when a job is let
    // go, so tests compare it with an earlier reading.
    ++g_held;
    while (!g_release.load())
        std::this_thread::yield();
}

// One turn of the application's loop at a time, until `done`.
template <class Done> void PumpUntil(Done done) {
    // The limit on turns makes a condition that never comes true fail the test instead of hanging
    // it. WaitForWorkers cannot serve in its place while jobs are held, since they do not end
    // until g_release is set.
    for (int turns = 0; !done() && turns < 1000000; ++turns) {
        MSG msg;
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            std::this_thread::yield();
            continue;
        }
        if (!AfxPreTranslateWindows(&msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    ASSERT_TRUE(done());
}

class SphereDlgJobTest : public SphereDlgTest {
protected:
    void SetUp() override {
        SphereDlgTest::SetUp();
        // These globals outlive a test, so they are reset before the hook is installed and a job
        // can read them.
        g_held = 0;
        g_release = true;
        ClearJobLevels();
        SetSphereJobHook(&HoldJob);
    }
    void TearDown() override {
        // Must come before the base TearDown, which waits for the workers. A test that stopped at
        // a failed ASSERT may have left g_release false, and its jobs would then spin on.
        g_release = true;
        SphereDlgTest::TearDown();
    }
    static void ClearJobLevels() {
        std::lock_guard lock(g_levelsMutex);
        g_jobLevels.clear();
    }
    static std::vector<int> JobLevels() {
        // Returns a copy made under the lock, so the caller can go through it while jobs still add
        // to the list.
        std::lock_guard lock(g_levelsMutex);
        return g_jobLevels;
    }
};

TEST_F(SphereDlgJobTest, DraggingRendersEachNewLevelOnce) {
    Open();
    ClearJobLevels();
    const RECT thumb = Thumb();
    const int x = (thumb.left + thumb.right) / 2, y = (thumb.top + thumb.bottom) / 2;
    RECT slider;
    ::GetWindowRect(::GetDlgItem(dlg_->m_hWnd, IDC_SPHERE_SLIDER), &slider);
    ::MapWindowPoints(nullptr, dlg_->m_hWnd, reinterpret_cast<POINT*>(&slider), 2);
    Do("drag ViverEverar 0 " + At(x, y) + " " + At(x, slider.bottom - 1) + " 15");
    Wait();
    const auto levels = JobLevels();
    // How many levels a drag passes through is left open; what counts is that they fall strictly
    // from 75 and end at 0. A level rendered twice, say 60 and 60 again, fails the comparison in
    // the loop.
    ASSERT_GE(levels.size(), 2u);
    EXPECT_EQ(levels.back(), 0);
    int previous = 75;
    for (int level : levels) {
        EXPECT_LT(level, previous) << "a render for an unchanged level, or the wrong way";
        previous = level;
    }
    const int bottom[3] = {0, 75, 75};
    ExpectPicture(bottom);
}

// The slider's job finishes while current and posts its picture; before the
// message is dispatched a newer picture is made on this thread. The late one
// is refused and deleted.
TEST_F(SphereDlgJobTest, LatePictureDoesNotReplaceANewerOne) {
    Open();
    // Set only after Open(), so that the first picture is not held up.
    g_release = false;
    const int before = g_held.load();
    Do("key up");
    PumpUntil([&] { return g_held.load() > before; });
    g_release = true;
    ASSERT_TRUE(platform::WaitForWorkers(10000));
    MSG peek;
    // PM_NOREMOVE shows that the picture is waiting without delivering it. Were it delivered here,
    // there would be no late picture left to refuse.
    ASSERT_TRUE(PeekMessage(&peek, dlg_->m_hWnd, UM_SPHEREREADY, UM_SPHEREREADY, PM_NOREMOVE));

    const int newer[3] = {50, 20, 90};
    dlg_->m_view.RenderNow(newer);
    HBITMAP fresh = dlg_->m_view.m_bitmap;
    // Both the fresh picture and the late one, still in its message, are alive at this point.
    // Refusing the late one must therefore bring the total down by exactly one.
    const int live = GdiLiveTotal();
    Wait();
    EXPECT_EQ(dlg_->m_view.m_bitmap, fresh);
    EXPECT_EQ(GdiLiveTotal(), live - 1) << "the late picture is deleted";
    ExpectPicture(newer);
}

TEST_F(SphereDlgTest, PicturesStillQueuedAreFreedWithTheWindow) {
    Open();
    dlg_->m_view.StartRender(dlg_->m_levels);
    ASSERT_TRUE(platform::WaitForWorkers(10000));
    // Posted, not yet delivered: the dialog goes now.
    MSG peek;
    ASSERT_TRUE(PeekMessage(&peek, dlg_->m_hWnd, UM_SPHEREREADY, UM_SPHEREREADY, PM_NOREMOVE));
    // Counted while two of the dialog's bitmaps exist, the one on show and the one in the queued
    // message. Once the window is gone nobody receives that message, so its bitmap has to be freed
    // along with the window.
    const int bitmaps = GdiLiveCount(GdiKind::Bitmap);
    dlg_.reset();
    EXPECT_EQ(GdiLiveCount(GdiKind::Bitmap), bitmaps - 2) << "the queued picture and the shown one";
}

TEST_F(SphereDlgJobTest, OwnerDestroyedWhileJobsRunLeavesNothing) {
    Open();
    g_release = false;
    const int before = g_held.load();
    for (int i = 0; i < 4; ++i)
        dlg_->m_view.StartRender(dlg_->m_levels);
    Do("key pageup");
    // Four direct renders and one from the page key make five jobs, all held at once. A new render
    // thus does not wait for the earlier ones to end.
    PumpUntil([&] { return g_held.load() == before + 5; });
    // Every job is past its start, reading the shading map, when the windows
    // go.
    ::DestroyWindow(owner_);
    // Destroying the owner takes the owned dialog window with it, while the dialog object lives on
    // until TearDown. The jobs are let go only after this, so each one finishes with no window
    // left to take its picture.
    EXPECT_EQ(dlg_->m_hWnd, nullptr);
    g_release = true;
    ASSERT_TRUE(platform::WaitForWorkers(10000));
    Wait();
    EXPECT_EQ(platform::RunningWorkerCount(), 0);
    // TearDown counts the GDI objects.
}

// --- Palette ------------------------------------------------------------------------------

// Another window takes the system palette over, in the foreground.
HPALETTE TakePaletteOver(HWND other) {
    LOGPALETTE lp;
    lp.palNumEntries = 200;
    // Red equals the index, so all 200 entries differ. The blue value wraps at 256: index 37 gives
    // 259, stored as 3.
    for (int i = 0; i < 200; ++i)
        lp.palPalEntry[i] = PALETTEENTRY{BYTE(i), BYTE(255 - i), BYTE(7 * i), 0};
    HPALETTE foreign = CreatePalette(&lp);
    ::SetActiveWindow(other);
    HDC dc = GetDC(other);
    // FALSE asks for a foreground palette, and the window was made active just before, so
    // realising it takes over system palette entries.
    HPALETTE old = SelectPalette(dc, foreign, FALSE);
    EXPECT_GT(RealizePalette(dc), 0u);
    // The old palette goes back in before the DC is released, so the new one is no longer selected
    // anywhere when the caller, who owns it, deletes it.
    SelectPalette(dc, old, TRUE);
    ReleaseDC(other, dc);
    return foreign;
}

TEST_F(SphereDlgTest, PaletteMessagesRealiseTheHalftonePalette) {
    platform::display::SetDepth(8);
    Open();
    const int start[3] = {75, 75, 75};
    ExpectPicture(start);
    HWND other = testsupport::MakeTopLevel({0, 0, 20, 20});
    HPALETTE foreign = TakePaletteOver(other);
    Wait();

    // Activation asks the dialog; it realises the halftone palette again.
    dlg_->paletteAnswers.clear();
    platform::InjectActivation(dlg_->m_hWnd);
    Wait();
    ASSERT_EQ(dlg_->paletteAnswers.size(), 1u);
    EXPECT_GT(dlg_->paletteAnswers[0], 0);
    EXPECT_EQ(::SendMessage(dlg_->m_hWnd, WM_QUERYNEWPALETTE, 0, 0), 0) << "nothing left to remap";

    // The palette taken over again while the dialog, active, does not
    // answer: a change made by the dialog itself leaves it as it is; one
    // made by another window makes the dialog realise.
    struct Case {
        bool byOther;
        bool workLeft;
    } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byOther);
        DeleteObject(TakePaletteOver(other));
        dlg_->ignorePaletteQueries = true;
        platform::InjectActivation(dlg_->m_hWnd);
        Wait();
        dlg_->ignorePaletteQueries = false;
        ::SendMessage(dlg_->m_hWnd, WM_PALETTECHANGED, WPARAM(c.byOther ? other : dlg_->m_hWnd), 0);
        // The query serves as the probe: its answer is above 0 only if the dialog had not realised
        // its palette yet.
        EXPECT_EQ(::SendMessage(dlg_->m_hWnd, WM_QUERYNEWPALETTE, 0, 0) > 0, c.workLeft);
    }
    DeleteObject(foreign);
}

} // namespace
