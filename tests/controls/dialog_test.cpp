// Dialogs from templates, the dialog manager's keyboard interface and the
// button's press tracking, driven through the input path.
#include "platform/controls/Dialog.h"
#include "platform/controls/Register.h"
#include "platform/core/Input.h"
#include "platform/core/Metrics.h"
#include "platform/core/Pump.h"
#include "platform/res/Resources.h"
#include "res/AppResources.h"
#include "support/TestWindows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::res::DialogItem;
using platform::res::DialogTemplate;

namespace {

// Ids of the test template's controls. They keep clear of IDOK (1) and IDCANCEL (2), since the
// tests tell by id alone which control has the focus and which button sent a command.
enum : int {
    ID_NAME_LABEL = 10,
    ID_APPLY = 11,
    ID_RED = 20,
    ID_GREEN = 21,
    ID_BLUE = 22,
    ID_CHECK = 30,
    ID_DISABLED = 31,
    ID_HIDDEN = 32,
    ID_GROUPBOX = 40,
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Every control kind, in tab order: OK (default), Cancel, a label with a
// mnemonic, Apply, a group of three automatic radio buttons, a check box, a
// disabled button and a hidden one (both skipped), a group box.
DialogTemplate TestTemplate(DWORD extraStyle = WS_VISIBLE) {
    // Sizes are in dialog units; with this font one unit is 6/4 pixels across and 13/8 down, which
    // the expected rectangles below rely on.
    DialogTemplate t;
    t.style = WS_POPUP | DS_SETFONT | DS_MODALFRAME | extraStyle;
    t.caption = "Test";
    t.fontName = "MS Sans Serif";
    t.pointSize = 8;
    t.x = 10;
    t.y = 10;
    t.cx = 200;
    t.cy = 120;
    auto item = [](int id, const char* cls, const char* text, short x, short y, short cx, short cy,
                   DWORD style) {
        return DialogItem{id, cls, text, x, y, cx, cy, kChild | style, 0};
    };
    // WS_GROUP starts a group that runs to the next WS_GROUP: Red, Green and Blue form one, ended
    // by Check, and the arrow keys wrap inside it. Of the three only Red is a tab stop, so Tab
    // enters the group once.
    t.items = {
        item(IDOK, "Button", "OK", 140, 6, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP),
        item(IDCANCEL, "Button", "Cancel", 140, 24, 50, 14, BS_PUSHBUTTON | WS_TABSTOP),
        item(ID_NAME_LABEL, "Static", "&Name:", 140, 42, 50, 8, SS_LEFT | WS_GROUP),
        item(ID_APPLY, "Button", "&Apply", 140, 52, 50, 14, BS_PUSHBUTTON | WS_TABSTOP),
        item(ID_RED, "Button", "&Red", 16, 18, 60, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP),
        item(ID_GREEN, "Button", "&Green", 16, 32, 60, 10, BS_AUTORADIOBUTTON),
        item(ID_BLUE, "Button", "&Blue", 16, 46, 60, 10, BS_AUTORADIOBUTTON),
        item(ID_CHECK, "Button", "&Check", 16, 70, 60, 10, BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP),
        item(ID_DISABLED, "Button", "&Off", 16, 84, 60, 14,
             BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED),
        item(ID_HIDDEN, "Button", "&Hidden", 80, 84, 50, 14, 0),
        item(ID_GROUPBOX, "Button", "Colour", 8, 6, 120, 56, BS_GROUPBOX | WS_GROUP),
    };
    // Index 9 is ID_HIDDEN; an item inserted above it shifts the index. The whole style is
    // assigned because the helper has already put WS_VISIBLE in.
    t.items[9].style = WS_CHILD | BS_PUSHBUTTON | WS_TABSTOP; // not visible
    return t;
}

// What the dialog procedure saw.
struct Seen {
    std::vector<int> commands; // WM_COMMAND ids with BN_CLICKED
    int initDialogs = 0;
    // Starts true, so a modal test whose procedure never saw a command fails instead of passing by
    // default.
    bool ownerEnabledInLoop = true;
    HWND owner = nullptr;
    // Ends the dialog on OK or Cancel; without it a modal loop would have nothing here to end it.
    bool endOnCommand = false;
};
// Global because a dialog procedure is a plain function and the tests pass it no object to write
// to.
Seen g_seen;

// TRUE to WM_INITDIALOG lets the dialog manager choose the first focus; FALSE for messages not
// named here leaves them to its default handling.
INT_PTR TestProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        ++g_seen.initDialogs;
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wp) == BN_CLICKED) {
            g_seen.commands.push_back(LOWORD(wp));
            if (g_seen.owner)
                g_seen.ownerEnabledInLoop = IsWindowEnabled(g_seen.owner) != FALSE;
            if (g_seen.endOnCommand && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL))
                EndDialog(dlg, LOWORD(wp));
        }
        return TRUE;
    }
    return FALSE;
}

// Only queues the two key events. Callers pump afterwards, or start a modal loop that takes them
// from the queue; alt marks the key as pressed with Alt.
void Key(UINT vk, bool alt = false) {
    platform::InjectKey(vk, true, alt);
    platform::InjectKey(vk, false, alt);
}

POINT CentreOf(HWND w) {
    RECT rc;
    GetWindowRect(w, &rc);
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// Gives each test an empty record and its own template, which a test copies before altering it.
// Modeless() is the usual way in: it builds the dialog, routes its keys and lets the first focus
// settle.
class DialogTest : public testsupport::WindowTest {
protected:
    void SetUp() override {
        testsupport::WindowTest::SetUp();
        g_seen = Seen{};
    }
    // A modeless dialog whose keys go through the dialog manager.
    HWND Modeless(const DialogTemplate& t) {
        HWND dlg = CreateDialogIndirectParam(nullptr, &t, nullptr, TestProc, 0);
        EXPECT_NE(dlg, nullptr);
        // Tab, arrows, Enter, Escape and mnemonics work only for messages passed through
        // IsDialogMessage, which a modal loop would do by itself. The hook keeps this one dialog's
        // handle, so each new dialog needs its own call.
        platform::SetPreTranslateHook([dlg](MSG& m) { return IsDialogMessage(dlg, &m) != FALSE; });
        platform::PumpUntilIdle();
        return dlg;
    }
    DialogTemplate tmpl_ = TestTemplate();
};

TEST_F(DialogTest, ModelessDialogBuildsControlsInTemplateOrderAtMappedRectangles) {
    HWND dlg = Modeless(tmpl_);
    RECT client;
    GetClientRect(dlg, &client);
    EXPECT_EQ(client.right, 300);  // 200 * 6 / 4
    EXPECT_EQ(client.bottom, 195); // 120 * 13 / 8
    // Children are walked in z-order, which must equal the template's order because Tab and the
    // arrows follow it. The null at the end proves that no extra window was made.
    HWND w = GetWindow(dlg, GW_CHILD);
    for (const DialogItem& item : tmpl_.items) {
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(GetDlgCtrlID(w), item.id);
        w = GetWindow(w, GW_HWNDNEXT);
    }
    EXPECT_EQ(w, nullptr);
    // WM_INITDIALOG answered TRUE: the first tab stop has the focus.
    EXPECT_EQ(g_seen.initDialogs, 1);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDOK));
    EXPECT_EQ(SendMessage(dlg, DM_GETDEFID, 0, 0), LRESULT(IDOK | (DC_HASDEFID << 16)));
}

TEST_F(DialogTest, EndDialogOnlyHidesAModelessDialog) {
    HWND dlg = Modeless(tmpl_);
    EXPECT_TRUE(EndDialog(dlg, 5));
    // A modeless dialog has no loop to end and no caller waiting to destroy it. The sphere dialog
    // relies on this: closing it keeps its window and picture.
    EXPECT_TRUE(IsWindow(dlg));
    EXPECT_FALSE(IsWindowVisible(dlg));
    EXPECT_FALSE(EndDialog(testsupport::MakeTopLevel({0, 0, 10, 10}), 1)); // not a dialog
}

// A top-level dialog lies on the screen whatever its template says, so its
// caption and close box can be reached; a child dialog stays where its
// template puts it.
TEST_F(DialogTest, TopLevelDialogsAreMovedOntoTheScreen) {
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    struct Row {
        const char* name;
        int x, y, cx, cy; // template, dialog units
        bool fits;        // false: larger than the screen
    } rows[] = {
        {"at the origin", 0, 0, 200, 120, true},
        {"inside", 40, 30, 200, 120, true},
        {"past the right and bottom", 2000, 2000, 200, 120, true},
        {"larger than the screen", 0, 0, 4000, 4000, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DialogTemplate t = tmpl_;
        t.x = row.x, t.y = row.y, t.cx = row.cx, t.cy = row.cy;
        // The template places the client area, so the expectation is mapped from dialog units
        // first: x = 40 gives 40 * 6 / 4 = 60 pixels.
        RECT client{t.x, t.y, t.x + t.cx, t.y + t.cy};
        MapDialogRect(nullptr, &client);
        HWND dlg = CreateDialogIndirectParam(nullptr, &t, nullptr, TestProc, 0);
        ASSERT_NE(dlg, nullptr);
        RECT wr;
        GetWindowRect(dlg, &wr);
        EXPECT_GE(wr.left, 0);
        EXPECT_GE(wr.top, 0);
        // A dialog larger than the screen can only have its top left corner kept visible, so the
        // far edges are left unchecked.
        if (row.fits) {
            EXPECT_LE(wr.right, sw);
            EXPECT_LE(wr.bottom, sh);
            POINT origin{0, 0};
            ClientToScreen(dlg, &origin);
            // Only the second row has a position that needs no correction. The rows at 0, 0 count
            // as unplaced, for which UnplacedDialogsAreCentred has the rule.
            if (row.x == 40) { // on the screen already: exactly where mapped
                EXPECT_EQ(origin.x, client.left);
                EXPECT_EQ(origin.y, client.top);
            }
        }
        DestroyWindow(dlg);
    }
    HWND parent = testsupport::MakeTopLevel({0, 0, 400, 300});
    DialogTemplate child = tmpl_;
    // A child must lose WS_POPUP, which excludes WS_CHILD. Its x of -10 units is -15 pixels in the
    // parent and has to stay negative.
    child.style = (child.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU)) | WS_CHILD;
    child.x = -10;
    HWND dlg = CreateDialogIndirectParam(nullptr, &child, parent, TestProc, 0);
    ASSERT_NE(dlg, nullptr);
    RECT rc;
    GetWindowRect(dlg, &rc);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
    EXPECT_LT(rc.left, 0);
}

// One row per rule of the dialog manager: start, keys, the focused control
// and the checked radio button afterwards.
struct FocusRow {
    const char* name;
    int start;
    std::vector<std::pair<UINT, bool>> keys; // key, with Alt
    int focused;
    int checkedRadio; // 0: none
};

TEST_F(DialogTest, KeyboardNavigationTable) {
    // The long row shows the group rule: Tab enters at Red, Down checks Green, then five Tabs go
    // to Check, OK, Cancel, Apply and back into the group, where the checked Green takes the focus
    // instead of Red, on which the template put WS_TABSTOP.
    const std::vector<FocusRow> rows = {
        {"tab to next tab stop", IDOK, {{VK_TAB, false}}, IDCANCEL, 0},
        {"tab skips the label", IDCANCEL, {{VK_TAB, false}}, ID_APPLY, 0},
        {"tab enters the radio group", ID_APPLY, {{VK_TAB, false}}, ID_RED, 0},
        {"tab skips disabled and hidden, wraps", ID_CHECK, {{VK_TAB, false}}, IDOK, 0},
        {"arrow down checks the next radio", ID_RED, {{VK_DOWN, false}}, ID_GREEN, ID_GREEN},
        {"arrows wrap within the group", ID_RED, {{VK_UP, false}}, ID_BLUE, ID_BLUE},
        {"tab into group lands on the checked radio",
         ID_APPLY,
         {{VK_TAB, false},
          {VK_DOWN, false},
          {VK_TAB, false},
          {VK_TAB, false},
          {VK_TAB, false},
          {VK_TAB, false},
          {VK_TAB, false}},
         ID_GREEN,
         ID_GREEN},
        {"alt mnemonic clicks a radio", IDOK, {{'B', true}}, ID_BLUE, ID_BLUE},
        {"plain mnemonic on a button", ID_RED, {{'A', false}}, ID_APPLY, 0},
        {"label mnemonic moves to the next control", ID_RED, {{'N', true}}, ID_APPLY, 0},
        {"disabled control's mnemonic is ignored", ID_RED, {{'O', true}}, ID_RED, 0},
    };
    for (const FocusRow& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::ResetPlatform();
        g_seen = Seen{};
        HWND dlg = Modeless(tmpl_);
        SetFocus(GetDlgItem(dlg, row.start));
        platform::PumpUntilIdle();
        for (auto [vk, alt] : row.keys)
            Key(vk, alt);
        platform::PumpUntilIdle();
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), row.focused);
        // Holds 0 for none, the id for one and -1 for two or more, so a radio group with two marks
        // cannot match a row.
        int checked = 0;
        for (int id : {ID_RED, ID_GREEN, ID_BLUE})
            if (IsDlgButtonChecked(dlg, id) == BST_CHECKED)
                checked = checked ? -1 : id;
        EXPECT_EQ(checked, row.checkedRadio);
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

// Mnemonics beyond ASCII: a typed character presses the button whose
// mnemonic is the same letter apart from case, and nothing else; a character
// above U+00FF never acts by its low byte (U+0158 ends in 0x58, 'X').
TEST_F(DialogTest, MnemonicsMatchWholeCharactersCaseFolded) {
    DialogTemplate t = tmpl_;
    t.items.clear();
    // The row without ÿ erases by position, so 103 has to stay third. Literals are split where a
    // hex escape would swallow the letter after it, as in \xC3\xBF followed by e.
    const std::vector<std::pair<int, const char*>> buttons = {
        {101, "E&xit"},
        {102, "&\xC5\x99"
              "ez"}, // ř
        {103, "&\xC3\xBF"
              "es"}, // ÿ
        {104, "&\xC5\x81\xC3\xB3"
              "d\xC5\xBA"},            // Ł
        {105, "&\xCE\xA3igma"},        // Σ
        {106, "&\xD0\x96\xD1\x91lty"}, // Ж
    };
    short y = 4;
    for (auto [id, text] : buttons) {
        t.items.push_back(
            DialogItem{id, "Button", text, 8, y, 80, 12, kChild | BS_PUSHBUTTON | WS_TABSTOP, 0});
        y += 14;
    }
    struct Row {
        const char* name;
        char32_t ch;
        int pressed; // 0: none
    };
    // Pressed -1 means: take the ÿ button out and expect no command. U+0178 ends in 0x78, x, so a
    // low-byte match would press 101 and show here. With ÿ present the same character must press
    // 103.
    const std::vector<Row> rows = {
        {"ascii", U'X', 101},
        {"\u0158 presses \u0159, not x", U'\u0158', 102},
        {"\u0178 presses \u00FF, not x", U'\u0178', 103},
        {"\u0142 presses \u0141", U'\u0142', 104},
        {"small sigma presses capital", U'\u03C3', 105},
        {"final sigma presses capital", U'\u03C2', 105},
        {"Cyrillic capital presses small", U'\u0436', 106},
        {"\u0153 (low byte S) presses nothing", U'\u0153', 0},
        {"\u0173 (low byte s) presses nothing", U'\u0173', 0},
        {"\u0178 with no \u00FF button presses nothing", U'\u0178', -1},
        {"a value beyond Unicode presses nothing", char32_t(0x110078), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::ResetPlatform();
        g_seen = Seen{};
        DialogTemplate use = t;
        int want = row.pressed;
        if (want < 0) { // without the ÿ button
            use.items.erase(use.items.begin() + 2);
            want = 0;
        }
        HWND dlg = Modeless(use);
        SetFocus(nullptr); // no control focused: characters reach the dialog as system keys
        platform::PumpUntilIdle();
        platform::InjectChar(unsigned(row.ch));
        platform::PumpUntilIdle();
        EXPECT_EQ(g_seen.commands, want ? std::vector<int>{want} : std::vector<int>{});
        DestroyWindow(dlg);
    }
}

TEST_F(DialogTest, ShiftTabGoesBackAndWraps) {
    HWND dlg = Modeless(tmpl_);
    // Shift stays down around Tab. Going back from OK wraps to the end and passes the group box,
    // which is no tab stop, and the hidden and disabled buttons, so the focus lands on Check.
    platform::InjectKey(VK_SHIFT, true);
    Key(VK_TAB);
    platform::InjectKey(VK_SHIFT, false);
    platform::PumpUntilIdle();
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, ID_CHECK));
}

// Enter and Escape: which command reaches the dialog.
struct CommandRow {
    const char* name;
    int start;
    UINT key;
    bool disableDefault;
    std::vector<int> commands;
};

TEST_F(DialogTest, EnterAndEscapeTable) {
    // Enter clicks the focused push button, as that one becomes the default; from a radio button
    // or check box it goes to the dialog's default, OK, and does nothing when OK is disabled.
    // Escape sends IDCANCEL even with Apply focused.
    const std::vector<CommandRow> rows = {
        {"enter on a radio clicks the default", ID_RED, VK_RETURN, false, {IDOK}},
        {"enter on a push button clicks it", IDCANCEL, VK_RETURN, false, {IDCANCEL}},
        {"enter with a disabled default does nothing", ID_CHECK, VK_RETURN, true, {}},
        {"escape cancels", ID_APPLY, VK_ESCAPE, false, {IDCANCEL}},
    };
    for (const CommandRow& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::ResetPlatform();
        g_seen = Seen{};
        HWND dlg = Modeless(tmpl_);
        if (row.disableDefault)
            EnableWindow(GetDlgItem(dlg, IDOK), FALSE);
        SetFocus(GetDlgItem(dlg, row.start));
        platform::PumpUntilIdle();
        Key(row.key);
        platform::PumpUntilIdle();
        EXPECT_EQ(g_seen.commands, row.commands);
    }
}

TEST_F(DialogTest, DefaultLookFollowsAFocusedPushButton) {
    HWND dlg = Modeless(tmpl_);
    auto isDef = [&](int id) {
        return (SendDlgItemMessage(dlg, id, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
    };
    Key(VK_TAB); // OK -> Cancel
    platform::PumpUntilIdle();
    EXPECT_TRUE(isDef(IDCANCEL));
    EXPECT_FALSE(isDef(IDOK));
    Key(VK_TAB); // -> Apply
    // Both Tabs are queued and handled in one pump. Red is not a push button, so Enter there would
    // click OK, and OK shows it again.
    Key(VK_TAB); // -> Red: the default look goes back to OK
    platform::PumpUntilIdle();
    EXPECT_FALSE(isDef(IDCANCEL));
    EXPECT_FALSE(isDef(ID_APPLY));
    EXPECT_TRUE(isDef(IDOK));
}

TEST_F(DialogTest, CloseBecomesCancel) {
    HWND dlg = Modeless(tmpl_);
    // Sent, and checked with no pump in between: the cancel command has to reach the procedure
    // before SendMessage returns.
    SendMessage(dlg, WM_CLOSE, 0, 0);
    EXPECT_EQ(g_seen.commands, std::vector<int>{IDCANCEL});
}

TEST_F(DialogTest, ModalDialogDisablesItsOwnerAndReturnsTheResult) {
    HWND owner = testsupport::MakeTopLevel({0, 0, 400, 300});
    // TestProc uses the owner to note whether it was enabled while the loop ran, and ends the
    // dialog itself, since DialogBoxIndirectParam returns only then.
    g_seen.owner = owner;
    g_seen.endOnCommand = true;
    Key(VK_TAB); // queued: handled inside the modal loop
    Key(VK_ESCAPE);
    INT_PTR result = DialogBoxIndirectParam(nullptr, &tmpl_, owner, TestProc, 0);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(g_seen.ownerEnabledInLoop);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(g_seen.commands, std::vector<int>{IDCANCEL});
    // The dialog is gone: only the owner is left.
    EXPECT_EQ(GetWindow(owner, GW_HWNDNEXT), nullptr);
}

TEST_F(DialogTest, ModalDialogThatCannotBeMadeFailsWithMinusOne) {
    DialogTemplate bad = tmpl_;
    // One control of an unknown class makes the whole creation fail. The owner must come out
    // enabled, or the program would be left with a window the user cannot use.
    bad.items.push_back(DialogItem{99, "NoSuchClass", "", 0, 0, 10, 10, kChild, 0});
    HWND owner = testsupport::MakeTopLevel({0, 0, 100, 100});
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, &bad, owner, TestProc, 0), -1);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(4242), owner, TestProc, 0), -1);
}

// The press tracker, through a push button: each row is an input sequence
// and whether it clicked.
enum class Step { Down, Up, OutMove, InMove, SpaceDown, SpaceUp, Escape, StealCapture };
struct PressRow {
    const char* name;
    std::vector<Step> steps;
    bool disabled;
    int clicks;
};

TEST_F(DialogTest, PressTrackerTable) {
    // A mouse click needs the press and the release both on the button, with the capture held
    // throughout. Dragging out only suspends the press: coming back in before the release still
    // clicks. Escape or a lost capture ends it, so the later release counts for nothing.
    const std::vector<PressRow> rows = {
        {"press and release inside", {Step::Down, Step::Up}, false, 1},
        {"press, drag out, release", {Step::Down, Step::OutMove, Step::Up}, false, 0},
        {"press, out, back in, release",
         {Step::Down, Step::OutMove, Step::InMove, Step::Up},
         false,
         1},
        {"space down and up", {Step::SpaceDown, Step::SpaceUp}, false, 1},
        {"space, then escape", {Step::SpaceDown, Step::Escape, Step::SpaceUp}, false, 0},
        {"capture stolen mid-press", {Step::Down, Step::StealCapture, Step::Up}, false, 0},
        {"press on a disabled button", {Step::Down, Step::Up}, true, 0},
    };
    for (const PressRow& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::ResetPlatform();
        g_seen = Seen{};
        // No dialog is built here, so the button class is registered by hand, before the button is
        // created.
        platform::controls::RegisterControlClasses();
        HWND parent = testsupport::MakeTopLevel({0, 0, 200, 100});
        // A sibling for taking the capture away, placed clear of the button, which spans x 10 to
        // 90.
        HWND thief = testsupport::MakeChild(parent, 9, {150, 0, 200, 20});
        HWND button = CreateWindowEx(0, WC_BUTTON, "Push", kChild | BS_PUSHBUTTON, 10, 10, 80, 24,
                                     parent, 7, nullptr);
        if (row.disabled)
            EnableWindow(button, FALSE);
        SetFocus(button);
        platform::PumpUntilIdle();
        // The variable at is where the pointer was last moved, and Down and Up use it: after
        // OutMove the release happens at (120, 80), outside the button.
        POINT in = CentreOf(button), out{120, 80}, at = in;
        for (Step step : row.steps) {
            switch (step) {
            case Step::Down:
                platform::InjectMouseButton(at, platform::MouseButton::Left, true);
                break;
            case Step::Up:
                platform::InjectMouseButton(at, platform::MouseButton::Left, false);
                break;
            case Step::OutMove:
                platform::InjectMouseMove(at = out);
                break;
            case Step::InMove:
                platform::InjectMouseMove(at = in);
                break;
            case Step::SpaceDown:
                platform::InjectKey(VK_SPACE, true);
                break;
            case Step::SpaceUp:
                platform::InjectKey(VK_SPACE, false);
                break;
            case Step::Escape:
                Key(VK_ESCAPE);
                break;
            case Step::StealCapture:
                platform::PumpUntilIdle();
                // Taking the capture during the press is how another window interrupts it. The
                // release that follows must not count as a click.
                SetCapture(thief);
                break;
            }
            platform::PumpUntilIdle();
            // An enabled button takes the capture as soon as it is pressed; that is how it still
            // hears of a release outside its rectangle.
            if (step == Step::Down && !row.disabled) {
                EXPECT_EQ(GetCapture(), button);
            }
        }
        EXPECT_EQ(testsupport::CountOf(parent, WM_COMMAND), row.clicks);
        EXPECT_EQ(SendMessage(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
        // The thief still holds the capture it took; it is let go here so that the check below
        // only finds a capture the button left behind.
        if (GetCapture() == thief)
            ReleaseCapture();
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

} // namespace

namespace {

LRESULT StandInProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProc(hwnd, msg, wp, lp);
}

// The application's three templates: every control is made, in template
// order, at its rectangle mapped corner by corner (an icon takes its 32 x 32
// size; a drop-down combobox is one line high when closed: the dialog font's
// 13-pixel height + 8). Classes that other parts of the platform provide get
// stand-ins when they are not registered.
TEST_F(DialogTest, ApplicationTemplatesBuildAtMappedRectangles) {
    RegisterAppResources();
    for (const char* cls : {"SysTabControl32", "msctls_trackbar32", "ComboBox"}) {
        WNDCLASS wc;
        if (!GetClassInfo(cls, &wc)) {
            wc = WNDCLASS{};
            wc.lpfnWndProc = StandInProc;
            wc.lpszClassName = cls;
            RegisterClass(&wc);
        }
    }
    for (int id : {102, 100, 132}) {
        SCOPED_TRACE(id);
        const DialogTemplate* t = platform::res::FindDialogTemplate(id);
        ASSERT_NE(t, nullptr);
        HWND dlg = CreateDialogIndirectParam(nullptr, t, nullptr, nullptr, 0);
        ASSERT_NE(dlg, nullptr);
        HWND w = GetWindow(dlg, GW_CHILD);
        for (const DialogItem& item : t->items) {
            ASSERT_NE(w, nullptr);
            // Right and bottom are mapped as corners, not as sizes added on. With x = 3 and cx = 3
            // the right edge is 6 * 6 / 4 = 9, whereas mapping 3 twice gives 4.5 rounded each
            // time, 8 or 10 in total.
            RECT want{item.x, item.y, item.x + item.cx, item.y + item.cy};
            MapDialogRect(dlg, &want);
            if (item.className == "Static" && (item.style & SS_TYPEMASK) == SS_ICON) {
                want.right = want.left + 32;
                want.bottom = want.top + 32;
            }
            if (item.className == "ComboBox")
                want.bottom = want.top + 13 + 8;
            RECT got;
            GetWindowRect(w, &got);
            MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&got), 2);
            EXPECT_EQ(got.left, want.left) << item.text;
            EXPECT_EQ(got.top, want.top) << item.text;
            EXPECT_EQ(got.right, want.right) << item.text;
            EXPECT_EQ(got.bottom, want.bottom) << item.text;
            w = GetWindow(w, GW_HWNDNEXT);
        }
        DestroyWindow(dlg);
    }
}

} // namespace

#include "platform/base/Workers.h"
#include "platform/controls/MessageBox.h"
#include "platform/display/Display.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using platform::controls::AutoAnswer;
using platform::controls::SetMessageBoxAutoAnswer;

// Boxes must run as real windows here, so automatic answers are off at the start of each test and
// set back to WhenOffscreen afterwards; the setting is global and would otherwise carry over into
// other tests. The record of boxes is cleared so that the tests can count.
class MessageBoxTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        platform::controls::RegisterControlClasses();
        platform::display::ClearRecordedMessageBoxes();
        SetMessageBoxAutoAnswer(AutoAnswer::Off);
    }
    void TearDown() override {
        SetMessageBoxAutoAnswer(AutoAnswer::WhenOffscreen);
        DialogTest::TearDown();
    }
};

// Keys queued before MessageBox are handled by the box's own modal loop.
struct BoxRow {
    const char* name;
    UINT type;
    std::vector<UINT> keys;
    int answer;
};

TEST_F(MessageBoxTest, ButtonsEnterAndEscapeTable) {
    // In the yes/no row Escape must do nothing: only then are Tab and Enter still there for the
    // box, moving to No and pressing it. With OK as the only button Escape answers OK, and the
    // mnemonic Y needs no Alt.
    const std::vector<BoxRow> rows = {
        {"enter answers OK", MB_OK | MB_ICONERROR, {VK_RETURN}, IDOK},
        {"escape on OK alone answers OK", MB_OK, {VK_ESCAPE}, IDOK},
        {"escape cancels", MB_OKCANCEL | MB_ICONWARNING, {VK_ESCAPE}, IDCANCEL},
        {"tab then enter picks the second button", MB_OKCANCEL, {VK_TAB, VK_RETURN}, IDCANCEL},
        {"escape is ignored by yes/no",
         MB_YESNO | MB_ICONINFORMATION,
         {VK_ESCAPE, VK_TAB, VK_RETURN},
         IDNO},
        {"mnemonic answers", MB_YESNO, {'Y'}, IDYES},
    };
    for (const BoxRow& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::ResetPlatform();
        HWND owner = testsupport::MakeTopLevel({0, 0, 400, 300});
        for (UINT vk : row.keys)
            Key(vk);
        EXPECT_EQ(MessageBox(owner, "Something happened.", "Box", row.type), row.answer);
        // Disabled for the box's loop, enabled again before it went.
        std::vector<WPARAM> enables;
        // The log is filtered down to the owner's WM_ENABLE messages. Exactly one FALSE and then
        // one TRUE shows that it was neither left disabled nor switched more than once.
        for (const testsupport::Received& r : testsupport::Log())
            if (r.hwnd == owner && r.msg == WM_ENABLE)
                enables.push_back(r.wParam);
        EXPECT_EQ(enables, (std::vector<WPARAM>{FALSE, TRUE}));
        EXPECT_TRUE(IsWindowEnabled(owner));
        EXPECT_EQ(GetWindow(owner, GW_HWNDNEXT), nullptr); // the box is gone
    }
    // The record is cleared in SetUp and not between rows, so it must hold one entry per row;
    // boxes shown as windows are recorded too.
    EXPECT_EQ(platform::display::RecordedMessageBoxes().size(), rows.size());
}

TEST_F(MessageBoxTest, OffscreenBoxesAnswerThemselvesByDefault) {
    SetMessageBoxAutoAnswer(AutoAnswer::WhenOffscreen);
    EXPECT_EQ(MessageBox(nullptr, "Fatal", "Error", MB_OKCANCEL), IDOK);
    auto boxes = platform::display::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Fatal");
    EXPECT_EQ(MessageBox(reinterpret_cast<HWND>(std::uintptr_t(0xDEAD)), "t", "c", MB_OK), 0);
}

// A worker's box is a window of the program while the user-interface thread
// pumps; when that thread cannot come round to it (blocked waiting for the
// worker, or running no loop) the backend answers it, and nothing hangs.
TEST_F(MessageBoxTest, AWorkersBoxIsShownByThePumpOrFallsBackToTheBackend) {
    enum class Ui { Pumps, WaitsInsideTheLoop, RunsNoLoop };
    struct Row {
        const char* name;
        Ui ui;
        int answer; // Escape on the window cancels; the backend answers OK
        bool asAWindow;
    };
    const Row rows[] = {
        {"the pump shows it", Ui::Pumps, IDCANCEL, true},
        {"the thread waits for the worker inside a handler", Ui::WaitsInsideTheLoop, IDOK, false},
        {"no loop runs", Ui::RunsNoLoop, IDOK, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::ResetPlatform();
        platform::display::ClearRecordedMessageBoxes();
        HWND owner = testsupport::MakeTopLevel({0, 0, 400, 300});
        // -1 stands for not answered yet, as button ids are positive. The shared values are atomic
        // because the worker and this thread use them at the same time.
        std::atomic<int> answer{-1};
        // The worker holds back until go is set. With a loop the idle hook sets it, so the
        // question cannot come before the loop runs; without a loop nothing would, so it starts
        // true.
        std::atomic<bool> go{row.ui == Ui::RunsNoLoop}, asked{false};
        auto ask = [&] {
            while (!go)
                std::this_thread::yield();
            asked = true;
            answer = MessageBox(owner, "From a worker.", "Worker", MB_OKCANCEL);
        };
        bool sawWindow = false;
        if (row.ui == Ui::RunsNoLoop) {
            std::thread worker(ask);
            worker.join();
        } else {
            // StartWorker gets a lambda without captures, so the callable travels through a
            // static. It refers to this turn's locals, and is cleared once the pump is done.
            static std::function<void()> s_ask;
            s_ask = ask;
            ASSERT_TRUE(platform::StartWorker([](void*) { s_ask(); }, nullptr));
            bool waited = false;
            platform::SetIdleHook([&](long) {
                go = true; // the worker asks once a loop runs
                HWND active = GetActiveWindow();
                if (active && active != owner && !sawWindow) {
                    // An active window other than the owner is taken for the box, and its owner is
                    // checked too. Escape then answers IDCANCEL, which tells this path from the
                    // backend's OK.
                    sawWindow = GetWindow(active, GW_OWNER) == owner;
                    Key(VK_ESCAPE);
                    return true;
                }
                if (row.ui == Ui::WaitsInsideTheLoop && !waited) {
                    // Most likely the box is handed over by now; either way
                    // this wait must not wait for it.
                    waited = true;
                    while (!asked)
                        std::this_thread::yield();
                    // asked is set before MessageBox is entered; the pause gives the box time to
                    // be handed over.
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    // This thread now blocks without pumping. The worker can end only if the
                    // backend answers its box, so success within ten seconds proves the fallback.
                    EXPECT_TRUE(platform::WaitForWorkers(10000));
                    return false;
                }
                // Claims work until the answer is in; otherwise PumpUntilIdle could return before
                // the worker has asked.
                return answer < 0;
            });
            EXPECT_TRUE(platform::PumpUntilIdle(10000));
            // The hook refers to locals of this turn, so it goes before they do.
            platform::SetIdleHook({});
            s_ask = nullptr;
        }
        EXPECT_EQ(answer, row.answer);
        EXPECT_EQ(sawWindow, row.asAWindow);
        EXPECT_EQ(platform::display::RecordedMessageBoxes().size(), 1u);
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
}

// The box is sized for its contents: every control lies inside the client
// area, below the caption, whatever the text's length.
TEST_F(MessageBoxTest, ControlsFitInsideTheClientArea) {
    for (const char* text : {"Short.", "A longer text that the box has to wrap onto a second "
                                       "line and perhaps a third one, to see the height grow."}) {
        SCOPED_TRACE(text);
        int checked = 0;
        // MessageBox blocks, so the inspection runs in the idle hook from inside the box's loop. A
        // nonzero count also marks it as done.
        platform::SetIdleHook([&](long) {
            HWND box = GetActiveWindow();
            if (!box || checked)
                return false;
            RECT client;
            GetClientRect(box, &client);
            for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                RECT r;
                GetWindowRect(c, &r);
                POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
                MapWindowPoints(nullptr, box, corners, 2);
                EXPECT_GE(corners[0].x, 0);
                EXPECT_GE(corners[0].y, 0);
                EXPECT_LE(corners[1].x, client.right);
                EXPECT_LE(corners[1].y, client.bottom);
                ++checked;
            }
            // Posts the click on OK instead of sending it, so the box closes from its own loop
            // after the hook has returned; without this MessageBox would not return.
            PostMessage(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return false;
        });
        MessageBox(nullptr, text, "Fit", MB_OKCANCEL | MB_ICONWARNING);
        platform::SetIdleHook({});
        // A count of 4 also proves that the hook ran at all, as the checks inside it would be
        // skipped silently otherwise.
        EXPECT_EQ(checked, 4); // icon, text, two buttons
    }
}

// Screenshots of the About box, the test dialog and a message box at depths
// 32 and 8, written to the test's temporary folder for looking at; the
// pixels checked here are the dialog face around the controls.
TEST_F(MessageBoxTest, Screenshots) {
    RegisterAppResources();
    for (int depth : {32, 8}) {
        SCOPED_TRACE(depth);
        testsupport::ResetPlatform();
        platform::display::SetDepth(depth);
        HWND about = CreateDialogParam(nullptr, MAKEINTRESOURCE(100), nullptr, nullptr, 0);
        ASSERT_NE(about, nullptr);
        ShowWindow(about, SW_SHOW); // a modal dialog: shown by its loop
        DialogTemplate t = TestTemplate();
        t.x = 150;
        HWND test = CreateDialogIndirectParam(nullptr, &t, nullptr, TestProc, 0);
        ASSERT_NE(test, nullptr);
        CheckDlgButton(test, ID_GREEN, BST_CHECKED);
        CheckDlgButton(test, ID_CHECK, BST_CHECKED);
        platform::PumpUntilIdle();
        for (auto [name, hwnd] : {std::pair{"about", about}, std::pair{"controls", test}}) {
            platform::display::Image image;
            ASSERT_TRUE(platform::display::CaptureClient(hwnd, &image));
            std::string path =
                ::testing::TempDir() + "tintara_" + name + "_" + std::to_string(depth) + ".png";
            EXPECT_TRUE(platform::display::WritePng(path, image));
        }
        // A box shown from a posted message, captured from inside its loop.
        bool captured = false;
        platform::SetIdleHook([&](long) {
            HWND box = GetActiveWindow();
            if (captured || !box || box == about || box == test)
                return false;
            platform::display::Image image;
            captured = platform::display::CaptureClient(box, &image);
            platform::display::WritePng(
                ::testing::TempDir() + "tintara_box_" + std::to_string(depth) + ".png", image);
            PostMessage(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return false;
        });
        MessageBox(test, "The colour depth changed. The views will be redrawn at the new depth.",
                   "Tintara", MB_OK | MB_ICONINFORMATION);
        platform::SetIdleHook({});
        EXPECT_TRUE(captured);
    }
    platform::display::SetDepth(32);
}

} // namespace

// Coming back to a dialog: the control that had the focus gets it again when
// it can hold it; else the next tab stop stands in until the control can
// again, unless the user has moved the focus on meanwhile.
TEST_F(DialogTest, FocusComesBackToAUsableControlTable) {
    struct Row {
        const char* name;
        int start;
        // Changes the dialog while another window is active; afterwards runs once the dialog is
        // active again and onReturn has been checked.
        void (*whileAway)(HWND dlg);
        int onReturn;
        void (*afterwards)(HWND dlg);
        int finally;
    };
    auto nothing = [](HWND) {};
    // Apply's next tab stop is Red, and Cancel's is Apply. The focus returns from there only while
    // the user has not moved it: after a Tab from Red to Check, enabling Apply changes nothing.
    const Row rows[] = {
        {"usable: the same control", ID_APPLY, nothing, ID_APPLY, nothing, ID_APPLY},
        {"disabled: the next tab stop, then back once enabled", ID_APPLY,
         [](HWND d) { EnableWindow(GetDlgItem(d, ID_APPLY), FALSE); }, ID_RED,
         [](HWND d) { EnableWindow(GetDlgItem(d, ID_APPLY), TRUE); }, ID_APPLY},
        {"hidden: the next tab stop, then back once shown", IDCANCEL,
         [](HWND d) { ShowWindow(GetDlgItem(d, IDCANCEL), SW_HIDE); }, ID_APPLY,
         [](HWND d) { ShowWindow(GetDlgItem(d, IDCANCEL), SW_SHOW); }, IDCANCEL},
        {"the user moved on: the focus stays", ID_APPLY,
         [](HWND d) { EnableWindow(GetDlgItem(d, ID_APPLY), FALSE); }, ID_RED,
         [](HWND d) {
             Key(VK_TAB);
             // The Tab must be handled before Apply is enabled, or the focus would go back to
             // Apply first and the row would test something else.
             platform::PumpUntilIdle();
             EnableWindow(GetDlgItem(d, ID_APPLY), TRUE);
         },
         ID_CHECK},
        {"disabled and never enabled: Tab still moves on", ID_APPLY,
         [](HWND d) { EnableWindow(GetDlgItem(d, ID_APPLY), FALSE); }, ID_RED,
         [](HWND) { Key(VK_TAB); }, ID_CHECK},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::ResetPlatform();
        g_seen = Seen{};
        HWND dlg = Modeless(tmpl_);
        SetFocus(GetDlgItem(dlg, row.start));
        platform::PumpUntilIdle();
        // Activating another top-level window is what takes the focus from the dialog, which then
        // has to remember the control.
        HWND other = testsupport::MakeTopLevel({400, 400, 500, 500});
        SetActiveWindow(other);
        platform::PumpUntilIdle();
        ASSERT_EQ(GetActiveWindow(), other);
        row.whileAway(dlg);
        platform::PumpUntilIdle();
        SetActiveWindow(dlg);
        platform::PumpUntilIdle();
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), row.onReturn);
        row.afterwards(dlg);
        platform::PumpUntilIdle();
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), row.finally);
    }
}

// Ctrl+Tab and Ctrl+Page Down select the next tab, Ctrl+Shift+Tab and
// Ctrl+Page Up the previous one, wrapping, from any control of the dialog,
// and the dialog hears of it as of a click; the focus stays.
TEST_F(DialogTest, CtrlTabSwitchesTabsTable) {
    DialogTemplate t = tmpl_;
    t.items.push_back(DialogItem{50, WC_TABCONTROL, "", 4, 70, 120, 40, kChild | WS_TABSTOP, 0});
    struct Row {
        const char* name;
        std::vector<UINT> keys; // each pressed with Ctrl (VK_SHIFT: Shift held for the next)
        // Index of the tab expected with three tabs, starting from tab 0: Shift+Tab goes from 0
        // back to 2, and two Page Downs and one Page Up give 0, 1, 2, 1.
        int selection;
    } rows[] = {
        {"Ctrl+Tab: the next tab", {VK_TAB}, 1},
        {"Ctrl+Page Down: the next tab", {VK_NEXT, VK_NEXT}, 2},
        {"Ctrl+Tab wraps to the first", {VK_TAB, VK_TAB, VK_TAB}, 0},
        {"Ctrl+Shift+Tab: the previous tab, wrapping", {VK_SHIFT, VK_TAB}, 2},
        {"Ctrl+Page Up: the previous tab", {VK_NEXT, VK_NEXT, VK_PRIOR}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::ResetPlatform();
        g_seen = Seen{};
        HWND dlg = Modeless(t);
        HWND tabs = GetDlgItem(dlg, 50);
        for (int i = 0; i < 3; ++i) {
            char text[] = "Tab";
            TCITEM item;
            item.mask = TCIF_TEXT;
            item.pszText = text;
            SendMessage(tabs, TCM_INSERTITEM, WPARAM(i), LPARAM(&item));
        }
        SetFocus(GetDlgItem(dlg, ID_APPLY));
        platform::PumpUntilIdle();
        platform::InjectKey(VK_CONTROL, true);
        bool shift = false;
        for (UINT vk : row.keys) {
            // Shift is only pressed here and released after the last key, so it covers the keys
            // that follow.
            if (vk == VK_SHIFT) {
                platform::InjectKey(VK_SHIFT, true);
                shift = true;
                continue;
            }
            Key(vk);
        }
        if (shift)
            platform::InjectKey(VK_SHIFT, false);
        platform::InjectKey(VK_CONTROL, false);
        platform::PumpUntilIdle();
        EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), row.selection);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), ID_APPLY);
    }
    // Without Ctrl, Tab moves the focus and leaves the tabs alone.
    Key(VK_TAB);
    platform::PumpUntilIdle();
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), ID_RED);
}

// A top-level dialog whose template gives no position is centred over its
// owner, or on the screen when it has none.
TEST_F(DialogTest, UnplacedDialogsAreCentred) {
    DialogTemplate t = tmpl_;
    // A position of 0, 0 is what counts as none given.
    t.x = t.y = 0;
    auto centre = [](const RECT& r) {
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    HWND dlg = CreateDialogIndirectParam(nullptr, &t, nullptr, TestProc, 0);
    ASSERT_NE(dlg, nullptr);
    RECT wr;
    GetWindowRect(dlg, &wr);
    POINT c = centre(wr);
    EXPECT_NEAR(c.x, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR(c.y, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
    HWND owner = testsupport::MakeTopLevel({100, 80, 700, 580});
    HWND owned = CreateDialogIndirectParam(nullptr, &t, owner, TestProc, 0);
    ASSERT_NE(owned, nullptr);
    GetWindowRect(owned, &wr);
    c = centre(wr);
    // The owner spans 100 to 700 across and 80 to 580 down, so its middle is (400, 330).
    EXPECT_NEAR(c.x, 400, 1);
    EXPECT_NEAR(c.y, 330, 1);
}
