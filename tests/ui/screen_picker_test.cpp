// The Eyedropper end to end on the off-screen display: picking a pixel of
// the sphere picture and of the desktop, cancelling, and the magnifier
// following the pointer. The picking loop is modal, so each test's steps run
// one at a time from inside it, each when the program falls idle.
#include "ui/ExplorerApp.h"
#include "ui/ExplorerDlg.h"
#include "ui/ScreenPicker.h"

#include "platform/base/Workers.h"
#include "platform/core/Internal.h"
#include "platform/core/Pump.h"
#include "platform/display/Display.h"
#include "res/AppResources.h"
#include "res/ResourceIds.h"
#include "support/TestWindows.h"
#include "ui/ProgramTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

CExplorerApp theApp;

std::string Text(HWND hwnd) {
    char buffer[64] = {};
    ::GetWindowText(hwnd, buffer, sizeof buffer);
    return buffer;
}

COLORREF AsColorRef(std::uint32_t rgb) {
    return RGB(int(rgb >> 16) & 0xFF, int(rgb >> 8) & 0xFF, int(rgb) & 0xFF);
}

std::string Code(std::uint32_t rgb) {
    char text[8];
    CScreenPicker::FormatCode(rgb, text);
    return text;
}

// A point of a window's client area on the screen.
POINT OnScreen(HWND hwnd, POINT client) {
    ::ClientToScreen(hwnd, &client);
    return client;
}

// The colour a window shows at a client point.
std::uint32_t ShownAt(HWND hwnd, POINT client) {
    platform::display::Image image;
    EXPECT_TRUE(platform::display::CaptureClient(hwnd, &image));
    return image.At(client.x, client.y);
}

std::string Xy(POINT pt) {
    return std::to_string(pt.x) + " " + std::to_string(pt.y);
}

class ScreenPickerTest : public testsupport::WindowTest, protected testsupport::ScriptSteps {
protected:
    void SetUp() override {
        RegisterAppResources();
        platform::display::SetDepth(32);
        WindowTest::SetUp();
        platform::SetPreTranslateHook([](MSG& msg) { return bool(AfxPreTranslateWindows(&msg)); });
        HWND warm = testsupport::MakeTopLevel({0, 0, 50, 50}, WS_POPUP | WS_VISIBLE | WS_CAPTION);
        ASSERT_TRUE(platform::PumpUntilIdle());
        DestroyWindow(warm);
        ASSERT_TRUE(platform::PumpUntilIdle());
        gdiBaseline_ = GdiLiveTotal();
        main_ = std::make_unique<CExplorerDlg>();
        theApp.m_pMainWnd = main_.get();
        ASSERT_TRUE(main_->Create(IDD_EXPLORER_DIALOG));
        Wait();
    }
    void TearDown() override {
        main_.reset();
        theApp.m_pMainWnd = nullptr;
        platform::SetPreTranslateHook({});
        WindowTest::TearDown();
        EXPECT_TRUE(platform::WaitForWorkers(10000));
        platform::PumpUntilIdle();
        EXPECT_EQ(platform::RunningWorkerCount(), 0);
        platform::display::SetDepth(32);
        EXPECT_EQ(GdiLiveTotal(), gdiBaseline_) << "GDI objects left behind";
    }

    // Runs each step once the program is idle, inside whatever loop runs
    // then (the picking loop's too); a step may Do and Wait itself. The
    // loop ends after the last step (or earlier, at the program's end).
    void RunSteps(std::vector<std::function<void()>> steps, bool programEnds = false) {
        std::size_t next = 0;
        bool running = false;
        platform::IdleHook previous = platform::SetIdleHook([&](long) {
            if (running)
                return false;
            running = true;
            if (next < steps.size()) {
                Wait();
                steps[next++]();
            } else if (next++ == steps.size()) {
                ::PostQuitMessage(0);
            }
            running = false;
            return next <= steps.size();
        });
        platform::RunMessageLoop();
        platform::SetIdleHook(previous);
        EXPECT_EQ(next, steps.size() + (programEnds ? 0 : 1)) << "every step ran";
    }
    // Shows the sphere dialog where it covers neither the main dialog nor
    // the desktop's corner the tests pick from.
    HWND OpenSphere() {
        Do("click Tintara " + std::to_string(IDC_SHOW_SPHERE));
        Wait();
        HWND sphere = main_->m_sphereDlg.m_hWnd;
        RECT r, m;
        ::GetWindowRect(sphere, &r);
        ::GetWindowRect(main_->m_hWnd, &m);
        const SIZE screen = platform::display::ScreenSize();
        ::SetWindowPos(main_->m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::SetWindowPos(sphere, nullptr, screen.cx - (r.right - r.left),
                       screen.cy - (r.bottom - r.top), 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::GetWindowRect(sphere, &r);
        ::GetWindowRect(main_->m_hWnd, &m);
        EXPECT_TRUE(r.left >= m.right || r.top >= m.bottom) << "the sphere covers the main dialog";
        Wait();
        return ::GetDlgItem(sphere, IDC_SPHERE_VIEW);
    }
    PackedColor Colour() const { return main_->m_explorer.m_color; }

    std::unique_ptr<CExplorerDlg> main_;
    int gdiBaseline_ = 0;
};

// A click picks exactly the pixel the screen shows, over Tintara's own
// sphere and over the desktop, at every depth (at 8 bits through the system
// palette, at 16 in 5-6-5); the picked colour becomes current.
TEST_F(ScreenPickerTest, AClickPicksThePixelTheScreenShows) {
    HWND view = OpenSphere();
    RECT rc;
    ::GetClientRect(view, &rc);
    const POINT inSphere{rc.right / 2 - 7, rc.bottom / 2 - 11}; // lit, away from the highlight
    const SIZE screen = platform::display::ScreenSize();
    const POINT desktop{3, screen.cy - 4};
    struct Case {
        int depth;
        std::uint32_t desktop; // (0, 128, 128) as the display shows it
    };
    for (const Case& c : {Case{32, 0x008080u}, Case{16, 0x008284u}, Case{8, 0x008080u}}) {
        SCOPED_TRACE(c.depth);
        Do("depth " + std::to_string(c.depth));
        Wait();
        const std::uint32_t sphere = ShownAt(view, inSphere);
        ASSERT_NE(sphere, AsColorRef(Colour())) << "the pick must change the colour";
        const POINT at = OnScreen(view, inSphere);
        RunSteps({[&] { Do("click Tintara " + std::to_string(IDC_PICK)); },
                  [&] { Do("screen click " + Xy(at)); }});
        EXPECT_EQ(Colour(), AsColorRef(sphere));
        EXPECT_EQ(CScreenPicker::Magnifier(), nullptr);
        RunSteps({[&] { Do("click Tintara " + std::to_string(IDC_PICK)); },
                  [&] { Do("screen move " + Xy(desktop)); },
                  [&] { Do("screen click " + Xy(desktop)); }});
        EXPECT_EQ(Colour(), AsColorRef(c.desktop));
        EXPECT_EQ(::GetCapture(), nullptr);
    }
}

// Escape and a right click cancel: the colour stays, the magnifier goes,
// the capture is let go.
TEST_F(ScreenPickerTest, EscapeAndARightClickCancel) {
    const SIZE screen = platform::display::ScreenSize();
    const POINT desktop{3, screen.cy - 4};
    Do("click Tintara " + std::to_string(IDC_PLANE) + " 100 100");
    Wait();
    const PackedColor before = Colour();
    for (const char* cancel : {"key escape", "screen click 3 1020 right"}) {
        SCOPED_TRACE(cancel);
        RunSteps({[&] { Do("click Tintara " + std::to_string(IDC_PICK)); },
                  [&] {
                      Do("screen move " + Xy(desktop));
                      ASSERT_NE(CScreenPicker::Magnifier(), nullptr);
                      EXPECT_EQ(::GetCapture(), CScreenPicker::Magnifier());
                  },
                  [&] { Do(cancel); }});
        EXPECT_EQ(Colour(), before);
        EXPECT_EQ(CScreenPicker::Magnifier(), nullptr);
        EXPECT_EQ(::GetCapture(), nullptr);
        // The button's release after the cancel reached nothing else.
        Wait();
        EXPECT_EQ(Colour(), before);
    }
}

// The main dialog going away while it picks (closed by the desktop) ends
// the picking with it: the magnifier it owns goes, nothing is left captured.
TEST_F(ScreenPickerTest, PickingEndsWithTheMainDialog) {
    RunSteps({[&] { Do("click Tintara " + std::to_string(IDC_PICK)); },
              [&] {
                  ASSERT_NE(CScreenPicker::Magnifier(), nullptr);
                  main_->DestroyWindow(); // the program ends
              }},
             true);
    EXPECT_EQ(CScreenPicker::Magnifier(), nullptr);
    EXPECT_EQ(::GetCapture(), nullptr);
    for (HWND top : platform::core::TopLevelWindows())
        EXPECT_NE(Text(top), "Magnifier");
}

// The magnifier follows the pointer beside it (on the other side where the
// screen ends), shows the 11 x 11 pixels around it at 8x with the centre
// pixel's code under them, and the arrow keys move the pointer a pixel.
TEST_F(ScreenPickerTest, TheMagnifierFollowsThePointerAndShowsItsPixels) {
    HWND plane = ::GetDlgItem(main_->m_hWnd, IDC_PLANE);
    const POINT inPlane{100, 150};
    const POINT overPlane = OnScreen(plane, inPlane);
    const SIZE screen = platform::display::ScreenSize();
    const POINT corner{screen.cx - 5, screen.cy - 4};
    const int gap = CScreenPicker::kPointerGap, cell = CScreenPicker::kCellSize;
    auto magnifierAt = [](POINT expected) {
        HWND mag = CScreenPicker::Magnifier();
        ASSERT_NE(mag, nullptr);
        RECT r;
        ::GetWindowRect(mag, &r);
        EXPECT_EQ(r.left, expected.x);
        EXPECT_EQ(r.top, expected.y);
    };
    auto codeIs = [](const std::string& code) {
        EXPECT_EQ(Text(::GetDlgItem(CScreenPicker::Magnifier(), CScreenPicker::kCodeId)), code);
    };
    int width = 0, height = 0;
    RunSteps({[&] { Do("click Tintara " + std::to_string(IDC_PICK)); },
              [&] {
                  HWND mag = CScreenPicker::Magnifier();
                  ASSERT_NE(mag, nullptr);
                  EXPECT_EQ(::GetWindowLong(mag, GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
                  EXPECT_EQ(::GetWindowLong(mag, GWL_STYLE) & (WS_POPUP | WS_CAPTION),
                            LONG(WS_POPUP));
                  RECT r;
                  ::GetWindowRect(mag, &r);
                  width = r.right - r.left;
                  height = r.bottom - r.top;
                  Do("screen move " + Xy(overPlane));
              },
              [&] {
                  magnifierAt(POINT{overPlane.x + gap, overPlane.y + gap});
                  codeIs(Code(ShownAt(plane, inPlane)));
                  // The grid: the centre cell is the pointer's pixel, the
                  // top-left cell the pixel 5 up and 5 left of it.
                  HWND mag = CScreenPicker::Magnifier();
                  const int half = CScreenPicker::kGridCells / 2;
                  EXPECT_EQ(ShownAt(mag, POINT{1 + half * cell + cell / 2, 1 + half * cell + 1}),
                            ShownAt(plane, inPlane));
                  EXPECT_EQ(ShownAt(mag, POINT{1 + cell / 2, 1 + cell / 2}),
                            ShownAt(plane, POINT{inPlane.x - half, inPlane.y - half}));
                  EXPECT_EQ(ShownAt(mag, POINT{1 + 10 * cell + 3, 1 + 3}),
                            ShownAt(plane, POINT{inPlane.x + half, inPlane.y - half}));
                  Do("screen move " + Xy(corner));
              },
              [&] {
                  // Near the corner it flips to the pointer's upper left.
                  magnifierAt(POINT{corner.x - gap - width, corner.y - gap - height});
                  codeIs("#008080");
                  Do("key left");
                  Do("key up");
                  Do("key up");
              },
              [&] {
                  POINT pt;
                  ::GetCursorPos(&pt);
                  EXPECT_EQ(pt.x, corner.x - 1);
                  EXPECT_EQ(pt.y, corner.y - 2);
                  magnifierAt(POINT{corner.x - 1 - gap - width, corner.y - 2 - gap - height});
                  Do("key escape");
              }});
    EXPECT_EQ(CScreenPicker::Magnifier(), nullptr);
}

} // namespace
