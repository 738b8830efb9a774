// The single-line edit control in a dialog: keys, mouse selection, undo,
// the limit, notifications in order, read-only fields, the dialog manager's
// part (Tab and a label's mnemonic select all), the clipboard and the
// caret, and screenshots at 32 and 8 bits (TINTARA_SHOT_DIR or the temporary
// folder).
#include "controls/MenuScript.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Dialog.h"
#include "platform/controls/PopupLoop.h"
#include "platform/controls/Register.h"
#include "platform/core/Caret.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Pump.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Resources.h"
#include "platform/res/Styles.h"
#include "support/TestWindows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using platform::MouseButton;
using platform::PumpUntilIdle;
using platform::res::DialogItem;
using platform::res::DialogTemplate;

namespace {

// Proc records notifications from ID_NAME only, so the tests that count events use that field, or
// a new one created with the same id.
enum : int { ID_LABEL = 10, ID_NAME = 11, ID_CODE = 12, ID_FIXED = 13, ID_OFF = 14, ID_EMPTY = 15 };

// Proc appends here in the order notifications arrive. SetUp empties it after the first focus
// change, and tests clear it again just before the action they check.
std::vector<std::string> g_events;
WORD g_destroyOn = 0; // the parent destroys the field when it sends this

// An unlisted code becomes "?" rather than being dropped, so an unexpected notification still
// shows up in a comparison of g_events.
const char* CodeName(WORD code) {
    switch (code) {
    case EN_SETFOCUS:
        return "SETFOCUS";
    case EN_KILLFOCUS:
        return "KILLFOCUS";
    case EN_CHANGE:
        return "CHANGE";
    case EN_UPDATE:
        return "UPDATE";
    case EN_MAXTEXT:
        return "MAXTEXT";
    default:
        return "?";
    }
}

// Returning TRUE for WM_INITDIALOG leaves the first focus to the dialog manager; SetUp then moves
// it to the name field itself.
INT_PTR Proc(HWND, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG)
        return TRUE;
    // In WM_COMMAND the low word of wp is the control id, the high word the notification code, and
    // lp the control's window.
    if (msg == WM_COMMAND && LOWORD(wp) == ID_NAME) {
        std::string e = CodeName(HIWORD(wp));
        // Whether the field was still waiting for its repaint.
        if (HIWORD(wp) == EN_UPDATE || HIWORD(wp) == EN_CHANGE)
            e += GetUpdateRect(HWND(lp), nullptr, FALSE) ? " unpainted" : " painted";
        g_events.push_back(e);
        // The destruction comes last because the GetUpdateRect call above needs a live window. It
        // happens inside the control's own notification, so the control returns to code whose
        // window is already gone.
        if (HIWORD(wp) == g_destroyOn)
            DestroyWindow(HWND(lp));
        return TRUE;
    }
    return FALSE;
}

// Positions and sizes are in dialog units, which scale with the dialog font, so tests measure
// client rectangles instead of relying on these numbers.
DialogTemplate Template() {
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
    DialogTemplate t;
    // DS_SETFONT is what makes the font name and point size below count.
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME | WS_VISIBLE;
    t.caption = "Fields";
    t.fontName = "MS Sans Serif";
    t.pointSize = 8;
    t.x = 10;
    t.y = 10;
    t.cx = 200;
    t.cy = 100;
    // Adds the child and visible bits to each item, so the table lists only what differs between
    // controls.
    auto item = [](int id, const char* cls, const char* text, short x, short y, short cx, short cy,
                   DWORD style, DWORD ex = 0) {
        return DialogItem{id, cls, text, x, y, cx, cy, kChild | style, ex};
    };
    // The order of the items is the Tab order, and tests depend on it: the label stands directly
    // before the name field so that its mnemonic leads there, and Tab from the name field reaches
    // the code field.
    t.items = {
        item(IDOK, "Button", "OK", 140, 6, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP),
        item(ID_LABEL, "Static", "&Name:", 8, 8, 40, 8, SS_LEFT | WS_GROUP),
        item(ID_NAME, "Edit", "", 8, 20, 100, 14, ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE),
        item(ID_CODE, "Edit", "#FF8000", 8, 40, 60, 14,
             ES_UPPERCASE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        item(ID_FIXED, "Edit", "read only text", 8, 60, 100, 14,
             ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        item(ID_OFF, "Edit", "disabled", 8, 80, 100, 14, WS_BORDER | WS_TABSTOP | WS_DISABLED),
        item(ID_EMPTY, "Edit", "", 120, 40, 70, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
    };
    return t;
}

// Letters and digits have virtual key codes equal to their uppercase ASCII values, so "a" gives
// 0x41. An empty or unknown longer name gives 0, which Do reports as a failure.
UINT VirtualKey(const std::string& name) {
    static const struct {
        const char* name;
        UINT vk;
    } keys[] = {{"left", VK_LEFT},    {"right", VK_RIGHT}, {"home", VK_HOME},  {"end", VK_END},
                {"bs", VK_BACK},      {"del", VK_DELETE},  {"ins", VK_INSERT}, {"tab", VK_TAB},
                {"enter", VK_RETURN}, {"down", VK_DOWN},   {"up", VK_UP}};
    for (const auto& k : keys)
        if (name == k.name)
            return k.vk;
    return name.size() == 1 ? UINT(std::toupper(static_cast<unsigned char>(name[0]))) : 0;
}

// "t:TEXT" types the text (UTF-8); otherwise [alt+][ctrl+][shift+]KEY.
void Do(const std::string& action) {
    // rfind with position 0 can match only at the start, so this is a prefix test.
    if (action.rfind("t:", 0) == 0) {
        // Bytes are read as unsigned so that those from 0x80 up compare correctly with the lead
        // byte limits below.
        const auto* p = reinterpret_cast<const unsigned char*>(action.c_str() + 2);
        while (*p) {
            unsigned c = *p++;
            // The lead byte tells how many continuation bytes follow. For the euro sign, E2 82 AC,
            // more is 2 and the mask 0x0F leaves 2; adding 0x02 gives 0x82, and adding 0x2C gives
            // 0x20AC.
            int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
            if (more)
                c &= 0x3Fu >> more;
            // The test of *p stops a sequence that is cut short from reading past the terminating
            // zero.
            for (int i = 0; i < more && *p; ++i)
                c = c << 6 | (*p++ & 0x3F);
            platform::InjectChar(c);
        }
        // The pump runs once, after the whole text has been injected, not after each character.
        PumpUntilIdle();
        return;
    }
    std::string rest = action;
    std::vector<UINT> mods;
    // Each prefix is tried once in this order, so a combination must be written alt, ctrl, shift.
    // "shift+ctrl+x" would leave "ctrl+x" as the key name and fail the check below.
    for (auto [prefix, vk] :
         {std::pair{"alt+", UINT(VK_MENU)}, std::pair{"ctrl+", UINT(VK_CONTROL)},
          std::pair{"shift+", UINT(VK_SHIFT)}})
        if (rest.rfind(prefix, 0) == 0) {
            mods.push_back(vk);
            rest = rest.substr(std::strlen(prefix));
        }
    // Alt is tried first above, so if it is present it is the front element. The flag goes with
    // every key event of the action, including the modifiers themselves.
    bool alt = !mods.empty() && mods.front() == VK_MENU;
    for (UINT m : mods)
        platform::InjectKey(m, true, alt);
    UINT vk = VirtualKey(rest);
    ASSERT_NE(vk, 0u) << action;
    platform::InjectKey(vk, true, alt);
    platform::InjectKey(vk, false, alt);
    // Modifiers are released in the reverse order of pressing, after the key itself, as a hand on
    // the keyboard would do.
    for (auto it = mods.rbegin(); it != mods.rend(); ++it)
        platform::InjectKey(*it, false, alt);
    PumpUntilIdle();
}

// Gives each test a fresh dialog with the focus in the name field, a frozen clock, no recorded
// events and empty clipboard text. The helpers inject input and pump until idle, so a test can
// check results right after a call.
class EditTest : public testsupport::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // With the clock frozen, caret blinking, double-click timing and drag scrolling depend on
        // the tests' AdvanceClock calls and not on how fast the machine runs.
        platform::FreezeClock(true);
        // The window classes must exist before the dialog is created, since its items name them.
        platform::controls::RegisterControlClasses();
        static const DialogTemplate t = Template();
        dlg = CreateDialogIndirectParam(nullptr, &t, nullptr, Proc, 0);
        ASSERT_NE(dlg, nullptr);
        // Passing messages through IsDialogMessage is what makes Tab, mnemonics and Enter work
        // here. The IsWindow check matters because a test may destroy the dialog itself. The hook
        // captures this, so TearDown must remove it before the fixture goes.
        platform::SetPreTranslateHook(
            [this](MSG& m) { return IsWindow(dlg) && IsDialogMessage(dlg, &m) != FALSE; });
        name = GetDlgItem(dlg, ID_NAME);
        SetFocus(name);
        PumpUntilIdle();
        // Cleared only after the pump, so that the SETFOCUS from the lines above does not appear
        // in a test's list.
        g_events.clear();
        platform::SetClipboardText("");
    }
    void TearDown() override {
        // Reset first, so that a test that stopped early cannot make a notification during
        // teardown, or in the next test, destroy a field.
        g_destroyOn = 0;
        platform::SetPreTranslateHook(nullptr);
        if (IsWindow(dlg))
            DestroyWindow(dlg);
        platform::FreezeClock(false);
        WindowTest::TearDown();
    }
    // Returns the text as UTF-8 bytes, at most 511 of them because the buffer also holds the
    // terminating zero.
    static std::string Text(HWND edit) {
        char buf[512] = {};
        GetWindowText(edit, buf, int(sizeof buf));
        return buf;
    }
    // Reads the offsets through the pointers, which carry full 32-bit values, while the message's
    // packed result has only 16 bits for each. The pair is ordered, so it does not tell at which
    // end the caret is; tests use GetCaretPos for that.
    static std::pair<int, int> Sel(HWND edit) {
        DWORD a = 0, b = 0;
        SendMessage(edit, EM_GETSEL, WPARAM(&a), LPARAM(&b));
        return {int(a), int(b)};
    }
    static POINT ScreenOf(HWND hwnd, int x, int y) {
        POINT pt{x, y};
        ClientToScreen(hwnd, &pt);
        return pt;
    }
    // The client x of the boundary before character i, as the field draws it.
    int XOf(HWND edit, int i) {
        // Finds the position by moving the caret there, so it replaces the current selection and
        // may scroll the field. The field must have the focus, because GetCaretPos reports the
        // caret of the window that owns it.
        SendMessage(edit, EM_SETSEL, WPARAM(i), LPARAM(i));
        POINT pt{};
        GetCaretPos(&pt);
        return pt.x;
    }
    void Mouse(HWND edit, int x, bool down, bool dbl = false) {
        RECT rc;
        GetClientRect(edit, &rc);
        // Half the client height keeps the pointer inside the field vertically, whatever x is.
        POINT s = ScreenOf(edit, x, rc.bottom / 2);
        // Moving the clock past the double-click time keeps a press from pairing with an earlier
        // click. With dbl set the clock stands still, so the press counts as the second of a
        // double-click.
        if (down && !dbl)
            platform::AdvanceClock(GetDoubleClickTime() + 1);
        platform::InjectMouseButton(s, MouseButton::Left, down);
        PumpUntilIdle();
    }
    // x may lie outside the client area; a drag still receives such moves because the field holds
    // the capture.
    void MoveTo(HWND edit, int x) {
        RECT rc;
        GetClientRect(edit, &rc);
        platform::InjectMouseMove(ScreenOf(edit, x, rc.bottom / 2));
        PumpUntilIdle();
    }
    std::string Clipboard() {
        std::string s;
        platform::ClipboardText(&s);
        return s;
    }
    HWND dlg = nullptr, name = nullptr;
};

struct KeyCase {
    const char* name;
    const char* text;
    // Offsets count characters, not bytes. The anchor may be greater than the caret, which puts
    // the caret at the left end of the selection.
    int anchor, caret;
    std::vector<std::string> actions;
    const char* want;
    // The expected selection in the order Sel returns it, smaller offset first.
    int selStart, selEnd;
};

TEST_F(EditTest, KeySequencesGiveTextAndSelection) {
    // The word moves stop at the starts of words: in "one two  three" ctrl+left goes from 14 to 9
    // and then 4, and ctrl+right from 0 to 4 and then 9. In the multi-byte case the caret goes
    // from 4 to 3, and backspace then removes the euro sign and leaves it at 2.
    const KeyCase cases[] = {
        {"typing", "", 0, 0, {"t:abc"}, "abc", 3, 3},
        {"typing replaces the selection", "hello", 1, 4, {"t:X"}, "hXo", 2, 2},
        {"backspace", "abc", 3, 3, {"bs", "bs"}, "a", 1, 1},
        {"backspace at the start", "abc", 0, 0, {"bs"}, "abc", 0, 0},
        {"delete", "abc", 0, 0, {"del"}, "bc", 0, 0},
        {"delete at the end", "abc", 3, 3, {"del"}, "abc", 3, 3},
        {"delete removes the selection", "abcdef", 1, 5, {"del"}, "af", 1, 1},
        {"left and right", "abc", 3, 3, {"left", "left", "right"}, "abc", 2, 2},
        {"left collapses a selection to its start", "abcd", 1, 3, {"left"}, "abcd", 1, 1},
        {"right collapses a selection to its end", "abcd", 3, 1, {"right"}, "abcd", 3, 3},
        {"shift extends both ways", "abcd", 2, 2, {"shift+left", "shift+left"}, "abcd", 0, 2},
        {"shift+home and shift+end", "abcd", 2, 2, {"shift+end"}, "abcd", 2, 4},
        {"home and end", "abcd", 2, 2, {"home", "t:<", "end", "t:>"}, "<abcd>", 6, 6},
        {"ctrl+left by words",
         "one two  three",
         14,
         14,
         {"ctrl+left", "ctrl+left"},
         "one two  three",
         4,
         4},
        {"ctrl+right by words",
         "one two  three",
         0,
         0,
         {"ctrl+right", "ctrl+right"},
         "one two  three",
         9,
         9},
        {"ctrl+shift+right selects a word", "one two", 0, 0, {"ctrl+shift+right"}, "one two", 0, 4},
        {"ctrl+a selects all", "abc", 1, 1, {"ctrl+a"}, "abc", 0, 3},
        {"multi-byte characters count as one", "", 0, 0, {"t:aé€😀", "left", "bs"}, "aé😀", 2, 2},
        {"control characters insert nothing", "ab", 2, 2, {"t:\x01\x1b\r\t"}, "ab", 2, 2},
        {"cut and paste by ctrl",
         "hello world",
         0,
         5,
         {"ctrl+x", "end", "ctrl+v"},
         " worldhello",
         11,
         11},
        {"shift+delete cuts, shift+insert pastes",
         "abc",
         0,
         1,
         {"shift+del", "end", "shift+ins"},
         "bca",
         3,
         3},
        {"ctrl+insert copies", "abc", 0, 2, {"ctrl+ins", "end", "ctrl+v"}, "abcab", 5, 5},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The text is set before the selection, since the offsets refer to the new text. All cases
        // share one field and one clipboard, so a case that pastes first cuts or copies its own
        // text.
        SetWindowText(name, c.text);
        SendMessage(name, EM_SETSEL, WPARAM(c.anchor), LPARAM(c.caret));
        for (const std::string& a : c.actions)
            Do(a);
        EXPECT_EQ(Text(name), c.want);
        EXPECT_EQ(Sel(name), std::make_pair(c.selStart, c.selEnd));
    }
}

TEST_F(EditTest, SetSelFollowsTheDocumentedMeanings) {
    SetWindowText(name, "abcdef");
    struct {
        int start, end, a, b;
    } cases[] = {
        {0, -1, 0, 6}, // all
        {2, 4, 2, 4},  // a range
        {4, 2, 2, 4},  // start after end: the same range, caret at 2
        {3, 99, 3, 6}, // past the end: the end
        {-1, 0, 2, 2}, // -1: no selection, the caret stays where it was
    };
    // SetWindowText sends notifications of its own, so the list is cleared after it to leave only
    // what EM_SETSEL might cause.
    g_events.clear();
    SendMessage(name, EM_SETSEL, 4, 2);
    POINT caretAt2{}, caret{};
    GetCaretPos(&caretAt2);
    EXPECT_EQ(caretAt2.x, XOf(name, 2)); // the caret is at the end offset
    for (auto& c : cases) {
        // The case before leaves 3 to 6 selected, so the caret is first put back at 2 to give
        // "stays where it was" a known position.
        if (c.start == -1)
            SendMessage(name, EM_SETSEL, 4, 2);
        SendMessage(name, EM_SETSEL, WPARAM(c.start), LPARAM(c.end));
        EXPECT_EQ(Sel(name), std::make_pair(c.a, c.b)) << c.start << "," << c.end;
    }
    // The last case is the one with -1, so the caret should still be at the position measured at
    // the start.
    GetCaretPos(&caret);
    EXPECT_EQ(caret.x, caretAt2.x);
    EXPECT_EQ(g_events, std::vector<std::string>{}) << "EM_SETSEL notifies nothing";
}

TEST_F(EditTest, MouseSelects) {
    SetWindowText(name, "alpha beta gamma");
    // Both positions are measured before any clicking, because XOf changes the selection. One
    // pixel to the right of x3 is still nearer to boundary 3 than to boundary 4.
    int x3 = XOf(name, 3), x8 = XOf(name, 8);
    // A click places the caret at the nearest boundary.
    Mouse(name, x3 + 1, true);
    Mouse(name, x3 + 1, false);
    EXPECT_EQ(Sel(name), std::make_pair(3, 3));
    EXPECT_EQ(GetCapture(), nullptr);
    // Shift+click extends from the anchor.
    platform::InjectKey(VK_SHIFT, true);
    // The anchor is 3, left by the click before, so a click at 8 selects 3 to 8.
    Mouse(name, x8, true);
    Mouse(name, x8, false);
    platform::InjectKey(VK_SHIFT, false);
    PumpUntilIdle();
    EXPECT_EQ(Sel(name), std::make_pair(3, 8));
    // A drag holds the capture and selects.
    Mouse(name, x3, true);
    EXPECT_EQ(GetCapture(), name);
    MoveTo(name, x8);
    EXPECT_EQ(Sel(name), std::make_pair(3, 8));
    // Beyond the left end: to the start; beyond the right end: to the end,
    // scrolling on the clock while the pointer stays there.
    MoveTo(name, -30);
    // The anchor stays at 3 while the caret goes to 0, so the same drag now selects the other
    // side.
    EXPECT_EQ(Sel(name), std::make_pair(0, 3));
    RECT rc;
    GetClientRect(name, &rc);
    MoveTo(name, rc.right + 30);
    // The pointer does not move during these steps, so only the advancing clock can carry the
    // selection on to offset 16, the length of the text.
    for (int i = 0; i < 20; ++i) {
        platform::AdvanceClock(100);
        PumpUntilIdle();
    }
    EXPECT_EQ(Sel(name), std::make_pair(3, 16));
    Mouse(name, rc.right + 30, false);
    EXPECT_EQ(GetCapture(), nullptr);
    // A double-click selects the word and the blank after it.
    int x7 = XOf(name, 7);
    // Offset 7 is inside "beta", which starts at 6; with the blank at 10 the selection ends at 11.
    // The first press moves the clock on and the second does not, which makes the two a
    // double-click.
    Mouse(name, x7, true);
    Mouse(name, x7, false);
    Mouse(name, x7, true, true);
    Mouse(name, x7, false, true);
    EXPECT_EQ(Sel(name), std::make_pair(6, 11));
}

TEST_F(EditTest, DragScrollsLongTextIntoView) {
    std::string text(200, 'm');
    SetWindowText(name, text.c_str());
    RECT rc;
    GetClientRect(name, &rc);
    Mouse(name, 10, true);
    MoveTo(name, rc.right + 5);
    // The 300 steps of 100 ms are an upper bound that leaves room for 200 characters to scroll by,
    // not an exact count.
    for (int i = 0; i < 300; ++i) {
        platform::AdvanceClock(100);
        PumpUntilIdle();
    }
    Mouse(name, rc.right + 5, false);
    EXPECT_EQ(Sel(name).second, 200);
    // The caret at the end is in view.
    POINT caret{};
    GetCaretPos(&caret);
    // Without scrolling, the end of 200 wide characters would lie far beyond the right edge, so a
    // caret inside the client area shows that the view followed it.
    EXPECT_GT(caret.x, 0);
    EXPECT_LT(caret.x, rc.right);
}

TEST_F(EditTest, UndoTakesBackARunAndUndoesItself) {
    SetWindowText(name, "base");
    // Setting the text from the program leaves nothing to undo.
    EXPECT_FALSE(SendMessage(name, EM_CANUNDO, 0, 0));
    SendMessage(name, EM_SETSEL, 4, 4);
    Do("t: one");
    EXPECT_TRUE(SendMessage(name, EM_CANUNDO, 0, 0));
    // The four typed characters form one run, so a single undo removes " one" as a whole.
    Do("ctrl+z");
    EXPECT_EQ(Text(name), "base");
    Do("ctrl+z"); // undo again: the typing comes back
    EXPECT_EQ(Text(name), "base one");
    // A caret move ends the run: only the last typing goes.
    Do("home");
    Do("t:>");
    // The text was ">base one" here; taking back the ">" alone shows that the earlier typing is no
    // longer part of the step.
    SendMessage(name, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(name), "base one");
    // A run of backspaces is one step too.
    Do("end");
    Do("bs");
    Do("bs");
    Do("bs");
    EXPECT_EQ(Text(name), "base ");
    Do("ctrl+z");
    EXPECT_EQ(Text(name), "base one");
    SendMessage(name, EM_EMPTYUNDOBUFFER, 0, 0);
    EXPECT_FALSE(SendMessage(name, EM_CANUNDO, 0, 0));
}

TEST_F(EditTest, LimitCutsInsertionsWithMaxText) {
    SendMessage(name, EM_LIMITTEXT, 5, 0);
    EXPECT_EQ(SendMessage(name, EM_GETLIMITTEXT, 0, 0), 5);
    Do("t:abcd");
    // Four of the five places are taken, so "e" fits and sends UPDATE and CHANGE, while "f" is
    // refused and sends only MAXTEXT.
    g_events.clear();
    Do("t:ef");
    EXPECT_EQ(Text(name), "abcde");
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"UPDATE unpainted", "CHANGE painted", "MAXTEXT"}));
    g_events.clear();
    platform::SetClipboardText("123");
    Do("ctrl+a");
    // The limit applies to what remains after the selection is replaced, so all of "123" fits. The
    // next paste has room for two more characters and inserts only "12".
    Do("ctrl+v");
    EXPECT_EQ(Text(name), "123");
    Do("ctrl+v");
    EXPECT_EQ(Text(name), "12312");
    // WM_SETTEXT is not limited.
    SetWindowText(name, "longer than five");
    EXPECT_EQ(Text(name), "longer than five");
    // A limit of 0 means the largest the control allows, not that no text may be entered.
    SendMessage(name, EM_LIMITTEXT, 0, 0);
    EXPECT_GT(SendMessage(name, EM_GETLIMITTEXT, 0, 0), 1000000);
}

TEST_F(EditTest, NotificationsComeInTheDocumentedOrder) {
    Do("t:a");
    // The field repaints between the two notifications: at EN_UPDATE the new text is not yet on
    // the screen, at EN_CHANGE it is.
    EXPECT_EQ(g_events, (std::vector<std::string>{"UPDATE unpainted", "CHANGE painted"}));
    g_events.clear();
    Do("left");
    // Besides checking that caret moves are silent, these two keys select the "a" that
    // EM_REPLACESEL then replaces.
    Do("shift+right");
    EXPECT_TRUE(g_events.empty()) << "moving the caret changes nothing";
    SendMessage(name, EM_REPLACESEL, TRUE, LPARAM("xy"));
    EXPECT_EQ(g_events, (std::vector<std::string>{"UPDATE unpainted", "CHANGE painted"}));
    EXPECT_EQ(Text(name), "xy");
    EXPECT_TRUE(SendMessage(name, EM_GETMODIFY, 0, 0));
    g_events.clear();
    SetWindowText(name, "set");
    EXPECT_EQ(g_events, (std::vector<std::string>{"UPDATE unpainted", "CHANGE painted"}));
    // Setting the text clears the modified flag that EM_REPLACESEL had set, although both send the
    // same notifications.
    EXPECT_FALSE(SendMessage(name, EM_GETMODIFY, 0, 0));
    g_events.clear();
    Do("tab");
    // Tab goes to the code field, whose own notifications Proc does not record, so only the name
    // field's loss and return of focus are listed.
    Do("shift+tab");
    EXPECT_EQ(g_events, (std::vector<std::string>{"KILLFOCUS", "SETFOCUS"}));
}

TEST_F(EditTest, AParentMayDestroyTheFieldFromANotification) {
    HWND code = GetDlgItem(dlg, ID_CODE);
    for (WORD when : {WORD(EN_UPDATE), WORD(EN_CHANGE), WORD(EN_MAXTEXT)}) {
        SCOPED_TRACE(when);
        // The new field shares ID_NAME with the one from the template, so Proc handles its
        // notifications. Proc destroys the window given in lp, which is this one and not the
        // template's field.
        HWND field = CreateWindowEx(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10,
                                    60, 20, dlg, ID_NAME, nullptr);
        ASSERT_NE(field, nullptr);
        // With a limit of 1, typing "ab" can reach all three codes: "a" brings UPDATE and CHANGE,
        // and "b" brings MAXTEXT.
        SendMessage(field, EM_LIMITTEXT, 1, 0);
        SetFocus(field);
        PumpUntilIdle();
        g_destroyOn = when;
        Do("t:ab");
        g_destroyOn = 0;
        EXPECT_FALSE(IsWindow(field));
        // The focused window has just been destroyed, so the focus goes to a field that lives
        // through every round.
        SetFocus(code);
    }
}

TEST_F(EditTest, ReadOnlyRefusesEditsButCopies) {
    HWND fixed = GetDlgItem(dlg, ID_FIXED);
    SetFocus(fixed);
    PumpUntilIdle();
    for (const char* a : {"t:x", "bs", "del", "ctrl+x", "shift+del"})
        Do(a);
    // The clipboard gets text so that the paste has something to insert and its refusal can be
    // seen.
    platform::SetClipboardText("pasted");
    Do("ctrl+v");
    SendMessage(fixed, WM_CLEAR, 0, 0);
    EXPECT_EQ(Text(fixed), "read only text");
    Do("home");
    Do("ctrl+shift+right");
    Do("ctrl+c");
    EXPECT_EQ(Clipboard(), "read ");
    // EM_SETREADONLY switches it.
    SendMessage(fixed, EM_SETREADONLY, FALSE, 0);
    // "read " is still selected after the copy, so the typed letter replaces it and gives "Ronly
    // text".
    Do("t:R");
    EXPECT_EQ(Text(fixed), "Ronly text");
    SendMessage(fixed, EM_SETREADONLY, TRUE, 0);
    EXPECT_TRUE(GetWindowLong(fixed, GWL_STYLE) & ES_READONLY);
}

TEST_F(EditTest, UppercaseField) {
    HWND code = GetDlgItem(dlg, ID_CODE);
    SetFocus(code);
    SendMessage(code, EM_SETSEL, 0, -1);
    // Only the ASCII letters change case: "a" and "b" become capitals while "é" and "ß" stay as
    // typed.
    Do("t:#a0b1éß");
    EXPECT_EQ(Text(code), "#A0B1Éß");
}

TEST_F(EditTest, DialogManagerSelectsAllOnTabAndMnemonic) {
    SetWindowText(name, "some name");
    HWND code = GetDlgItem(dlg, ID_CODE);
    // Tab makes the dialog manager select the whole of "#FF8000", which is 7 characters.
    Do("tab");
    EXPECT_EQ(GetFocus(), code);
    EXPECT_EQ(Sel(code), std::make_pair(0, 7));
    // Enter and Escape stay with the dialog: Enter presses OK (no text typed).
    Do("alt+n");
    EXPECT_EQ(GetFocus(), name);
    EXPECT_EQ(Sel(name), std::make_pair(0, 9));
    Do("t:x");
    EXPECT_EQ(Text(name), "x");
    // The arrows belong to the field.
    Do("left");
    EXPECT_EQ(GetFocus(), name);
    // A click places the caret without selecting all.
    SetWindowText(code, "#123456");
    // Three pixels from the left edge is nearest to the boundary before the first character, hence
    // offset 0.
    Mouse(code, 3, true);
    Mouse(code, 3, false);
    EXPECT_EQ(GetFocus(), code);
    EXPECT_EQ(Sel(code), std::make_pair(0, 0));
}

TEST_F(EditTest, ClipboardHandlesAndFormats) {
    const char* utf8 = "grün €";
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, std::strlen(utf8) + 1);
    std::memcpy(GlobalLock(mem), utf8, std::strlen(utf8) + 1);
    GlobalUnlock(mem);
    // Taken while mem is still allocated, so the count drops to live - 1 once the clipboard has
    // taken the block over and let it go.
    int live = platform::GlobalLiveCount();
    ASSERT_TRUE(OpenClipboard(dlg));
    // One window holds the clipboard at a time, even when both windows belong to the same thread.
    EXPECT_FALSE(OpenClipboard(name)) << "open by another window";
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_TEXT, mem), mem);
    // Unicode text is made from it.
    HANDLE w = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(w, nullptr);
    // The text has six characters, each one UTF-16 unit, and the terminating zero makes seven.
    EXPECT_EQ(GlobalSize(w), 7 * sizeof(char16_t));
    const auto* p = static_cast<const char16_t*>(GlobalLock(w));
    EXPECT_EQ(std::u16string(p), u"grün €");
    GlobalUnlock(w);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(platform::GlobalLiveCount(), live - 1) << "the clipboard frees what it owns";
    // GlobalFree returns null on success and the handle on failure, so getting mem back means the
    // handle is no longer valid.
    EXPECT_EQ(GlobalFree(mem), mem) << "the handle went with the clipboard";
    EXPECT_EQ(Clipboard(), "grün €");
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    // The availability checks above work on a closed clipboard, but reading data needs it open.
    EXPECT_FALSE(GetClipboardData(CF_TEXT)) << "not open";
    // Unicode text set by a program reaches a paste as UTF-8.
    std::u16string emoji = u"a😀";
    // The emoji takes two UTF-16 units, so the block holds four with the "a" and the terminating
    // zero.
    HGLOBAL wmem = GlobalAlloc(GHND, (emoji.size() + 1) * sizeof(char16_t));
    std::memcpy(GlobalLock(wmem), emoji.c_str(), (emoji.size() + 1) * sizeof(char16_t));
    GlobalUnlock(wmem);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, wmem);
    CloseClipboard();
    Do("ctrl+v");
    EXPECT_EQ(Text(name), "a😀");
    // A field holds one line: a paste stops at the first line break.
    platform::SetClipboardText("one\r\ntwo");
    Do("ctrl+a");
    Do("ctrl+v");
    EXPECT_EQ(Text(name), "one");
    // The same count as before shows that the second block was taken over too and that the pastes
    // left nothing allocated.
    EXPECT_EQ(platform::GlobalLiveCount(), live - 1);
}

TEST_F(EditTest, CaretFollowsFocusAndRestoresPixels) {
    SetWindowText(name, "caret");
    SendMessage(name, EM_SETSEL, 5, 5);
    PumpUntilIdle();
    EXPECT_TRUE(platform::CaretDrawn());
    POINT at{};
    ASSERT_TRUE(GetCaretPos(&at));
    EXPECT_EQ(at.x, XOf(name, 5));
    HDC hdc = GetDC(name);
    // Two pixels below the top of the caret is a point inside it, where its drawing can be told
    // from the background.
    COLORREF on = GetPixel(hdc, at.x, at.y + 2);
    // Half a blink later it is off, and the pixel is the field's again.
    platform::AdvanceClock(GetCaretBlinkTime());
    PumpUntilIdle();
    EXPECT_FALSE(platform::CaretDrawn());
    COLORREF off = GetPixel(hdc, at.x, at.y + 2);
    EXPECT_NE(on, off);
    EXPECT_EQ(off, GetSysColor(COLOR_WINDOW));
    // Repainting under a drawn caret keeps it right.
    platform::AdvanceClock(GetCaretBlinkTime());
    PumpUntilIdle();
    EXPECT_TRUE(platform::CaretDrawn());
    // The clock does not move here, so the caret stays in its visible phase. The repaint has to
    // leave it drawn exactly once, or the pixel would have the background colour.
    InvalidateRect(name, nullptr, TRUE);
    PumpUntilIdle();
    EXPECT_EQ(GetPixel(hdc, at.x, at.y + 2), on);
    ReleaseDC(name, hdc);
    // Hide and show count.
    EXPECT_TRUE(HideCaret(name));
    // A null window means whichever window owns the caret, so this adds a second hide and two
    // ShowCaret calls are then needed.
    EXPECT_TRUE(HideCaret(nullptr));
    EXPECT_FALSE(platform::CaretDrawn());
    EXPECT_TRUE(ShowCaret(name));
    EXPECT_FALSE(platform::CaretDrawn());
    EXPECT_TRUE(ShowCaret(name));
    EXPECT_TRUE(platform::CaretDrawn());
    EXPECT_FALSE(ShowCaret(name)) << "not hidden";
    EXPECT_FALSE(HideCaret(dlg)) << "not the caret's window";
    // Away from the field the caret goes.
    SetFocus(GetDlgItem(dlg, IDOK));
    PumpUntilIdle();
    EXPECT_FALSE(platform::CaretDrawn());
    EXPECT_FALSE(GetCaretPos(&at));
    SetFocus(name);
    PumpUntilIdle();
    EXPECT_TRUE(platform::CaretDrawn());
    // TearDown checks IsWindow before destroying the dialog, which is what allows a test to do it
    // here.
    DestroyWindow(dlg);
    EXPECT_FALSE(GetCaretPos(&at)) << "the caret went with its window";
}

TEST_F(EditTest, ContextMenuActsAndGreys) {
    // The popup's arrows skip greyed items: the first Down lands on the first
    // item that applies.
    auto menuChoice = [&](HWND edit) {
        RECT rc;
        GetClientRect(edit, &rc);
        POINT s = ScreenOf(edit, 10, rc.bottom / 2);
        // The keys are arranged before the click because the popup opens and closes within the
        // PumpUntilIdle call below, where the test itself cannot act.
        menutest::MenuScript script(
            {[] { menutest::Key(VK_DOWN); }, [] { menutest::Key(VK_RETURN); }});
        platform::InjectMouseButton(s, MouseButton::Right, true);
        platform::InjectMouseButton(s, MouseButton::Right, false);
        PumpUntilIdle();
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(platform::controls::ActivePopup(), nullptr);
    };
    SetWindowText(name, "menu text");
    SendMessage(name, EM_SETSEL, 0, 4);
    // SetWindowText left nothing to undo, so the first Down passes Undo and lands on Cut.
    menuChoice(name); // Undo greyed: Cut
    EXPECT_EQ(Text(name), " text");
    EXPECT_EQ(Clipboard(), "menu");
    menuChoice(name); // now Undo applies
    EXPECT_EQ(Text(name), "menu text");
    HWND fixed = GetDlgItem(dlg, ID_FIXED);
    SendMessage(fixed, EM_SETSEL, 5, 9);
    // The right click gives the field the focus but keeps the selection, so Copy takes "only",
    // offsets 5 to 9.
    menuChoice(fixed); // read-only: Undo and Cut greyed, Copy
    EXPECT_EQ(GetFocus(), fixed);
    EXPECT_EQ(Text(fixed), "read only text");
    EXPECT_EQ(Clipboard(), "only");
    SendMessage(fixed, EM_SETSEL, 0, 0);
    // Paste stays greyed although the clipboard holds text, because the field is read-only.
    menuChoice(fixed); // nothing selected: Select All
    EXPECT_EQ(Sel(fixed), std::make_pair(0, 14));
}

TEST_F(EditTest, ShotsOfFieldsAtDepths32And8) {
    const char* dir = std::getenv("TINTARA_SHOT_DIR");
    std::string base = dir ? dir : ::testing::TempDir();
    // Focused with a selection; scrolled to its end; empty; read-only; disabled.
    SetWindowText(name, "A field whose text is longer than the field is wide");
    // Only the focused field shows its selection and caret, and SetUp gave this one the focus.
    SendMessage(name, EM_SETSEL, 10, 15);
    HWND code = GetDlgItem(dlg, ID_CODE);
    SetWindowText(code, "#0123456789ABCDEF");
    // The text is 17 characters long, so this puts the caret at its end and scrolls the field
    // there.
    SendMessage(code, EM_SETSEL, 17, 17);
    for (int depth : {32, 8}) {
        platform::display::SetDepth(depth);
        PumpUntilIdle();
        // Restarting the blink puts the caret in its visible phase, so both pictures show it
        // alike.
        platform::RestartCaretBlink();
        platform::display::Image image;
        // The pictures are not compared with anything; the test passes if capturing and writing
        // succeed at both depths.
        ASSERT_TRUE(platform::display::CaptureWindow(dlg, &image));
        EXPECT_TRUE(platform::display::WritePng(
            base + "/edit_fields_" + std::to_string(depth) + ".png", image));
    }
    // The depth belongs to the display and not to the dialog, so it is set back for the tests that
    // follow.
    platform::display::SetDepth(32);
}

} // namespace
