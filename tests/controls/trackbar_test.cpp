// The trackbar through the input path, set up as the sphere dialog sets up
// its slider (vertical, automatic ticks, range 0..100, ticks every 10, page
// 10, position 25): keys, thumb drags and channel presses with their scroll
// messages and notifications, clamping, and auto-repeat on the message clock.
#include "controls/Notifications.h"
#include "platform/controls/Trackbar.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Styles.h"

#include <gtest/gtest.h>

#include <climits>

using namespace controlstest;
namespace pc = platform::controls;
using platform::InjectMouseButton;
using platform::InjectMouseMove;
using platform::MouseButton;
using platform::PumpUntilIdle;

namespace {

using Events = std::vector<std::string>;

// Drives a vertical trackbar and compares its position and the ordered events its parent receives.
// The fixture configures the control by messages, gives it the focus, pumps until idle and only
// then starts listening. Tests aim the mouse from the thumb's current rectangle, pump, and take
// the events. Those mix scroll messages with the custom draws of repaints, so a test must pump and
// take before it acts, or an earlier paint would show up in its list. The auto-repeat test also
// freezes the clock and moves it by hand.
class TrackbarTest : public testsupport::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(pc::RegisterTrackbarClass());
        std::string cls = testsupport::MakeRecordingClass(0, HBRUSH(COLOR_BTNFACE + 1));
        top = testsupport::MakeTopLevel({100, 100, 300, 400}, WS_POPUP | WS_VISIBLE, nullptr,
                                        cls.c_str());
        // 23 x 112 dialog units.
        bar = CreateWindowEx(0, TRACKBAR_CLASS, "Slider1",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_VERT | TBS_AUTOTICKS, 36, 46,
                             35, 182, top, 1034, nullptr);
        ASSERT_NE(bar, nullptr);
        SendMessage(bar, TBM_SETRANGEMIN, FALSE, 0);
        SendMessage(bar, TBM_SETRANGEMAX, FALSE, 100);
        SendMessage(bar, TBM_SETTICFREQ, 10, 0);
        SendMessage(bar, TBM_SETPAGESIZE, 0, 10);
        SendMessage(bar, TBM_SETPOS, TRUE, 25);
        SetActiveWindow(top);
        SetFocus(bar);
        PumpUntilIdle();
        note.Listen(top);
    }
    int Pos() { return int(SendMessage(bar, TBM_GETPOS, 0, 0)); }
    RECT Thumb() {
        RECT rc{};
        SendMessage(bar, TBM_GETTHUMBRECT, 0, LPARAM(&rc));
        return rc;
    }
    POINT ThumbCentre() {
        RECT rc = Thumb();
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }
    HWND top = nullptr, bar = nullptr;
    Notifications note;
};

TEST_F(TrackbarTest, DefaultsAndClamping) {
    // A second control without the fixture's messages, so that the defaults can be seen.
    HWND fresh = CreateWindowEx(0, TRACKBAR_CLASS, "", WS_CHILD | WS_VISIBLE | TBS_VERT, 100, 10,
                                30, 120, top, 7, nullptr);
    EXPECT_EQ(SendMessage(fresh, TBM_GETRANGEMIN, 0, 0), 0);
    EXPECT_EQ(SendMessage(fresh, TBM_GETRANGEMAX, 0, 0), 100);
    EXPECT_EQ(SendMessage(fresh, TBM_GETLINESIZE, 0, 0), 1);
    EXPECT_EQ(SendMessage(fresh, TBM_GETPAGESIZE, 0, 0), 20); // a fifth of the range
    // The low word is the minimum and the high word the maximum. A fifth of 50 gives the page size
    // 10 checked next.
    SendMessage(fresh, TBM_SETRANGE, TRUE, MAKELPARAM(0, 50));
    EXPECT_EQ(SendMessage(fresh, TBM_GETPAGESIZE, 0, 0), 10); // follows the range until set
    EXPECT_EQ(SendMessage(fresh, TBM_SETPAGESIZE, 0, 7), 10); // returns the old size
    SendMessage(fresh, TBM_SETRANGE, TRUE, MAKELPARAM(0, 500));
    // Once set, the page size stays at 7 even though a fifth of the new range would be 100.
    EXPECT_EQ(SendMessage(fresh, TBM_GETPAGESIZE, 0, 0), 7);
    EXPECT_EQ(SendMessage(fresh, TBM_SETLINESIZE, 0, 3), 1);

    struct Row {
        UINT msg;
        WPARAM wp;
        LPARAM lp;
        int expectedPos;
    };
    // The rows build on each other. The maximum 50 pulls the position down from 80, the minimum 60
    // then pushes it up to 60, and the range 10 to 20 brings it down to 20.
    const Row rows[] = {
        {TBM_SETPOS, TRUE, -5, 0},        {TBM_SETPOS, TRUE, 150, 100},
        {TBM_SETPOS, FALSE, 80, 80},      {TBM_SETRANGEMAX, TRUE, 50, 50},
        {TBM_SETRANGEMIN, FALSE, 60, 60}, {TBM_SETRANGE, TRUE, MAKELPARAM(10, 20), 20},
    };
    SendMessage(bar, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
    for (const Row& r : rows) {
        SendMessage(bar, r.msg, r.wp, r.lp);
        EXPECT_EQ(Pos(), r.expectedPos) << "message " << r.msg << " lParam " << r.lp;
    }
    EXPECT_EQ(SendMessage(bar, WM_GETDLGCODE, 0, 0), LRESULT(DLGC_WANTARROWS));
}

// Extreme sizes and ranges: no overflow past the ends, and a paint with a
// tick for every position of a huge range does not draw billions of ticks.
TEST_F(TrackbarTest, HugeRangesAndStepsStayBounded) {
    // 25 plus this page size does not fit in an int, so the step has to be limited before or
    // without that sum.
    SendMessage(bar, TBM_SETPAGESIZE, 0, INT_MAX);
    Key(VK_NEXT);
    EXPECT_EQ(Pos(), 100);
    SendMessage(bar, TBM_SETLINESIZE, 0, INT_MAX);
    Key(VK_UP);
    EXPECT_EQ(Pos(), 0);
    // From here to INT_MAX the range is wider than an int can hold, so the thumb cannot be placed
    // with plain int differences.
    SendMessage(bar, TBM_SETRANGEMIN, TRUE, INT_MIN);
    SendMessage(bar, TBM_SETRANGEMAX, TRUE, INT_MAX);
    SendMessage(bar, TBM_SETTICFREQ, 1, 0);
    SendMessage(bar, TBM_SETPOS, TRUE, INT_MAX);
    // Drops the events of the keys while the repaint asked for by the last TBM_SETPOS is still
    // due, so exactly one custom draw must follow.
    note.Take();
    EXPECT_TRUE(PumpUntilIdle(5000));
    EXPECT_EQ(note.Take(), Events{"CUSTOMDRAW " + std::to_string(INT_MAX)});
    // At the largest position the thumb still ends within the control's height of 182.
    EXPECT_LE(Thumb().bottom, 182);
}

// A position set without redrawing is not painted, so no custom draw follows;
// with redrawing it is, and the parent reads the new position while painting.
TEST_F(TrackbarTest, SetPosRedrawDecidesTheCustomDraw) {
    // The position does become 40; only the repaint is left out.
    SendMessage(bar, TBM_SETPOS, FALSE, 40);
    PumpUntilIdle();
    EXPECT_EQ(note.Take(), Events{});
    SendMessage(bar, TBM_SETPOS, TRUE, 60);
    PumpUntilIdle();
    EXPECT_EQ(note.Take(), Events{"CUSTOMDRAW 60"});
}

struct KeyCase {
    UINT vk;
    int startPos;
    int expectedPos;
    // The name of the scroll code expected right after VSCROLL.
    const char* code;
};

TEST_F(TrackbarTest, KeysTable) {
    // A line is 1 and a page 10, and up means towards the minimum: Page Up from 25 gives 15, and
    // from 4 it stops at 0. Up at 0 still reports LINEUP although nothing moves.
    const KeyCase cases[] = {
        {VK_UP, 25, 24, "LINEUP"},     {VK_LEFT, 25, 24, "LINEUP"},
        {VK_DOWN, 25, 26, "LINEDOWN"}, {VK_RIGHT, 25, 26, "LINEDOWN"},
        {VK_PRIOR, 25, 15, "PAGEUP"},  {VK_NEXT, 25, 35, "PAGEDOWN"},
        {VK_PRIOR, 4, 0, "PAGEUP"},    {VK_NEXT, 95, 100, "PAGEDOWN"},
        {VK_HOME, 25, 0, "TOP"},       {VK_END, 25, 100, "BOTTOM"},
        {VK_UP, 0, 0, "LINEUP"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::string(ScrollName(0)) + " key " + std::to_string(c.vk) + " from " +
                     std::to_string(c.startPos));
        SendMessage(bar, TBM_SETPOS, TRUE, c.startPos);
        // Moving to the start position asks for a repaint, which must be over and taken before the
        // key is pressed.
        PumpUntilIdle();
        note.Take();
        Key(c.vk);
        EXPECT_EQ(Pos(), c.expectedPos);
        Events expected{std::string("VSCROLL ") + c.code};
        if (c.expectedPos != c.startPos) // a moved thumb is always repainted
            expected.push_back("CUSTOMDRAW " + std::to_string(c.expectedPos));
        // ENDTRACK comes after the repaint, not directly after the line or page code.
        expected.push_back("VSCROLL ENDTRACK");
        EXPECT_EQ(note.Take(), expected);
        EXPECT_EQ(GetFocus(), bar);
    }
}

TEST_F(TrackbarTest, DragFollowsTheMouseAndReleasesCapture) {
    POINT start = ThumbCentre();
    InjectMouseButton(ScreenOf(bar, start), MouseButton::Left, true);
    PumpUntilIdle();
    EXPECT_EQ(GetCapture(), bar);
    EXPECT_EQ(note.Take(), Events{"CUSTOMDRAW 25"}); // the pressed thumb
    int lastPos = 25;
    // The last move is a single pixel, which may be too little to reach another position. In that
    // case no event at all is expected.
    for (int dy : {10, 30, 31}) {
        // The offsets count from where the thumb was pressed, not from the previous move.
        InjectMouseMove(ScreenOf(bar, POINT{start.x, start.y + dy}));
        PumpUntilIdle();
        int p = Pos();
        EXPECT_GT(p, 25);
        Events expected;
        if (p != lastPos)
            expected = {"VSCROLL THUMBTRACK " + std::to_string(p),
                        "CUSTOMDRAW " + std::to_string(p)};
        EXPECT_EQ(note.Take(), expected) << "dy " << dy;
        lastPos = p;
        // The thumb stays under the mouse.
        EXPECT_NEAR(ThumbCentre().y, start.y + dy, 1);
    }
    InjectMouseMove(
        ScreenOf(bar, POINT{start.x + 60, 1000})); // far past the end, and off the control
    PumpUntilIdle();
    // The capture keeps the drag going outside the control, and the position stops at the maximum.
    EXPECT_EQ(Pos(), 100);
    note.Take();
    InjectMouseButton(ScreenOf(bar, POINT{start.x + 60, 1000}), MouseButton::Left, false);
    PumpUntilIdle();
    // The release reports the final position, then the end of the track, then the loss of the
    // capture. The thumb is repainted although it has not moved, as it is no longer pressed.
    EXPECT_EQ(note.Take(), (Events{"VSCROLL THUMBPOSITION 100", "VSCROLL ENDTRACK",
                                   "RELEASEDCAPTURE", "CUSTOMDRAW 100"}));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetFocus(), bar);
}

TEST_F(TrackbarTest, ChannelPressPagesWithAutoRepeatUntilTheThumbReachesTheMouse) {
    platform::FreezeClock(true);
    // Below the thumb, at about position 62.
    RECT channel{};
    SendMessage(bar, TBM_GETCHANNELRECT, 0, LPARAM(&channel));
    POINT press{ThumbCentre().x, 0};
    {
        RECT t = Thumb();
        // Borrows position 62 to learn where the thumb would be, then goes back to 25. Neither
        // step redraws, so no custom draw gets into the events.
        SendMessage(bar, TBM_SETPOS, FALSE, 62);
        press.y = (Thumb().top + Thumb().bottom) / 2;
        SendMessage(bar, TBM_SETPOS, FALSE, 25);
        EXPECT_EQ(Thumb().top, t.top);
    }
    InjectMouseButton(ScreenOf(bar, press), MouseButton::Left, true);
    PumpUntilIdle();
    // The first page comes with the press itself, without waiting for the timer.
    EXPECT_EQ(Pos(), 35);
    EXPECT_EQ(GetCapture(), bar);
    EXPECT_EQ(note.Take(), (Events{"VSCROLL PAGEDOWN", "CUSTOMDRAW 35"}));
    // One millisecond short of the first delay nothing may happen; the next millisecond brings the
    // page to 45.
    platform::AdvanceClock(pc::trackbar::kFirstRepeatMs - 1);
    PumpUntilIdle();
    EXPECT_EQ(Pos(), 35);
    platform::AdvanceClock(1);
    PumpUntilIdle();
    EXPECT_EQ(note.Take(), (Events{"VSCROLL PAGEDOWN", "CUSTOMDRAW 45"}));
    // Later pages follow at the shorter interval. At 65 the thumb covers the point for 62, so the
    // paging stops there and does not reach 75.
    for (int expected : {55, 65}) {
        platform::AdvanceClock(pc::trackbar::kRepeatMs);
        PumpUntilIdle();
        EXPECT_EQ(Pos(), expected);
    }
    note.Take();
    // The thumb now covers the mouse: holding on does nothing more.
    platform::AdvanceClock(10 * pc::trackbar::kRepeatMs);
    PumpUntilIdle();
    EXPECT_EQ(Pos(), 65);
    EXPECT_EQ(note.Take(), Events{});
    InjectMouseButton(ScreenOf(bar, press), MouseButton::Left, false);
    PumpUntilIdle();
    // Unlike the end of a drag, this release repaints nothing.
    EXPECT_EQ(note.Take(), (Events{"VSCROLL ENDTRACK", "RELEASEDCAPTURE"}));
    EXPECT_EQ(GetCapture(), nullptr);
    // After the release no timer may be left that would page again.
    platform::AdvanceClock(10 * pc::trackbar::kRepeatMs);
    PumpUntilIdle();
    EXPECT_EQ(Pos(), 65);
    EXPECT_EQ(note.Take(), Events{});
}

TEST_F(TrackbarTest, ChannelPressAboveThePagesUp) {
    SendMessage(bar, TBM_SETPOS, TRUE, 80);
    PumpUntilIdle();
    note.Take();
    // A point near the top, above the thumb at 80. Press and release make one page up, to 70.
    Click(bar, POINT{ThumbCentre().x, 12});
    EXPECT_EQ(Pos(), 70);
    // The button is already up again when the repaint comes, so the custom draw is last here and
    // not between the scroll messages as with a key.
    EXPECT_EQ(note.Take(),
              (Events{"VSCROLL PAGEUP", "VSCROLL ENDTRACK", "RELEASEDCAPTURE", "CUSTOMDRAW 70"}));
}

TEST_F(TrackbarTest, CaptureTakenMidDragEndsTheTrackWithoutRelease) {
    HWND other = testsupport::MakeChild(top, 5, {150, 10, 190, 40});
    InjectMouseButton(ScreenOf(bar, ThumbCentre()), MouseButton::Left, true);
    PumpUntilIdle();
    note.Take();
    SetCapture(other);
    PumpUntilIdle();
    // There is no THUMBPOSITION and no RELEASEDCAPTURE, since the button was not released over the
    // control; the thumb is only redrawn unpressed at 25.
    EXPECT_EQ(note.Take(), (Events{"VSCROLL ENDTRACK", "CUSTOMDRAW 25"}));
    // The button is still down, but the track has ended, so the move must not drag the thumb.
    InjectMouseMove(ScreenOf(bar, POINT{ThumbCentre().x, 150}));
    PumpUntilIdle();
    EXPECT_EQ(Pos(), 25);
    // Frees the other window's capture so that the release below can reach the trackbar, which
    // must ignore it.
    ReleaseCapture();
    InjectMouseButton(ScreenOf(bar, POINT{ThumbCentre().x, 150}), MouseButton::Left, false);
    PumpUntilIdle();
    EXPECT_EQ(Pos(), 25);
    EXPECT_EQ(note.Take(), Events{});
}

TEST_F(TrackbarTest, DestroyedWhileDraggingLeavesNothingBehind) {
    InjectMouseButton(ScreenOf(bar, ThumbCentre()), MouseButton::Left, true);
    PumpUntilIdle();
    // The control goes away while it holds the capture and its thumb is pressed, so the release
    // has to arrive at the parent.
    DestroyWindow(bar);
    InjectMouseButton(ScreenOf(top, POINT{50, 100}), MouseButton::Left, false);
    PumpUntilIdle();
    EXPECT_EQ(GetCapture(), nullptr);
    // The position was 25, so 0 is the answer for a window that no longer exists.
    EXPECT_EQ(SendMessage(bar, TBM_GETPOS, 0, 0), 0);
}

} // namespace
