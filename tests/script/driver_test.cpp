// The driver end to end: scripts run by the runner inside the message loop
// against test windows, through the input path.
#include "platform/script/Driver.h"
#include "platform/script/Runner.h"

#include "platform/base/Workers.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Register.h"
#include "platform/core/Input.h"
#include "platform/core/NonClient.h"
#include "platform/core/Window.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Styles.h"
#include "support/TestWindows.h"

#include <gtest/gtest.h>
#include <png.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

using namespace testsupport;
using namespace platform::script;
namespace display = platform::display;

namespace {

// Scripts find a window by its caption, and this one contains a blank, so it has to be quoted in
// script text, while the driver's C++ calls take it bare. The scripts below spell the caption out
// as a literal, so a change here must be made there too.
constexpr const char* kCaption = "Driver Test";

// Fixture with one top-level window whose client area is 300 x 200 and starts at screen (100,
// 100). Rectangles are given as left, top, right, bottom, so control 1 at {10, 10, 110, 60} is 100
// x 50. Control 5 lies inside control 2, which puts its corner at (10 + 150, 100 + 50) = (160,
// 150) of the top window. The expected coordinates in the tests follow from these numbers.
class Script : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        top = MakeTopLevel({100, 100, 400, 300});
        SetWindowText(top, kCaption);
        one = MakeChild(top, 1, {10, 10, 110, 60});
        two = MakeChild(top, 2, {10, 100, 210, 180});
        nested = MakeChild(two, 5, {150, 50, 170, 70});
        // WS_CHILD alone leaves out WS_VISIBLE, so this control exists without being shown, and
        // the dump test expects it as "visible": false.
        hidden = MakeChild(top, 3, {250, 10, 290, 30}, WS_CHILD);
        disabled = MakeChild(top, 4, {250, 50, 290, 70}, WS_CHILD | WS_VISIBLE | WS_DISABLED);
        // Messages queued while the windows were made are handled first and then dropped from the
        // log. In the other order they would land in the log afterwards and upset the exact
        // message lists the tests compare.
        platform::PumpUntilIdle();
        ClearLog();
    }

    // Runs a script in the message loop; returns its status.
    int Run(const std::string& text, int waitTimeoutMs = 10000) {
        // Both streams start empty, so a test that runs several scripts sees only the output and
        // errors of the last one. The message log is not cleared here; a test that counts messages
        // per run calls ClearLog itself.
        out.str("");
        err.str("");
        // Driver and runner are new for each script, but focus, capture, pointer position and
        // display depth belong to the platform and carry over from one Run to the next.
        Driver driver(out);
        driver.SetWaitTimeout(waitTimeoutMs);
        Runner runner(text, driver, err);
        // Message handlers called while the script runs reach the runner through this pointer. It
        // refers to a local object, so it is reset to null before Run returns.
        runner_ = &runner;
        int status = runner.Run();
        runner_ = nullptr;
        return status;
    }

    // Splits what the last Run printed. A newline at the end of the output adds no empty line, so
    // the size equals the number of lines printed; for a dump that is one per window.
    std::vector<std::string> OutLines() const {
        std::vector<std::string> lines;
        std::istringstream in(out.str());
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }

    HWND top = nullptr, one = nullptr, two = nullptr, nested = nullptr, hidden = nullptr,
         disabled = nullptr;
    std::ostringstream out, err;
    // Null except while Run is inside runner.Run().
    Runner* runner_ = nullptr;
};

// Picks one window's client-area mouse messages out of the log, in the order they arrived. The
// range runs from WM_MOUSEMOVE (0x0200) through the left, right and middle button messages and
// stops before the wheel at 0x020A. The lParam holds the client point, x in the low word and y in
// the high word.
std::vector<std::pair<UINT, LPARAM>> MouseOf(HWND hwnd) {
    std::vector<std::pair<UINT, LPARAM>> v;
    for (const auto& r : Log())
        if (r.hwnd == hwnd && r.msg >= WM_MOUSEMOVE && r.msg <= 0x0209)
            v.push_back({r.msg, r.lParam});
    return v;
}

// Control id 0 stands for the top window itself. Without a point the click goes to the centre:
// control 1 is 100 x 50, hence (50, 25). The right click at (290, 190) lies beyond control 2,
// which ends at (210, 180), so no control covers it.
TEST_F(Script, ClicksPressesAndReleasesGoThroughTheInputPath) {
    ASSERT_EQ(Run("click \"Driver Test\" 1\n"     // the centre
                  "click \"Driver Test\" 1 3 4\n" // two single clicks never merge
                  "click \"Driver Test\" 1 7 8 double\n"
                  "click \"Driver Test\" 0 290 190 right\n"
                  "press \"Driver Test\" 2 1 2\n"
                  "move \"Driver Test\" 2 3 4\n"
                  "release \"Driver Test\" 2 5 6\n"),
              0)
        << err.str();
    using V = std::vector<std::pair<UINT, LPARAM>>;
    // Each press at a new point follows one move there, as a mouse's does.
    EXPECT_EQ(MouseOf(one), (V{{WM_MOUSEMOVE, MAKELPARAM(50, 25)},
                               {WM_LBUTTONDOWN, MAKELPARAM(50, 25)},
                               {WM_LBUTTONUP, MAKELPARAM(50, 25)},
                               {WM_MOUSEMOVE, MAKELPARAM(3, 4)},
                               {WM_LBUTTONDOWN, MAKELPARAM(3, 4)},
                               {WM_LBUTTONUP, MAKELPARAM(3, 4)},
                               {WM_MOUSEMOVE, MAKELPARAM(7, 8)},
                               {WM_LBUTTONDOWN, MAKELPARAM(7, 8)},
                               {WM_LBUTTONUP, MAKELPARAM(7, 8)},
                               {WM_LBUTTONDBLCLK, MAKELPARAM(7, 8)},
                               {WM_LBUTTONUP, MAKELPARAM(7, 8)}}));
    EXPECT_EQ(MouseOf(top), (V{{WM_MOUSEMOVE, MAKELPARAM(290, 190)},
                               {WM_RBUTTONDOWN, MAKELPARAM(290, 190)},
                               {WM_RBUTTONUP, MAKELPARAM(290, 190)}}));
    // The release at (5, 6) differs from the last move at (3, 4), yet no extra move is expected:
    // only a press brings the pointer to its point first. The button-up carries the new point by
    // itself.
    EXPECT_EQ(MouseOf(two), (V{{WM_MOUSEMOVE, MAKELPARAM(1, 2)},
                               {WM_LBUTTONDOWN, MAKELPARAM(1, 2)},
                               {WM_MOUSEMOVE, MAKELPARAM(3, 4)},
                               {WM_LBUTTONUP, MAKELPARAM(5, 6)}}));

    // A press where the pointer already is needs no move.
    ClearLog();
    // The pointer still rests at (5, 6) from the release that ended the previous script, although
    // this Run has a new driver. The two presses at one point must also stay two WM_LBUTTONDOWN
    // messages and not turn into a double click.
    ASSERT_EQ(Run("press \"Driver Test\" 2 5 6\nrelease \"Driver Test\" 2 5 6\n"
                  "click \"Driver Test\" 2 5 6\n"),
              0)
        << err.str();
    EXPECT_EQ(MouseOf(two), (V{{WM_LBUTTONDOWN, MAKELPARAM(5, 6)},
                               {WM_LBUTTONUP, MAKELPARAM(5, 6)},
                               {WM_LBUTTONDOWN, MAKELPARAM(5, 6)},
                               {WM_LBUTTONUP, MAKELPARAM(5, 6)}}));
    EXPECT_EQ(err.str(), "");
}

TEST_F(Script, DragDeliversEveryStepToTheCapture) {
    // Control 2 takes the capture on the press and gives it up on the release, as a control that
    // supports dragging does. Without it, the moves past its right edge would go to the window
    // under the pointer.
    Handle(two, WM_LBUTTONDOWN, [](HWND h, UINT, WPARAM, LPARAM) {
        SetCapture(h);
        return LRESULT(0);
    });
    Handle(two, WM_LBUTTONUP, [](HWND, UINT, WPARAM, LPARAM) {
        ReleaseCapture();
        return LRESULT(0);
    });
    // Ends beyond the control's right edge, where only the capture sends it.
    ASSERT_EQ(Run("drag \"Driver Test\" 2 10 10 250 50 4\n"), 0) << err.str();
    using V = std::vector<std::pair<UINT, LPARAM>>;
    // Four steps cover (240, 40), so each adds (60, 10) to the start at (10, 10). Control 2 is
    // only 200 wide, so the last step at x = 250 is 50 beyond its edge. That step already reaches
    // the end point, and the release follows without another move.
    EXPECT_EQ(MouseOf(two), (V{{WM_MOUSEMOVE, MAKELPARAM(10, 10)},
                               {WM_LBUTTONDOWN, MAKELPARAM(10, 10)},
                               {WM_MOUSEMOVE, MAKELPARAM(70, 20)},
                               {WM_MOUSEMOVE, MAKELPARAM(130, 30)},
                               {WM_MOUSEMOVE, MAKELPARAM(190, 40)},
                               {WM_MOUSEMOVE, MAKELPARAM(250, 50)},
                               {WM_LBUTTONUP, MAKELPARAM(250, 50)}}));
    // Null shows that the button-up handler ran and gave the capture back.
    EXPECT_EQ(GetCapture(), nullptr);

    // The C++ interface, outside any loop, gives the same events.
    ClearLog();
    // Drag and Wait report failure as text, so an empty string means success. The seven messages
    // are the first move, the press, the four steps and the release.
    Driver driver(out);
    EXPECT_EQ(driver.Drag(kCaption, 2, {10, 10}, {250, 50}, 4), "");
    EXPECT_EQ(driver.Wait(), "");
    EXPECT_EQ(MouseOf(two).size(), 7u);
    EXPECT_EQ(MouseOf(two).back(), std::make_pair(UINT(WM_LBUTTONUP), MAKELPARAM(250, 50)));
}

// `screen` input goes where the platform sends a point of the screen: the
// window under it, or the capture wherever the point lies.
TEST_F(Script, ScreenInputGoesWhereThePlatformSendsIt) {
    // Client (0, 0) of the top window lies at its screen corner (100, 100).
    ASSERT_EQ(Run("screen move 160 135\nscreen click 115 112\nscreen click 380 250 right\n"), 0)
        << err.str();
    using V = std::vector<std::pair<UINT, LPARAM>>;
    // Screen points lose the window's corner (100, 100) and then the control's (10, 10): (160,
    // 135) becomes (50, 25) and (115, 112) becomes (5, 2). The third point, (380, 250), is (280,
    // 150) in the top window, where no control lies.
    EXPECT_EQ(MouseOf(one), (V{{WM_MOUSEMOVE, MAKELPARAM(50, 25)},
                               {WM_MOUSEMOVE, MAKELPARAM(5, 2)},
                               {WM_LBUTTONDOWN, MAKELPARAM(5, 2)},
                               {WM_LBUTTONUP, MAKELPARAM(5, 2)}}));
    EXPECT_EQ(MouseOf(top), (V{{WM_MOUSEMOVE, MAKELPARAM(280, 150)},
                               {WM_RBUTTONDOWN, MAKELPARAM(280, 150)},
                               {WM_RBUTTONUP, MAKELPARAM(280, 150)}}));
    // Captured: a point far outside every window still reaches the capture.
    ClearLog();
    // With the capture set, (5, 6) is still measured from control 1's screen corner (110, 110),
    // which gives (-105, -104). Client coordinates can therefore be negative, and the two words of
    // lParam have to be read as signed.
    SetCapture(one);
    ASSERT_EQ(Run("screen click 5 6\n"), 0) << err.str();
    EXPECT_EQ(MouseOf(one), (V{{WM_MOUSEMOVE, MAKELPARAM(-105, -104)},
                               {WM_LBUTTONDOWN, MAKELPARAM(-105, -104)},
                               {WM_LBUTTONUP, MAKELPARAM(-105, -104)}}));
    ReleaseCapture();
    // Off the screen: an error, and nothing is sent.
    ClearLog();
    // Valid columns run from 0 to cx - 1, so cx itself is the first one outside. The message is
    // built from the actual size, which keeps the test independent of the screen it runs on.
    const SIZE screen = display::ScreenSize();
    EXPECT_EQ(Run("screen move " + std::to_string(screen.cx) + " 0\n"), 1);
    EXPECT_EQ(err.str(), "line 1: point " + std::to_string(screen.cx) +
                             " 0 lies outside the screen (" + std::to_string(screen.cx) + " x " +
                             std::to_string(screen.cy) + ")\n");
    EXPECT_EQ(Run("screen click -1 5\n"), 1);
    EXPECT_TRUE(MouseOf(top).empty() && MouseOf(one).empty());
}

TEST_F(Script, KeysAndTextReachTheFocusWindow) {
    // Keys have no target in the script; they go to the window with the focus. The log is cleared
    // after SetFocus so that it starts with the script's own input.
    SetFocus(one);
    ClearLog();
    ASSERT_EQ(Run("key shift+tab\nkey alt+x\ntype h\xC3\xA9 \"\n"), 0) << err.str();
    std::vector<std::pair<UINT, WPARAM>> keys;
    for (const auto& r : Log())
        if (r.hwnd == one && r.msg >= WM_KEYDOWN && r.msg <= 0x0106)
            keys.push_back({r.msg, r.wParam});
    using K = std::vector<std::pair<UINT, WPARAM>>;
    const UINT WM_KEYUP = 0x0101, WM_SYSKEYUP = 0x0105;
    // A modifier goes down before its key and comes up after it. With alt held, the system
    // variants of the messages arrive, and the character is the lower-case 'x' although the key is
    // 'X'. Typed text arrives as WM_CHAR alone, one per character: the two UTF-8 bytes of the
    // accented letter become the single value 0xE9, and the lone quote is taken as it stands.
    EXPECT_EQ(keys, (K{{WM_KEYDOWN, VK_SHIFT},
                       {WM_KEYDOWN, VK_TAB},
                       {WM_CHAR, '\t'},
                       {WM_KEYUP, VK_TAB},
                       {WM_KEYUP, VK_SHIFT},
                       {WM_SYSKEYDOWN, VK_MENU},
                       {WM_SYSKEYDOWN, 'X'},
                       {0x0106 /* WM_SYSCHAR */, 'x'},
                       {WM_SYSKEYUP, 'X'},
                       {WM_SYSKEYUP, VK_MENU},
                       {WM_CHAR, 'h'},
                       {WM_CHAR, 0xE9},
                       {WM_CHAR, ' '},
                       {WM_CHAR, '"'}}));
}

TEST_F(Script, DumpPrintsTheWindowTreeAsSortedJson) {
    SetFocus(one);
    // One caption covers the escapes: quotes, a newline, a backslash, a control character, valid
    // UTF-8 and a stray byte 0xFF, which must come out as the replacement character U+FFFD (EF BF
    // BD).
    SetWindowText(two, "say \"hi\"\n\\ \x01 caf\xC3\xA9 \xFF");
    ASSERT_EQ(Run("click \"Driver Test\" 4\ndump \"Driver Test\"\n"), 0) << err.str();
    auto lines = OutLines();
    // The top window and its five controls, parents before their children: top, 1, 2, 5, 3, 4.
    ASSERT_EQ(lines.size(), 6u);
    std::string cls = std::string("\"class\": \"") + RecordingClass() + "\"";
    // Keys come in alphabetical order, so the text can be compared whole. The rect is x, y, width,
    // height, so the window made from {100, 100, 400, 300} prints 300, 200. "cursor" and "iconic"
    // appear for the top window and not for the controls compared in full below.
    EXPECT_EQ(lines[0], "{" + cls +
                            ", \"cursor\": \"arrow\", \"enabled\": true, \"focused\": false, "
                            "\"iconic\": false, \"id\": 0, "
                            "\"rect\": [100, 100, 300, 200], \"text\": \"Driver Test\", "
                            "\"top\": \"Driver Test\", \"visible\": true}");
    // Children follow in z-order (creation order), each with its own children.
    EXPECT_EQ(lines[1],
              "{" + cls +
                  ", \"enabled\": true, \"focused\": true, \"id\": 1, \"rect\": [10, 10, "
                  "100, 50], \"text\": \"\", \"top\": \"Driver Test\", \"visible\": true}");
    EXPECT_EQ(lines[2], "{" + cls +
                            ", \"enabled\": true, \"focused\": false, \"id\": 2, \"rect\": [10, "
                            "100, 200, 80], \"text\": \"say \\\"hi\\\"\\n\\\\ \\u0001 caf\xC3\xA9 "
                            "\xEF\xBF\xBD\", \"top\": \"Driver Test\", \"visible\": true}");
    // Control 5 is placed at (150, 50) in control 2 but dumped at (160, 150): rects of controls
    // count from the client area of the top window, not from their direct parent.
    EXPECT_NE(lines[3].find("\"id\": 5, \"rect\": [160, 150, 20, 20]"), std::string::npos)
        << lines[3];
    EXPECT_NE(lines[4].find("\"id\": 3,"), std::string::npos);
    EXPECT_NE(lines[4].find("\"visible\": false"), std::string::npos);
    // The click on the disabled control went to its parent, and so does the
    // cursor: the window under it is the one that sets its shape.
    EXPECT_NE(lines[5].find("{" + cls + ", \"enabled\": false"), std::string::npos) << lines[5];
    // Disabled control 4 takes no mouse input, so the press the script aimed at it is counted on
    // the top window.
    EXPECT_EQ(CountOf(top, WM_LBUTTONDOWN), 1);

    // Without a window: every top-level window, top first.
    HWND front = MakeTopLevel({0, 0, 10, 10});
    SetWindowText(front, "Front");
    ASSERT_EQ(Run("dump\n"), 0) << err.str();
    lines = OutLines();
    // One line for the new window and six for the fixture's. Front was made last and is therefore
    // on top and listed first.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_NE(lines[0].find("\"top\": \"Front\""), std::string::npos);
    EXPECT_NE(lines[1].find("\"top\": \"Driver Test\""), std::string::npos);
}

TEST_F(Script, ClipboardAndEditFields) {
    // The edit class has to be registered before CreateWindowEx can make a field of it.
    platform::controls::RegisterControlClasses();
    HWND field = CreateWindowEx(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 120, 10,
                                170, 20, top, 7, nullptr);
    ASSERT_NE(field, nullptr);
    // The pasted text has 9 characters and leaves the caret at 9. Shift+home extends the selection
    // back to 0, and shift+right moves that end to 1, so characters 1 to 9 are selected.
    // Ctrl+insert copies them, and the clipboard loses just the leading h.
    ASSERT_EQ(Run("clipboard set h\xC3\xA9llo \"w\"\n"
                  "click \"Driver Test\" 7\n"
                  "key ctrl+v\n"
                  "key shift+home\n"
                  "key shift+right\n"
                  "key ctrl+insert\n"
                  "clipboard get\n"
                  "dump \"Driver Test\"\n"),
              0)
        << err.str();
    auto lines = OutLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "{\"clipboard\": \"\xC3\xA9llo \\\"w\\\"\"}");
    // The comma in the search text keeps an id that merely begins with 7 from matching.
    std::string dumped;
    for (const std::string& l : lines)
        if (l.find("\"id\": 7,") != std::string::npos)
            dumped = l;
    // Selection offsets count characters, not bytes: the text takes 10 bytes in UTF-8 but ends at
    // 9.
    EXPECT_NE(dumped.find("\"sel\": [1, 9]"), std::string::npos) << dumped;
    EXPECT_NE(dumped.find("\"text\": \"h\xC3\xA9llo \\\"w\\\"\""), std::string::npos) << dumped;
    // The key is left out while the field can be edited; it appears once EM_SETREADONLY has set
    // the state.
    EXPECT_EQ(dumped.find("readonly"), std::string::npos);
    SendMessage(field, EM_SETREADONLY, TRUE, 0);
    ASSERT_EQ(Run("dump \"Driver Test\"\n"), 0);
    lines = OutLines();
    bool readonly = false;
    for (const std::string& l : lines)
        readonly |= l.find("\"id\": 7,") != std::string::npos &&
                    l.find("\"readonly\": true") != std::string::npos;
    EXPECT_TRUE(readonly);
}

TEST_F(Script, WindowsAreFoundByCaptionVisibleFirstAndControlsAtAnyDepth) {
    HWND shown = MakeTopLevel({500, 100, 600, 200});
    SetWindowText(shown, "Twin");
    HWND concealed = MakeTopLevel({500, 300, 600, 400}, WS_POPUP); // above, hidden
    SetWindowText(concealed, "Twin");
    // The hidden twin was made later and lies above, yet the visible one wins. Once both are
    // hidden, z-order decides and the upper one is found.
    EXPECT_EQ(Driver::FindTopLevel("Twin", nullptr), shown);
    ShowWindow(shown, SW_HIDE);
    EXPECT_EQ(Driver::FindTopLevel("Twin", nullptr), concealed);
    EXPECT_EQ(Driver::FindControl(kCaption, 5, nullptr), nested);
    std::string error;
    // Captions are compared with case. A caller that needs no message may pass null for the error,
    // as the calls above do.
    EXPECT_EQ(Driver::FindTopLevel("twin", &error), nullptr);
    EXPECT_EQ(error, "no window \"twin\"");
}

TEST_F(Script, TheFirstLineThatCannotBeCarriedOutStopsTheScript) {
    struct Case {
        const char* script;
        const char* error;
        int clicks; // clicks on control 1 before the script stopped
    };
    SIZE screen = display::ScreenSize();
    std::string size = std::to_string(screen.cx) + " x " + std::to_string(screen.cy) + ")\n";
    // The message gives the point as written and then in screen coordinates: control 1 starts at
    // (110, 110), so -500 becomes -390 and 5000 becomes 5110. The table keeps pointers into these
    // strings, so they must outlive it.
    std::string offLeft =
        "line 1: point -500 0 of \"Driver Test\" control 1 lies outside the screen (-390 110 of " +
        size;
    std::string offRight = "line 1: point 5000 0 of \"Driver Test\" control 1 lies outside the "
                           "screen (5110 110 of " +
                           size;
    // The click counts separate the two kinds of failure. A missing window is noticed when its
    // line runs, after the first click has been made; a line that does not parse is noticed before
    // any line runs. The drag that ends off the screen counts no press, so its end is checked
    // before the button goes down.
    const Case cases[] = {
        {"click \"Driver Test\" 1\nclick Nope 1\nclick \"Driver Test\" 1\n",
         "line 2: no window \"Nope\"\n", 1},
        {"click \"Driver Test\" 99\n", "line 1: window \"Driver Test\" has no control 99\n", 0},
        {"click \"Driver Test\" 1 -500 0\n", offLeft.c_str(), 0},
        {"drag \"Driver Test\" 1 0 0 5000 0\n", offRight.c_str(), 0},
        // A line that does not parse stops the script before it starts.
        {"click \"Driver Test\" 1\nbogus\n", "line 2: unknown command 'bogus'\n", 0},
        {"shot \"Driver Test\" /nonexistent-dir/x.png\n",
         "line 1: cannot write '/nonexistent-dir/x.png': ", 0},
    };
    // The off-screen drag is only off the screen if the screen is narrower than 5110.
    ASSERT_LT(screen.cx, 5110);
    for (const auto& c : cases) {
        ClearLog();
        EXPECT_EQ(Run(c.script), 1) << c.script;
        // Only the beginning is compared, because the reason for a failed write follows the colon
        // and comes from the system.
        EXPECT_EQ(err.str().substr(0, std::string(c.error).size()), c.error) << c.script;
        EXPECT_EQ(CountOf(one, WM_LBUTTONDOWN), c.clicks) << c.script;
    }
}

TEST_F(Script, QuitAndTheEndOfTheProgramEndTheScriptWithStatusZero) {
    // The click after quit names a window that does not exist, so status 0 proves that the line
    // never ran.
    EXPECT_EQ(Run("quit\nclick Nope 1\n"), 0);
    EXPECT_EQ(Run(""), 0);
    Handle(one, WM_LBUTTONUP, [this](HWND, UINT, WPARAM, LPARAM) {
        // Called from inside the first click, while Run is still active and runner_ is valid. The
        // rest of the script is dropped without an error.
        runner_->ProgramEnded();
        return LRESULT(0);
    });
    EXPECT_EQ(Run("click \"Driver Test\" 1\nclick Nope 1\n"), 0);
    EXPECT_EQ(err.str(), "");
}

TEST_F(Script, AModalLoopCarriesTheScriptOn) {
    int result = 0;
    // The handler does not return until the modal loop ends, so the script's first click is still
    // on the stack while the following lines run inside that loop. The click on the modal window's
    // control ends it with 7, RunModalLoop returns that value, and the first handler can finish.
    Handle(one, WM_LBUTTONUP, [&result](HWND, UINT, WPARAM, LPARAM) {
        HWND modal = MakeTopLevel({150, 150, 250, 250});
        SetWindowText(modal, "Modal");
        HWND ok = MakeChild(modal, 1, {10, 10, 50, 30});
        Handle(ok, WM_LBUTTONUP, [modal](HWND, UINT, WPARAM, LPARAM) {
            EndModalLoop(modal, 7);
            return LRESULT(0);
        });
        result = RunModalLoop(modal);
        DestroyWindow(modal);
        return LRESULT(0);
    });
    ASSERT_EQ(Run("click \"Driver Test\" 1\nwait\ndump Modal\nclick Modal 1\nwait\n"), 0)
        << err.str();
    EXPECT_EQ(result, 7);
    // The modal window and its one control.
    EXPECT_EQ(OutLines().size(), 2u);
}

// At namespace scope because the lambdas that use them capture nothing. g_release is written by
// the test while a worker thread polls it, so it has to be atomic.
std::atomic<bool> g_release{false};
std::atomic<int> g_posted{0};

TEST_F(Script, WaitWaitsForWorkersWithinItsTimeout) {
    // A worker that posts late: `wait` lets its message be handled before
    // the next line runs.
    g_posted = 0;
    // Becomes true only if the worker's message was handled before the press arrived.
    bool seenBeforeClick = false;
    Handle(top, WM_USER + 1, [](HWND, UINT, WPARAM, LPARAM) {
        g_posted = 2;
        return LRESULT(0);
    });
    Handle(one, WM_LBUTTONDOWN, [&seenBeforeClick](HWND, UINT, WPARAM, LPARAM) {
        seenBeforeClick = g_posted == 2;
        return LRESULT(0);
    });
    // The worker's lambda cannot capture the window, so it reads it from a static.
    static HWND s_top;
    s_top = top;
    ASSERT_TRUE(platform::StartWorker(
        [](void*) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            PostMessage(s_top, WM_USER + 1, 0, 0);
        },
        nullptr));
    ASSERT_EQ(Run("wait\nclick \"Driver Test\" 1\n"), 0) << err.str();
    EXPECT_TRUE(seenBeforeClick);

    // A worker that outlasts the timeout is named.
    g_release = false;
    ASSERT_TRUE(platform::StartWorker(
        [](void*) {
            while (!g_release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        nullptr));
    EXPECT_EQ(Run("\nwait\n", 100), 1);
    EXPECT_EQ(err.str(), "line 2: wait timed out after 100 ms: 1 worker thread still runs\n");
    // The worker loops until this is set. Waiting for it here keeps it from running on into later
    // tests, where `wait` would count it.
    g_release = true;
    EXPECT_TRUE(platform::WaitForWorkers(5000));
}

// Reads a PNG back with libpng as 0x00RRGGBB pixels.
bool ReadPng(const std::string& path, display::Image* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // The format is set before the buffer is sized, since PNG_IMAGE_SIZE depends on it. libpng
    // then converts the file to three bytes per pixel, and a row stride of 0 means rows without
    // padding, so one flat loop can read them.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> buffer(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr))
        return false;
    out->width = int(image.width);
    out->height = int(image.height);
    // Callers reuse one image for several files, so old pixels are dropped. Nothing in it changes
    // when reading fails.
    out->pixels.clear();
    for (std::size_t i = 0; i < buffer.size(); i += 3)
        out->pixels.push_back((std::uint32_t(buffer[i]) << 16) |
                              (std::uint32_t(buffer[i + 1]) << 8) | buffer[i + 2]);
    return true;
}

TEST_F(Script, ShotWritesWhatTheScreenShowsAndDepthChangesIt) {
    HDC dc = GetDC(top);
    // Red grows from 0 to 255 across and green from 0 to 255 down, so a shifted, flipped or
    // channel-swapped picture would not match.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            SetPixel(dc, x, y, RGB(x * 255 / 299, y * 255 / 199, 128));
    ReleaseDC(top, dc);
    std::string whole = ::testing::TempDir() + "driver shot whole.png";
    std::string part = ::testing::TempDir() + "driver_shot_part.png";
    // Files left by an earlier run are removed, or a shot that wrote nothing could still be read
    // back. One name contains blanks, so its path is quoted in the script.
    std::remove(whole.c_str());
    std::remove(part.c_str());
    ASSERT_EQ(Run("shot \"Driver Test\" \"" + whole + "\"\nshot \"Driver Test\" 2 " + part + "\n"),
              0)
        << err.str();
    display::Image expected, back;
    ASSERT_TRUE(display::CaptureClient(top, &expected));
    ASSERT_TRUE(ReadPng(whole, &back));
    EXPECT_EQ(back.width, 300);
    EXPECT_EQ(back.height, 200);
    EXPECT_EQ(back.pixels, expected.pixels);
    ASSERT_TRUE(ReadPng(part, &back));
    EXPECT_EQ(back.width, 200);
    EXPECT_EQ(back.height, 80);
    // The control's picture starts at its own corner, which is (10, 100) in the client area of the
    // top window.
    EXPECT_EQ(back.At(0, 0), expected.At(10, 100));

    ASSERT_EQ(Run("depth 16\n"), 0) << err.str();
    EXPECT_EQ(display::Depth(), 16);
    // The depth outlives the script, so the 32 used by other tests is put back.
    display::SetDepth(32);
}

TEST_F(Script, ShotOfAWindowIncludesItsFrameAndCaption) {
    HWND framed = MakeTopLevel({50, 60, 250, 180}, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU);
    SetWindowText(framed, "Framed");
    platform::PumpUntilIdle();
    std::string file = ::testing::TempDir() + "driver_shot_framed.png";
    std::remove(file.c_str());
    ASSERT_EQ(Run("shot Framed " + file + "\n"), 0) << err.str();
    display::Image expected, back;
    ASSERT_TRUE(display::CaptureWindow(framed, &expected));
    ASSERT_TRUE(ReadPng(file, &back));
    // The rectangle {50, 60, 250, 180} is the outer one, so the picture measures 200 x 120 with
    // the frame included.
    EXPECT_EQ(back.width, 200);
    EXPECT_EQ(back.height, 120);
    EXPECT_EQ(back.pixels, expected.pixels);
    // The caption bar (active or not) is not the client area's colour.
    RECT insets{};
    // Growing an empty rectangle by the frame gives negative left and top values; negated, they
    // are the offset of the client area inside the window's picture. Client pixel (5, 5) must
    // appear at that offset plus 5.
    AdjustWindowRectEx(&insets, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, 0);
    display::Image client;
    ASSERT_TRUE(display::CaptureClient(framed, &client));
    EXPECT_NE(back.At(back.width / 2, 10), client.At(client.width / 2, client.height / 2));
    EXPECT_EQ(back.At(-insets.left + 5, -insets.top + 5), client.At(5, 5));
}

TEST(ScriptJson, StringsAreEscapedAndAlwaysValidUtf8) {
    // Inputs are std::string so that one can hold a zero byte, which needs its length given.
    // Results include the surrounding quotes. Invalid UTF-8 yields one U+FFFD per bad byte, so the
    // three-byte surrogate gives three. The slash stays as it is, while 0x7F is escaped like the
    // control characters.
    const struct {
        std::string in, out;
    } cases[] = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"\"\\/", "\"\\\"\\\\/\""},
        {"\n\r\t\b\f\x01\x1F\x7F", "\"\\n\\r\\t\\b\\f\\u0001\\u001f\\u007f\""},
        {std::string("a\0b", 3), "\"a\\u0000b\""},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xA8",
         "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xA8\""},
        {"\xFF\xC3", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                 // stray and cut-off bytes
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                 // overlong
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""}, // surrogate
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonString(c.in), c.out) << c.in;
}

} // namespace
