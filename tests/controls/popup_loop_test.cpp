// The popup loop through TrackPopupMenu: keys (skipping separators and
// disabled items, wrapping, mnemonics), mouse presses and releases, clicks
// outside, losing the capture, and how the choice is delivered.
#include "controls/MenuScript.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Menu.h"
#include "platform/controls/Register.h"
#include "platform/res/Styles.h"
#include "support/TestWindows.h"

#include <gtest/gtest.h>

using namespace menutest;
using platform::MouseButton;
using platform::PumpUntilIdle;

namespace {

// Drives a popup menu through TrackPopupMenu, which returns only when the menu has closed, so the
// input must be arranged before the call. Track hands the steps to a MenuScript, enters the loop,
// then checks that the script finished, no menu is tracked and the capture is free. With
// TPM_RETURNCMD the result is the chosen command id, or 0 for none. Without it the result only
// tells success, and the choice arrives later as a posted WM_COMMAND, so a test must pump messages
// before it looks for one in the log.
constexpr UINT kPrivate = WM_USER + 5;

class PopupLoopTest : public testsupport::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        platform::controls::RegisterControlClasses();
        owner = testsupport::MakeTopLevel({0, 0, 400, 300});
        other = testsupport::MakeTopLevel({500, 0, 600, 100});
        SetActiveWindow(owner);
        PumpUntilIdle();
        // 0 Open, 1 separator, 2 Save (grayed), 3 Print, 4 Properties
        // (disabled), 5 Paste, 6 Exit.
        menu = CreatePopupMenu();
        AppendMenu(menu, MF_STRING, 100, "&Open");
        AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenu(menu, MF_STRING | MF_GRAYED, 101, "&Save");
        // Print and Paste share the mnemonic P; Properties, which lies between them, is marked on
        // its r instead.
        AppendMenu(menu, MF_STRING | MF_CHECKED, 102, "&Print\tCtrl+P");
        AppendMenu(menu, MF_STRING | MF_DISABLED, 103, "P&roperties");
        AppendMenu(menu, MF_STRING, 104, "&Paste");
        AppendMenu(menu, MF_STRING, 105, "E&xit");
        // Clearing the log last drops what creating and activating the windows recorded, so the
        // counts in the tests start from zero.
        testsupport::ClearLog();
    }
    void TearDown() override {
        DestroyMenu(menu);
        WindowTest::TearDown();
    }
    UINT Track(std::deque<Step> steps, UINT flags = TPM_RETURNCMD) {
        MenuScript script(std::move(steps));
        UINT result = UINT(TrackPopupMenu(menu, flags, 50, 40, 0, owner, nullptr));
        // A step left over means the loop ended too early. For Enter followed by Escape this
        // proves that Enter did not close the menu, which the result 0 alone would not show.
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(platform::controls::TrackedMenuWindow(), nullptr);
        EXPECT_EQ(GetCapture(), nullptr);
        return result;
    }
    HWND owner = nullptr, other = nullptr;
    HMENU menu = nullptr;
};

// Three Downs go from Open (0) over items 1 and 2 to Print (3), then over 4 to Paste (5), so Enter
// returns 104. Rows expecting 0 end with Escape, because nothing before it closes the menu.
TEST_F(PopupLoopTest, KeysMoveSkipWrapAndChoose) {
    struct Row {
        const char* name;
        std::vector<UINT> keys;
        // The command id, not the item's index; 0 stands for no choice.
        UINT chosen;
    };
    const Row rows[] = {
        {"Down enters at the first item", {VK_DOWN, VK_RETURN}, 100},
        {"Down skips the separator and grayed item", {VK_DOWN, VK_DOWN, VK_RETURN}, 102},
        {"Down skips the disabled item", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 104},
        {"Up enters at the last item", {VK_UP, VK_RETURN}, 105},
        {"Down wraps from the last", {VK_UP, VK_DOWN, VK_RETURN}, 100},
        {"Up wraps from the first", {VK_DOWN, VK_UP, VK_RETURN}, 105},
        {"Enter with nothing hot does nothing", {VK_RETURN, VK_ESCAPE}, 0},
        {"Escape dismisses", {VK_DOWN, VK_ESCAPE}, 0},
        {"a unique mnemonic chooses", {'X'}, 105},
        {"a grayed item's mnemonic is ignored", {'S', VK_ESCAPE}, 0},
        {"a shared mnemonic moves between its items", {'P', 'P', VK_RETURN}, 104},
        {"a shared mnemonic wraps", {'P', 'P', 'P', VK_RETURN}, 102},
        {"a disabled item's mnemonic is ignored", {'R', VK_ESCAPE}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::deque<Step> steps;
        // Each key is its own step and captures vk by value, since the steps run inside Track,
        // after this loop has ended.
        for (UINT vk : row.keys)
            steps.push_back([vk] { Key(vk); });
        EXPECT_EQ(Track(std::move(steps)), row.chosen);
        // Pumping first lets a stray key message reach the owner and be counted.
        PumpUntilIdle();
        // Keys went to the menu only.
        EXPECT_EQ(testsupport::CountOf(owner, WM_KEYDOWN), 0);
        EXPECT_EQ(testsupport::CountOf(owner, WM_CHAR), 0);
    }
}

// ItemCentre takes an index while the result is an id: index 5 is Paste, id 104.
TEST_F(PopupLoopTest, MouseReleaseOnItemChooses) {
    // Press and release on Paste.
    EXPECT_EQ(Track({[this] { Click(ItemCentre(menu, 5)); }}), 104u);
    // A release on a grayed item or the separator does nothing.
    EXPECT_EQ(Track({[this] { Click(ItemCentre(menu, 2)); }, [this] { Click(ItemCentre(menu, 1)); },
                     [this] { Click(ItemCentre(menu, 4)); }, [] { Key(VK_ESCAPE); }}),
              0u);
    // Press on one item, drag to another, release there.
    EXPECT_EQ(Track({[this] {
                         // Only the press happens here. The item under the release decides, so the
                         // result is Exit's 105 and not Open's 100.
                         platform::InjectMouseButton(ItemCentre(menu, 0), MouseButton::Left, true);
                     },
                     [this] { platform::InjectMouseMove(ItemCentre(menu, 6)); },
                     [this] {
                         platform::InjectMouseButton(ItemCentre(menu, 6), MouseButton::Left, false);
                     }}),
              105u);
    // Hovering makes an item hot for the keyboard.
    EXPECT_EQ(
        Track({[this] { platform::InjectMouseMove(ItemCentre(menu, 3)); }, [] { Key(VK_RETURN); }}),
        102u);
    // The right button works too.
    EXPECT_EQ(Track({[this] { Click(ItemCentre(menu, 0), MouseButton::Right); }}), 100u);
}

TEST_F(PopupLoopTest, ClickOutsideDismissesAndIsConsumed) {
    // The centre of the other window, which would get the press if the menu did not swallow it.
    POINT inOther{550, 50};
    EXPECT_EQ(Track({[inOther] { Click(inOther); }}), 0u);
    PumpUntilIdle();
    EXPECT_EQ(testsupport::CountOf(other, WM_LBUTTONDOWN), 0);
    EXPECT_EQ(testsupport::CountOf(other, WM_MOUSEACTIVATE), 0);
    // The release that follows is not a choice either, and later clicks
    // reach the window again.
    Click(inOther);
    PumpUntilIdle();
    // One and not two: the click that closed the menu was dropped, not delayed.
    EXPECT_EQ(testsupport::CountOf(other, WM_LBUTTONDOWN), 1);
}

TEST_F(PopupLoopTest, LosingTheCaptureDismisses) {
    // The handler takes the capture when the posted message is dispatched, which happens within
    // the menu's own loop.
    testsupport::Handle(other, kPrivate, [](HWND h, UINT, WPARAM, LPARAM) -> LRESULT {
        SetCapture(h);
        return 0;
    });
    HWND target = other;
    // The script is used directly because Track expects a free capture afterwards, while here the
    // other window still holds it.
    MenuScript script({[target] { PostMessage(target, kPrivate, 0, 0); }});
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 50, 40, 0, owner, nullptr), 0);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(GetCapture(), other);
    ReleaseCapture();
}

TEST_F(PopupLoopTest, ChoiceIsPostedAfterTheLoop) {
    bool inLoop = false;
    testsupport::Handle(owner, WM_COMMAND, [&inLoop](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
        // Records whether a menu is still tracked at the moment the command arrives.
        inLoop = platform::controls::TrackedMenuWindow() != nullptr;
        return 0;
    });
    // The 1 is only TRUE; the id 100 comes in the wParam of WM_COMMAND.
    EXPECT_EQ(Track({[] { Key(VK_DOWN); }, [] { Key(VK_RETURN); }}, 0), 1u);
    EXPECT_EQ(testsupport::CountOf(owner, WM_INITMENUPOPUP), 1);
    EXPECT_EQ(testsupport::LastOf(owner, WM_INITMENUPOPUP)->wParam, WPARAM(menu));
    PumpUntilIdle();
    // inLoop starts as false, so the check on it means something only if the handler really ran.
    ASSERT_EQ(testsupport::CountOf(owner, WM_COMMAND), 1);
    EXPECT_EQ(testsupport::LastOf(owner, WM_COMMAND)->wParam, 100u);
    EXPECT_FALSE(inLoop);
    // Dismissed: FALSE and nothing sent.
    EXPECT_EQ(Track({[] { Key(VK_ESCAPE); }}, 0), 0u);
    // TPM_NONOTIFY: no WM_INITMENUPOPUP, no WM_COMMAND.
    testsupport::ClearLog();
    // Choosing Exit by its mnemonic still returns 1, though the owner is told nothing.
    EXPECT_EQ(Track({[] { Key('X'); }}, TPM_NONOTIFY), 1u);
    PumpUntilIdle();
    EXPECT_EQ(testsupport::CountOf(owner, WM_INITMENUPOPUP), 0);
    EXPECT_EQ(testsupport::CountOf(owner, WM_COMMAND), 0);
}

TEST_F(PopupLoopTest, BadArgumentsFailAtOnce) {
    HMENU empty = CreatePopupMenu();
    // This call and the two after it have no script to close a menu, so they must fail before
    // entering the loop.
    EXPECT_EQ(TrackPopupMenu(empty, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0);
    DestroyMenu(empty);
    EXPECT_EQ(TrackPopupMenu(empty, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0);
    HWND gone = testsupport::MakeTopLevel({0, 0, 10, 10});
    DestroyWindow(gone);
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, gone, nullptr), 0);
    // A second menu cannot open while one is tracked.
    BOOL nested = TRUE;
    HMENU m = menu;
    HWND o = owner;
    EXPECT_EQ(
        Track({[&nested, m, o] { nested = TrackPopupMenu(m, TPM_RETURNCMD, 0, 0, 0, o, nullptr); },
               [] { Key(VK_ESCAPE); }}),
        0u);
    // It started as TRUE, so FALSE shows that the nested call ran and was refused, while the outer
    // menu stayed open for the Escape.
    EXPECT_EQ(nested, FALSE);
}

TEST_F(PopupLoopTest, AlignmentAndScreenEdges) {
    RECT rc{};
    MenuScript script({[&rc] {
        // The rectangle is read inside the step because the menu window is tracked only while the
        // loop runs.
        GetWindowRect(platform::controls::TrackedMenuWindow(), &rc);
        Key(VK_ESCAPE);
    }});
    TrackPopupMenu(menu, TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 300, 250, 0, owner, nullptr);
    EXPECT_EQ(rc.right, 300);
    EXPECT_EQ(rc.bottom, 250);
    MenuScript edge({[&rc] {
        GetWindowRect(platform::controls::TrackedMenuWindow(), &rc);
        Key(VK_ESCAPE);
    }});
    // A point off the screen's top left corner is moved in, so the menu starts at 0, 0.
    TrackPopupMenu(menu, 0, -50, -50, 0, owner, nullptr);
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.top, 0);
}

} // namespace
