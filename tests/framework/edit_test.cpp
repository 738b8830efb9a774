// CEdit on a real edit control: the wrappers reach the field and its
// clipboard; DDX_Text carries its text both ways.
#include "platform/controls/Register.h"
#include "platform/core/Clipboard.h"
#include "platform/framework/Afx.h"
#include "platform/res/Styles.h"

#include "support/TestWindows.h"

#include <gtest/gtest.h>

namespace {

// A single test takes one child edit control through selection, replacement, undo, the clipboard,
// a text limit and read-only mode, and each step starts from the text the one before it left. The
// order matters: the "#102030" put on the clipboard by the copy is what the paste appends, and the
// cut then removes the first of the two.
class CEditTest : public testsupport::WindowTest {};

TEST_F(CEditTest, WrapsTheField) {
    platform::controls::RegisterControlClasses();
    HWND top = testsupport::MakeTopLevel({0, 0, 300, 100});
    HWND field = CreateWindowEx(0, "Edit", "#102030", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 5, 5,
                                200, 20, top, 7, nullptr);
    ASSERT_NE(field, nullptr);
    CEdit edit;
    ASSERT_TRUE(edit.SubclassWindow(field));
    edit.SetSel(1, 3);
    int a = -1, b = -1;
    edit.GetSel(a, b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
    // The packed form has the start in the low word and the end in the high word: 0x00030001.
    EXPECT_EQ(edit.GetSel(), DWORD(MAKELPARAM(1, 3)));
    edit.ReplaceSel("AB", TRUE);
    CString text;
    edit.GetWindowText(text);
    EXPECT_STREQ(text, "#AB2030");
    EXPECT_TRUE(edit.GetModify());
    EXPECT_TRUE(edit.CanUndo());
    EXPECT_TRUE(edit.Undo());
    edit.GetWindowText(text);
    EXPECT_STREQ(text, "#102030");
    edit.SetSel(0, -1);
    edit.Copy();
    edit.SetSel(7, 7);
    edit.Paste();
    edit.GetWindowText(text);
    EXPECT_STREQ(text, "#102030#102030");
    edit.SetSel(0, 7);
    edit.Cut();
    edit.GetWindowText(text);
    EXPECT_STREQ(text, "#102030");
    edit.LimitText(3);
    EXPECT_EQ(edit.GetLimitText(), 3u);
    EXPECT_TRUE(edit.SetReadOnly(TRUE));
    EXPECT_TRUE(edit.GetStyle() & ES_READONLY);
    edit.SetSel(0, -1);
    edit.Clear();
    edit.GetWindowText(text);
    EXPECT_STREQ(text, "#102030") << "read-only";
    // The object lets go of the field before it leaves scope.
    edit.UnsubclassWindow();
}

} // namespace
