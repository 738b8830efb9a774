// The non-client area: frame geometry, hit testing, the caption boxes, the
// caption drag, minimising and restoring, the system keys and the caption's
// active and inactive looks.
#include "platform/controls/Controls.h"
#include "platform/core/Input.h"
#include "platform/core/NonClient.h"
#include "platform/core/Window.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Resources.h"
#include "platform/res/Styles.h"
#include "support/TestWindows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testsupport;
using platform::MouseButton;
namespace display = platform::display;

namespace {

class NonClient : public WindowTest {
protected:
    void TearDown() override {
        platform::core::SetSystemMenuHandler(nullptr);
        WindowTest::TearDown();
        display::SetDepth(32);
    }
};

constexpr DWORD kDialogStyle =
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME;

// A captioned window at (100, 100), 200 x 150 (client 194 x 122).
HWND MakeCaptioned(const char* title = "Colours") {
    HWND w = MakeTopLevel({100, 100, 300, 250}, kDialogStyle);
    SetWindowText(w, title);
    platform::PumpUntilIdle();
    return w;
}

void Click(POINT p, MouseButton b = MouseButton::Left) {
    platform::InjectMouseButton(p, b, true);
    platform::InjectMouseButton(p, b, false);
    platform::PumpUntilIdle();
}

// A colour as the display shows it (at 8 bits: the nearest system colour).
std::uint32_t Rgb(COLORREF c) {
    if (display::Depth() == 8)
        c = display::CurrentSystemPalette().entry[display::NearestSystemIndex(c)];
    return (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

display::Image Shot(HWND hwnd) {
    display::Image img;
    EXPECT_TRUE(display::CaptureWindow(hwnd, &img));
    return img;
}

// The points of the caption parts of MakeCaptioned's window, on the screen.
constexpr POINT kCloseBox{100 + 200 - 5 - 8, 100 + 5 + 7};
constexpr POINT kMinBox{100 + 200 - 5 - 16 - 2 - 8, 100 + 5 + 7};
constexpr POINT kIcon{100 + 8, 100 + 8};
constexpr POINT kCaption{100 + 80, 100 + 10};

TEST_F(NonClient, FrameGeometryAndAdjustWindowRectEx) {
    struct Case {
        DWORD style;
        RECT insets; // left, top, right, bottom
    } cases[] = {
        {kDialogStyle, {3, 22, 3, 3}},
        {WS_POPUP | WS_VISIBLE | WS_CAPTION, {3, 22, 3, 3}},
        {WS_POPUP | WS_VISIBLE | WS_DLGFRAME, {3, 3, 3, 3}},
        {WS_POPUP | WS_VISIBLE | DS_MODALFRAME, {3, 3, 3, 3}},
        {WS_POPUP | WS_VISIBLE | WS_BORDER, {1, 1, 1, 1}},
        {WS_POPUP | WS_VISIBLE, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        HWND w = MakeTopLevel({10, 20, 210, 170}, c.style);
        RECT wr, cr;
        ASSERT_TRUE(GetWindowRect(w, &wr));
        ASSERT_TRUE(GetClientRect(w, &cr));
        EXPECT_EQ(wr.left, 10);
        EXPECT_EQ(wr.bottom, 170);
        EXPECT_EQ(cr.right, 200 - c.insets.left - c.insets.right);
        EXPECT_EQ(cr.bottom, 150 - c.insets.top - c.insets.bottom);
        POINT origin{0, 0};
        ClientToScreen(w, &origin);
        EXPECT_EQ(origin.x, 10 + c.insets.left);
        EXPECT_EQ(origin.y, 20 + c.insets.top);
        // AdjustWindowRectEx maps the client rectangle back onto the window's.
        RECT adj{origin.x, origin.y, origin.x + cr.right, origin.y + cr.bottom};
        ASSERT_TRUE(AdjustWindowRectEx(&adj, c.style, FALSE, 0));
        EXPECT_EQ(adj.left, wr.left);
        EXPECT_EQ(adj.top, wr.top);
        EXPECT_EQ(adj.right, wr.right);
        EXPECT_EQ(adj.bottom, wr.bottom);
        DestroyWindow(w);
    }
    // Children have no non-client area, whatever their style.
    HWND top = MakeCaptioned();
    HWND child = MakeChild(top, 1, {5, 5, 55, 25}, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CAPTION);
    RECT cr;
    GetClientRect(child, &cr);
    EXPECT_EQ(cr.right, 50);
    EXPECT_EQ(cr.bottom, 20);
    RECT r{0, 0, 10, 10};
    EXPECT_FALSE(AdjustWindowRectEx(nullptr, kDialogStyle, FALSE, 0));
    EXPECT_FALSE(AdjustWindowRectEx(&r, kDialogStyle, TRUE, 0)); // no menu bars
}

TEST_F(NonClient, HitTestingNamesEveryPart) {
    HWND w = MakeCaptioned();
    HWND child = MakeChild(w, 1, {0, 0, 20, 20});
    struct Case {
        POINT pt;
        LRESULT hit;
    } cases[] = {
        {kCloseBox, HTCLOSE},
        {kMinBox, HTMINBUTTON},
        {kIcon, HTSYSMENU},
        {kCaption, HTCAPTION},
        {{101, 180}, HTBORDER},
        {{298, 248}, HTBORDER},
        {{150, 200}, HTCLIENT},
        {{100 + 3 + 2, 100 + 22}, HTCLIENT}, // the client's first row
        {{100 + 100, 100 + 21}, HTCAPTION},  // the line under the bar
        {{99, 120}, HTNOWHERE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(c.pt.x, c.pt.y)), c.hit)
            << c.pt.x << "," << c.pt.y;
    // The caption is the top-level window's, not the child's beneath it.
    EXPECT_EQ(WindowFromPoint(kIcon), w);
    EXPECT_EQ(WindowFromPoint(POINT{104, 123}), child);
}

TEST_F(NonClient, CloseBoxPressesLikeAButtonAndClosesOnReleaseInside) {
    HWND w = MakeCaptioned();
    const COLORREF light = Rgb(GetSysColor(COLOR_3DLIGHT));
    const COLORREF dark = Rgb(GetSysColor(COLOR_BTNSHADOW));
    const int bx = kCloseBox.x - 100 - 8, by = kCloseBox.y - 100 - 7; // box corner
    EXPECT_EQ(Shot(w).At(bx, by), light);

    // Pressed: pushed look and capture; moved off: raised again; released
    // outside: nothing.
    platform::InjectMouseButton(kCloseBox, MouseButton::Left, true);
    platform::PumpUntilIdle();
    EXPECT_EQ(GetCapture(), w);
    EXPECT_EQ(Shot(w).At(bx, by), dark);
    platform::InjectMouseMove(POINT{150, 200});
    platform::PumpUntilIdle();
    EXPECT_EQ(Shot(w).At(bx, by), light);
    platform::InjectMouseButton(POINT{150, 200}, MouseButton::Left, false);
    platform::PumpUntilIdle();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(CountOf(w, WM_SYSCOMMAND), 0);
    EXPECT_EQ(CountOf(w, WM_LBUTTONUP), 0); // the tracking took it

    // Released inside: SC_CLOSE, then WM_CLOSE, which destroys the window. (A
    // quick second press would be a double-click, which presses the box too.)
    platform::AdvanceClock(2000);
    ClearLog();
    Click(kCloseBox);
    EXPECT_EQ(Sequence({WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}),
              (std::vector<std::pair<HWND, UINT>>{{w, WM_NCLBUTTONDOWN},
                                                  {w, WM_NCLBUTTONUP},
                                                  {w, WM_SYSCOMMAND},
                                                  {w, WM_CLOSE},
                                                  {w, WM_DESTROY}}));
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(NonClient, SystemKeysAndMenuOpeningsRouteThroughSysCommand) {
    HWND w = MakeCaptioned();
    HWND child = MakeChild(w, 1, {0, 0, 20, 20});
    struct Opened {
        HWND hwnd = nullptr;
        POINT pt{};
        bool keyboard = false;
        int count = 0;
    };
    static Opened opened;
    opened = Opened{};
    platform::core::SetSystemMenuHandler([](HWND h, POINT p, bool k) {
        opened = Opened{h, p, k, opened.count + 1};
    });

    // Alt+Space with the focus in a child: SC_KEYMENU to the top-level window.
    SetFocus(child);
    Answer(w, WM_CLOSE, 0); // keep the window for the next cases
    ClearLog();
    platform::InjectKey(VK_MENU, true);
    platform::InjectKey(VK_SPACE, true, true);
    platform::InjectKey(VK_SPACE, false, true);
    platform::InjectKey(VK_MENU, false);
    platform::PumpUntilIdle();
    // The space arrives as WM_SYSCHAR through TranslateMessage of WM_SYSKEYDOWN.
    ASSERT_NE(LastOf(w, WM_SYSCOMMAND), nullptr);
    EXPECT_EQ(LastOf(w, WM_SYSCOMMAND)->wParam & 0xFFF0, WPARAM(SC_KEYMENU));
    EXPECT_EQ(opened.count, 1);
    EXPECT_TRUE(opened.keyboard);
    EXPECT_EQ(opened.pt.x, 103);
    EXPECT_EQ(opened.pt.y, 100 + 3 + 18 + 1);

    // A click on the caption icon and a right click on the caption.
    Click(kIcon);
    EXPECT_EQ(opened.count, 2);
    EXPECT_FALSE(opened.keyboard);
    Click(kCaption, MouseButton::Right);
    EXPECT_EQ(opened.count, 3);
    EXPECT_EQ(opened.pt.x, kCaption.x);
    EXPECT_EQ(opened.pt.y, kCaption.y);

    // Alt+F4: SC_CLOSE, then WM_CLOSE.
    ClearLog();
    platform::InjectKey(VK_F4, true, true);
    platform::InjectKey(VK_F4, false, true);
    platform::PumpUntilIdle();
    EXPECT_EQ(Sequence({WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE}),
              (std::vector<std::pair<HWND, UINT>>{
                  {child, WM_SYSKEYDOWN}, {w, WM_SYSCOMMAND}, {w, WM_CLOSE}}));
    EXPECT_EQ(LastOf(w, WM_SYSCOMMAND)->wParam, WPARAM(SC_CLOSE));
    // F4 without Alt does nothing.
    ClearLog();
    platform::InjectKey(VK_F4, true);
    platform::PumpUntilIdle();
    EXPECT_EQ(CountOf(w, WM_SYSCOMMAND), 0);
}

TEST_F(NonClient, MinimiseShowsTheIconAndRestoreBringsTheWindowBack) {
    HWND w = MakeCaptioned();
    SendMessage(w, WM_SETICON, ICON_BIG,
                reinterpret_cast<LPARAM>(LoadIcon(nullptr, IDI_INFORMATION)));
    ClearLog();
    Click(kMinBox);
    EXPECT_TRUE(IsIconic(w));
    ASSERT_NE(LastOf(w, WM_SIZE), nullptr);
    EXPECT_EQ(LastOf(w, WM_SIZE)->wParam, WPARAM(SIZE_MINIMIZED));
    RECT r;
    GetWindowRect(w, &r);
    SIZE screen = display::ScreenSize();
    EXPECT_EQ(r.left, 4);
    EXPECT_EQ(r.bottom, screen.cy - 4);
    EXPECT_EQ(r.right - r.left, platform::core::kIconicSize);
    EXPECT_GE(CountOf(w, WM_ICONERASEBKGND), 1);
    EXPECT_EQ(SendMessage(w, WM_QUERYDRAGICON, 0, 0),
              reinterpret_cast<LRESULT>(LoadIcon(nullptr, IDI_INFORMATION)));
    // The icon is drawn in the middle of the desktop-coloured box.
    display::Image img = Shot(w);
    EXPECT_EQ(img.At(0, 0), Rgb(GetSysColor(1)));
    int iconPixels = 0;
    for (std::uint32_t p : img.pixels)
        iconPixels += p != Rgb(GetSysColor(1));
    EXPECT_GT(iconPixels, 100);
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(r.left + 5, r.top + 5)), HTCAPTION);

    // A double-click restores the window where it was.
    Click(POINT{r.left + 5, r.top + 5});
    Click(POINT{r.left + 5, r.top + 5});
    EXPECT_FALSE(IsIconic(w));
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(r.bottom, 250);
    EXPECT_EQ(LastOf(w, WM_SIZE)->wParam, WPARAM(SIZE_RESTORED));
    // SC_MINIMIZE and SC_RESTORE sent directly do the same.
    SendMessage(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(w));
    SendMessage(w, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(w));
    EXPECT_FALSE(IsIconic(reinterpret_cast<HWND>(std::uintptr_t(0xdead))));
}

// A minimised window shows its icon and none of its children: they draw
// nothing and take no input until it is restored.
TEST_F(NonClient, AMinimisedWindowShowsNoneOfItsChildren) {
    HWND w = MakeCaptioned();
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    std::string cls = MakeRecordingClass(0, red);
    HWND child = MakeChild(w, 7, {0, 0, 194, 122}, WS_CHILD | WS_VISIBLE, cls.c_str());
    platform::PumpUntilIdle();
    auto reds = [&] {
        int n = 0;
        for (std::uint32_t p : Shot(w).pixels)
            n += p == 0xFF0000u;
        return n;
    };
    ASSERT_GT(reds(), 0);
    SendMessage(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    platform::PumpUntilIdle();
    ASSERT_TRUE(IsIconic(w));
    // Painted over again while minimised: still nothing of the child.
    InvalidateRect(child, nullptr, TRUE);
    HDC dc = GetDC(child);
    RECT all{0, 0, 194, 122};
    FillRect(dc, &all, red);
    ReleaseDC(child, dc);
    platform::PumpUntilIdle();
    EXPECT_EQ(reds(), 0);
    RECT r;
    GetWindowRect(w, &r);
    ClearLog();
    Click(POINT{r.left + 5, r.top + 5});
    Click(POINT{r.left + 5, r.top + 5});
    EXPECT_EQ(CountOf(child, WM_LBUTTONDOWN), 0);
    EXPECT_FALSE(IsIconic(w)) << "the double-click on the icon restores the window";
    platform::PumpUntilIdle();
    EXPECT_GT(reds(), 0);
    DestroyWindow(w);
    DeleteObject(red);
}

TEST_F(NonClient, DraggingTheCaptionMovesTheWindow) {
    HWND w = MakeCaptioned();
    platform::InjectMouseButton(kCaption, MouseButton::Left, true);
    platform::InjectMouseMove(POINT{kCaption.x + 30, kCaption.y + 40});
    platform::PumpUntilIdle();
    platform::InjectMouseButton(POINT{kCaption.x + 50, kCaption.y - 20}, MouseButton::Left, false);
    platform::PumpUntilIdle();
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.top, 80);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(GetCapture(), nullptr);
    // A later move does not drag it any further.
    platform::InjectMouseMove(POINT{10, 10});
    platform::PumpUntilIdle();
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 150);
}

TEST_F(NonClient, CaptionColourFollowsActivationAtEveryDepth) {
    for (int depth : {32, 8}) {
        SCOPED_TRACE(depth);
        ResetPlatform();
        display::SetDepth(depth);
        HWND w = MakeCaptioned("Colour model explorer");
        SendMessage(w, WM_SETICON, ICON_SMALL,
                    reinterpret_cast<LPARAM>(LoadIcon(nullptr, IDI_WARNING)));
        platform::PumpUntilIdle();
        display::Image active = Shot(w);
        EXPECT_EQ(active.At(160, 4), Rgb(GetSysColor(COLOR_ACTIVECAPTION)));
        EXPECT_EQ(active.At(0, 0), Rgb(GetSysColor(COLOR_3DLIGHT)));
        EXPECT_EQ(active.At(199, 149), Rgb(GetSysColor(COLOR_3DDKSHADOW)));
        HWND other = MakeTopLevel({400, 400, 500, 500}, kDialogStyle);
        platform::PumpUntilIdle();
        display::Image inactive = Shot(w);
        EXPECT_EQ(inactive.At(160, 4), Rgb(GetSysColor(COLOR_INACTIVECAPTION)));
        std::string error;
        std::string dir = ::testing::TempDir();
        EXPECT_TRUE(display::WritePng(dir + "nonclient_active_" + std::to_string(depth) + ".png",
                                      active, &error))
            << error;
        EXPECT_TRUE(display::WritePng(dir + "nonclient_inactive_" + std::to_string(depth) + ".png",
                                      inactive, &error))
            << error;
        DestroyWindow(other);
    }
}

// "Move" from the system menu: each arrow key moves the window 8 pixels,
// Enter or a click keeps the place, Escape puts the window back; the keys go
// no further.
TEST_F(NonClient, KeyboardMoveTable) {
    struct Row {
        const char* name;
        std::vector<UINT> keys; // 0: a click
        POINT at;
    } rows[] = {
        {"arrows step, Enter keeps", {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_RETURN}, {116, 108}},
        {"Escape goes back", {VK_RIGHT, VK_DOWN, VK_ESCAPE}, {100, 100}},
        {"a click keeps", {VK_LEFT, VK_UP, 0}, {92, 92}},
        {"other keys do nothing", {'A', VK_SPACE, VK_RETURN}, {100, 100}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetPlatform();
        HWND w = MakeCaptioned();
        for (UINT vk : row.keys) {
            if (vk == 0) {
                platform::InjectMouseButton(POINT{600, 600}, MouseButton::Left, true);
                platform::InjectMouseButton(POINT{600, 600}, MouseButton::Left, false);
                continue;
            }
            platform::InjectKey(vk, true);
            platform::InjectKey(vk, false);
        }
        ClearLog();
        // Runs until the queued keys end it.
        SendMessage(w, WM_SYSCOMMAND, SC_MOVE, 0);
        RECT r;
        GetWindowRect(w, &r);
        EXPECT_EQ(r.left, row.at.x);
        EXPECT_EQ(r.top, row.at.y);
        EXPECT_EQ(r.right - r.left, 200);
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(CountOf(w, WM_KEYDOWN) + CountOf(w, WM_CHAR), 0);
    }
}

} // namespace
