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
    // Each wrapper is attached to a child window of its own, because answers are set and messages
    // looked up by window handle.
    ASSERT_TRUE(button.SubclassWindow(testsupport::MakeChild(top, 1030, {0, 0, 9, 9})));
    ASSERT_TRUE(picture.SubclassWindow(testsupport::MakeChild(top, 1031, {10, 0, 19, 9})));
    ASSERT_TRUE(combo.SubclassWindow(testsupport::MakeChild(top, 1035, {20, 0, 29, 9})));
    ASSERT_TRUE(slider.SubclassWindow(testsupport::MakeChild(top, 1034, {30, 0, 39, 9})));
    ASSERT_TRUE(tabs.SubclassWindow(testsupport::MakeChild(top, 1029, {40, 0, 49, 9})));
    const char* text = "Lighting";
    // Made-up handle values that are compared as numbers and not drawn. They differ, so returning
    // the new icon instead of the old one would be noticed.
    HICON icon = reinterpret_cast<HICON>(std::uintptr_t(0x80));
    HICON oldIcon = reinterpret_cast<HICON>(std::uintptr_t(0x81));

    // One wrapper call with the message it must produce. The control is held by reference and the
    // lambdas capture by reference, so rows must not outlive the locals above.
    struct Row {
        const char* name;
        CWnd& control;
        std::function<LRESULT()> call;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT answer; // what the control answers; the call returns it
    };
    // Message numbers are written out, so a wrong constant in the headers would fail here too.
    // Wrappers without a result use the comma operator to yield 0. Answers are canned, not
    // computed by a control: the combo's GetCurSel gives -1 although SetCurSel(1) ran before it.
    // SetRange packs both ends into lParam: -5 becomes the low word 0xFFFB and 100 the high word
    // 0x0064, giving 0x0064FFFB, with the redraw flag in wParam.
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
        {"InsertString", combo, [&] { return LRESULT(combo.InsertString(1, text)); }, 0x014A, 1,
         reinterpret_cast<LPARAM>(text), 1},
        {"DeleteString", combo, [&] { return LRESULT(combo.DeleteString(0)); }, 0x0144, 0, 0, 2},
        {"GetLBTextLen", combo, [&] { return LRESULT(combo.GetLBTextLen(2)); }, 0x0149, 2, 0, 15},
        {"FindString", combo, [&] { return LRESULT(combo.FindString(-1, text)); }, 0x014C,
         WPARAM(-1), reinterpret_cast<LPARAM>(text), 0},
        {"SetItemData", combo, [&] { return LRESULT(combo.SetItemData(1, 77)); }, 0x0151, 1, 77, 0},
        {"ResetContent", combo, [&] { return combo.ResetContent(), LRESULT(0); }, 0x014B, 0, 0, 0},
        {"SetRange", slider, [&] { return slider.SetRange(-5, 100, TRUE), LRESULT(0); }, 0x0406, 1,
         MAKELPARAM(-5, 100), 0},
        {"SetLineSize", slider, [&] { return LRESULT(slider.SetLineSize(3)); }, 0x0417, 0, 3, 1},
        {"GetLineSize", slider, [&] { return LRESULT(slider.GetLineSize()); }, 0x0418, 0, 0, 3},
        {"GetPageSize", slider, [&] { return LRESULT(slider.GetPageSize()); }, 0x0416, 0, 0, 10},
        {"DeleteItem", tabs, [&] { return LRESULT(tabs.DeleteItem(2)); }, 0x1308, 2, 0, 1},
        {"GetItemCount", tabs, [&] { return LRESULT(tabs.GetItemCount()); }, 0x1304, 0, 0, 10},
    };
    for (const Row& row : rows) {
        // SetCurSel and GetCurSel each occur twice, for the combo box and the tabs, so the message
        // number is needed to tell those rows apart.
        SCOPED_TRACE(row.name);
        HWND hwnd = row.control.m_hWnd;
        testsupport::Answer(hwnd, row.msg, row.answer);
        // Cleared after the answer is set and right before the call, so the log holds just what
        // the wrapper sends.
        testsupport::ClearLog();
        EXPECT_EQ(row.call(), row.answer);
        const testsupport::Received* got = testsupport::LastOf(hwnd, row.msg);
        // Fatal, because the pointer is read next. A failure here also leaves the remaining rows
        // unchecked.
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->wParam, row.wParam);
        EXPECT_EQ(got->lParam, row.lParam);
        // Exactly one message per call: a wrapper that sent an extra query would fail even with
        // the right answer.
        EXPECT_EQ(testsupport::Log().size(), 1u);
    }
}

TEST_F(ControlsTest, TextItemsTravelThroughTheControlsStructures) {
    HWND top = testsupport::MakeTopLevel({0, 0, 200, 200});
    CComboBox combo;
    CTabCtrl tabs;
    ASSERT_TRUE(combo.SubclassWindow(testsupport::MakeChild(top, 1035, {0, 0, 9, 9})));
    ASSERT_TRUE(tabs.SubclassWindow(testsupport::MakeChild(top, 1029, {10, 0, 19, 9})));

    // InsertItem with a text: a text-only TCITEM at the position asked for.
    std::string inserted;
    UINT mask = 0;
    // The item is read, and its text copied, while the send is still running, since the structure
    // behind lParam need not exist once InsertItem returns.
    testsupport::Handle(tabs.m_hWnd, TCM_INSERTITEM, [&](HWND, UINT, WPARAM wParam, LPARAM lParam) {
        const auto* item = reinterpret_cast<const TCITEM*>(lParam);
        mask = item->mask;
        inserted = item->pszText;
        // Echoing wParam checks the position both ways: 4 has to arrive in the message and come
        // back as the result.
        return LRESULT(wParam);
    });
    EXPECT_EQ(tabs.InsertItem(4, "YCbCr"), 4);
    EXPECT_EQ(mask, UINT(TCIF_TEXT));
    EXPECT_EQ(inserted, "YCbCr");

    // GetLBText into a CString: sized by CB_GETLBTEXTLEN; empty for a bad index.
    const std::string items[] = {"Lighting", "Phong Highlight"};
    // Lengths leave out the terminator: "Phong Highlight" reports 15, so the caller needs room for
    // 16 characters. Index 2 is past the two items and gets CB_ERR.
    testsupport::Handle(combo.m_hWnd, CB_GETLBTEXTLEN, [&](HWND, UINT, WPARAM i, LPARAM) {
        return i < 2 ? LRESULT(items[i].size()) : LRESULT(CB_ERR);
    });
    testsupport::Handle(combo.m_hWnd, CB_GETLBTEXT, [&](HWND, UINT, WPARAM i, LPARAM lParam) {
        if (i >= 2)
            return LRESULT(CB_ERR);
        items[i].copy(reinterpret_cast<char*>(lParam), items[i].size());
        // std::string::copy writes no terminator, so it is added by hand, at offset 15 for the
        // second item.
        reinterpret_cast<char*>(lParam)[items[i].size()] = '\0';
        return LRESULT(items[i].size());
    });
    // Starts non-empty, so the first call has to replace old text. The failing call then finds
    // "Phong Highlight" in it and must clear that, not leave it standing.
    CString text = "stale";
    combo.GetLBText(1, text);
    EXPECT_EQ(text, "Phong Highlight");
    combo.GetLBText(2, text);
    EXPECT_TRUE(text.IsEmpty());
}

} // namespace
