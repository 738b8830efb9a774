// Windows: classes, creation and destruction, the tree, z-order, text, window
// longs, geometry, visibility and enabling, and stale handles everywhere.
#include "platform/core/Input.h"
#include "platform/core/Internal.h"
#include "platform/core/Window.h"
#include "platform/display/Display.h"
#include "support/TestWindows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

// The fixture adds nothing to WindowTest; it puts the tests of this file under one name. The tests
// share no windows of their own: each builds the tree it needs.
class Windows : public WindowTest {};

using Seq = std::vector<std::pair<HWND, UINT>>;

// RECT has no operator==, so rectangles are compared as vectors of left, top, right and bottom,
// which gtest can also print when they differ.
std::vector<LONG> Corners(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// Takes three kinds of bad handle through the window calls and checks that each call fails in its
// own way, then checks that the good windows still stand.
TEST_F(Windows, StaleAndForeignHandlesFailEverywhere) {
    HWND live = MakeTopLevel({0, 0, 50, 50});
    HWND dead = MakeTopLevel({0, 0, 50, 50});
    ASSERT_TRUE(DestroyWindow(dead));
    // The slot is reused by the next window: the old handle must stay dead.
    HWND reuser = MakeTopLevel({0, 0, 50, 50});
    ASSERT_TRUE(IsWindow(reuser));
    // A handle has to carry more than its slot: if the new window got the same value back, the old
    // handle would come to life again and the rest of the test would prove nothing.
    ASSERT_NE(reuser, dead);
    // A value that no creation call returned.
    HWND forged = reinterpret_cast<HWND>(std::uintptr_t(0x12345678));
    // A real handle, but to a cursor. A lookup that checked just that the handle exists, and not
    // its kind, would take it for a window.
    HWND otherKind = reinterpret_cast<HWND>(LoadCursor(nullptr, IDC_ARROW));

    for (HWND bad : {dead, forged, otherKind}) {
        SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(bad));
        RECT rc{1, 2, 3, 4};
        POINT pt{5, 6};
        char text[8] = "x";
        MSG msg;
        platform::core::ClientPlacement placement;
        // Each entry pairs a call with a lambda that returns true when the call failed as it
        // should. The failure value differs: FALSE, 0 or null for most, -1 for GetMessage and
        // RunModalLoop, since 0 from GetMessage means WM_QUIT. The buffer starts as "x", so
        // text[0] == 0 shows that GetWindowText wrote an empty string even though it failed. The
        // lambdas capture by reference and are run before the locals they use go out of scope.
        const std::vector<std::pair<const char*, std::function<bool()>>> failures = {
            {"IsWindow", [&] { return !IsWindow(bad); }},
            {"DestroyWindow", [&] { return !DestroyWindow(bad); }},
            {"PostMessage", [&] { return !PostMessage(bad, WM_USER, 0, 0); }},
            {"SendMessage", [&] { return SendMessage(bad, WM_GETTEXTLENGTH, 0, 0) == 0; }},
            {"ShowWindow", [&] { return !ShowWindow(bad, SW_SHOW); }},
            {"IsWindowVisible", [&] { return !IsWindowVisible(bad); }},
            {"EnableWindow", [&] { return !EnableWindow(bad, FALSE); }},
            {"IsWindowEnabled", [&] { return !IsWindowEnabled(bad); }},
            {"SetWindowText", [&] { return !SetWindowText(bad, "t"); }},
            {"GetWindowText", [&] { return GetWindowText(bad, text, 8) == 0 && text[0] == 0; }},
            {"GetWindowTextLength", [&] { return GetWindowTextLength(bad) == 0; }},
            {"GetParent", [&] { return GetParent(bad) == nullptr; }},
            {"GetWindow", [&] { return GetWindow(bad, GW_HWNDFIRST) == nullptr; }},
            {"GetDlgItem", [&] { return GetDlgItem(bad, 0) == nullptr; }},
            {"GetDlgCtrlID", [&] { return GetDlgCtrlID(bad) == 0; }},
            {"IsChild", [&] { return !IsChild(bad, live) && !IsChild(live, bad); }},
            {"GetWindowLongPtr", [&] { return GetWindowLongPtr(bad, GWL_STYLE) == 0; }},
            {"SetWindowLongPtr", [&] { return SetWindowLongPtr(bad, GWLP_USERDATA, 7) == 0; }},
            {"GetClientRect", [&] { return !GetClientRect(bad, &rc); }},
            {"GetWindowRect", [&] { return !GetWindowRect(bad, &rc); }},
            {"MoveWindow", [&] { return !MoveWindow(bad, 0, 0, 9, 9, TRUE); }},
            {"ScreenToClient", [&] { return !ScreenToClient(bad, &pt); }},
            {"ClientToScreen", [&] { return !ClientToScreen(bad, &pt); }},
            {"MapWindowPoints", [&] { return MapWindowPoints(bad, live, &pt, 1) == 0; }},
            {"ChildWindowFromPoint", [&] { return !ChildWindowFromPoint(bad, POINT{}); }},
            {"BringWindowToTop", [&] { return !BringWindowToTop(bad); }},
            {"InvalidateRect", [&] { return !InvalidateRect(bad, nullptr, TRUE); }},
            {"ValidateRect", [&] { return !ValidateRect(bad, nullptr); }},
            {"GetUpdateRect", [&] { return !GetUpdateRect(bad, &rc, FALSE); }},
            {"UpdateWindow", [&] { return !UpdateWindow(bad); }},
            {"GetMessage", [&] { return GetMessage(&msg, bad, 0, 0) == -1; }},
            {"PeekMessage", [&] { return !PeekMessage(&msg, bad, 0, 0, PM_REMOVE); }},
            {"RunModalLoop", [&] { return RunModalLoop(bad) == -1; }},
            {"EndModalLoop", [&] { return !EndModalLoop(bad, 1); }},
            {"SetFocus", [&] { return SetFocus(bad) == nullptr; }},
            {"SetActiveWindow", [&] { return SetActiveWindow(bad) == nullptr; }},
            {"SetCapture", [&] { return SetCapture(bad) == nullptr && GetCapture() == nullptr; }},
            {"MessageBox", [&] { return MessageBox(bad, "t", "c", MB_OK) == 0; }},
            {"CreateWindowEx child",
             [&] {
                 // A bad parent must stop the creation altogether, not yield a window without a
                 // parent.
                 return MakeChild(bad, 1, {0, 0, 5, 5}) == nullptr;
             }},
            {"CreateWindowEx owned",
             [&] {
                 // The same for an owner: the popup must not be made unowned.
                 return MakeTopLevel({0, 0, 5, 5}, WS_POPUP, bad) == nullptr;
             }},
            {"GetClientPlacement",
             [&] { return !platform::core::GetClientPlacement(bad, &placement); }},
            {"TakeUpdateRegion",
             [&] { return !platform::core::TakeUpdateRegion(bad, nullptr, nullptr); }},
        };
        for (auto& [name, failed] : failures)
            EXPECT_TRUE(failed()) << name;
    }
    // The live windows were not disturbed by any of it.
    EXPECT_TRUE(IsWindow(live));
    EXPECT_TRUE(IsWindowVisible(live));
    // The two are live and reuser. A window left behind by one of the refused creations would
    // raise the count.
    EXPECT_EQ(platform::core::TopLevelWindows().size(), 2u);
}

// Window handles share the scheme of GDI handles: free slots are reused
// oldest first and a generation takes 2^32 - 1 reuses to come round.
TEST_F(Windows, StaleWindowHandlesStayStaleWhenTheirSlotIsReusedAfterManyGenerations) {
    // The counts are 16777215, one short of 2^24, and 2147483655, just past 2^31. Both lie below
    // the full period of 2^32 - 1, so the stale handle may not match yet. A generation kept in 24
    // or 31 bits would already have come round, or be about to.
    for (std::uint32_t pairs : {(1u << 24) - 1, (1u << 31) + 7u}) {
        SCOPED_TRACE(pairs);
        HWND stale = MakeTopLevel({0, 0, 10, 10});
        ASSERT_TRUE(DestroyWindow(stale));
        // The free slots are aged in one step because making and destroying billions of windows
        // would take far too long. It has to come after the DestroyWindow above, while the slot of
        // the stale window is free.
        platform::AgeFreeWindowSlots(pairs);
        HWND parent = MakeTopLevel({0, 0, 10, 10});
        // Free slots are handed out oldest first, so one new window need not land in the stale
        // slot. Making 300 gives that slot its turn, and each new handle is compared with the old
        // one.
        for (int i = 0; i < 300; ++i)
            ASSERT_NE(MakeChild(parent, i, {0, 0, 1, 1}), stale);
        EXPECT_FALSE(IsWindow(stale));
        // Even if a live child now sits in that slot, destroying through the old handle must fail
        // and leave the child alone.
        EXPECT_FALSE(DestroyWindow(stale));
        // This takes the 300 children along, so the second round does not start with them.
        EXPECT_TRUE(DestroyWindow(parent));
    }
}

// Follows one class from registration through lookup and use to removal, with the refusals on the
// way.
TEST_F(Windows, ClassRegistration) {
    WNDCLASS wc;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "WindowsTestClass";
    EXPECT_NE(RegisterClass(&wc), 0);
    // A second registration is refused even when the structure is the same; it does not replace
    // the first.
    EXPECT_EQ(RegisterClass(&wc), 0) << "name taken";
    wc.lpszClassName = "windowstestCLASS";
    EXPECT_EQ(RegisterClass(&wc), 0) << "names compare without case";
    WNDCLASS noProc;
    noProc.lpszClassName = "NoProc";
    // A class with a name but no window procedure could not answer messages, so it is refused.
    EXPECT_EQ(RegisterClass(&noProc), 0);
    EXPECT_EQ(RegisterClass(nullptr), 0);

    WNDCLASS info;
    ASSERT_TRUE(GetClassInfo("WINDOWSTESTCLASS", &info));
    // The lookup uses a third spelling of the name and still finds the first registration,
    // unharmed by the failed ones.
    EXPECT_EQ(info.lpfnWndProc, &RecordingProc);
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 5, 5, nullptr, 0, nullptr),
              nullptr);

    HWND w = MakeTopLevel({0, 0, 5, 5}, WS_POPUP, nullptr, "WindowsTestClass");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(UnregisterClass("WindowsTestClass", nullptr)) << "a window still uses it";
    DestroyWindow(w);
    // DestroyWindow has finished with the window by the time it returns, so the class is free to
    // go at once and no messages need pumping in between.
    EXPECT_TRUE(UnregisterClass("WindowsTestClass", nullptr));
    EXPECT_FALSE(GetClassInfo("WindowsTestClass", &info));
}

// Compares a visible child with its hidden parent, to show which messages creation sends and what
// they carry.
TEST_F(Windows, CreationSendsItsMessagesInOrder) {
    HWND top = MakeTopLevel({10, 20, 110, 70}, WS_POPUP); // hidden
    HWND child = MakeChild(top, 5, {3, 4, 13, 24});
    // WM_SIZE comes before WM_MOVE here, while a later SetWindowPos sends them the other way
    // round. WM_SHOWWINDOW is sent for the child's own visible style, although its parent is
    // hidden and the child cannot be seen.
    EXPECT_EQ(MessagesOf(child),
              (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
    // The rectangle {3, 4, 13, 24} gives a size of 13 - 3 = 10 by 24 - 4 = 20, and the position in
    // WM_MOVE is relative to the parent.
    EXPECT_EQ(LastOf(child, WM_SIZE)->lParam, MAKELPARAM(10, 20));
    EXPECT_EQ(LastOf(child, WM_MOVE)->lParam, MAKELPARAM(3, 4));
    EXPECT_EQ(LastOf(top, WM_MOVE)->lParam, MAKELPARAM(10, 20));
    // Created without WS_VISIBLE, so there is no change of visibility to report.
    EXPECT_EQ(CountOf(top, WM_SHOWWINDOW), 0);
    EXPECT_FALSE(IsWindowVisible(child)) << "its parent is hidden";
    EXPECT_EQ(GetDlgCtrlID(child), 5);
    EXPECT_EQ(GetDlgCtrlID(top), 0);
}

// Answers WM_CREATE with -1 and hands the rest to RecordingProc, so the refused WM_CREATE itself
// does not appear in the log.
LRESULT RefuseCreation(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE)
        return -1;
    return RecordingProc(hwnd, msg, wParam, lParam);
}

TEST_F(Windows, CreateAnsweredWithMinusOneDestroysTheWindow) {
    WNDCLASS wc;
    wc.lpfnWndProc = RefuseCreation;
    wc.lpszClassName = "Refusing";
    RegisterClass(&wc);
    HWND top = MakeTopLevel({0, 0, 40, 40});
    // Tried as a child and again below as a top-level window, because the half-made window must be
    // unlinked from its parent's children in one case and from the top-level list in the other.
    EXPECT_EQ(MakeChild(top, 1, {0, 0, 5, 5}, WS_CHILD | WS_VISIBLE, "Refusing"), nullptr);
    EXPECT_EQ(GetWindow(top, GW_CHILD), nullptr);
    EXPECT_EQ(MakeTopLevel({0, 0, 5, 5}, WS_POPUP, nullptr, "Refusing"), nullptr);
    EXPECT_EQ(platform::core::TopLevelWindows(), std::vector<HWND>{top});
    UnregisterClass("Refusing", nullptr);
}

// Builds a tree with an owned popup, a grandchild, focus and capture, destroys its root and checks
// the whole order of messages.
TEST_F(Windows, DestroyingAWindowDestroysOwnedWindowsThenChildrenInOrder) {
    HWND top = MakeTopLevel({0, 0, 100, 100});
    HWND owned = MakeTopLevel({10, 10, 30, 30}, WS_POPUP | WS_VISIBLE, top);
    HWND c1 = MakeChild(top, 1, {0, 0, 50, 50});
    HWND grandchild = MakeChild(c1, 2, {0, 0, 10, 10});
    HWND c2 = MakeChild(top, 3, {50, 50, 90, 90});
    SetFocus(c2);
    SetCapture(grandchild);
    bool childrenAliveDuringDestroy = false;
    // The children are looked at from inside the parent's WM_DESTROY, since after DestroyWindow
    // returns there is nothing left to ask.
    Handle(top, WM_DESTROY, [&](HWND, UINT, WPARAM, LPARAM) {
        childrenAliveDuringDestroy = IsWindow(c1) && IsWindow(grandchild) && IsWindow(c2);
        return LRESULT(0);
    });
    // Drops what creation, SetFocus and SetCapture have logged, so that the sequence below holds
    // messages of the destruction alone.
    ClearLog();

    ASSERT_TRUE(DestroyWindow(top));

    // The owned popup goes first and completely. Then capture and focus are taken from the tree
    // while its windows still exist. WM_DESTROY runs from the top down (top, c1, grandchild, c2),
    // and WM_NCDESTROY in exactly the reverse order, so a parent hears its last message after all
    // its descendants.
    EXPECT_EQ(Sequence({WM_DESTROY, WM_NCDESTROY, WM_CAPTURECHANGED, WM_KILLFOCUS}),
              (Seq{{owned, WM_DESTROY},
                   {owned, WM_NCDESTROY},
                   {grandchild, WM_CAPTURECHANGED},
                   {c2, WM_KILLFOCUS},
                   {top, WM_DESTROY},
                   {c1, WM_DESTROY},
                   {grandchild, WM_DESTROY},
                   {c2, WM_DESTROY},
                   {c2, WM_NCDESTROY},
                   {grandchild, WM_NCDESTROY},
                   {c1, WM_NCDESTROY},
                   {top, WM_NCDESTROY}}));
    EXPECT_TRUE(childrenAliveDuringDestroy);
    for (HWND h : {top, owned, c1, grandchild, c2})
        EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_TRUE(platform::core::TopLevelWindows().empty());
    // The display surface of a top-level window goes with it, so there is nothing left to lock.
    EXPECT_FALSE(platform::display::LockSurface(top));
}

// Calls DestroyWindow again from within a destruction that is already running, both for a child
// and for the root itself.
TEST_F(Windows, DestroyingAChildFromItsParentsDestroyHandlerIsRefusedNotRepeated) {
    HWND top = MakeTopLevel({0, 0, 100, 100});
    HWND child = MakeChild(top, 1, {0, 0, 10, 10});
    // Starts as TRUE so that the test fails if the handler never runs.
    BOOL inner = TRUE;
    Handle(top, WM_DESTROY, [&](HWND, UINT, WPARAM, LPARAM) {
        // Both calls are made when the first is refused, as || goes on after a false result; if
        // either succeeds, inner is TRUE.
        inner = DestroyWindow(child) || DestroyWindow(top);
        return LRESULT(0);
    });
    ASSERT_TRUE(DestroyWindow(top));
    EXPECT_FALSE(inner);
    // One message each: the refused inner calls must neither send their own nor stop the outer
    // destruction from finishing.
    EXPECT_EQ(CountOf(child, WM_DESTROY), 1);
    EXPECT_EQ(CountOf(child, WM_NCDESTROY), 1);
    EXPECT_EQ(CountOf(top, WM_NCDESTROY), 1);
}

// One owner with two owned top-level windows, three children and a grandchild, to tell parent,
// owner and sibling apart.
TEST_F(Windows, TreeRelationsAndZOrder) {
    HWND owner = MakeTopLevel({0, 0, 200, 200}, WS_OVERLAPPED | WS_VISIBLE);
    HWND popup = MakeTopLevel({0, 0, 20, 20}, WS_POPUP | WS_VISIBLE, owner);
    HWND overlapped = MakeTopLevel({0, 0, 20, 20}, WS_OVERLAPPED | WS_VISIBLE, owner);
    HWND a = MakeChild(owner, 10, {0, 0, 10, 10});
    HWND b = MakeChild(owner, 11, {0, 0, 10, 10});
    HWND c = MakeChild(owner, 12, {0, 0, 10, 10});
    HWND inner = MakeChild(a, 13, {0, 0, 5, 5});

    EXPECT_EQ(GetParent(a), owner);
    EXPECT_EQ(GetParent(popup), owner) << "a popup's parent is its owner";
    // Ownership alone does not make a parent: this window has the same owner as the popup but not
    // WS_POPUP, so its owner can be had through GW_OWNER and not through GetParent.
    EXPECT_EQ(GetParent(overlapped), nullptr);
    EXPECT_EQ(GetWindow(overlapped, GW_OWNER), owner);
    EXPECT_EQ(GetWindow(a, GW_OWNER), nullptr);
    // Children lie in the order they were made, the first on top (a
    // dialog's tab order).
    EXPECT_EQ(GetWindow(owner, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), c);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDFIRST), a);
    EXPECT_EQ(GetWindow(b, GW_HWNDLAST), c);
    // The siblings of inner are the children of a, not those of owner, so the walk ends here.
    EXPECT_EQ(GetWindow(inner, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetDlgItem(owner, 11), b);
    EXPECT_EQ(GetDlgItem(owner, 13), nullptr) << "only immediate children";
    EXPECT_TRUE(IsChild(owner, inner));
    EXPECT_FALSE(IsChild(owner, popup)) << "owned is not a child";
    EXPECT_FALSE(IsChild(a, b));

    // Changes the order from a, b, c to c, a, b, and also activates the top-level window that
    // holds the child.
    ASSERT_TRUE(BringWindowToTop(c));
    EXPECT_EQ(GetWindow(owner, GW_CHILD), c);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), a);
    EXPECT_EQ(GetActiveWindow(), owner);
    // The owner came up, and the windows it owns stay above it.
    HWND unrelated = MakeTopLevel({0, 0, 5, 5}, WS_POPUP | WS_VISIBLE);
    ASSERT_TRUE(BringWindowToTop(owner));
    // TopLevelWindows lists from the bottom up, the opposite of walking GW_HWNDNEXT. The owner
    // passes unrelated and takes popup and overlapped along in their old order.
    EXPECT_EQ(platform::core::TopLevelWindows(),
              (std::vector<HWND>{unrelated, owner, popup, overlapped}));
}

// Checks both the results of the text calls and the messages behind them.
TEST_F(Windows, TextGoesThroughTheWindowProcedure) {
    HWND w =
        CreateWindowEx(0, RecordingClass(), "Title", WS_POPUP, 0, 0, 5, 5, nullptr, 0, nullptr);
    char buf[16];
    EXPECT_EQ(GetWindowText(w, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "Title");
    ASSERT_TRUE(SetWindowText(w, "Longer title"));
    EXPECT_EQ(GetWindowTextLength(w), 12);
    EXPECT_EQ(GetWindowText(w, buf, 5), 4) << "truncated to fit with its terminator";
    EXPECT_STREQ(buf, "Long");
    // With no room even for a terminator the call returns 0 and sends no message, as the list
    // below shows.
    EXPECT_EQ(GetWindowText(w, buf, 0), 0);
    // A null text counts as an empty one.
    EXPECT_TRUE(SetWindowText(w, nullptr));
    EXPECT_EQ(GetWindowTextLength(w), 0);
    // The log was not cleared, so the list also shows that the title given at creation was set
    // without WM_SETTEXT. The six entries match the calls above in order, with the GetWindowText
    // of size 0 missing.
    EXPECT_EQ(MessagesOf(w, {WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH}),
              (std::vector<UINT>{WM_GETTEXT, WM_SETTEXT, WM_GETTEXTLENGTH, WM_GETTEXT, WM_SETTEXT,
                                 WM_GETTEXTLENGTH}));

    // A procedure that handles WM_GETTEXT itself decides what the text is.
    Handle(w, WM_GETTEXT, [](HWND, UINT, WPARAM size, LPARAM buffer) {
        // wParam is the size of the buffer with its terminator and lParam its address; snprintf
        // keeps within that size and always terminates. The answer 4 is the length of "mine"
        // without the terminator.
        std::snprintf(reinterpret_cast<char*>(buffer), size, "%s", "mine");
        return LRESULT(4);
    });
    GetWindowText(w, buf, sizeof buf);
    EXPECT_STREQ(buf, "mine");
}

// A window procedure is a plain function pointer and cannot capture, so what Subclass sees and
// what it forwards to are kept in globals. The list is cleared before use because it outlives a
// test.
std::vector<UINT> g_subclassSaw;
WNDPROC g_previousProc = nullptr;

// Notes each message, answers one itself and passes the others on to the procedure it replaced.
// g_previousProc has to be set before such a message arrives.
LRESULT Subclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    g_subclassSaw.push_back(msg);
    if (msg == WM_USER + 5)
        return 77; // answered here; never reaches the class procedure
    return CallWindowProc(g_previousProc, hwnd, msg, wParam, lParam);
}

// Covers the values stored with a window: user data, extra bytes, id, style and procedure, the
// last by subclassing.
TEST_F(Windows, WindowLongsAndSubclassing) {
    WNDCLASS wc;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "WithExtraBytes";
    wc.cbWndExtra = 24;
    RegisterClass(&wc);
    HWND top = MakeTopLevel({0, 0, 50, 50}, WS_POPUP, nullptr, "WithExtraBytes");
    HWND child = MakeChild(top, 4, {0, 0, 5, 5});

    // SetWindowLongPtr returns the previous value, so 0 here means that the user data started at
    // zero, not that the call failed; the next line shows that it was stored.
    EXPECT_EQ(SetWindowLongPtr(top, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtr(top, GWLP_USERDATA), 1234);
    EXPECT_EQ(SetWindowLongPtr(top, 8, std::intptr_t(-5)), 0);
    EXPECT_EQ(GetWindowLongPtr(top, 8), -5);
    // With 24 extra bytes and values of 8 bytes the last offset that fits is 16, since 16 + 8 =
    // 24. Offset 17 would end at 25 and is refused.
    EXPECT_EQ(GetWindowLongPtr(top, 16), 0);
    EXPECT_EQ(GetWindowLongPtr(top, 17), 0) << "would read past the extra bytes";
    EXPECT_EQ(SetWindowLongPtr(child, 0, 1), 0) << "the class has no extra bytes";
    EXPECT_EQ(GetWindowLongPtr(child, GWLP_ID), 4);
    EXPECT_EQ(SetWindowLongPtr(child, GWLP_ID, 9), 4);
    // The lookup goes by the current id, so the child is found under 9 once the id has changed.
    EXPECT_EQ(GetDlgItem(top, 9), child);

    // Changing the style keeps the kind of window.
    DWORD style = DWORD(GetWindowLong(child, GWL_STYLE));
    EXPECT_TRUE(style & WS_CHILD);
    // WS_CHILD is left out on purpose. It must survive, because the window stays linked to its
    // parent whatever the new style says.
    SetWindowLong(child, GWL_STYLE, LONG(WS_TABSTOP | WS_GROUP));
    EXPECT_EQ(DWORD(GetWindowLong(child, GWL_STYLE)), DWORD(WS_CHILD | WS_TABSTOP | WS_GROUP));
    EXPECT_EQ(GetParent(child), top);

    EXPECT_EQ(GetWindowLong(top, GWLP_WNDPROC), 0) << "a pointer does not fit a LONG";
    EXPECT_EQ(SetWindowLong(top, GWLP_WNDPROC, 1), 0);
    EXPECT_EQ(SetWindowLongPtr(top, GWLP_WNDPROC, 0), 0) << "a window needs a procedure";

    g_subclassSaw.clear();
    // The swap returns the old procedure, which Subclass needs for forwarding. That it is still
    // RecordingProc also proves that the refused changes above left the procedure alone.
    g_previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(top, GWLP_WNDPROC, reinterpret_cast<std::intptr_t>(&Subclass)));
    EXPECT_EQ(g_previousProc, &RecordingProc);
    ClearLog();
    EXPECT_EQ(SendMessage(top, WM_USER + 5, 0, 0), 77);
    EXPECT_TRUE(SetWindowText(top, "through both"));
    EXPECT_EQ(g_subclassSaw, (std::vector<UINT>{WM_USER + 5, WM_SETTEXT}));
    // WM_USER + 5 is missing from the log since Subclass answered it, while WM_SETTEXT went
    // through both procedures.
    EXPECT_EQ(MessagesOf(top), std::vector<UINT>{WM_SETTEXT});
    // The window has to go before its class can be unregistered. Its last messages still run
    // through Subclass, so g_previousProc must stay set.
    DestroyWindow(top);
    UnregisterClass("WithExtraBytes", nullptr);
}

// Three nested windows with known offsets, each mapping checked by adding or subtracting the
// origins on the way.
TEST_F(Windows, CoordinatesMapThroughNestedClientAreas) {
    HWND top = MakeTopLevel({100, 200, 400, 500});
    HWND mid = MakeChild(top, 1, {10, 20, 110, 120});
    HWND leaf = MakeChild(mid, 2, {5, 6, 25, 26});

    RECT rc;
    ASSERT_TRUE(GetClientRect(leaf, &rc));
    EXPECT_EQ((std::vector<LONG>{rc.left, rc.top, rc.right, rc.bottom}),
              (std::vector<LONG>{0, 0, 20, 20}));
    // The leaf's screen origin is 100 + 10 + 5 = 115 and 200 + 20 + 6 = 226. Its size of 20 by 20
    // gives the other corner, 135 and 246.
    ASSERT_TRUE(GetWindowRect(leaf, &rc));
    EXPECT_EQ((std::vector<LONG>{rc.left, rc.top, rc.right, rc.bottom}),
              (std::vector<LONG>{115, 226, 135, 246}));

    POINT p{1, 2};
    ASSERT_TRUE(ClientToScreen(leaf, &p));
    EXPECT_EQ(p.x, 116);
    EXPECT_EQ(p.y, 228);
    // The origin of mid on the screen is (110, 220), so (116, 228) becomes (6, 8).
    ASSERT_TRUE(ScreenToClient(mid, &p));
    EXPECT_EQ(p.x, 6);
    EXPECT_EQ(p.y, 8);

    POINT pts[2] = {{0, 0}, {-3, 4}};
    // The result packs the offset that was added, x in the low word and y in the high one: 10 + 5
    // = 15 and 20 + 6 = 26. The second point becomes -3 + 15 = 12 and 4 + 26 = 30.
    int packed = MapWindowPoints(leaf, top, pts, 2);
    EXPECT_EQ(GET_X_LPARAM(packed), 15);
    EXPECT_EQ(GET_Y_LPARAM(packed), 26);
    EXPECT_EQ(pts[1].x, 12);
    EXPECT_EQ(pts[1].y, 30);
    POINT s{0, 0};
    // A null window stands for the screen, so the offset is minus the origin of top.
    MapWindowPoints(nullptr, top, &s, 1);
    EXPECT_EQ(s.x, -100);
    EXPECT_EQ(s.y, -200);

    platform::core::ClientPlacement pl;
    // The placement is given in client coordinates of the root window, not of the screen, so top's
    // own position of (100, 200) does not enter into it.
    ASSERT_TRUE(platform::core::GetClientPlacement(leaf, &pl));
    EXPECT_EQ(pl.root, top);
    EXPECT_EQ(pl.origin.x, 15);
    EXPECT_EQ(pl.origin.y, 26);
    EXPECT_EQ((std::vector<LONG>{pl.clip.left, pl.clip.top, pl.clip.right, pl.clip.bottom}),
              (std::vector<LONG>{15, 26, 35, 46}));
}

TEST_F(Windows, PlacementClipIsCutByAncestorsAndEmptyWhenHidden) {
    HWND top = MakeTopLevel({0, 0, 100, 100});
    HWND mid = MakeChild(top, 1, {80, 80, 140, 140}); // sticks out of top
    HWND leaf = MakeChild(mid, 2, {-10, 5, 30, 15});  // sticks out of mid on the left
    platform::core::ClientPlacement pl;
    // The leaf starts at 80 - 10 = 70 and 80 + 5 = 85 in top and would reach to 110 and 95. The
    // clip loses its left part to mid, which begins at 80, and its right part to top, which ends
    // at 100. The origin is not cut, so drawing keeps its place even where it is clipped.
    ASSERT_TRUE(platform::core::GetClientPlacement(leaf, &pl));
    EXPECT_EQ(pl.origin.x, 70);
    EXPECT_EQ(pl.origin.y, 85);
    EXPECT_EQ((std::vector<LONG>{pl.clip.left, pl.clip.top, pl.clip.right, pl.clip.bottom}),
              (std::vector<LONG>{80, 85, 100, 95}));
    // The leaf's own visible state is untouched; hiding an ancestor is enough. The call still
    // succeeds, and any rectangle without area counts as empty.
    ShowWindow(mid, SW_HIDE);
    ASSERT_TRUE(platform::core::GetClientPlacement(leaf, &pl));
    EXPECT_TRUE(pl.clip.right <= pl.clip.left || pl.clip.bottom <= pl.clip.top);
}

TEST_F(Windows, ChildWindowFromPointSearchesImmediateChildrenHiddenOrNot) {
    HWND top = MakeTopLevel({0, 0, 100, 100});
    HWND hidden = MakeChild(top, 2, {40, 40, 60, 60}, WS_CHILD); // made first: on top
    HWND low = MakeChild(top, 1, {0, 0, 50, 50});
    MakeChild(low, 3, {0, 0, 10, 10});
    // The point also lies in the grandchild, but the search does not go below the immediate
    // children.
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{5, 5}), low);
    // Both children cover this point. The hidden one wins because it is higher in the z-order.
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{45, 45}), hidden);
    // Inside the window but over no child, the window itself is returned.
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{70, 70}), top);
    // The right edge is exclusive: x = 100 lies outside a window 100 wide.
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{100, 5}), nullptr);
}

TEST_F(Windows, MoveWindowReportsAndRepaints) {
    HWND top = MakeTopLevel({0, 0, 100, 100});
    HWND child = MakeChild(top, 1, {10, 10, 30, 30});
    // Creation leaves areas to be painted. They are worked off first, so that the update
    // rectangles below come from the move alone.
    platform::PumpUntilIdle();
    ClearLog();
    ASSERT_TRUE(MoveWindow(child, 50, 60, 40, 20, TRUE));
    EXPECT_EQ(LastOf(child, WM_MOVE)->lParam, MAKELPARAM(50, 60));
    EXPECT_EQ(LastOf(child, WM_SIZE)->lParam, MAKELPARAM(40, 20));
    RECT u;
    EXPECT_TRUE(GetUpdateRect(child, &u, FALSE));
    EXPECT_TRUE(GetUpdateRect(top, &u, FALSE)) << "the uncovered part of the parent";
    // This is the child's old place. Its new one, from (50, 60) to (90, 80), is not part of it, as
    // the child itself is repainted there.
    EXPECT_EQ((std::vector<LONG>{u.left, u.top, u.right, u.bottom}),
              (std::vector<LONG>{10, 10, 30, 30}));

    platform::PumpUntilIdle();
    // Resizing a top-level window must resize its surface too, or drawing would go on at the old
    // 100 by 100.
    ASSERT_TRUE(MoveWindow(top, 5, 5, 60, 70, TRUE));
    platform::display::LockedSurface s = platform::display::LockSurface(top);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->width, 60);
    EXPECT_EQ(s->height, 70);
}

// Positions and sizes may be any int: what they make is clamped to +-2^30,
// so that x + cx and nested origins never overflow.
TEST_F(Windows, ExtremeRectanglesAreClampedInsteadOfOverflowing) {
    const int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    const LONG kLimit = 1 << 30;
    HWND top = CreateWindowEx(0, RecordingClass(), "", WS_POPUP | WS_VISIBLE, kMax - 5, kMin, 100,
                              kMax, nullptr, 0, nullptr);
    ASSERT_NE(top, nullptr);
    RECT r;
    ASSERT_TRUE(GetWindowRect(top, &r));
    // Each edge is clamped after the full sum is formed. The bottom is kMin + kMax = -1, which is
    // within range and stays, though the top edge is raised from kMin to -2^30. Clamping position
    // and size first would give another bottom edge.
    EXPECT_EQ(Corners(r), (std::vector<LONG>{kLimit, -kLimit, kLimit, -1}));

    ASSERT_TRUE(MoveWindow(top, kMax - 5, kMax - 5, 10, 10, FALSE));
    HWND child = MakeChild(top, 1, {0, 0, 10, 10});
    // The child's edges are first clamped to 2^30 relative to top, which lies at 2^30 itself. The
    // sum of 2^31 would not fit an int and is clamped once more.
    ASSERT_TRUE(MoveWindow(child, kMax, kMax, kMax, kMax, FALSE));
    ASSERT_TRUE(GetWindowRect(child, &r));
    EXPECT_EQ(Corners(r), (std::vector<LONG>{kLimit, kLimit, kLimit, kLimit}));
    // The edges become -2^30 and kMin + kMax = -1, so the size shrinks to 2^30 - 1. On the screen
    // the origin is 2^30 - 2^30 = 0.
    ASSERT_TRUE(MoveWindow(child, kMin, kMin, kMax, kMax, FALSE));
    ASSERT_TRUE(GetClientRect(child, &r));
    EXPECT_EQ(Corners(r), (std::vector<LONG>{0, 0, kLimit - 1, kLimit - 1}));
    ASSERT_TRUE(GetWindowRect(child, &r));
    EXPECT_EQ(Corners(r), (std::vector<LONG>{0, 0, kLimit - 1, kLimit - 1}));
    // MAKELPARAM keeps the low 16 bits of each coordinate, and those of -2^30 are 0, so this
    // message cannot carry the real position.
    EXPECT_EQ(LastOf(child, WM_MOVE)->lParam, MAKELPARAM(-kLimit, -kLimit));

    POINT p{kMin, kMax};
    ASSERT_TRUE(ScreenToClient(child, &p));
    EXPECT_EQ(p.x, -kLimit);
    ASSERT_TRUE(ClientToScreen(top, &p));
    POINT q{kMax, kMin};
    // x would be kMax + 2^30 and is clamped. y is -2^31 + 2^30 = -2^30, which lies exactly on the
    // limit; clamping the point before adding the origin would give 0 instead.
    MapWindowPoints(top, nullptr, &q, 1);
    EXPECT_EQ(q.x, kLimit);
    EXPECT_EQ(q.y, -kLimit);
}

// Children listed from the top of the z-order.
std::vector<HWND> ChildOrder(HWND parent) {
    std::vector<HWND> out;
    // Starts at the topmost child and follows GW_HWNDNEXT downwards until it returns null. A
    // window without children gives an empty list.
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        out.push_back(c);
    return out;
}

TEST_F(Windows, SetWindowPosPutsAWindowBelowItsInsertAfter) {
    HWND top = MakeTopLevel({0, 0, 100, 100});
    HWND a = MakeChild(top, 1, {0, 0, 10, 10});
    HWND b = MakeChild(top, 2, {0, 0, 10, 10});
    HWND c = MakeChild(top, 3, {0, 0, 10, 10});
    // A child of a, so it shares no parent with a, b and c and cannot be used to place them.
    HWND elsewhere = MakeChild(a, 4, {0, 0, 5, 5});
    ASSERT_EQ(ChildOrder(top), (std::vector<HWND>{a, b, c})) << "creation order";
    // With these flags the zeros passed for position and size are ignored and just the z-order
    // changes.
    const UINT keep = SWP_NOMOVE | SWP_NOSIZE;
    // The cases build on each other: each starts from the order the one before left, so they
    // cannot be shuffled or run alone. For example {a, c} turns a, b, c into b, c, a.
    struct Case {
        HWND hwnd, insertAfter;
        std::vector<HWND> order;
    } cases[] = {
        {c, HWND_TOP, {c, a, b}}, {c, HWND_BOTTOM, {a, b, c}}, {a, c, {b, c, a}},
        {a, b, {b, a, c}},        {a, b, {b, a, c}}, // already there
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(SetWindowPos(k.hwnd, k.insertAfter, 0, 0, 0, 0, keep));
        EXPECT_EQ(ChildOrder(top), k.order);
    }
    HWND stale = MakeChild(top, 5, {0, 0, 1, 1});
    DestroyWindow(stale);
    // A window with another parent, a destroyed one and the window itself are all refused as
    // neighbours.
    for (HWND bad : {elsewhere, stale, a})
        EXPECT_FALSE(SetWindowPos(a, bad, 0, 0, 0, 0, keep)) << "not a sibling";
    EXPECT_TRUE(SetWindowPos(a, stale, 0, 0, 0, 0, keep | SWP_NOZORDER)) << "ignored";
    // Showing and hiding at once is contradictory. The whole call is refused, so a is not moved to
    // the top either, as the check below shows.
    EXPECT_FALSE(SetWindowPos(a, nullptr, 0, 0, 0, 0, keep | SWP_SHOWWINDOW | SWP_HIDEWINDOW));
    EXPECT_EQ(ChildOrder(top), (std::vector<HWND>{b, a, c}));
}

// The lists run from the bottom to the top, so a window that is owned has to stand after its owner
// in each of them.
TEST_F(Windows, SetWindowPosKeepsOwnedWindowsAboveTheirOwnerAndActivates) {
    HWND owner = MakeTopLevel({0, 0, 100, 100});
    HWND owned = MakeTopLevel({10, 10, 20, 20}, WS_POPUP | WS_VISIBLE, owner);
    HWND other = MakeTopLevel({200, 0, 300, 100});
    using platform::core::TopLevelWindows;
    ASSERT_EQ(TopLevelWindows(), (std::vector<HWND>{owner, owned, other}));
    const UINT keep = SWP_NOMOVE | SWP_NOSIZE;
    // Sent to the bottom, the owned window stops just above its owner, and with SWP_NOACTIVATE the
    // window made last stays active.
    ASSERT_TRUE(SetWindowPos(owned, HWND_BOTTOM, 0, 0, 0, 0, keep | SWP_NOACTIVATE));
    EXPECT_EQ(TopLevelWindows(), (std::vector<HWND>{owner, owned, other}))
        << "never below its owner";
    EXPECT_EQ(GetActiveWindow(), other);
    // Without SWP_NOACTIVATE the raised window also becomes the active one.
    ASSERT_TRUE(SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, keep));
    EXPECT_EQ(TopLevelWindows(), (std::vector<HWND>{other, owner, owned}));
    EXPECT_EQ(GetActiveWindow(), owner);
    ASSERT_TRUE(SetWindowPos(owner, other, 0, 0, 0, 0, keep | SWP_NOACTIVATE));
    EXPECT_EQ(TopLevelWindows(), (std::vector<HWND>{owner, owned, other}))
        << "the owned window moves with its owner";
    // Placing a window below its own popup contradicts the rule that the popup stays above, so the
    // order does not change.
    SetWindowPos(owner, owned, 0, 0, 0, 0, keep | SWP_NOACTIVATE);
    EXPECT_EQ(TopLevelWindows(), (std::vector<HWND>{owner, owned, other}))
        << "never below what it owns";
}

// Follows the messages of SetWindowPos, then the effect of its flags, then a handler that alters
// the request.
TEST_F(Windows, SetWindowPosMessagesFlagsAndTheChangingHandler) {
    HWND top = MakeTopLevel({0, 0, 100, 100});
    HWND child = MakeChild(top, 1, {10, 10, 30, 30});
    platform::PumpUntilIdle();
    ClearLog();
    std::vector<WINDOWPOS> changing;
    Handle(child, WM_WINDOWPOSCHANGING, [&](HWND, UINT, WPARAM, LPARAM lp) -> LRESULT {
        // The structure is copied because lParam points at data that belongs to the call under
        // way; the copies are read after it has ended.
        changing.push_back(*reinterpret_cast<WINDOWPOS*>(lp));
        return 0;
    });
    ASSERT_TRUE(SetWindowPos(child, nullptr, 5, 6, 7, 8, SWP_NOZORDER));
    // WM_SHOWWINDOW is in the filter but not in the expected list, which shows that it was not
    // sent.
    EXPECT_EQ(MessagesOf(child, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE,
                                 WM_SHOWWINDOW}),
              (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
    ASSERT_EQ(changing.size(), 1u);
    EXPECT_EQ(changing[0].hwnd, child);
    EXPECT_EQ((std::vector<int>{changing[0].x, changing[0].y, changing[0].cx, changing[0].cy}),
              (std::vector<int>{5, 6, 7, 8}));
    EXPECT_EQ(LastOf(child, WM_MOVE)->lParam, MAKELPARAM(5, 6));
    RECT r;
    EXPECT_TRUE(GetUpdateRect(top, &r, FALSE)) << "the uncovered part of the parent";

    // Kept position and size: no WM_MOVE, no WM_SIZE, nothing invalidated.
    platform::PumpUntilIdle();
    ClearLog();
    // The four values of 50 are there to be ignored; were a flag overlooked, the rectangle below
    // would show them.
    ASSERT_TRUE(
        SetWindowPos(child, nullptr, 50, 50, 50, 50, SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(MessagesOf(child, {WM_MOVE, WM_SIZE}), std::vector<UINT>{});
    GetWindowRect(child, &r);
    // Still the position (5, 6) and size 7 by 8 from the first call: 5 + 7 = 12 and 6 + 8 = 14.
    EXPECT_EQ(Corners(r), (std::vector<LONG>{5, 6, 12, 14}));
    EXPECT_FALSE(GetUpdateRect(child, &r, FALSE));

    // The handler may change what happens.
    Handle(child, WM_WINDOWPOSCHANGING, [](HWND, UINT, WPARAM, LPARAM lp) -> LRESULT {
        // The handler gets the structure itself, not a copy, and it runs before the change is
        // made. So the request for 20 by 20 ends as 40 by 20.
        reinterpret_cast<WINDOWPOS*>(lp)->cx = 40;
        return 0;
    });
    ASSERT_TRUE(SetWindowPos(child, nullptr, 0, 0, 20, 20, SWP_NOZORDER | SWP_NOREDRAW));
    GetClientRect(child, &r);
    EXPECT_EQ(Corners(r), (std::vector<LONG>{0, 0, 40, 20}));
    EXPECT_FALSE(GetUpdateRect(child, &r, FALSE)) << "SWP_NOREDRAW";

    // Showing and hiding without WM_SHOWWINDOW.
    ClearLog();
    // The handler still writes cx in this call and the next, but SWP_NOSIZE keeps the size as it
    // is.
    ASSERT_TRUE(SetWindowPos(child, nullptr, 0, 0, 0, 0,
                             SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW));
    EXPECT_FALSE(IsWindowVisible(child));
    ASSERT_TRUE(SetWindowPos(child, nullptr, 0, 0, 0, 0,
                             SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW));
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_TRUE(GetUpdateRect(child, &r, FALSE)) << "shown: repainted";
    // ShowWindow does send WM_SHOWWINDOW when visibility changes; SetWindowPos with the show and
    // hide flags does not.
    EXPECT_EQ(CountOf(child, WM_SHOWWINDOW), 0);
}

TEST_F(Windows, ShowAndEnable) {
    HWND top = MakeTopLevel({0, 0, 100, 100}, WS_POPUP);
    HWND child = MakeChild(top, 1, {0, 0, 10, 10});
    EXPECT_FALSE(IsWindowVisible(child));
    // ShowWindow returns the earlier visibility, not success, so FALSE is the right answer for a
    // window that was hidden.
    EXPECT_FALSE(ShowWindow(top, SW_SHOW)) << "was hidden";
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_TRUE(ShowWindow(top, SW_SHOW)) << "was visible";
    // The one message comes from the first ShowWindow. The window was created hidden, so creation
    // added none.
    EXPECT_EQ(CountOf(top, WM_SHOWWINDOW), 1) << "no message without a change";
    EXPECT_TRUE(ShowWindow(child, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(child));
    EXPECT_EQ(LastOf(child, WM_SHOWWINDOW)->wParam, WPARAM(FALSE));

    ShowWindow(child, SW_SHOW);
    SetFocus(child);
    SetCapture(child);
    ClearLog();
    // The result of EnableWindow tells whether the window was disabled before, so the first call
    // returns FALSE although it works.
    EXPECT_FALSE(EnableWindow(child, FALSE)) << "was enabled";
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_TRUE(EnableWindow(child, FALSE)) << "was disabled";
    // Each message appears once although the window was disabled twice, so the second call sent
    // nothing. Capture is released before WM_ENABLE is sent and focus is taken away after it.
    EXPECT_EQ(MessagesOf(child, {WM_CANCELMODE, WM_CAPTURECHANGED, WM_ENABLE, WM_KILLFOCUS}),
              (std::vector<UINT>{WM_CANCELMODE, WM_CAPTURECHANGED, WM_ENABLE, WM_KILLFOCUS}));
    EXPECT_EQ(LastOf(child, WM_ENABLE)->wParam, WPARAM(FALSE));
    EXPECT_EQ(GetCapture(), nullptr);
    // The focus is dropped, not passed on to the parent.
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_TRUE(EnableWindow(child, TRUE));
    EXPECT_TRUE(IsWindowEnabled(child));
    EXPECT_EQ(LastOf(child, WM_ENABLE)->wParam, WPARAM(TRUE));
}

} // namespace
