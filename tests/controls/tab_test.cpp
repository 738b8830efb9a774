// The tab control through the input path: selection by mouse and keys with
// its notifications, the transparent page, and the ten model tabs in one row.
#include "controls/Notifications.h"
#include "platform/controls/TabControl.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Styles.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

using namespace controlstest;
namespace pc = platform::controls;

namespace {

// Drives a tab control with ten text tabs, by injected input and by TCM messages, and compares the
// selection with the notifications its parent receives. The fixture creates the parent and the
// control, inserts the texts below, pumps until idle and only then starts listening, so the
// recorded events come from the test itself. The two ways of acting differ: a click, an arrow key
// or TCM_SETCURFOCUS first sends SELCHANGING, which the parent can veto, and then SELCHANGE.
// TCM_SETCURSEL changes the selection silently. Taking the notifications empties the record, so
// each check covers what happened since the last one.
const char* const kModels[] = {"RGB", "CMY",   "CMYK", "HSI", "HLS",
                               "YUV", "YCbCr", "YIQ",  "RTP", "HRT"};

// The members are public because the lambdas in the selection table reach the control and its
// helpers through a reference to the fixture.
class TabControlTest : public testsupport::WindowTest {
public:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(pc::RegisterTabControlClass());
        // By Win32 convention a system colour is passed as its index plus one, so that index 0
        // differs from having no brush.
        std::string cls = testsupport::MakeRecordingClass(0, HBRUSH(COLOR_BTNFACE + 1));
        top = testsupport::MakeTopLevel({100, 100, 420, 520}, WS_POPUP | WS_VISIBLE, nullptr,
                                        cls.c_str());
        // The main dialog's tab control: 171 x 245 dialog units at 7, 6.
        tab =
            CreateWindowEx(0, WC_TABCONTROL, "Tab4", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP,
                           11, 10, 256, 398, top, 1029, nullptr);
        ASSERT_NE(tab, nullptr);
        for (int i = 0; i < 10; ++i) {
            TCITEM item;
            item.mask = TCIF_TEXT;
            // TCITEM also serves for reading text back, so its pointer is not const; inserting
            // only reads from it.
            item.pszText = const_cast<char*>(kModels[i]);
            ASSERT_EQ(SendMessage(tab, TCM_INSERTITEM, WPARAM(i), LPARAM(&item)), i);
        }
        SetActiveWindow(top);
        platform::PumpUntilIdle();
        note.Listen(top);
    }
    // The rectangle is in the control's client coordinates and moves when the row scrolls, so it
    // must be asked for again after anything that can scroll.
    RECT ItemRect(int i) {
        RECT rc{};
        SendMessage(tab, TCM_GETITEMRECT, WPARAM(i), LPARAM(&rc));
        return rc;
    }
    POINT CentreOf(int i) {
        RECT rc = ItemRect(i);
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }
    int CurSel() { return int(SendMessage(tab, TCM_GETCURSEL, 0, 0)); }

    HWND top = nullptr, tab = nullptr;
    Notifications note;
};

// The ten model texts take 223 pixels in the dialog font; with the tabs'
// edges and padding the row is wider than 256 pixels, so the row scrolls.
TEST_F(TabControlTest, TenModelTabsScrollIntoViewIn256Pixels) {
    HDC hdc = GetDC(tab);
    // Measures with the control's own font, since the widths must match what it used to lay out
    // the tabs.
    HGDIOBJ old = SelectObject(hdc, HFONT(SendMessage(tab, WM_GETFONT, 0, 0)));
    int textTotal = 0;
    for (int i = 0; i < 10; ++i) {
        SIZE sz{};
        GetTextExtentPoint32(hdc, kModels[i], int(strlen(kModels[i])), &sz);
        RECT rc = ItemRect(i);
        textTotal += sz.cx;
        // The label area keeps 2 pixels on the left and 3 on the right of
        // the slot for the tab's edges.
        EXPECT_GE(rc.right - rc.left - 5, sz.cx) << kModels[i];
        if (i > 0) {
            // Tabs stand edge to edge, with no gap or overlap.
            EXPECT_EQ(rc.left, ItemRect(i - 1).right);
        }
    }
    // The font belongs to the control, so the old one goes back before the DC is released.
    SelectObject(hdc, old);
    ReleaseDC(tab, hdc);
    // The two scroll arrows take the right end of the row, so a tab counts as in view only if it
    // ends before this point.
    const int arrowsLeft = 256 - 2 * pc::tabcontrol::kScrollArrowWidth;
    std::cout << "ten tabs: texts " << textTotal << " px, row " << ItemRect(0).left << ".."
              << ItemRect(9).right << " for 256\n";
    EXPECT_GT(ItemRect(9).right, arrowsLeft);
    // The arrows belong to the row: a click there scrolls and selects nothing.
    POINT right{arrowsLeft + pc::tabcontrol::kScrollArrowWidth + 8, ItemRect(0).bottom - 8};
    // The left edge of tab 0 while the row is unscrolled, used below to tell that it has scrolled
    // back.
    int before = ItemRect(0).left;
    // The point lies 8 pixels into the second arrow. The one in the click back lies 8 pixels into
    // the first.
    Click(tab, right);
    EXPECT_LT(ItemRect(0).left, before);
    EXPECT_EQ(CurSel(), 0);
    EXPECT_TRUE(note.Take().empty());
    Click(tab, POINT{arrowsLeft + 8, right.y}); // back
    EXPECT_EQ(ItemRect(0).left, before);
    // Walking right with the keys brings every tab into view in turn.
    SetFocus(tab);
    // The row is back at its start here and tab 0 is selected, so the key press numbered i must
    // select tab i.
    for (int i = 1; i < 10; ++i) {
        Key(VK_RIGHT);
        ASSERT_EQ(CurSel(), i);
        EXPECT_LE(ItemRect(i).right, arrowsLeft) << kModels[i];
        EXPECT_GE(ItemRect(i).left, 2) << kModels[i];
    }
    // So does the selection set by a message.
    SendMessage(tab, TCM_SETCURSEL, 0, 0);
    EXPECT_EQ(ItemRect(0).left, before);
    SendMessage(tab, TCM_SETCURSEL, 9, 0);
    EXPECT_LE(ItemRect(9).right, arrowsLeft);
    // The last tab can be clicked once in view.
    Key(VK_LEFT);
    // The left arrow has moved the selection to tab 8, so this click is a real change and not a
    // click on the selected tab.
    Click(tab, CentreOf(9));
    EXPECT_EQ(CurSel(), 9);
}

// Selection: each row starts at tab 0 with the focus on the control.
struct SelectionCase {
    const char* name;
    // Gets the fixture as an argument, so the rows of the table need no captures.
    std::function<void(TabControlTest&)> input;
    // What the parent returns to SELCHANGING. Nonzero keeps the old tab: the vetoed click on tab 5
    // leaves 0 selected and no SELCHANGE follows.
    LRESULT selChangingAnswer;
    int expectedSel;
    // The complete list in order of arrival, so a surplus notification fails the row too.
    std::vector<std::string> expectedEvents;
};

TEST_F(TabControlTest, SelectionTable) {
    const std::vector<SelectionCase> cases = {
        {"click another tab",
         [](TabControlTest& t) { Click(t.tab, t.CentreOf(3)); },
         0,
         3,
         {"SELCHANGING", "SELCHANGE"}},
        {"click the selected tab",
         [](TabControlTest& t) { Click(t.tab, t.CentreOf(0)); },
         0,
         0,
         {}},
        {"right arrow", [](TabControlTest&) { Key(VK_RIGHT); }, 0, 1, {"SELCHANGING", "SELCHANGE"}},
        {"left arrow at the first tab", [](TabControlTest&) { Key(VK_LEFT); }, 0, 0, {}},
        {"right arrow at the last tab",
         [](TabControlTest& t) {
             // Going to the last tab by message notifies nobody, so the empty list speaks for the
             // arrow key alone.
             SendMessage(t.tab, TCM_SETCURSEL, 9, 0);
             Key(VK_RIGHT);
         },
         0,
         9,
         {}},
        {"vetoed click",
         [](TabControlTest& t) { Click(t.tab, t.CentreOf(5)); },
         1,
         0,
         {"SELCHANGING"}},
        {"vetoed arrow", [](TabControlTest&) { Key(VK_RIGHT); }, 1, 0, {"SELCHANGING"}},
        {"TCM_SETCURSEL notifies nobody",
         [](TabControlTest& t) { EXPECT_EQ(SendMessage(t.tab, TCM_SETCURSEL, 7, 0), 0); },
         0,
         7,
         {}},
        {"TCM_SETCURSEL with a bad index",
         [](TabControlTest& t) { EXPECT_EQ(SendMessage(t.tab, TCM_SETCURSEL, 10, 0), -1); },
         0,
         0,
         {}},
        {"TCM_SETCURFOCUS selects as the user does",
         [](TabControlTest& t) { SendMessage(t.tab, TCM_SETCURFOCUS, 4, 0); },
         0,
         4,
         {"SELCHANGING", "SELCHANGE"}},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings every row back to tab 0 with the focus on the control. Events left from this
        // reset are dropped before the row's answer is set and its input runs.
        SendMessage(tab, TCM_SETCURSEL, 0, 0);
        SetFocus(tab);
        platform::PumpUntilIdle();
        note.Take();
        note.selChangingAnswer = c.selChangingAnswer;
        c.input(*this);
        EXPECT_EQ(CurSel(), c.expectedSel);
        EXPECT_EQ(note.Take(), c.expectedEvents);
        EXPECT_EQ(GetFocus(), tab);
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

TEST_F(TabControlTest, SelectionIsVisibleToTheParentWhenItHearsOfIt) {
    // -2 is neither a tab nor the -1 for no selection, so a notification that never came would
    // show.
    int seenInChanging = -2, seenInChange = -2;
    testsupport::Handle(top, WM_NOTIFY, [&](HWND, UINT, WPARAM, LPARAM lp) -> LRESULT {
        auto code = reinterpret_cast<const NMHDR*>(lp)->code;
        (code == TCN_SELCHANGING ? seenInChanging : seenInChange) = CurSel();
        return 0;
    });
    Click(tab, CentreOf(4));
    // The parent asks from within the notification. It must still see the old tab 0 at SELCHANGING
    // and already see tab 4 at SELCHANGE, so the control has to store the selection between the
    // two.
    EXPECT_EQ(seenInChanging, 0);
    EXPECT_EQ(seenInChange, 4);
}

TEST_F(TabControlTest, ClickTakesTheFocus) {
    // Moves the focus away first, so that it can only come back through the click.
    SetFocus(top);
    Click(tab, CentreOf(2));
    EXPECT_EQ(GetFocus(), tab);
    // This answer makes a dialog leave the arrow keys to the control instead of using them to move
    // between controls.
    EXPECT_EQ(SendMessage(tab, WM_GETDLGCODE, 0, 0), LRESULT(DLGC_WANTARROWS));
}

TEST_F(TabControlTest, PageLetsTheMouseThroughToSiblingsAndTheParent) {
    // The control's own bounds in the parent's coordinates; TCM_ADJUSTRECT with FALSE shrinks them
    // to the page.
    RECT page{11, 10, 11 + 256, 10 + 398};
    SendMessage(tab, TCM_ADJUSTRECT, FALSE, LPARAM(&page));
    // A sibling over the page, made after the tab control (below it in z-order).
    HWND radio = testsupport::MakeChild(
        top, 1015, {page.left + 10, page.top + 10, page.left + 90, page.top + 26});
    testsupport::ClearLog();
    // The point is inside the sibling, which lies under the tab control, so the press arrives only
    // if the page lets it through.
    Click(top, POINT{page.left + 20, page.top + 15});
    EXPECT_EQ(testsupport::CountOf(radio, WM_LBUTTONDOWN), 1);
    Click(top, POINT{page.left + 150, page.top + 150});
    EXPECT_EQ(testsupport::CountOf(top, WM_LBUTTONDOWN), 1);
    // The row still belongs to the tab control.
    POINT tabPt = CentreOf(2);
    // CentreOf answers in the tab control's coordinates, while the click is given in the parent's.
    MapWindowPoints(tab, top, &tabPt, 1);
    Click(top, tabPt);
    EXPECT_EQ(CurSel(), 2);
    // Still the one press from the page: the click on the row did not pass through.
    EXPECT_EQ(testsupport::CountOf(top, WM_LBUTTONDOWN), 1);
}

TEST_F(TabControlTest, RepaintingLeavesSiblingsOverThePageAlone) {
    HWND sibling = testsupport::MakeChild(top, 1015, {40, 80, 120, 100});
    testsupport::Handle(sibling, WM_PAINT, [](HWND h, UINT, WPARAM, LPARAM) -> LRESULT {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT rc{};
        GetClientRect(h, &rc);
        FillSolidRect(dc, &rc, RGB(255, 0, 0));
        EndPaint(h, &ps);
        return 0;
    });
    platform::PumpUntilIdle();
    // The sibling has been painted and is not invalidated itself, so a tab control that drew over
    // it would wipe out the red.
    InvalidateRect(tab, nullptr, TRUE);
    SendMessage(tab, TCM_SETCURSEL, 3, 0);
    platform::PumpUntilIdle();
    platform::display::Image image;
    ASSERT_TRUE(platform::display::CaptureClient(top, &image));
    // Checks the first corner, the middle and the last pixel, as right 120 and bottom 100 are
    // exclusive. The image keeps red in the high byte, unlike RGB(), which puts it in the low one.
    for (POINT p : {POINT{40, 80}, POINT{80, 90}, POINT{119, 99}})
        EXPECT_EQ(image.At(p.x, p.y), 0xFF0000u) << p.x << "," << p.y;
}

TEST_F(TabControlTest, ItemsKeepTheSelectedTabThroughInsertAndDelete) {
    SendMessage(tab, TCM_SETCURSEL, 4, 0);
    TCITEM item;
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = const_cast<char*>("New");
    item.lParam = 77;
    EXPECT_EQ(SendMessage(tab, TCM_INSERTITEM, 0, LPARAM(&item)), 0);
    // The same tab stays selected: inserting before it moves its index from 4 to 5, and deleting
    // tab 1 below moves it back to 4.
    EXPECT_EQ(CurSel(), 5);
    EXPECT_EQ(SendMessage(tab, TCM_INSERTITEM, 99, LPARAM(&item)), 11); // past the end appends
    EXPECT_TRUE(SendMessage(tab, TCM_DELETEITEM, 1, 0));
    EXPECT_EQ(CurSel(), 4);
    // Ten tabs plus two less one leaves 11, so index 11 is just past the end.
    EXPECT_FALSE(SendMessage(tab, TCM_DELETEITEM, 11, 0));
    char buf[4];
    TCITEM got;
    got.mask = TCIF_TEXT | TCIF_PARAM;
    got.pszText = buf;
    // Room for three includes the terminator, so two characters of the text remain.
    got.cchTextMax = 3; // truncated, terminated
    EXPECT_TRUE(SendMessage(tab, TCM_GETITEM, 0, LPARAM(&got)));
    EXPECT_STREQ(buf, "Ne");
    EXPECT_EQ(got.lParam, 77);
    EXPECT_FALSE(SendMessage(tab, TCM_GETITEM, 50, LPARAM(&got)));
    EXPECT_TRUE(SendMessage(tab, TCM_DELETEITEM, 4, 0)); // the selected one
    // Deleting the selected tab leaves none selected; no neighbour takes its place.
    EXPECT_EQ(CurSel(), -1);
    EXPECT_TRUE(SendMessage(tab, TCM_DELETEALLITEMS, 0, 0));
    EXPECT_EQ(SendMessage(tab, TCM_GETITEMCOUNT, 0, 0), 0);
    Click(tab, POINT{20, 8}); // no tabs: nothing to select, no notification
    EXPECT_TRUE(note.Take().empty());
}

TEST_F(TabControlTest, HitTestAndAdjustRect) {
    TCHITTESTINFO hit;
    hit.pt = CentreOf(5);
    EXPECT_EQ(SendMessage(tab, TCM_HITTEST, 0, LPARAM(&hit)), 5);
    EXPECT_EQ(hit.flags, UINT(TCHT_ONITEMLABEL));
    // A point on the page, well below the row of tabs.
    hit.pt = POINT{100, 200};
    EXPECT_EQ(SendMessage(tab, TCM_HITTEST, 0, LPARAM(&hit)), -1);
    EXPECT_EQ(hit.flags, UINT(TCHT_NOWHERE));
    RECT rc{11, 10, 267, 408};
    SendMessage(tab, TCM_ADJUSTRECT, FALSE, LPARAM(&rc));
    EXPECT_GT(rc.top, 10 + ItemRect(0).bottom);
    EXPECT_GT(rc.left, 11);
    // TRUE goes the other way, from page to control, and must give back exactly the rectangle that
    // FALSE started from.
    SendMessage(tab, TCM_ADJUSTRECT, TRUE, LPARAM(&rc));
    EXPECT_EQ(rc.left, 11);
    EXPECT_EQ(rc.top, 10);
    EXPECT_EQ(rc.right, 267);
    EXPECT_EQ(rc.bottom, 408);
}

TEST_F(TabControlTest, DestroyedControlFailsQuietly) {
    DestroyWindow(tab);
    // The handle is stale by now, so the 0 is the result of sending to a window that no longer
    // exists, not a tab index.
    EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessage(tab, TCM_SETCURSEL, 1, 0), 0);
}

} // namespace
