// Typed values end to end: a click on a read-out opens a field over it; what
// is typed there, read in the current unit and angle mode, becomes the
// channel's value exactly. Driven through the input path by the scripted
// driver on the off-screen display.
#include "ui/ExplorerApp.h"
#include "ui/ExplorerDlg.h"

#include "models/Readout.h"
#include "platform/core/Beep.h"
#include "ui/ProgramTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The application object, as the program has one.
CExplorerApp theApp;

namespace {

std::string Text(HWND hwnd) {
    char buffer[256] = {};
    ::GetWindowText(hwnd, buffer, sizeof buffer);
    return buffer;
}

class TypedValuesTest : public testsupport::ProgramTest, protected testsupport::ScriptSteps {
protected:
    void Do(const std::string& line) {
        ScriptSteps::Do(line);
        Wait();
    }
    void SetUp() override {
        ProgramTest::SetUp();
        ASSERT_TRUE(CreateMainDialog());
        Wait();
        // A colour away from every end of every channel.
        Do("click Tintara 1010 150 120");
    }

    HWND Dlg() const { return dlg_->m_hWnd; }
    HWND Item(int id) const { return ::GetDlgItem(Dlg(), id); }
    HWND Edit() const { return Item(IDC_VALUE_EDIT); }
    bool Editing() const { return Edit() && ::IsWindowVisible(Edit()); }
    std::string ItemText(int id) const { return Text(Item(id)); }
    CColorExplorer& Explorer() const { return dlg_->m_explorer; }
    std::pair<int, int> EditSel() const {
        DWORD start = 0, end = 0;
        ::SendMessage(Edit(), EM_GETSEL, WPARAM(&start), LPARAM(&end));
        return {int(start), int(end)};
    }

    void SelectModel(ColorModel model) {
        Do("click Tintara 1029 20 10"); // the focus on the tabs
        const int current = dlg_->m_modelTabs.GetCurSel();
        for (int i = current; i < model; ++i)
            Do("key right");
        for (int i = current; i > model; --i)
            Do("key left");
        ASSERT_EQ(dlg_->m_model, model);
    }
    void SetModes(int unitRadio, int angleRadio) {
        Do("click Tintara " + std::to_string(unitRadio));
        if (angleRadio && ::IsWindowEnabled(Item(angleRadio)))
            Do("click Tintara " + std::to_string(angleRadio));
    }
    // Selects the read-out's whole text and replaces it with text.
    void TypeOver(int channel, const std::string& text) {
        Do("click Tintara " + std::to_string(IDC_VALUE0 + channel));
        ASSERT_TRUE(Editing());
        Do("type " + text);
    }
    std::string Shown(int channel) const {
        const ModelDescriptor& d = g_modelTable[dlg_->m_model];
        std::string text;
        FormatReadout(dlg_->m_values[channel], d.absoluteScale[channel],
                      d.absoluteOffset[channel], dlg_->m_unitMode, dlg_->m_angleMode, &text);
        return text;
    }
    // The colour is ModelToRgb of the read-outs' triple, and the ring and
    // the pointers lie within half a pixel of it.
    void ExpectColourOfReadouts() {
        ChannelTriple t;
        for (int i = 0; i < 3; ++i)
            t[i] = dlg_->m_values[i];
        DibPixel px = 0;
        ModelToRgb(t, &px, dlg_->m_model);
        EXPECT_EQ(Explorer().m_color, SwapRedBlue(px));
        const ChannelTriple at = Explorer().TripleFromPositions();
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(at[i], t[i], 0.5 / 381 + 1e-9) << i;
    }
};

// In every unit mode, and in degrees and radians for an angle: the field
// opens over the read-out with its text all selected; Enter applies the
// value exactly, closes the field and gives the focus back.
TEST_F(TypedValuesTest, EnterAppliesTheValueInEachUnitAndAngleMode) {
    constexpr double kPi = 3.141592653589793;
    struct Case {
        ColorModel model;
        int unitRadio, angleRadio, channel;
        const char* text;
        double v;
        const char* shown;
    } cases[] = {
        {kModelRgb, IDC_DIGITAL, 0, 0, "200", 200 / 255.0, "200"},
        {kModelRgb, IDC_PERCENT, 0, 1, "25", 0.25, "%25.00"},
        {kModelRgb, IDC_PERCENT, 0, 2, "%12.5", 0.125, "%12.50"},
        {kModelRgb, IDC_NORMALIZED, 0, 1, "0.3", 0.3, "0.3000"},
        {kModelYuv, IDC_ABSOLUTE, 0, 2, "-0.2", (-0.2 + 0.615) / 1.23, "-0.2000"},
        {kModelHsi, IDC_ABSOLUTE, IDC_DEGREES, 0, "200", 200 / 360.0, "200"},
        {kModelHsi, IDC_ABSOLUTE, IDC_RADIANS, 0, "1.5", 1.5 / (2 * kPi), "1.5000"},
        {kModelHsi, IDC_ABSOLUTE, IDC_RADIANS, 1, "0.75", 0.75, "0.7500"},
        {kModelHsi, IDC_DIGITAL, 0, 0, "64", 64 / 255.0, "64"},
        {kModelHsi, IDC_PERCENT, 0, 2, "40%", 0.4, "%40.00"},
        {kModelHsi, IDC_NORMALIZED, 0, 0, "0.9", 0.9, "0.9000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " text " << c.text);
        if (dlg_->m_model != c.model)
            SelectModel(c.model);
        SetModes(c.unitRadio, c.angleRadio);
        const HWND focus = ::GetFocus();
        const ChannelValues before = dlg_->m_values;
        const long beeps = platform::BeepCount();

        const int id = IDC_VALUE0 + c.channel;
        const std::string readout = ItemText(id);
        Do("click Tintara " + std::to_string(id));
        ASSERT_TRUE(Editing());
        EXPECT_EQ(::GetFocus(), Edit());
        EXPECT_EQ(Text(Edit()), readout);
        EXPECT_EQ(EditSel(), std::make_pair(0, int(readout.size())));
        EXPECT_FALSE(::IsWindowVisible(Item(id)));
        Do(std::string("type ") + c.text);
        Do("key enter");

        EXPECT_FALSE(Editing());
        EXPECT_TRUE(::IsWindowVisible(Item(id)));
        EXPECT_EQ(::GetFocus(), focus);
        EXPECT_NEAR(dlg_->m_values[c.channel], c.v, 1e-12);
        for (int i = 0; i < 3; ++i) {
            if (i != c.channel) {
                EXPECT_EQ(dlg_->m_values[i], before[i]) << i;
            }
        }
        EXPECT_EQ(ItemText(id), c.shown);
        ExpectColourOfReadouts();
        EXPECT_EQ(platform::BeepCount(), beeps);
    }
}

// CMYK shows the inks left after black took their common grey: a typed ink
// keeps the colour's black, and the read-outs are the colour's own values.
// Black itself is derived and takes no typing.
TEST_F(TypedValuesTest, CmykKeepsBlackAndBlackIsNotEditable) {
    SelectModel(kModelCmyk);
    Explorer().SetColor(RGB(128, 64, 0));
    Wait();
    const ChannelValues before = dlg_->m_values;
    ASSERT_GT(before[3], 0.4);

    Do("click Tintara 1022");
    EXPECT_FALSE(Editing());

    TypeOver(1, "0.25");
    Do("key enter");
    ChannelValues own;
    RgbToModel(Explorer().m_color, &own, kModelCmyk, true);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dlg_->m_values[i], own[i]) << i;
    EXPECT_NEAR(dlg_->m_values[1], 0.25, 1.0 / 255);
    EXPECT_NEAR(dlg_->m_values[3], before[3], 1e-9);
    EXPECT_EQ(dlg_->m_values[0], before[0]);

    // Where black is nothing and another ink is too, the typed ink shows
    // as typed.
    Explorer().SetColor(RGB(255, 0, 0));
    Wait();
    TypeOver(1, "0.2");
    Do("key enter");
    EXPECT_EQ(ItemText(IDC_VALUE1), "0.2000");
    EXPECT_EQ(ItemText(IDC_VALUE3), "0.0000");
    EXPECT_EQ(Explorer().m_color, RGB(255, 204, 0));
}

// Tab applies and moves to the next read-out's value, Shift+Tab to the
// previous; past the ends, on along the dialog's tab order. Afterwards the
// tab order is what it was.
TEST_F(TypedValuesTest, TabAndShiftTabWalkTheReadoutsThenTheDialog) {
    SetModes(IDC_DIGITAL, 0);
    TypeOver(0, "10");
    Do("key tab");
    EXPECT_EQ(ItemText(IDC_VALUE0), "10");
    ASSERT_TRUE(Editing());
    EXPECT_EQ(Text(Edit()), ItemText(IDC_VALUE1));
    EXPECT_FALSE(::IsWindowVisible(Item(IDC_VALUE1)));
    EXPECT_EQ(EditSel().second, int(ItemText(IDC_VALUE1).size()));
    Do("type 20");
    Do("key tab");
    Do("type 30");
    Do("key tab");
    EXPECT_FALSE(Editing());
    EXPECT_EQ(::GetFocus(), Item(IDC_CODE));
    EXPECT_EQ(ItemText(IDC_VALUE0) + " " + ItemText(IDC_VALUE1) + " " + ItemText(IDC_VALUE2),
              "10 20 30");
    ExpectColourOfReadouts();
    EXPECT_EQ(Explorer().m_color, RGB(10, 20, 30));

    Do("click Tintara 1021");
    Do("key shift+tab");
    EXPECT_EQ(Text(Edit()), "20");
    Do("key shift+tab");
    EXPECT_EQ(Text(Edit()), "10");
    Do("key shift+tab");
    EXPECT_FALSE(Editing());
    EXPECT_EQ(::GetFocus(), Item(IDC_STRIP));

    Do("click Tintara 1029 20 10");
    std::vector<int> order;
    for (int i = 0; i < 9; ++i) {
        order.push_back(::GetDlgCtrlID(::GetFocus()));
        Do("key tab");
    }
    EXPECT_EQ(order, (std::vector<int>{IDC_MODEL_TABS, IDC_SHOW_SPHERE, IDOK, IDC_PLANE, IDC_STRIP,
                                       IDC_CODE, IDC_COPY_CODE, IDC_PICK, IDC_GAMUT}));
}

// Escape drops what was typed and does nothing else.
TEST_F(TypedValuesTest, EscapeCancels) {
    // The sphere open, clear of the main dialog: Escape must not close it.
    Do("click Tintara 1030");
    ::MoveWindow(dlg_->m_sphereDlg.m_hWnd, 900, 0, 300, 300, TRUE);
    Do("click Tintara 1029 20 10");
    const ChannelValues before = dlg_->m_values;
    const PackedColor colour = Explorer().m_color;
    const std::string text = ItemText(IDC_VALUE1);
    const long beeps = platform::BeepCount();
    TypeOver(1, "0.125");
    Do("key escape");
    EXPECT_FALSE(Editing());
    EXPECT_EQ(ItemText(IDC_VALUE1), text);
    EXPECT_EQ(Explorer().m_color, colour);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dlg_->m_values[i], before[i]);
    EXPECT_EQ(::GetFocus(), Item(IDC_MODEL_TABS));
    EXPECT_TRUE(::IsWindowVisible(Dlg()));
    EXPECT_TRUE(::IsWindowVisible(dlg_->m_sphereDlg.m_hWnd));
    EXPECT_EQ(platform::BeepCount(), beeps);
}

// A value out of range or text that is no number: a beep, nothing changes,
// and the text stays, all selected, for mending; an angle outside one turn
// is taken modulo a turn, while a quarter-turn angle past its quarter is out
// of range.
TEST_F(TypedValuesTest, BadValuesBeepAndStayAnglesWrap) {
    struct Case {
        ColorModel model;
        int unitRadio, angleRadio, channel;
        const char* text;
        const char* key;
        const char* shown; // null: refused
    } cases[] = {
        {kModelRgb, IDC_DIGITAL, 0, 0, "256", "enter", nullptr},
        {kModelRgb, IDC_DIGITAL, 0, 1, "-1", "tab", nullptr},
        {kModelRgb, IDC_PERCENT, 0, 2, "100.5", "shift+tab", nullptr},
        {kModelRgb, IDC_NORMALIZED, 0, 0, "abc", "enter", nullptr},
        {kModelRgb, IDC_NORMALIZED, 0, 0, "0,5", "enter", nullptr},
        {kModelHsi, IDC_ABSOLUTE, IDC_DEGREES, 0, "-30", "enter", "330"},
        {kModelHsi, IDC_ABSOLUTE, IDC_DEGREES, 0, "720", "enter", "0"},
        {kModelHsi, IDC_ABSOLUTE, IDC_RADIANS, 0, "7", "enter", "0.7168"},
        {kModelHsi, IDC_ABSOLUTE, IDC_RADIANS, 1, "1.5", "enter", nullptr},
        {kModelRtp, IDC_ABSOLUTE, IDC_DEGREES, 1, "450", "enter", "90"},
        {kModelRtp, IDC_ABSOLUTE, IDC_DEGREES, 1, "100", "enter", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " text " << c.text);
        if (dlg_->m_model != c.model)
            SelectModel(c.model);
        SetModes(c.unitRadio, c.angleRadio);
        const ChannelValues before = dlg_->m_values;
        const PackedColor colour = Explorer().m_color;
        const long beeps = platform::BeepCount();
        const int id = IDC_VALUE0 + c.channel;
        TypeOver(c.channel, c.text);
        Do(std::string("key ") + c.key);
        if (c.shown) {
            EXPECT_FALSE(Editing());
            EXPECT_EQ(ItemText(id), c.shown);
            EXPECT_EQ(platform::BeepCount(), beeps);
            continue;
        }
        EXPECT_EQ(platform::BeepCount(), beeps + 1);
        ASSERT_TRUE(Editing());
        EXPECT_EQ(::GetFocus(), Edit());
        EXPECT_FALSE(::IsWindowVisible(Item(id))); // the same read-out's field
        EXPECT_EQ(Text(Edit()), c.text);
        EXPECT_EQ(EditSel(), std::make_pair(0, int(std::string(c.text).size())));
        EXPECT_EQ(Explorer().m_color, colour);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(dlg_->m_values[i], before[i]);
        Do("key escape");
        EXPECT_FALSE(Editing());
    }
}

// Leaving the field applies valid text and drops invalid text with a beep:
// a click on another control, on the plane (which takes no focus), on the
// dialog itself or on another read-out, and the window deactivated.
TEST_F(TypedValuesTest, LeavingTheFieldAppliesValidTextDropsInvalid) {
    SetModes(IDC_DIGITAL, 0);
    long beeps = platform::BeepCount();

    // A click on a radio: applied in the unit it was typed in, then the
    // unit changes.
    TypeOver(0, "102");
    Do("click Tintara 1025"); // Percent
    EXPECT_FALSE(Editing());
    EXPECT_EQ(ItemText(IDC_VALUE0), "%40.00");
    SetModes(IDC_DIGITAL, 0);

    // A click on the dialog away from every control.
    TypeOver(1, "51");
    Do("click Tintara 0 5 160");
    EXPECT_FALSE(Editing());
    EXPECT_EQ(ItemText(IDC_VALUE1), "51");
    ExpectColourOfReadouts();

    // A click on another read-out opens it there.
    TypeOver(2, "77");
    Do("click Tintara 1019");
    EXPECT_EQ(ItemText(IDC_VALUE2), "77");
    ASSERT_TRUE(Editing());
    EXPECT_EQ(Text(Edit()), "102");
    Do("key escape");
    EXPECT_EQ(platform::BeepCount(), beeps);

    // Invalid text dropped with a beep, on a click on the plane; the
    // plane's pick follows.
    const ChannelValues before = dlg_->m_values;
    TypeOver(1, "999");
    Do("click Tintara 1010 10 10");
    EXPECT_EQ(platform::BeepCount(), ++beeps);
    EXPECT_FALSE(Editing());
    EXPECT_EQ(dlg_->m_values[0], before[0]); // red is on the strip, untouched by the pick

    // Ctrl+Tab, the dialog's next model, from the field: applied first.
    TypeOver(2, "40");
    Do("key ctrl+tab");
    EXPECT_EQ(dlg_->m_model, kModelCmy);
    EXPECT_FALSE(Editing());
    EXPECT_NE(::GetFocus(), Edit());
    EXPECT_EQ(Explorer().m_color & 0xFF0000u, 40u << 16);
    SelectModel(kModelRgb);

    // The window deactivated: another window of the program becomes active.
    ::SendMessage(Dlg(), WM_COMMAND, IDC_SHOW_SPHERE, 0);
    ::SetActiveWindow(Dlg());
    Wait();
    TypeOver(0, "33");
    ASSERT_EQ(::GetFocus(), Edit());
    ::SetActiveWindow(dlg_->m_sphereDlg.m_hWnd);
    Wait();
    EXPECT_EQ(::GetActiveWindow(), dlg_->m_sphereDlg.m_hWnd);
    EXPECT_FALSE(Editing());
    EXPECT_EQ(ItemText(IDC_VALUE0), "33");
    ExpectColourOfReadouts();
    EXPECT_EQ(platform::BeepCount(), beeps);
}

} // namespace
