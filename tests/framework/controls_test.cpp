// The control wrappers send the controls' documented messages and pass the
// answers back.
#include "platform/framework/Afx.h"

#include "support/TestWindows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class ControlsTest : public testsupport::WindowTest {};

TEST_F(ControlsTest, WrappersSendTheDocumentedMessages) {
    HWND top = testsupport::MakeTopLevel({0, 0, 200, 200});
    CButton button;
    CStatic picture;
    CComboBox combo;
    CSliderCtrl slider;
    CTabCtrl tabs;
    ASSERT_TRUE(button.SubclassWindow(testsupport::MakeChild(top, 1030, {0, 0, 9, 9})));
    ASSERT_TRUE(picture.SubclassWindow(testsupport::MakeChild(top, 1031, {10, 0, 19, 9})));
    ASSERT_TRUE(combo.SubclassWindow(testsupport::MakeChild(top, 1035, {20, 0, 29, 9})));
    ASSERT_TRUE(slider.SubclassWindow(testsupport::MakeChild(top, 1034, {30, 0, 39, 9})));
    ASSERT_TRUE(tabs.SubclassWindow(testsupport::MakeChild(top, 1029, {40, 0, 49, 9})));
    const char* text = "Lighting";
    HICON icon = reinterpret_cast<HICON>(std::uintptr_t(0x80));
    HICON oldIcon = reinterpret_cast<HICON>(std::uintptr_t(0x81));

    struct Row {
        const char* name;
        CWnd& control;
        std::function<LRESULT()> call;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT answer; // what the control answers; the call returns it
    };
    const Row rows[] = {
        {"GetCheck", button, [&] { return LRESULT(button.GetCheck()); }, 0x00F0, 0, 0, 1},
        {"SetCheck", button, [&] { return button.SetCheck(1), LRESULT(0); }, 0x00F1, 1, 0, 0},
        {"GetState", button, [&] { return LRESULT(button.GetState()); }, 0x00F2, 0, 0, 4},
        {"SetButtonStyle", button, [&] { return button.SetButtonStyle(9, FALSE), LRESULT(0); },
         0x00F4, 9, 0, 0},
        {"SetIcon", picture, [&] { return reinterpret_cast<LRESULT>(picture.SetIcon(icon)); },
         0x0170, reinterpret_cast<WPARAM>(icon), 0, reinterpret_cast<LRESULT>(oldIcon)},
        {"AddString", combo, [&] { return LRESULT(combo.AddString(text)); }, 0x0143, 0,
         reinterpret_cast<LPARAM>(text), 2},
        {"SetCurSel", combo, [&] { return LRESULT(combo.SetCurSel(1)); }, 0x014E, 1, 0, 1},
        {"GetCurSel", combo, [&] { return LRESULT(combo.GetCurSel()); }, 0x0147, 0, 0, -1},
        {"SetRangeMin", slider, [&] { return slider.SetRangeMin(0), LRESULT(0); }, 0x0407, 0, 0, 0},
        {"SetRangeMax", slider, [&] { return slider.SetRangeMax(100), LRESULT(0); }, 0x0408, 0, 100,
         0},
        {"SetTicFreq", slider, [&] { return slider.SetTicFreq(10), LRESULT(0); }, 0x0414, 10, 0, 0},
        {"SetPageSize", slider, [&] { return LRESULT(slider.SetPageSize(10)); }, 0x0415, 0, 10, 5},
        {"SetPos", slider, [&] { return slider.SetPos(25), LRESULT(0); }, 0x0405, 1, 25, 0},
        {"GetPos", slider, [&] { return LRESULT(slider.GetPos()); }, 0x0400, 0, 0, 25},
        {"SetCurSel", tabs, [&] { return LRESULT(tabs.SetCurSel(3)); }, 0x130C, 3, 0, 0},
        {"GetCurSel", tabs, [&] { return LRESULT(tabs.GetCurSel()); }, 0x130B, 0, 0, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HWND hwnd = row.control.m_hWnd;
        testsupport::Answer(hwnd, row.msg, row.answer);
        testsupport::ClearLog();
        EXPECT_EQ(row.call(), row.answer);
        const testsupport::Received* got = testsupport::LastOf(hwnd, row.msg);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->wParam, row.wParam);
        EXPECT_EQ(got->lParam, row.lParam);
        EXPECT_EQ(testsupport::Log().size(), 1u);
    }
}

} // namespace
