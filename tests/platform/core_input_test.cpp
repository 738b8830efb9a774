// The input path: hit testing, mouse activation, capture, key-state flags,
// double-clicks, cursors, keyboard focus and activation.
#include "platform/core/Input.h"
#include "platform/core/Internal.h"
#include "platform/core/Window.h"
#include "support/TestWindows.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace testsupport;
using platform::MouseButton;

namespace {

// Injects mouse, key and activation events and checks which window receives which message, in what
// order and with what parameters. Injected events wait in a queue until they are pumped, so a test
// sets up its windows, clears the log, injects, pumps and then reads the log. Clearing matters
// because creating, focusing and activating windows logs messages as well. Answer and Handle
// script a window's reply to a message, which steers activation, capture and the passing of
// unhandled messages to parents. Points given to the inject functions are screen points, while
// most mouse messages carry the receiver's client coordinates.
class Input : public WindowTest {};

using Seq = std::vector<std::pair<HWND, UINT>>;

// Press and release are both queued before the pump, so whatever the press causes, such as a
// capture, is in force when the release is routed.
void Click(POINT p, MouseButton b = MouseButton::Left) {
    platform::InjectMouseButton(p, b, true);
    platform::InjectMouseButton(p, b, false);
    platform::PumpUntilIdle();
}

TEST_F(Input, HitTestingFindsTheDeepestWindowThatIsNotTransparent) {
    HWND back = MakeTopLevel({0, 0, 300, 300});
    HWND front = MakeTopLevel({200, 200, 400, 400});
    // A child made later lies below the ones made before it.
    HWND high = MakeChild(back, 2, {50, 50, 150, 150}); // above low
    // Overlaps high between (50, 50) and (110, 110); the point {60, 60} lies in both and must give
    // high, the one made first.
    HWND low = MakeChild(back, 1, {10, 10, 110, 110});
    HWND glass = MakeChild(back, 3, {120, 0, 180, 60}); // transparent, over deep
    HWND deep = MakeChild(back, 4, {0, 0, 20, 20});     // below glass
    // Puts deep at (130, 10) to (150, 30), wholly under glass. {135, 15} falls through glass to
    // deep, while {125, 5} finds nothing else below glass and ends at back.
    MoveWindow(deep, 130, 10, 20, 20, FALSE);
    // Disabled and hidden children are passed over, so points inside them belong to the parent:
    // {20, 210} and {110, 210} both give back.
    HWND disabled = MakeChild(back, 5, {10, 200, 60, 250}, WS_CHILD | WS_VISIBLE | WS_DISABLED);
    HWND hidden = MakeChild(back, 6, {100, 200, 150, 250}, WS_CHILD);
    HWND seeThrough = MakeChild(back, 7, {0, 260, 40, 290});
    Answer(glass, WM_NCHITTEST, HTTRANSPARENT);
    Answer(seeThrough, WM_NCHITTEST, HTTRANSPARENT);
    // A disabled top-level window has no parent to fall back to, so {550, 50} gives null.
    HWND offTop = MakeTopLevel({500, 0, 600, 100}, WS_POPUP | WS_VISIBLE | WS_DISABLED);
    (void)hidden;

    struct Case {
        POINT pt;
        HWND expect;
    } cases[] = {
        {{20, 20}, low},     {{60, 60}, high},     {{125, 5}, back},    {{135, 15}, deep},
        {{20, 210}, back},   {{110, 210}, back},   {{250, 250}, front}, {{5, 270}, back},
        {{299, 299}, front}, {{550, 50}, nullptr}, {{-1, 5}, nullptr},  {{300, 10}, nullptr},
    };
    // Right and bottom edges are outside a window: back ends at x = 300, so {300, 10} hits
    // nothing, while {299, 299} is still inside both top-level windows and gives the front one.
    for (const Case& c : cases)
        EXPECT_EQ(WindowFromPoint(c.pt), c.expect) << c.pt.x << "," << c.pt.y;
    EXPECT_FALSE(IsWindowEnabled(disabled));
    EXPECT_FALSE(IsWindowEnabled(offTop));

    // WM_NCHITTEST carries the screen point.
    ClearLog();
    WindowFromPoint(POINT{25, 30});
    ASSERT_NE(LastOf(low, WM_NCHITTEST), nullptr);
    // In low's own coordinates the point would be (15, 20), as low starts at (10, 10).
    EXPECT_EQ(LastOf(low, WM_NCHITTEST)->lParam, MAKELPARAM(25, 30));
}

TEST_F(Input, MouseActivateAnswersDecideActivationAndTheButton) {
    struct Case {
        LRESULT answer;
        bool activates;
        bool delivered;
    } cases[] = {
        {MA_ACTIVATE, true, true},
        {MA_NOACTIVATE, false, true},
        {MA_ACTIVATEANDEAT, true, false},
        {MA_NOACTIVATEANDEAT, false, false},
    };
    // The two parts of each answer are independent: whether the top-level window is activated, and
    // whether the press is delivered. The rows cover all four combinations.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ResetPlatform();
        HWND other = MakeTopLevel({300, 300, 310, 310});
        HWND top = MakeTopLevel({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
        HWND child = MakeChild(top, 1, {10, 10, 50, 50});
        // Making top last has activated it; without moving the activation away, the rows that
        // activate could not be told from those that do not.
        SetActiveWindow(other);
        Answer(child, WM_MOUSEACTIVATE, c.answer);
        ClearLog();
        Click(POINT{20, 20});
        const Received* ma = LastOf(child, WM_MOUSEACTIVATE);
        ASSERT_NE(ma, nullptr);
        // wParam names the top-level window that would be activated, not the child that is asked;
        // lParam pairs the hit-test code with the mouse message that caused the question.
        EXPECT_EQ(ma->wParam, WPARAM(top));
        EXPECT_EQ(ma->lParam, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
        EXPECT_EQ(GetActiveWindow() == top, c.activates);
        EXPECT_EQ(CountOf(child, WM_LBUTTONDOWN), c.delivered ? 1 : 0);
        EXPECT_EQ(CountOf(child, WM_LBUTTONUP), 1) << "only the press is eaten";
        if (c.activates) {
            // The low word tells an activation by mouse from one made by a call, which arrives as
            // WA_ACTIVE.
            EXPECT_EQ(LOWORD(LastOf(top, WM_ACTIVATE)->wParam), WA_CLICKACTIVE);
        }
    }
}

// A right-button release nobody handles asks for a context menu: the window
// under the pointer first, then, by default, its parents; the point is on
// the screen. A window that handles the release (or the menu request)
// itself keeps it.
TEST_F(Input, UnhandledRightClickAsksForAContextMenuUpTheParents) {
    HWND top = MakeTopLevel({100, 100, 300, 300});
    HWND child = MakeChild(top, 1, {10, 10, 50, 50});
    ClearLog();
    Click(POINT{130, 125}, MouseButton::Right);
    EXPECT_EQ(Sequence({WM_RBUTTONUP, WM_CONTEXTMENU}), (Seq{{child, WM_RBUTTONUP},
                                                             {child, WM_CONTEXTMENU},
                                                             {top, WM_CONTEXTMENU}}));
    // wParam stays the window that was clicked while the request climbs, so a parent can tell
    // which child it is for.
    EXPECT_EQ(LastOf(top, WM_CONTEXTMENU)->wParam, WPARAM(child));
    // The point stays in screen coordinates; in top's client area it would be (30, 25).
    EXPECT_EQ(LastOf(top, WM_CONTEXTMENU)->lParam, MAKELPARAM(130, 125));
    // The left button asks for nothing.
    ClearLog();
    Click(POINT{130, 125});
    EXPECT_EQ(CountOf(child, WM_CONTEXTMENU), 0);
    // A child that answers the request keeps it from its parent; one that
    // handles the release itself sends none.
    Answer(child, WM_CONTEXTMENU, 0);
    Click(POINT{130, 125}, MouseButton::Right);
    EXPECT_EQ(CountOf(child, WM_CONTEXTMENU), 1);
    EXPECT_EQ(CountOf(top, WM_CONTEXTMENU), 0);
    Answer(child, WM_RBUTTONUP, 0);
    Click(POINT{130, 125}, MouseButton::Right);
    // The log has not been cleared since the previous click, so a count still at 1 means that this
    // release added no request.
    EXPECT_EQ(CountOf(child, WM_CONTEXTMENU), 1);
}

TEST_F(Input, ChildAsksItsParentAboutMouseActivationOnEveryPress) {
    HWND top = MakeTopLevel({0, 0, 100, 100});
    HWND child = MakeChild(top, 1, {10, 10, 50, 50});
    ClearLog();
    Click(POINT{20, 20});
    // Ten pixels from the first press, too far for a double-click, so the second press arrives as
    // WM_LBUTTONDOWN again.
    Click(POINT{30, 20});
    // The child is asked first and its default handling passes the question to the parent. This
    // happens on the second press too, although top is active by then.
    EXPECT_EQ(Sequence({WM_MOUSEACTIVATE, WM_LBUTTONDOWN}), (Seq{{child, WM_MOUSEACTIVATE},
                                                                 {top, WM_MOUSEACTIVATE},
                                                                 {child, WM_LBUTTONDOWN},
                                                                 {child, WM_MOUSEACTIVATE},
                                                                 {top, WM_MOUSEACTIVATE},
                                                                 {child, WM_LBUTTONDOWN}}));
    // The child starts at (10, 10), so the screen point (30, 20) becomes (20, 10).
    EXPECT_EQ(LastOf(child, WM_LBUTTONDOWN)->lParam, MAKELPARAM(20, 10));

    // A parent's non-zero answer wins over the child's default.
    Answer(top, WM_MOUSEACTIVATE, MA_NOACTIVATEANDEAT);
    Click(POINT{20, 20});
    // Still the two presses from before: the third was eaten by the parent's answer, which the
    // child's default handling returned.
    EXPECT_EQ(CountOf(child, WM_LBUTTONDOWN), 2);
}

TEST_F(Input, ACaptureTakenInMouseActivateGetsTheRestOfTheClick) {
    HWND top = MakeTopLevel({0, 0, 200, 100});
    HWND control = MakeChild(top, 1, {10, 10, 50, 50});
    HWND neighbour = MakeChild(top, 2, {100, 10, 150, 50});
    // Takes the capture while the press is still being decided, then has the press eaten. The
    // capture must outlive that, or the move and the release would go to the neighbour they happen
    // over.
    Handle(control, WM_MOUSEACTIVATE, [](HWND hwnd, UINT, WPARAM, LPARAM) {
        SetCapture(hwnd);
        return LRESULT(MA_ACTIVATEANDEAT);
    });
    ClearLog();
    platform::InjectMouseButton(POINT{20, 20}, MouseButton::Left, true);
    platform::InjectMouseMove(POINT{120, 30});
    platform::InjectMouseButton(POINT{120, 30}, MouseButton::Left, false);
    platform::PumpUntilIdle();
    // No WM_LBUTTONDOWN, because the press was eaten, and no WM_SETCURSOR, because the cursor is
    // not asked about while a window holds the capture.
    EXPECT_EQ(MessagesOf(control, {WM_MOUSEACTIVATE, WM_SETCURSOR, WM_LBUTTONDOWN, WM_MOUSEMOVE,
                                   WM_LBUTTONUP}),
              (std::vector<UINT>{WM_MOUSEACTIVATE, WM_MOUSEMOVE, WM_LBUTTONUP}));
    EXPECT_EQ(LastOf(control, WM_MOUSEMOVE)->lParam, MAKELPARAM(110, 20));
    // The button counts as held even though its press was never delivered.
    EXPECT_EQ(LastOf(control, WM_MOUSEMOVE)->wParam, WPARAM(MK_LBUTTON));
    EXPECT_TRUE(MessagesOf(neighbour, {WM_MOUSEMOVE, WM_LBUTTONUP, WM_SETCURSOR}).empty());
}

TEST_F(Input, CapturedMessagesUseTheCaptureWindowsCoordinatesEvenOutsideIt) {
    HWND top = MakeTopLevel({100, 100, 200, 200});
    HWND other = MakeTopLevel({300, 300, 400, 400});
    HWND child = MakeChild(top, 1, {10, 10, 20, 20});
    ASSERT_EQ(SetCapture(child), nullptr);
    ClearLog();
    // The child's origin on the screen is (110, 110), so this point becomes (-60, -50) and the one
    // below (240, 240). The halves of lParam are signed: reading them as unsigned words would turn
    // -60 into 65476.
    platform::InjectMouseMove(POINT{50, 60});                               // over no window at all
    platform::InjectMouseButton(POINT{350, 350}, MouseButton::Right, true); // over another
    platform::PumpUntilIdle();
    // Lists the hit-test, activation and cursor messages as well, to show that a capture skips all
    // three questions and goes straight to the mouse message.
    const std::initializer_list<UINT> mouse = {WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_SETCURSOR,
                                               WM_MOUSEACTIVATE, WM_NCHITTEST};
    EXPECT_EQ(MessagesOf(child, mouse), (std::vector<UINT>{WM_MOUSEMOVE, WM_RBUTTONDOWN}));
    EXPECT_EQ(LastOf(child, WM_MOUSEMOVE)->lParam, MAKELPARAM(-60, -50));
    EXPECT_EQ(LastOf(child, WM_RBUTTONDOWN)->lParam, MAKELPARAM(240, 240));
    EXPECT_TRUE(MessagesOf(other, mouse).empty());
    EXPECT_TRUE(MessagesOf(top, mouse).empty());
    // Lets go of the right button so that the test does not end with it held.
    platform::InjectMouseButton(POINT{350, 350}, MouseButton::Right, false);
    platform::PumpUntilIdle();
}

TEST_F(Input, CaptureChangedGoesToTheLoserOnReleaseAndOnTheft) {
    HWND a = MakeTopLevel({0, 0, 10, 10});
    HWND b = MakeTopLevel({0, 0, 10, 10});
    ClearLog();
    EXPECT_EQ(SetCapture(a), nullptr);
    // SetCapture returns the previous holder, which here is the window itself.
    EXPECT_EQ(SetCapture(a), a);
    EXPECT_EQ(CountOf(a, WM_CAPTURECHANGED), 0) << "keeping it is no change";
    EXPECT_EQ(SetCapture(b), a);
    ASSERT_EQ(CountOf(a, WM_CAPTURECHANGED), 1);
    // The loser learns who took the capture; after a plain release the same field is 0.
    EXPECT_EQ(LastOf(a, WM_CAPTURECHANGED)->lParam, LPARAM(b));
    EXPECT_EQ(GetCapture(), b);
    EXPECT_TRUE(ReleaseCapture());
    ASSERT_EQ(CountOf(b, WM_CAPTURECHANGED), 1);
    EXPECT_EQ(LastOf(b, WM_CAPTURECHANGED)->lParam, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    // Releasing with nothing held still succeeds, but there is no loser to tell.
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(CountOf(b, WM_CAPTURECHANGED), 1);
}

TEST_F(Input, MouseMessagesCarryTheButtonAndModifierFlags) {
    HWND w = MakeTopLevel({0, 0, 100, 100});
    std::string plain = MakeRecordingClass(0, nullptr);
    HWND target = MakeChild(w, 1, {0, 0, 100, 100}, WS_CHILD | WS_VISIBLE, plain.c_str());
    ClearLog();
    // Pumps, collects the button and move messages that reached target with their flags, and
    // empties the log, so each call reports just what was injected since the one before.
    auto wParams = [&] {
        platform::PumpUntilIdle();
        std::vector<std::pair<UINT, WPARAM>> out;
        for (const Received& r : Log())
            if (r.hwnd == target && r.msg >= WM_MOUSEMOVE && r.msg <= WM_RBUTTONDBLCLK)
                out.emplace_back(r.msg, r.wParam);
        ClearLog();
        return out;
    };
    using V = std::vector<std::pair<UINT, WPARAM>>;
    platform::InjectMouseButton(POINT{10, 10}, MouseButton::Left, true);
    platform::InjectMouseMove(POINT{11, 10});
    platform::InjectMouseButton(POINT{11, 10}, MouseButton::Right, true);
    // A press includes its own button in the flags: they describe the state after the event.
    EXPECT_EQ(wParams(), (V{{WM_LBUTTONDOWN, MK_LBUTTON},
                            {WM_MOUSEMOVE, MK_LBUTTON},
                            {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON}}));
    platform::InjectKey(VK_SHIFT, true);
    platform::InjectKey(VK_CONTROL, true);
    platform::InjectMouseButton(POINT{11, 10}, MouseButton::Left, false);
    // Shift and Control go up before anything is pumped, yet the left release must still carry
    // both. Flags thus follow an event's place in the queue, not the state when the queue is
    // finally emptied.
    platform::InjectKey(VK_SHIFT, false);
    platform::InjectKey(VK_CONTROL, false);
    platform::InjectMouseButton(POINT{11, 10}, MouseButton::Right, false);
    platform::InjectMouseMove(POINT{12, 10});
    // A release no longer counts its own button: the left one reports the right button and the two
    // keys, the right one reports 0.
    EXPECT_EQ(wParams(), (V{{WM_LBUTTONUP, MK_RBUTTON | MK_SHIFT | MK_CONTROL},
                            {WM_RBUTTONUP, 0},
                            {WM_MOUSEMOVE, 0}}));
}

TEST_F(Input, DoubleClicksNeedTheClassStyleTheSameButtonAndClosePresses) {
    std::string plain = MakeRecordingClass(0, nullptr);
    struct Case {
        const char* what;
        bool dblclks;
        POINT second;
        DWORD wait;
        MouseButton secondButton;
        // The message expected for the second press. Up to two pixels in each direction and
        // exactly 500 ms still make a double-click; three pixels or 501 ms do not.
        UINT expect;
    } cases[] = {
        {"close and quick", true, {22, 18}, 0, MouseButton::Left, WM_LBUTTONDBLCLK},
        {"at the time limit", true, {20, 20}, 500, MouseButton::Left, WM_LBUTTONDBLCLK},
        {"too late", true, {20, 20}, 501, MouseButton::Left, WM_LBUTTONDOWN},
        {"too far", true, {23, 20}, 0, MouseButton::Left, WM_LBUTTONDOWN},
        {"other button", true, {20, 20}, 0, MouseButton::Right, WM_RBUTTONDOWN},
        {"no CS_DBLCLKS", false, {20, 20}, 0, MouseButton::Left, WM_LBUTTONDOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetPlatform();
        HWND w = MakeTopLevel({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE, nullptr,
                              c.dblclks ? RecordingClass() : plain.c_str());
        // With the clock stopped, the time between the two clicks is exactly the row's wait, which
        // the 500 and 501 ms rows depend on.
        platform::FreezeClock(true);
        Click(POINT{20, 20});
        platform::AdvanceClock(c.wait);
        ClearLog();
        Click(c.second, c.secondButton);
        EXPECT_EQ(MessagesOf(w, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN}),
                  std::vector<UINT>{c.expect});
    }
    // A third press after a double-click starts over.
    ResetPlatform();
    HWND w = MakeTopLevel({0, 0, 100, 100});
    platform::FreezeClock(true);
    ClearLog();
    // All three presses share one place and one frozen time, so the third is close enough to pair
    // with the second. It must not, because the double-click used the second press up.
    Click(POINT{20, 20});
    Click(POINT{20, 20});
    Click(POINT{20, 20});
    EXPECT_EQ(MessagesOf(w, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
}

TEST_F(Input, MovesSetTheClassCursorAndCombine) {
    // Loading a standard cursor twice gives the same handle; the comparisons with GetCursor below
    // rely on it.
    EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), LoadCursor(nullptr, IDC_ARROW));
    EXPECT_NE(LoadCursor(nullptr, IDC_WAIT), LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(LoadCursor(nullptr, reinterpret_cast<const char*>(32000)), nullptr);

    std::string waitClass = MakeRecordingClass(0, nullptr, LoadCursor(nullptr, IDC_WAIT));
    HWND top = MakeTopLevel({0, 0, 100, 100});
    HWND busy = MakeChild(top, 1, {50, 0, 100, 50}, WS_CHILD | WS_VISIBLE, waitClass.c_str());
    // Clears the cursor so that the one found later can only have come from the moves.
    SetCursor(nullptr);
    ClearLog();
    platform::InjectMouseMove(POINT{10, 10});
    platform::InjectMouseMove(POINT{60, 20});
    POINT now;
    GetCursorPos(&now);
    // The position is updated at injection, while messages and the cursor shape wait for the pump.
    EXPECT_EQ(now.x, 60) << "the cursor moves before the queue is pumped";
    platform::PumpUntilIdle();
    EXPECT_TRUE(MessagesOf(top, {WM_MOUSEMOVE}).empty()) << "queued moves combine";
    ASSERT_EQ(CountOf(busy, WM_MOUSEMOVE), 1);
    // The last move ended over busy, so its class cursor is chosen; lParam pairs the hit-test code
    // with the message that caused the question.
    EXPECT_EQ(LastOf(busy, WM_SETCURSOR)->wParam, WPARAM(busy));
    EXPECT_EQ(LastOf(busy, WM_SETCURSOR)->lParam, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
    platform::InjectMouseMove(POINT{10, 10});
    platform::PumpUntilIdle();
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));

    // A parent that answers TRUE has set the cursor itself.
    Answer(top, WM_SETCURSOR, TRUE);
    SetCursor(LoadCursor(nullptr, IDC_CROSS));
    // Moves over busy, whose class cursor is the wait cursor. The child's default handling asks
    // top first, and the TRUE answer stops it from setting its own, so the cross stays.
    platform::InjectMouseMove(POINT{60, 20});
    platform::PumpUntilIdle();
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_CROSS));
    EXPECT_EQ(SetCursor(reinterpret_cast<HCURSOR>(std::uintptr_t(0x999))), nullptr);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_CROSS)) << "an unknown cursor is refused";
}

TEST_F(Input, FocusMessagesAndWhoMayTakeTheFocus) {
    HWND top = MakeTopLevel({0, 0, 100, 100});
    HWND a = MakeChild(top, 1, {0, 0, 10, 10});
    HWND b = MakeChild(top, 2, {20, 0, 30, 10});
    HWND hidden = MakeChild(top, 3, {40, 0, 50, 10}, WS_CHILD);
    HWND disabled = MakeChild(top, 4, {60, 0, 70, 10}, WS_CHILD | WS_VISIBLE | WS_DISABLED);
    // Visible and enabled itself; it is refused the focus because its parent is disabled.
    HWND insideDisabled = MakeChild(disabled, 5, {0, 0, 5, 5});
    EXPECT_EQ(GetFocus(), top) << "an activated window takes the focus";
    EXPECT_EQ(SetFocus(a), top);
    ClearLog();
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(Sequence({WM_KILLFOCUS, WM_SETFOCUS}), (Seq{{a, WM_KILLFOCUS}, {b, WM_SETFOCUS}}));
    // Each message names the other side: the loser is told who gains the focus, the gainer who had
    // it.
    EXPECT_EQ(LastOf(a, WM_KILLFOCUS)->wParam, WPARAM(b));
    EXPECT_EQ(LastOf(b, WM_SETFOCUS)->wParam, WPARAM(a));
    EXPECT_EQ(SetFocus(b), b);
    EXPECT_EQ(Sequence({WM_KILLFOCUS, WM_SETFOCUS}).size(), 2u) << "no change, no messages";
    for (HWND refused : {hidden, disabled, insideDisabled}) {
        // Null here means refused, and the focus stays where it was; a successful call returns the
        // previous focus window.
        EXPECT_EQ(SetFocus(refused), nullptr);
        EXPECT_EQ(GetFocus(), b);
    }
}

TEST_F(Input, KeysGoToTheFocusOrAsSystemKeysToTheActiveWindow) {
    HWND top = MakeTopLevel({0, 0, 100, 100});
    HWND edit = MakeChild(top, 1, {0, 0, 10, 10});
    SetFocus(edit);
    ClearLog();
    platform::InjectKey('Q', true);
    // A second press without a release between them counts as a repeat and sets bit 30, the
    // previous-state bit, in both WM_KEYDOWN and the WM_CHAR made from it.
    platform::InjectKey('Q', true); // auto-repeat
    platform::InjectKey('Q', false);
    platform::InjectKey('Q', true, true);
    // A character injected directly has no key messages around it, and its code arrives whole in
    // wParam instead of being cut to a byte.
    platform::InjectChar(0x263A);
    platform::PumpUntilIdle();
    std::vector<std::pair<UINT, LPARAM>> got;
    for (const Received& r : Log())
        if (r.hwnd == edit && r.msg >= WM_KEYDOWN && r.msg <= WM_SYSCHAR)
            got.emplace_back(r.msg, r.lParam);
    // Going through DWORD keeps bit 31 from being sign-extended where LPARAM has 64 bits.
    const LPARAM prev = LPARAM(1) << 30, up = LPARAM(DWORD(1u << 31)), alt = LPARAM(1) << 29;
    // The Alt press lacks the previous-state bit because Q had been released before it. Every
    // press is followed directly by its character message with the same lParam.
    EXPECT_EQ(got, (std::vector<std::pair<UINT, LPARAM>>{{WM_KEYDOWN, 1},
                                                         {WM_CHAR, 1},
                                                         {WM_KEYDOWN, 1 | prev},
                                                         {WM_CHAR, 1 | prev},
                                                         {WM_KEYUP, 1 | prev | up},
                                                         {WM_SYSKEYDOWN, 1 | alt},
                                                         {WM_SYSCHAR, 1 | alt},
                                                         {WM_CHAR, 1}}));
    EXPECT_EQ(LastOf(edit, WM_CHAR)->wParam, WPARAM(0x263A));
    // The high bit of the result, and so a negative value, means that the key is down.
    EXPECT_LT(GetKeyState('Q'), 0) << "still down after the Alt press";
    platform::InjectKey('Q', false);
    platform::PumpUntilIdle();
    EXPECT_GE(GetKeyState('Q'), 0);

    // With no focus window, keys go to the active window as system messages although Alt is not
    // held; bit 29 then stays the way to tell the two apart.
    SetFocus(nullptr);
    ClearLog();
    platform::InjectKey(VK_SPACE, true);
    platform::InjectKey(VK_SPACE, false);
    platform::PumpUntilIdle();
    // The plain forms are in the filter too, so a WM_KEYDOWN or WM_CHAR sent to top would show up
    // here.
    EXPECT_EQ(MessagesOf(top, {WM_KEYDOWN, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_CHAR, WM_SYSCHAR}),
              (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP}));
}

TEST_F(Input, WheelGoesToTheFocusAndUnhandledUpTheParents) {
    HWND top = MakeTopLevel({0, 0, 100, 100});
    HWND box = MakeChild(top, 1, {0, 0, 50, 50});
    HWND inner = MakeChild(box, 2, {0, 0, 10, 10});
    SetFocus(inner);
    Answer(box, WM_MOUSEWHEEL, 1); // handled here: the top window never sees it
    ClearLog();
    // The pointer is outside both inner and box, yet inner gets the message: the focus decides,
    // not the position.
    platform::InjectMouseWheel(POINT{70, 80}, -240);
    platform::PumpUntilIdle();
    const Received* got = LastOf(inner, WM_MOUSEWHEEL);
    ASSERT_NE(got, nullptr);
    // The distance is a signed value in the high word and must be narrowed to short, or -240 would
    // read as 65296. The point in lParam is a screen point.
    EXPECT_EQ(short(HIWORD(got->wParam)), -240);
    EXPECT_EQ(GET_X_LPARAM(got->lParam), 70);
    EXPECT_EQ(GET_Y_LPARAM(got->lParam), 80);
    // The message reached box through inner's default handling, and box's own answer ended the
    // climb.
    EXPECT_EQ(CountOf(box, WM_MOUSEWHEEL), 1);
    EXPECT_EQ(CountOf(top, WM_MOUSEWHEEL), 0);

    SetFocus(nullptr); // no focus: the active window gets it
    ClearLog();
    platform::InjectMouseWheel(POINT{1, 1}, 120);
    platform::PumpUntilIdle();
    EXPECT_EQ(CountOf(top, WM_MOUSEWHEEL), 1);
}

TEST_F(Input, ActivationMessagesAndFocusFollowingIt) {
    HWND first = MakeTopLevel({0, 0, 10, 10});
    HWND child = MakeChild(first, 1, {0, 0, 5, 5});
    HWND second = MakeTopLevel({0, 0, 10, 10}, WS_POPUP | WS_VISIBLE, first);
    EXPECT_EQ(GetActiveWindow(), second);
    ClearLog();
    // Focusing a window of an inactive top-level activates that one first.
    EXPECT_EQ(SetFocus(child), second);
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(GetFocus(), child);
    // The focus leaves second when first takes it, so each names the other.
    EXPECT_EQ(Sequence({WM_ACTIVATE, WM_QUERYNEWPALETTE, WM_KILLFOCUS, WM_SETFOCUS}),
              (Seq{{second, WM_ACTIVATE},
                   {first, WM_QUERYNEWPALETTE},
                   {first, WM_ACTIVATE},
                   {second, WM_KILLFOCUS},
                   {first, WM_SETFOCUS},
                   {first, WM_KILLFOCUS},
                   {child, WM_SETFOCUS}}));
    // The log shows two focus moves, second to first and then first to child, so first's
    // WM_SETFOCUS has to name second and not child.
    EXPECT_EQ(LastOf(second, WM_KILLFOCUS)->wParam, WPARAM(first));
    EXPECT_EQ(LastOf(first, WM_SETFOCUS)->wParam, WPARAM(second));
    EXPECT_EQ(LastOf(second, WM_ACTIVATE)->wParam, WPARAM(WA_INACTIVE));
    EXPECT_EQ(LastOf(second, WM_ACTIVATE)->lParam, LPARAM(first));
    EXPECT_EQ(LastOf(first, WM_ACTIVATE)->lParam, LPARAM(second));
    // The list runs from the bottom up: second comes last and so lies above first, although first
    // has just been activated.
    EXPECT_EQ(platform::core::TopLevelWindows(), (std::vector<HWND>{first, second}))
        << "an owned window stays above its activated owner";

    EXPECT_EQ(SetActiveWindow(second), first);
    ClearLog();
    // The active window goes away, and its activation passes to the owner as WA_ACTIVE, since no
    // click was involved.
    DestroyWindow(second);
    EXPECT_EQ(GetActiveWindow(), first) << "the owner takes over";
    EXPECT_EQ(LOWORD(LastOf(first, WM_ACTIVATE)->wParam), WA_ACTIVE);
}

} // namespace

// Hiding or destroying the focus window hands the focus to its parent, so
// that keys keep arriving as keys (not as system keys to the active window).
TEST_F(Input, HidingOrDestroyingTheFocusMovesItToTheParent) {
    HWND top = MakeTopLevel({0, 0, 100, 100});
    HWND group = MakeChild(top, 1, {0, 0, 50, 50});
    HWND edit = MakeChild(group, 2, {0, 0, 10, 10});
    HWND other = MakeChild(top, 3, {60, 0, 70, 10});
    // The acts run against one shared set of windows, so destroying edit has to be the last row:
    // the rows before it need edit alive.
    struct Case {
        const char* what;
        std::function<void()> act;
        HWND focusBefore, loser, expected;
    } cases[] = {
        {"hide", [&] { ShowWindow(edit, SW_HIDE); }, edit, edit, group},
        {"hide the parent", [&] { ShowWindow(group, SW_HIDE); }, edit, edit, top},
        {"SWP_HIDEWINDOW",
         [&] {
             SetWindowPos(other, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE);
         },
         other, other, top},
        {"destroy", [&] { DestroyWindow(edit); }, edit, edit, group},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what the previous row hid. It has to come before SetFocus, which refuses hidden
        // windows.
        ShowWindow(group, SW_SHOW);
        ShowWindow(edit, SW_SHOW);
        ShowWindow(other, SW_SHOW);
        SetFocus(c.focusBefore);
        ASSERT_EQ(GetFocus(), c.focusBefore);
        ClearLog();
        c.act();
        EXPECT_EQ(GetFocus(), c.expected);
        ASSERT_NE(LastOf(c.loser, WM_KILLFOCUS), nullptr);
        EXPECT_EQ(LastOf(c.loser, WM_KILLFOCUS)->wParam, WPARAM(c.expected));
        ASSERT_NE(LastOf(c.expected, WM_SETFOCUS), nullptr);
        // The gainer is told the old focus window in the destroy row as well, where that window is
        // on its way out.
        EXPECT_EQ(LastOf(c.expected, WM_SETFOCUS)->wParam, WPARAM(c.loser));

        ClearLog();
        platform::InjectKey(VK_TAB, true);
        platform::InjectKey(VK_TAB, false);
        platform::PumpUntilIdle();
        // Plain key messages prove that a focus window exists; with the focus lost, Tab would have
        // come as WM_SYSKEYDOWN to the active window.
        EXPECT_EQ(MessagesOf(c.expected, {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP}),
                  (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
    }
}

// Hiding the active top-level window: the next one is activated and takes
// the focus from the hidden one's child, each message naming the other.
TEST_F(Input, HidingTheActiveWindowPassesActivationAndFocusNamingEachOther) {
    HWND owner = MakeTopLevel({0, 0, 100, 100});
    HWND dialog = MakeTopLevel({10, 10, 60, 60}, WS_POPUP | WS_VISIBLE, owner);
    HWND edit = MakeChild(dialog, 1, {0, 0, 10, 10});
    SetFocus(edit);
    ClearLog();
    ShowWindow(dialog, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(GetFocus(), owner);
    // The focus goes from edit straight to owner. Its parent dialog, hidden along with it, is not
    // named as a stop in between, so each message carries the window at the far end.
    EXPECT_EQ(LastOf(edit, WM_KILLFOCUS)->wParam, WPARAM(owner));
    EXPECT_EQ(LastOf(owner, WM_SETFOCUS)->wParam, WPARAM(edit));
}

// The window system activating a window, or another program, is input too.
TEST_F(Input, InjectedActivationActivatesOrDeactivates) {
    HWND a = MakeTopLevel({0, 0, 50, 50});
    HWND b = MakeTopLevel({60, 0, 110, 50});
    EXPECT_EQ(GetActiveWindow(), b);
    platform::InjectActivation(a);
    EXPECT_EQ(GetActiveWindow(), b) << "queued, like other input";
    platform::PumpUntilIdle();
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a);
    ClearLog();
    // Null stands for the activation leaving for another program: the active window and the focus
    // are both given up, in that order of messages.
    platform::InjectActivation(nullptr);
    platform::PumpUntilIdle();
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(MessagesOf(a, {WM_ACTIVATE, WM_KILLFOCUS}),
              (std::vector<UINT>{WM_ACTIVATE, WM_KILLFOCUS}));
    // The activation waits in the queue, so its window may be gone by the time it is routed. A
    // handle that names no window must change nothing.
    platform::InjectActivation(reinterpret_cast<HWND>(std::uintptr_t(0x1234)));
    platform::PumpUntilIdle();
    EXPECT_EQ(GetActiveWindow(), nullptr) << "a stale handle is ignored";
}

namespace {

// On a desktop the window manager decides which window lies above: a mouse
// event it delivers for one window is hit-tested inside that window (and
// the caption-less popups over it) only, whatever the platform's z-order
// says; the press activates that window and raises it.
TEST_F(Input, MouseDeliveredForAWindowIsHitTestedInsideItOnly) {
    const DWORD captioned = WS_POPUP | WS_VISIBLE | WS_CAPTION;
    struct Row {
        const char* name;
        POINT pt;
        int root;   // 0: none, 1: back, 2: front
        int target; // who gets the press: 0 nobody, 1 back, 2 front, 3 the popup
    } rows[] = {
        {"platform z-order decides without a root", {200, 200}, 0, 2},
        {"the delivering window, though below in the platform", {200, 200}, 1, 1},
        {"the delivering window that is also above", {200, 200}, 2, 2},
        {"a popup over the delivering window", {30, 40}, 1, 3},
        {"outside the delivering window: nobody", {350, 350}, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetPlatform();
        HWND back = MakeTopLevel({0, 0, 300, 300}, captioned);
        HWND front = MakeTopLevel({100, 100, 400, 400}, captioned);
        // Made last, without a caption and without an owner, it still takes the press at (30, 40)
        // that was delivered for back.
        HWND popup = MakeTopLevel({20, 30, 60, 60}, WS_POPUP | WS_VISIBLE);
        HWND roots[] = {nullptr, back, front};
        HWND targets[] = {nullptr, back, front, popup};
        ClearLog();
        // The last argument is the top-level window the event was delivered for; null leaves the
        // choice to the platform's own z-order.
        platform::InjectMouseButton(row.pt, MouseButton::Left, true, roots[row.root]);
        platform::InjectMouseButton(row.pt, MouseButton::Left, false, roots[row.root]);
        platform::PumpUntilIdle();
        auto downs = Sequence({WM_LBUTTONDOWN});
        if (row.target == 0) {
            EXPECT_TRUE(downs.empty());
            continue;
        }
        ASSERT_EQ(downs.size(), 1u);
        EXPECT_EQ(downs[0].first, targets[row.target]);
        if (row.target != 3) {
            EXPECT_EQ(GetActiveWindow(), targets[row.target]);
            // At this point back was covered by front, so finding back here in the rows that
            // target it proves that the press raised it.
            EXPECT_EQ(WindowFromPoint(POINT{200, 200}), targets[row.target])
                << "activated and raised in the platform's z-order";
        }
    }
}

// The window manager activating a window disabled by a modal window it owns
// activates that modal window instead.
TEST_F(Input, ActivationOfADisabledOwnerGoesToItsModalWindow) {
    const DWORD captioned = WS_POPUP | WS_VISIBLE | WS_CAPTION;
    HWND owner = MakeTopLevel({0, 0, 300, 300}, captioned);
    HWND other = MakeTopLevel({400, 0, 500, 100}, captioned);
    HWND modal = MakeTopLevel({50, 50, 150, 150}, captioned, owner);
    // Does what a modal window does to its owner: the owner is disabled while the owned window is
    // open.
    EnableWindow(owner, FALSE);
    platform::InjectActivation(other);
    platform::PumpUntilIdle();
    ASSERT_EQ(GetActiveWindow(), other);
    platform::InjectActivation(owner);
    platform::PumpUntilIdle();
    EXPECT_EQ(GetActiveWindow(), modal);
    // The owner stays disabled but now owns no window that could take the activation in its place.
    DestroyWindow(modal);
    // Both activations are queued and routed in turn: other becomes active first, so ignoring the
    // owner's shows as no change.
    platform::InjectActivation(other);
    platform::InjectActivation(owner);
    platform::PumpUntilIdle();
    EXPECT_EQ(GetActiveWindow(), other) << "disabled with nothing to hand on to: ignored";
}

} // namespace
