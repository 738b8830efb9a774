// Screenshots of a tab control (ten tabs, radio buttons over its page) beside
// a vertical trackbar with ticks, at 32 and 8 bits per pixel, for looking at.
// The files go to the test's temporary folder (or TINTARA_SHOT_DIR).
#include "platform/controls/ClassicPainter.h"
#include "platform/controls/Controls.h"
#include "platform/controls/TabControl.h"
#include "platform/controls/Trackbar.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Styles.h"
#include "support/TestWindows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

namespace pc = platform::controls;

namespace {

const char* const kModels[] = {"RGB", "CMY",   "CMYK", "HSI", "HLS",
                               "YUV", "YCbCr", "YIQ",  "RTP", "HRT"};

// A radio button drawn by hand (the glyph and a label), standing in for a
// sibling control laid over the page.
LRESULT PaintRadio(HWND h, UINT, WPARAM, LPARAM) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT rc{};
    GetClientRect(h, &rc);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    pc::PaintState st;
    st.checked = GetDlgCtrlID(h) == 1015;
    pc::ClassicPainter::RadioButton(dc, 0, (rc.bottom - 13) / 2, st);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    RECT text{17, 0, rc.right, rc.bottom};
    DrawText(dc, st.checked ? "Red" : "Green", -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
    EndPaint(h, &ps);
    return 0;
}

class WidgetsLookTest : public testsupport::WindowTest {
protected:
    void TearDown() override {
        platform::display::SetDepth(32);
        WindowTest::TearDown();
    }
};

TEST_F(WidgetsLookTest, ShotsAtDepths32And8) {
    ASSERT_TRUE(pc::RegisterTabControlClass());
    ASSERT_TRUE(pc::RegisterTrackbarClass());
    std::string cls = testsupport::MakeRecordingClass(0, HBRUSH(COLOR_BTNFACE + 1));
    HWND top =
        testsupport::MakeTopLevel({50, 50, 390, 330}, WS_POPUP | WS_VISIBLE, nullptr, cls.c_str());
    HWND tab = CreateWindowEx(0, WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 8, 8, 256,
                              200, top, 1029, nullptr);
    for (int i = 0; i < 10; ++i) {
        TCITEM item;
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(kModels[i]);
        SendMessage(tab, TCM_INSERTITEM, WPARAM(i), LPARAM(&item));
    }
    SendMessage(tab, TCM_SETCURSEL, 2, 0);
    HWND radios[2];
    for (int i = 0; i < 2; ++i) {
        radios[i] = testsupport::MakeChild(top, 1015 + i, {24, 48 + 20 * i, 110, 64 + 20 * i});
        testsupport::Handle(radios[i], WM_PAINT, PaintRadio);
    }
    HWND bar =
        CreateWindowEx(0, TRACKBAR_CLASS, "", WS_CHILD | WS_VISIBLE | TBS_VERT | TBS_AUTOTICKS, 290,
                       20, 35, 182, top, 1034, nullptr);
    SendMessage(bar, TBM_SETRANGEMIN, FALSE, 0);
    SendMessage(bar, TBM_SETRANGEMAX, FALSE, 100);
    SendMessage(bar, TBM_SETTICFREQ, 10, 0);
    SendMessage(bar, TBM_SETPAGESIZE, 0, 10);
    SendMessage(bar, TBM_SETPOS, TRUE, 25);
    SetActiveWindow(top);
    SetFocus(tab);
    platform::PumpUntilIdle();

    const char* dir = std::getenv("TINTARA_SHOT_DIR");
    std::string base = dir ? std::string(dir) + "/" : ::testing::TempDir();
    for (int depth : {32, 8}) {
        SCOPED_TRACE(depth);
        platform::display::SetDepth(depth);
        SetFocus(depth == 32 ? tab : bar);
        platform::PumpUntilIdle();
        platform::display::Image image;
        ASSERT_TRUE(platform::display::CaptureClient(top, &image));
        std::string path = base + "widgets_" + std::to_string(depth) + ".png";
        ASSERT_TRUE(platform::display::WritePng(path, image));
        std::cout << "shot: " << path << "\n";
        // The radios over the page survive the tab control's painting: the
        // unchecked glyph's white inside shows.
        EXPECT_EQ(image.At(24 + 6, 68 + 10), 0xFFFFFFu);
    }
}

} // namespace
