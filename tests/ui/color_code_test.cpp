// The colour code end to end: the code field (1040), Copy (1041), Ctrl+C and
// Ctrl+V, and the swatch's menu, driven through the input path on the
// off-screen display.
#include "ui/ExplorerApp.h"
#include "ui/ExplorerDlg.h"

#include "models/ColorCode.h"
#include "platform/controls/Menu.h"
#include "platform/core/Beep.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Pump.h"
#include "platform/display/Display.h"
#include "platform/script/Runner.h"
#include "render/RenderJob.h"
#include "ui/ProgramTest.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

CExplorerApp theApp;

namespace {

constexpr PackedColor kGreen = 0x42A300; // #00A342
constexpr PackedColor kRed = 0x0000FF;

std::string Text(HWND hwnd) {
    std::string text(std::size_t(::GetWindowTextLength(hwnd)) + 1, '\0');
    text.resize(std::size_t(::GetWindowText(hwnd, text.data(), int(text.size()))));
    return text;
}

std::string Clipboard() {
    std::string text;
    platform::ClipboardText(&text);
    return text;
}

class ColorCodeTest : public testsupport::ProgramTest, protected testsupport::ScriptSteps {
protected:
    void Do(const std::string& line) {
        ScriptSteps::Do(line);
        Wait();
    }
    void SetUp() override {
        ProgramTest::SetUp();
        ASSERT_TRUE(CreateMainDialog());
        RECT wr{};
        ::GetWindowRect(Dlg(), &wr);
        ::MoveWindow(Dlg(), 100, 100, wr.right - wr.left, wr.bottom - wr.top, TRUE);
        Wait();
    }

    HWND Dlg() const { return dlg_->m_hWnd; }
    HWND Item(int id) const { return ::GetDlgItem(Dlg(), id); }
    HWND Field() const { return Item(IDC_CODE); }
    CColorExplorer& Explorer() const { return dlg_->m_explorer; }
    std::pair<int, int> Sel() const {
        DWORD start = 0, end = 0;
        ::SendMessage(Field(), EM_GETSEL, WPARAM(&start), LPARAM(&end));
        return {int(start), int(end)};
    }
    bool Modified() const { return ::SendMessage(Field(), EM_GETMODIFY, 0, 0) != 0; }

    void SelectModel(ColorModel model) {
        const int current = dlg_->m_modelTabs.GetCurSel();
        RECT tab{};
        dlg_->m_modelTabs.GetItemRect(current, &tab);
        Do("click Tintara 1029 " + std::to_string((tab.left + tab.right) / 2) + " " +
           std::to_string((tab.top + tab.bottom) / 2));
        for (int i = current; i < model; ++i)
            Do("key right");
        for (int i = current; i > model; --i)
            Do("key left");
        ASSERT_EQ(dlg_->m_model, model);
    }
    // What a colour leaves in the dialog: positions, read-outs, swatch.
    struct State {
        PackedColor colour;
        int strip, x, y;
        std::string values[4];
        std::uint32_t swatchCentre;
        bool operator==(const State&) const = default;
    };
    State Now() const {
        State s{Explorer().m_color, Explorer().m_strip.m_position, Explorer().m_plane.m_x,
                Explorer().m_plane.m_y, {}, 0};
        for (int i = 0; i < 4; ++i)
            s.values[i] = Text(Item(IDC_VALUE0 + i));
        platform::display::Image swatch;
        if (platform::display::CaptureClient(Item(IDC_SWATCH), &swatch))
            s.swatchCentre = swatch.At(swatch.width / 2, swatch.height / 2);
        return s;
    }
    // Puts text into the code field as a paste would (the field's label
    // mnemonic selects all of it first).
    void PasteIntoField(const std::string& text) {
        platform::SetClipboardText(text);
        Do("key alt+d");
        ASSERT_EQ(::GetFocus(), Field());
        Do("key ctrl+v");
    }
    // Runs script lines inside the program's loops (menus track in loops of
    // their own).
    void Run(const std::string& script) {
        std::ostringstream errors;
        platform::script::Runner runner(script, driver_, errors);
        EXPECT_EQ(runner.Run(), 0) << runner.Error();
        Wait();
    }
};

// A typed code makes its colour current as a change of model places a
// colour: positions and read-outs from the model's values, both images, the
// swatch; the field then shows the code in upper case.
TEST_F(ColorCodeTest, TypedCodeAppliesAsAModelChangeDoes) {
    for (ColorModel m : {kModelRgb, kModelCmyk, kModelHsi}) {
        SCOPED_TRACE(m);
        SelectModel(m);
        Do("click Tintara 1010 40 300"); // some other colour first
        const int before = g_renderGeneration.load();
        Do("key alt+d");
        Do("type #00a342");
        Do("key enter");
        EXPECT_EQ(Explorer().m_color, kGreen);
        EXPECT_GT(g_renderGeneration.load(), before);
        EXPECT_EQ(Text(Field()), "#00A342");
        EXPECT_FALSE(Modified());
        EXPECT_EQ(::GetFocus(), Field());
        EXPECT_EQ(Sel(), std::make_pair(0, 7));
        EXPECT_TRUE(::IsWindowEnabled(Item(IDC_SHOW_SPHERE))) << "Enter opened the sphere";
        const State applied = Now();
        EXPECT_EQ(applied.swatchCentre, 0x00A342u);
        // Away and back: the model change's placing of the same colour.
        SelectModel(m == kModelRgb ? kModelCmy : kModelRgb);
        SelectModel(m);
        EXPECT_EQ(Now(), applied);
    }
}

TEST_F(ColorCodeTest, FieldFollowsTheColourButNotWhileTheUserTypes) {
    Do("click Tintara 1010 100 100");
    const PackedColor first = Explorer().m_color;
    EXPECT_EQ(Text(Field()), std::string(FormatColorCode(first & 0xFF, (first >> 8) & 0xFF,
                                                         (first >> 16) & 0xFF)
                                             .View()));
    Do("key alt+d");
    Do("type #12");
    // A click on the plane leaves the focus in the field: the text stays.
    Do("click Tintara 1010 300 300");
    const PackedColor second = Explorer().m_color;
    ASSERT_NE(second, first);
    EXPECT_EQ(Text(Field()), "#12");
    // Escape puts back the current colour's code and does nothing else.
    const long beeps = platform::BeepCount();
    Do("key escape");
    EXPECT_EQ(Text(Field()), std::string(FormatColorCode(second & 0xFF, (second >> 8) & 0xFF,
                                                         (second >> 16) & 0xFF)
                                             .View()));
    EXPECT_FALSE(Modified());
    EXPECT_EQ(Explorer().m_color, second);
    EXPECT_EQ(platform::BeepCount(), beeps);
    EXPECT_TRUE(::IsWindowVisible(Dlg()));
    // Enter on the unchanged code presses nothing.
    Do("key enter");
    EXPECT_TRUE(::IsWindowEnabled(Item(IDC_SHOW_SPHERE)));
    EXPECT_EQ(Explorer().m_color, second);
}

TEST_F(ColorCodeTest, LeavingTheFieldWithChangedTextAppliesIt) {
    Do("key alt+d");
    Do("type rgb(255 0 0)");
    Do("key tab");
    EXPECT_EQ(::GetFocus(), Item(IDC_COPY_CODE));
    EXPECT_EQ(Explorer().m_color, kRed);
    EXPECT_EQ(Text(Field()), "#FF0000");
    // Typed, then a click on Copy: the code applies first, Copy copies it.
    Do("key alt+d");
    Do("type lime");
    Do("click Tintara 1041");
    EXPECT_EQ(Explorer().m_color, 0x00FF00u);
    EXPECT_EQ(Clipboard(), "#00FF00");
}

// Bad text beeps, changes nothing, and leaves the caret where reading
// stopped.
TEST_F(ColorCodeTest, BadCodesBeepAndKeepTheTextWithTheCaretAtTheError) {
    Do("click Tintara 1010 100 100");
    const State before = Now();
    struct Case {
        const char* name;
        std::string text;
        int caret; // -1: where the reader says
    };
    const std::vector<Case> cases = {
        {"empty", "", 0},
        {"short hex", "#12", 3},
        {"not hex", "#GGGGGG", 1},
        {"two values", "rgb(1, 2)", 8},
        {"a thousand digits", "rgb(" + std::string(1000, '9') + " 0 0)", -1},
        {"a megabyte", std::string(1 << 20, 'x'), 0},
        {"not UTF-8", "\xff\xfe#123456", 0},
        {"after a valid code", "#123456 é", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PasteIntoField(c.text);
        if (c.text.empty())
            Do("key delete");
        const std::string shown = Text(Field());
        const long beeps = platform::BeepCount();
        Do("key enter");
        EXPECT_EQ(platform::BeepCount(), beeps + 1);
        EXPECT_EQ(Now(), before);
        EXPECT_EQ(Text(Field()), shown);
        EXPECT_TRUE(Modified());
        const ColorCodeResult r = ParseColorCode(shown);
        ASSERT_FALSE(r.ok);
        const int at = c.caret >= 0 ? c.caret : CharOffsetOfByte(shown, r.errorOffset);
        EXPECT_EQ(CharOffsetOfByte(shown, r.errorOffset), at);
        EXPECT_EQ(Sel(), std::make_pair(at, at));
    }
    // The same texts from the clipboard with the focus elsewhere.
    Do("key escape");
    Do("click Tintara 1041"); // the focus on Copy
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::SetClipboardText(c.text);
        const long beeps = platform::BeepCount();
        Do("key ctrl+v");
        EXPECT_EQ(platform::BeepCount(), beeps + 1);
        EXPECT_EQ(Now(), before);
    }
}

TEST_F(ColorCodeTest, CtrlCAndCtrlVCopyAndPasteColours) {
    // The focus on the tabs: Ctrl+V pastes a colour, Ctrl+C copies the code.
    Do("clipboard set rgb(255 0 0)");
    Do("key ctrl+v");
    EXPECT_EQ(Explorer().m_color, kRed);
    EXPECT_EQ(Text(Field()), "#FF0000");
    EXPECT_EQ(::GetFocus(), Item(IDC_MODEL_TABS));
    Do("clipboard set nothing");
    Do("key ctrl+c");
    Do("clipboard get");
    EXPECT_EQ(out_.str(), "{\"clipboard\": \"#FF0000\"}\n");
    // Button 1041 copies the code too.
    Do("clipboard set nothing");
    Do("click Tintara 1041");
    EXPECT_EQ(Clipboard(), "#FF0000");
    // In the field, Ctrl+C copies the selection and Ctrl+V pastes text
    // without applying it.
    Do("key alt+d");
    Do("key shift+left");
    Do("key ctrl+c");
    EXPECT_EQ(Clipboard(), "#FF000");
    Do("clipboard set hsl(120 100% 25%)");
    Do("key ctrl+v");
    EXPECT_EQ(Text(Field()), "hsl(120 100% 25%)0");
    EXPECT_EQ(Explorer().m_color, kRed);
    // Without a selection, Ctrl+C in the field copies the colour's code.
    Do("key escape");
    Do("key end");
    Do("key ctrl+c");
    EXPECT_EQ(Clipboard(), "#FF0000");
    Do("clipboard set hsl(120 100% 25%)");
    Do("key alt+d");
    Do("key ctrl+v");
    Do("key enter");
    EXPECT_EQ(Explorer().m_color, 0x008000u);
}

// Every item of the swatch's menu shows what it copies; the model's values
// are copied tab-separated, as the read-outs show them.
TEST_F(ColorCodeTest, SwatchMenuCopiesWhatEachItemShows) {
    platform::SetClipboardText("#00A342");
    Do("key ctrl+v");
    SelectModel(kModelCmyk);
    Do("click Tintara 1024"); // Digital
    const std::vector<CExplorerDlg::CopyItem> items = dlg_->SwatchMenuItems();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].text, "#00A342");
    EXPECT_EQ(items[1].text, "rgb(0, 163, 66)");
    EXPECT_EQ(items[2].text.rfind("hsl(", 0), 0u);
    EXPECT_EQ(items[3].text.rfind("oklch(", 0), 0u);
    std::string values = "CMYK", shown = "CMYK";
    for (int i = 0; i < 4; ++i) {
        values += "\t" + Text(Item(IDC_VALUE0 + i));
        shown += "  " + Text(Item(IDC_VALUE0 + i));
    }
    EXPECT_EQ(items[4].text, values);
    EXPECT_EQ(items[4].label, shown);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(items[i].label, items[i].text);
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(ParseColorCode(items[std::min<std::size_t>(i, 3)].text).Packed(), kGreen);
        platform::SetClipboardText("");
        std::string script = "click Tintara 1031 30 40 right\n";
        for (std::size_t k = 0; k <= i; ++k)
            script += "key down\n";
        script += "key enter\n";
        Run(script);
        EXPECT_EQ(Clipboard(), items[i].text);
        EXPECT_EQ(Explorer().m_color, kGreen);
    }
    // A right click beside the swatch opens nothing.
    Run("click Tintara 0 5 5 right\nkey escape\n");
    EXPECT_EQ(platform::controls::TrackedMenuWindow(), nullptr);
}

} // namespace
