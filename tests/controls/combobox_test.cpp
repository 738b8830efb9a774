// The drop-down list combobox set up as the sphere dialog's (id 1035, 84 x
// 46 dialog units, three strings): its messages, the mouse and the keyboard
// with the notifications in order, and screenshots closed and open at 32
// and 8 bits per pixel (TINTARA_SHOT_DIR or the temporary folder).
#include "controls/MenuScript.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Register.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Styles.h"
#include "support/TestWindows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace menutest;
using platform::MouseButton;
using platform::PumpUntilIdle;

namespace {

using Events = std::vector<std::string>;

// Each test starts from one combobox with three strings, row 0 selected and the focus on it. The
// key and mouse helpers only queue input, so a test pumps before it looks at Sel() or Take().
// Steps on the dropped list go through a MenuScript, whose idle hook runs them while a popup is
// up.
class ComboBoxTest : public testsupport::WindowTest {
protected:
    // The control class must be registered before the combobox is created, and the WM_COMMAND
    // handler goes in last, after the pump, so that the notifications of setting the focus here
    // stay out of events.
    void SetUp() override {
        WindowTest::SetUp();
        platform::controls::RegisterControlClasses();
        std::string cls = testsupport::MakeRecordingClass(0, HBRUSH(COLOR_BTNFACE + 1));
        top = testsupport::MakeTopLevel({100, 100, 300, 250}, WS_POPUP | WS_VISIBLE, nullptr,
                                        cls.c_str());
        // 84 x 46 dialog units are 126 x 75 pixels (84 * 6 / 4, and 46 * 13 / 8 rounded up). The
        // height is that of the dropped control; closed it takes one line.
        combo = CreateWindowEx(0, WC_COMBOBOX, "",
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                               15, 23, 126, 75, top, 1035, nullptr);
        ASSERT_NE(combo, nullptr);
        for (const char* s : {"Lighting", "Background", "Highlight"})
            SendMessage(combo, CB_ADDSTRING, 0, LPARAM(s));
        SendMessage(combo, CB_SETCURSEL, 0, 0);
        SetActiveWindow(top);
        SetFocus(combo);
        PumpUntilIdle();
        testsupport::Handle(top, WM_COMMAND, [this](HWND, UINT, WPARAM wp, LPARAM) -> LRESULT {
            // Indexed by the CBN_ code, 1 to 10. Codes 5 and 6 belong to the edit field, which a
            // drop-down list lacks; should one arrive, it is recorded as an empty string and the
            // comparison fails.
            static const char* names[] = {"", "SELCHANGE", "DBLCLK",  "SETFOCUS", "KILLFOCUS",   "",
                                          "", "DROPDOWN",  "CLOSEUP", "SELENDOK", "SELENDCANCEL"};
            int code = HIWORD(wp);
            if (LOWORD(wp) == 1035 && code >= 1 && code <= 10)
                events.push_back(names[code]);
            return 0;
        });
    }
    int Sel() { return int(SendMessage(combo, CB_GETCURSEL, 0, 0)); }
    POINT Centre() {
        RECT rc{};
        GetWindowRect(combo, &rc);
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }
    // The screen centre of row i of the dropped list.
    static POINT Row(int i) {
        // Asks for the popup's place at the moment of the call, so it is called from inside a
        // step, while the list is up. One border pixel, rows of 13 and half a row: row 2 lies at
        // top + 1 + 26 + 6 = top + 33.
        RECT rc{};
        GetWindowRect(platform::controls::ActivePopup(), &rc);
        return POINT{(rc.left + rc.right) / 2, rc.top + 1 + i * 13 + 6};
    }
    Events Take() {
        Events out;
        out.swap(events);
        return out;
    }
    HWND top = nullptr, combo = nullptr;
    Events events;
};

TEST_F(ComboBoxTest, MessagesKeepTheListAndSelection) {
    RECT rc{};
    GetWindowRect(combo, &rc);
    EXPECT_EQ(rc.bottom - rc.top, 13 + 8); // closed: one line
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(combo, CB_INSERTSTRING, 0, LPARAM("Ambient")), 0);
    EXPECT_EQ(Sel(), 1); // the selected string moved down
    EXPECT_EQ(SendMessage(combo, CB_INSERTSTRING, 9, LPARAM("x")), CB_ERR);
    EXPECT_EQ(SendMessage(combo, CB_ADDSTRING, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXTLEN, 2, 0), 10);
    char buf[16] = {};
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXT, 2, LPARAM(buf)), 10);
    EXPECT_STREQ(buf, "Background");
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXT, 7, LPARAM(buf)), CB_ERR);
    // Row 1 is Lighting, the selected string; the answer is the number of strings left, 4 - 1 = 3.
    EXPECT_EQ(SendMessage(combo, CB_DELETESTRING, 1, 0), 3);
    EXPECT_EQ(Sel(), CB_ERR); // the selected string went
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 2, 0), 2);
    // An index past the end answers CB_ERR and also clears the selection, here row 2 set on the
    // line before.
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 5, 0), CB_ERR);
    EXPECT_EQ(Sel(), CB_ERR);
    EXPECT_EQ(SendMessage(combo, CB_DELETESTRING, 3, 0), CB_ERR);
    EXPECT_EQ(SendMessage(combo, CB_RESETCONTENT, 0, 0), CB_OKAY);
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    EXPECT_EQ(SendMessage(combo, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
    PumpUntilIdle();
    EXPECT_TRUE(Take().empty()); // no notifications for program changes
}

TEST_F(ComboBoxTest, KeysWhileClosedChangeTheSelection) {
    struct Case {
        const char* name;
        std::vector<UINT> keys;
        int sel;
        Events events;
    };
    // Only a real change notifies: in the second row End goes from 0 to 2 and tells the parent,
    // then Down finds no row 3 and stays silent, so one SELCHANGE is expected for two keys.
    const Case cases[] = {
        {"Down", {VK_DOWN}, 1, {"SELCHANGE"}},
        {"Down stops at the end", {VK_END, VK_DOWN}, 2, {"SELCHANGE"}},
        {"Up stops at the start", {VK_UP}, 0, {}},
        {"letter", {'H'}, 2, {"SELCHANGE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendMessage(combo, CB_SETCURSEL, 0, 0);
        for (UINT vk : c.keys)
            Key(vk);
        PumpUntilIdle();
        EXPECT_EQ(Sel(), c.sel);
        EXPECT_EQ(Take(), c.events);
    }
}

// A typed character selects the next item that starts with the same
// letter, case-folded over the whole of Unicode; a character above U+00FF
// matches only itself, never the item whose letter shares its low byte.
TEST_F(ComboBoxTest, TypedCharactersMatchWholeLetters) {
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    // Literals are split after a hex escape where the next letter is a hex digit: \xB3 followed by
    // d would otherwise be read as one escape.
    for (const char* s : {"Lighting", "Background", "Highlight",
                          "\xC5\x81\xC3\xB3"
                          "d\xC5\xBA",
                          "\xC3\x84rger", "\xCE\xA3igma", "\xD0\xB6\xD1\x91lty"})
        SendMessage(combo, CB_ADDSTRING, 0, LPARAM(s));
    struct Case {
        const char* name;
        char32_t ch;
        int sel; // from 0
    };
    // A result of 0 means the selection stayed on Lighting. Comparing only low bytes would show up
    // as a wrong row: U+0148 ends in 0x48, H, and would pick row 2; U+0162 ends in 0x62, b, and
    // would pick row 1.
    const Case cases[] = {
        {"ascii letter, other case", U'b', 1},
        {"\u0142 matches \u0141, not B (0x42)", U'\u0142', 3},
        {"\u00E4 matches \u00C4", U'\u00E4', 4},
        {"final sigma matches capital sigma", U'\u03C2', 5},
        {"\u0416 matches \u0436", U'\u0416', 6},
        {"\u0148 (low byte H) matches nothing", U'\u0148', 0},
        {"\u0162 (low byte b) matches nothing", U'\u0162', 0},
        {"punctuation matches nothing", U'-', 0},
        {"a value beyond Unicode matches nothing", char32_t(0x110042), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendMessage(combo, CB_SETCURSEL, 0, 0);
        platform::InjectChar(unsigned(c.ch));
        PumpUntilIdle();
        EXPECT_EQ(Sel(), c.sel);
    }
}

TEST_F(ComboBoxTest, DropAndChooseByMouseAndKeyboard) {
    struct Case {
        const char* name;
        std::function<void()> open;
        std::deque<Step> steps;
        int sel;
        Events events;
    };
    POINT centre = Centre();
    std::vector<Case> cases;
    cases.push_back({"click, click on a row",
                     [centre] { Click(centre); },
                     {[] { Click(Row(2)); }},
                     2,
                     {"DROPDOWN", "SELENDOK", "CLOSEUP", "SELCHANGE"}});
    cases.push_back({"F4, Down, Enter",
                     [] { Key(VK_F4); },
                     {[] { Key(VK_DOWN); }, [] { Key(VK_RETURN); }},
                     1,
                     {"DROPDOWN", "SELENDOK", "CLOSEUP", "SELCHANGE"}});
    // Down moves only the highlight in the open list; Escape drops it, so row 0 stays selected and
    // no SELCHANGE follows.
    cases.push_back({"Alt+Down, Escape",
                     [] { Key(VK_DOWN, true); },
                     {[] { Key(VK_DOWN); }, [] { Key(VK_ESCAPE); }},
                     0,
                     {"DROPDOWN", "SELENDCANCEL", "CLOSEUP"}});
    cases.push_back({"click outside cancels",
                     [centre] { Click(centre); },
                     {[] {
                         // Inside top but right of the combobox, whose edge is at x = 100 + 15 +
                         // 126 = 241, so the click hits neither field nor list.
                         Click(POINT{290, 240});
                     }},
                     0,
                     {"DROPDOWN", "SELENDCANCEL", "CLOSEUP"}});
    cases.push_back({"choosing the selected row changes nothing",
                     [centre] { Click(centre); },
                     {[] { Click(Row(0)); }},
                     0,
                     {"DROPDOWN", "SELENDOK", "CLOSEUP"}});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendMessage(combo, CB_SETCURSEL, 0, 0);
        bool dropped = false;
        HWND cb = combo;
        // Goes in front of the case's own steps, so the dropped state is read at the first idle
        // moment with the list up, before a step can close it.
        c.steps.push_front(
            [&dropped, cb] { dropped = SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0) == TRUE; });
        // The script must be in place before open(), since its hook is what acts once the list is
        // up. It is destroyed at the end of each turn, before dropped, which its first step refers
        // to.
        MenuScript script(std::move(c.steps));
        c.open();
        PumpUntilIdle();
        EXPECT_TRUE(script.Done());
        EXPECT_TRUE(dropped);
        EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), FALSE);
        EXPECT_EQ(Sel(), c.sel);
        EXPECT_EQ(Take(), c.events);
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(GetFocus(), combo);
    }
}

TEST_F(ComboBoxTest, DestroyedWhileDroppedDoesNotCrash) {
    HWND cb = combo;
    MenuScript script({[cb] { DestroyWindow(cb); }});
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    PumpUntilIdle();
    EXPECT_FALSE(IsWindow(cb));
    EXPECT_EQ(platform::controls::ActivePopup(), nullptr);
}

TEST_F(ComboBoxTest, ShotsClosedAndOpenAtDepths32And8) {
    const char* dir = std::getenv("TINTARA_SHOT_DIR");
    std::string base = dir ? dir : ::testing::TempDir();
    for (int depth : {32, 8}) {
        SCOPED_TRACE(depth);
        platform::display::SetDepth(depth);
        PumpUntilIdle();
        platform::display::Image closed;
        ASSERT_TRUE(platform::display::CaptureClient(top, &closed));
        EXPECT_TRUE(platform::display::WritePng(
            base + "/combobox_closed_" + std::to_string(depth) + ".png", closed));
        bool wrote = false;
        HWND parent = top;
        // The mouse move is a step of its own: the pump handles it before the second step takes
        // the pictures, so they show the list with the pointer on row 1.
        MenuScript script(
            {[] { platform::InjectMouseMove(Row(1)); },
             [&wrote, depth, base, parent] {
                 platform::display::Image field, list;
                 // True only when both captures and both files succeed; the chain stops at the
                 // first failure, and Escape below closes the list in either case.
                 wrote =
                     platform::display::CaptureClient(parent, &field) &&
                     platform::display::CaptureWindow(platform::controls::ActivePopup(), &list) &&
                     platform::display::WritePng(
                         base + "/combobox_open_field_" + std::to_string(depth) + ".png", field) &&
                     platform::display::WritePng(
                         base + "/combobox_open_list_" + std::to_string(depth) + ".png", list);
                 Key(VK_ESCAPE);
             }});
        Key(VK_F4);
        PumpUntilIdle();
        EXPECT_TRUE(wrote);
    }
    platform::display::SetDepth(32);
}

} // namespace
