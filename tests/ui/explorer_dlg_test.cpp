// The main dialog end to end: made from its template on the off-screen
// display and driven through the input path by the scripted driver. Images
// are compared with images computed here from the colour models.
#include "ui/ExplorerApp.h"
#include "ui/ExplorerDlg.h"

#include "models/Readout.h"
#include "platform/base/Workers.h"
#include "platform/controls/Menu.h"
#include "platform/core/Input.h"
#include "platform/core/Metrics.h"
#include "platform/core/Pump.h"
#include "platform/display/Display.h"
#include "platform/script/Driver.h"
#include "platform/script/Script.h"
#include "render/Messages.h"
#include "render/Reference.h"
#include "render/RenderJob.h"
#include "res/AppResources.h"
#include "support/TestWindows.h"
#include "ui/DisplayDepth.h"
#include "ui/ProgramTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <string>

using render_test::AsShown;
using render_test::BitmapPixels;
using render_test::ReferencePlane;
using render_test::ReferenceStrip;
using render_test::TripleOf;

// The application object, as the program has one: the dialog's icon is
// loaded through it and the About box finds its owner through it.
CExplorerApp theApp;

namespace {

constexpr int kPlaneW = 382, kPlaneH = 414; // image sizes of the template's controls
constexpr int kStripW = 18, kStripH = 406;

std::string Text(HWND hwnd) {
    char buffer[256] = {};
    ::GetWindowText(hwnd, buffer, sizeof buffer);
    return buffer;
}

// The caption forms: every character followed by a line feed or a blank.
std::string Form(const char* name, char separator) {
    std::string out;
    for (const char* p = name; *p; ++p)
        out += std::string(1, *p) + separator;
    return out;
}

class ExplorerDlgTest : public testsupport::ProgramTest, protected testsupport::ScriptSteps {
protected:
    // Carries out one line of the script language, then waits until idle.
    void Do(const std::string& line) {
        ScriptSteps::Do(line);
        Wait();
    }
    void SetUp() override {
        ProgramTest::SetUp();
        ASSERT_TRUE(CreateMainDialog());
        // Moved clear of the screen's edges, so that drags may leave it on
        // every side.
        RECT wr{};
        ::GetWindowRect(Dlg(), &wr);
        ::MoveWindow(Dlg(), 100, 100, wr.right - wr.left, wr.bottom - wr.top, TRUE);
        generationAfterInit_ = g_renderGeneration.load();
        Wait();
    }
    void TearDown() override {
        SetRenderCheckpointHook(nullptr);
        ProgramTest::TearDown();
    }

    HWND Dlg() const { return dlg_->m_hWnd; }
    HWND Item(int id) const { return ::GetDlgItem(Dlg(), id); }
    std::string ItemText(int id) const { return Text(Item(id)); }
    bool Checked(int id) const { return ::SendMessage(Item(id), BM_GETCHECK, 0, 0) == 1; }
    CColorExplorer& Explorer() const { return dlg_->m_explorer; }

    // Selects a model's tab as a user does: a click on the selected tab
    // (which is always in view) for the focus, then the arrow keys.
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
    // A new colour message with a triple, as the explorer posts it.
    void PostColour(const ChannelTriple& t, PackedColor colour) {
        ASSERT_TRUE(
            ::PostMessage(Dlg(), UM_COLORCHANGED, WPARAM(new ChannelTriple(t)), LPARAM(colour)));
        Wait();
    }
    // The images the controls hold equal the ones computed here for the
    // current colour, model and assignment, at the current depth.
    void ExpectImagesOfCurrentState() {
        const ColorModel m = Explorer().m_model;
        const ChannelAssignment ch = Explorer().m_channels;
        const ChannelTriple t = TripleOf(Explorer().m_color, m);
        EXPECT_EQ(BitmapPixels(Explorer().m_strip.m_bitmap, kStripW, kStripH),
                  AsShown(ReferenceStrip(m, ch.strip, t, kStripW, kStripH), kStripW, kStripH));
        EXPECT_EQ(BitmapPixels(Explorer().m_plane.m_bitmap, kPlaneW, kPlaneH),
                  AsShown(ReferencePlane(m, ch, t, kPlaneW, kPlaneH), kPlaneW, kPlaneH));
    }

    int generationAfterInit_ = 0;
};

// --- Start-up -----------------------------------------------------------------------

TEST_F(ExplorerDlgTest, StartsOnRgbWithBlackAndTheConstructorsTexts) {
    EXPECT_EQ(dlg_->m_modelTabs.GetItemCount(), 10);
    EXPECT_EQ(dlg_->m_modelTabs.GetCurSel(), 0);
    EXPECT_EQ(::GetFocus(), Item(IDC_MODEL_TABS));
    EXPECT_TRUE(Checked(IDC_CHANNEL0));
    EXPECT_TRUE(Checked(IDC_ABSOLUTE));
    EXPECT_TRUE(Checked(IDC_DEGREES));
    EXPECT_EQ(ItemText(IDC_CHANNEL1), "G -  &Green"); // two blanks: the constructor's text
    EXPECT_EQ(ItemText(IDC_STRIP_CAPTION), "R\ne\nd");
    EXPECT_EQ(ItemText(IDC_VERTICAL_CAPTION), "G\nr\ne\ne\nn");
    EXPECT_EQ(ItemText(IDC_HORIZONTAL_CAPTION), "B l u e");
    for (int id = IDC_VALUE0; id <= IDC_VALUE3; ++id)
        EXPECT_EQ(ItemText(id), "0.0000");
    EXPECT_FALSE(::IsWindowVisible(Item(IDC_LABEL3)));
    EXPECT_FALSE(::IsWindowVisible(Item(IDC_VALUE3)));
    for (int id : {IDC_DEGREES, IDC_RADIANS, IDC_ANGLES_GROUP})
        EXPECT_FALSE(::IsWindowEnabled(Item(id))) << id;

    // Black, strip pointer on row 0, ring on the bottom-left image pixel.
    EXPECT_EQ(Explorer().m_color, 0u);
    EXPECT_EQ(Explorer().m_model, kModelRgb);
    EXPECT_EQ(Explorer().m_channels.horizontal, 2);
    EXPECT_EQ(Explorer().m_channels.vertical, 1);
    EXPECT_EQ(Explorer().m_strip.m_position, 0);
    EXPECT_EQ(Explorer().m_plane.m_x, 0);
    EXPECT_EQ(Explorer().m_plane.m_y, 1);
    ExpectImagesOfCurrentState();
    // The first paint only recorded the depth: one rendering, by the
    // initialisation.
    EXPECT_EQ(g_lastDisplayDepth, 32);
    EXPECT_EQ(g_renderGeneration.load(), generationAfterInit_);

    // The system menu ends with a separator and the About item.
    HMENU menu = ::GetSystemMenu(Dlg(), FALSE);
    const int n = ::GetMenuItemCount(menu);
    ASSERT_GE(n, 2);
    EXPECT_EQ(::GetMenuItemID(menu, n - 2), UINT(-1));
    EXPECT_EQ(::GetMenuItemID(menu, n - 1), UINT(IDM_ABOUTBOX));
    char item[64] = {};
    ::GetMenuString(menu, UINT(n - 1), item, sizeof item, MF_BYPOSITION);
    EXPECT_STREQ(item, "&About Tintara...");
}

// --- Tabs, channels, read-outs ----------------------------------------------------------

// Every model: labels, captions, the assignment, the fourth row and the
// angle controls; the colour stays and the images follow.
TEST_F(ExplorerDlgTest, EveryTabRelabelsAndReassignsKeepingTheColour) {
    Do("click Tintara 1010 300 120");
    const PackedColor colour = Explorer().m_color;
    ASSERT_NE(colour, 0u);
    // RGB last: it is selected at the start, and only a change relabels.
    for (ColorModel m : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}) {
        SCOPED_TRACE(m);
        SelectModel(m);
        const ModelDescriptor& d = g_modelTable[m];
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ItemText(IDC_CHANNEL0 + i), d.channelLabel[i]);
        EXPECT_EQ(ItemText(IDC_LABEL3), d.channelLabel[3]);
        const bool fourth = *d.channelLabel[3] != '\0';
        EXPECT_EQ(bool(::IsWindowVisible(Item(IDC_LABEL3))), fourth);
        EXPECT_EQ(bool(::IsWindowVisible(Item(IDC_VALUE3))), fourth);
        EXPECT_EQ(ItemText(IDC_STRIP_CAPTION), Form(d.channelCaption[0], '\n'));
        EXPECT_EQ(ItemText(IDC_VERTICAL_CAPTION),
                  Form(d.channelCaption[d.verticalChannel[0]], '\n'));
        EXPECT_EQ(ItemText(IDC_HORIZONTAL_CAPTION),
                  Form(d.channelCaption[d.horizontalChannel[0]], ' '));
        EXPECT_EQ(Explorer().m_channels.strip, 0);
        EXPECT_EQ(Explorer().m_channels.horizontal, d.horizontalChannel[0]);
        EXPECT_EQ(Explorer().m_channels.vertical, d.verticalChannel[0]);
        for (int id : {IDC_DEGREES, IDC_RADIANS, IDC_ANGLES_GROUP})
            EXPECT_EQ(bool(::IsWindowEnabled(Item(id))), d.hasAngle) << id;
        EXPECT_EQ(Explorer().m_color, colour);
        ExpectImagesOfCurrentState();
    }
}

TEST_F(ExplorerDlgTest, EachModelRemembersItsStripChannel) {
    SelectModel(kModelHls);
    Do("click Tintara 1017");
    const ModelDescriptor& hls = g_modelTable[kModelHls];
    auto expectHlsChannel2 = [&] {
        EXPECT_TRUE(Checked(IDC_CHANNEL2));
        EXPECT_EQ(ItemText(IDC_STRIP_CAPTION), Form(hls.channelCaption[2], '\n'));
        EXPECT_EQ(ItemText(IDC_VERTICAL_CAPTION),
                  Form(hls.channelCaption[hls.verticalChannel[2]], '\n'));
        EXPECT_EQ(ItemText(IDC_HORIZONTAL_CAPTION),
                  Form(hls.channelCaption[hls.horizontalChannel[2]], ' '));
        EXPECT_EQ(Explorer().m_channels.strip, 2);
        EXPECT_EQ(Explorer().m_channels.horizontal, hls.horizontalChannel[2]);
        EXPECT_EQ(Explorer().m_channels.vertical, hls.verticalChannel[2]);
    };
    expectHlsChannel2();
    ExpectImagesOfCurrentState();
    SelectModel(kModelRgb);
    EXPECT_TRUE(Checked(IDC_CHANNEL0));
    EXPECT_EQ(Explorer().m_channels.strip, 0);
    SelectModel(kModelHls);
    expectHlsChannel2();
    // A click on the checked radio renders again.
    const int before = g_renderGeneration.load();
    Do("click Tintara 1017");
    EXPECT_GT(g_renderGeneration.load(), before);
    expectHlsChannel2();
}

// The angle controls follow the unit mode and the model; the checked angle
// radio stays.
TEST_F(ExplorerDlgTest, AngleControlsNeedAbsoluteUnitsAndAnAngle) {
    SelectModel(kModelHsi);
    Do("click Tintara 1028"); // Radians
    struct Case {
        int unitRadio;
        ColorModel model;
        bool enabled;
    } cases[] = {
        {IDC_DIGITAL, kModelHsi, false},    {IDC_PERCENT, kModelHsi, false},
        {IDC_NORMALIZED, kModelHsi, false}, {IDC_ABSOLUTE, kModelHsi, true},
        {IDC_ABSOLUTE, kModelYuv, false},   {IDC_ABSOLUTE, kModelHrt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unitRadio << " " << c.model);
        if (dlg_->m_model != c.model)
            SelectModel(c.model);
        Do("click Tintara " + std::to_string(c.unitRadio));
        for (int id : {IDC_DEGREES, IDC_RADIANS, IDC_ANGLES_GROUP})
            EXPECT_EQ(bool(::IsWindowEnabled(Item(id))), c.enabled) << id;
        EXPECT_TRUE(Checked(IDC_RADIANS));
        EXPECT_EQ(dlg_->m_angleMode, kAngleRadians);
    }
}

TEST_F(ExplorerDlgTest, ReadoutsInEveryUnit) {
    struct Case {
        ColorModel model;
        ChannelTriple triple;
        PackedColor colour;
        int unitRadio, angleRadio;
        const char* text[4]; // null: not checked
    } cases[] = {
        {kModelHsi, {{0.5, 0.0, 0.0}}, 0, IDC_ABSOLUTE, IDC_DEGREES, {"180"}},
        {kModelHsi, {{0.5, 0.0, 0.0}}, 0, IDC_ABSOLUTE, IDC_RADIANS, {"3.1416"}},
        {kModelHsi, {{0.5, 0.0, 0.0}}, 0, IDC_DIGITAL, IDC_DEGREES, {"127"}},
        {kModelHsi, {{0.5, 0.0, 0.0}}, 0, IDC_PERCENT, IDC_DEGREES, {"%50.00"}},
        {kModelHsi, {{0.5, 0.0, 0.0}}, 0, IDC_NORMALIZED, IDC_DEGREES, {"0.5000"}},
        {kModelYuv, {{0.5, 0.0, 1.0}}, 0, IDC_ABSOLUTE, IDC_DEGREES, {nullptr, "-0.4360"}},
        {kModelYuv, {{0.5, 1.0, 0.0}}, 0, IDC_ABSOLUTE, IDC_DEGREES, {nullptr, "0.4360"}},
        {kModelYuv, {{1.0, 0.0, 0.0}}, 0, IDC_DIGITAL, IDC_DEGREES, {"255", "0"}},
        // CMYK always converts the colour; the triple is ignored.
        {kModelCmyk,
         {{0.3, 0.3, 0.3}},
         RGB(255, 0, 0),
         IDC_ABSOLUTE,
         IDC_DEGREES,
         {"0.0000", "1.0000", "1.0000", "0.0000"}},
        {kModelCmyk,
         {{0.3, 0.3, 0.3}},
         RGB(0, 0, 0),
         IDC_ABSOLUTE,
         IDC_DEGREES,
         {nullptr, nullptr, nullptr, "1.0000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " unit " << c.unitRadio);
        if (dlg_->m_model != c.model)
            SelectModel(c.model);
        Do("click Tintara " + std::to_string(c.unitRadio));
        if (::IsWindowEnabled(Item(c.angleRadio))) {
            Do("click Tintara " + std::to_string(c.angleRadio));
        }
        PostColour(c.triple, c.colour);
        for (int i = 0; i < 4; ++i) {
            if (c.text[i]) {
                EXPECT_EQ(ItemText(IDC_VALUE0 + i), c.text[i]) << i;
            }
        }
    }
}

// Theta of black in HRT is 7/12, just below 210 degrees in doubles: the
// read-out truncates.
TEST_F(ExplorerDlgTest, BlackInHrtShowsTheta209) {
    SelectModel(kModelHrt);
    const ModelDescriptor& d = g_modelTable[kModelHrt];
    int theta = -1;
    for (int i = 0; i < 3; ++i)
        if (d.absoluteScale[i] < 0)
            theta = i;
    ASSERT_GE(theta, 0);
    EXPECT_EQ(ItemText(IDC_VALUE0 + theta), "209");
}

// --- Picking and images --------------------------------------------------------------

class ExplorerDlgDepthTest : public ExplorerDlgTest, public testing::WithParamInterface<int> {};

// A click on the plane and a drag on the strip, beyond the strip's end: the
// colour follows the positions, the other control's image is rendered again,
// and both equal the images computed here.
TEST_P(ExplorerDlgDepthTest, PicksRenderImagesEqualToTheComputedOnes) {
    Do("depth " + std::to_string(GetParam()));
    SelectModel(kModelHsi);
    Do("click Tintara 1010 121 301");
    EXPECT_EQ(Explorer().m_plane.m_x, 120);
    EXPECT_EQ(Explorer().m_plane.m_y, 415 - 301);
    Do("drag Tintara 1011 20 300 20 -40 5"); // ends above the strip: its top row
    EXPECT_EQ(Explorer().m_strip.m_position, kStripH - 1);
    const ChannelTriple t = Explorer().TripleFromPositions();
    DibPixel pixel = 0;
    ModelToRgb(t, &pixel, kModelHsi);
    EXPECT_EQ(Explorer().m_color, SwapRedBlue(pixel));
    // The images of the picks are rendered from the positions' triple.
    const ChannelAssignment ch = Explorer().m_channels;
    EXPECT_EQ(BitmapPixels(Explorer().m_plane.m_bitmap, kPlaneW, kPlaneH),
              AsShown(ReferencePlane(kModelHsi, ch, t, kPlaneW, kPlaneH), kPlaneW, kPlaneH));
    const auto strip =
        AsShown(ReferenceStrip(kModelHsi, ch.strip, t, kStripW, kStripH), kStripW, kStripH);
    EXPECT_EQ(BitmapPixels(Explorer().m_strip.m_bitmap, kStripW, kStripH), strip);
    // And the strip shows its image inside its frame and margins.
    platform::display::Image shot;
    ASSERT_TRUE(platform::display::CaptureClient(Item(IDC_STRIP), &shot));
    for (int y = 5; y <= 410; ++y)
        for (int x = 11; x <= 28; ++x)
            ASSERT_EQ(shot.At(x, y), strip[std::size_t(410 - y) * kStripW + (x - 11)])
                << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(Depths, ExplorerDlgDepthTest, testing::Values(32, 16, 8));

TEST_F(ExplorerDlgTest, PlaneDragsClampOnEverySideAndAClickInPlaceDoesNothing) {
    struct Case {
        int x, y;   // where the drag ends, in the plane's client coordinates
        int mx, my; // marker
    } cases[] = {
        {-50, 200, 0, 215}, {500, 200, kPlaneW - 1, 215}, {100, -60, 99, kPlaneH},
        {100, 700, 99, 1},  {1, 1, 0, kPlaneH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        Do("drag Tintara 1010 150 150 " + std::to_string(c.x) + " " + std::to_string(c.y));
        EXPECT_EQ(Explorer().m_plane.m_x, c.mx);
        EXPECT_EQ(Explorer().m_plane.m_y, c.my);
        EXPECT_EQ(::GetCapture(), nullptr);
    }
    // Clicking the ring's own pixel: no job, no colour message.
    const int generation = g_renderGeneration.load();
    const std::string value = ItemText(IDC_VALUE1);
    dlg_->m_valueText[1] = "unchanged";
    Do("click Tintara 1010 1 1");
    EXPECT_EQ(g_renderGeneration.load(), generation);
    EXPECT_EQ(dlg_->m_valueText[1], CString("unchanged"));
    EXPECT_EQ(ItemText(IDC_VALUE1), value);
}

// A right click on the plane or the strip starts tracking, which the first
// move without the left button ends; the driver's next click moves the
// pointer there first, so it reaches the button it aims at.
TEST_F(ExplorerDlgTest, AClickAfterARightClickOnThePlaneOrStripReachesItsButton) {
    for (const char* first :
         {"click Tintara 1010 100 100 right", "click Tintara 1011 9 100 right"}) {
        SCOPED_TRACE(first);
        Do(first);
        Do("click Tintara 1030");
        EXPECT_EQ(::GetCapture(), nullptr);
        EXPECT_NE(::GetFocus(), Item(IDC_PLANE));
        EXPECT_NE(::GetFocus(), Item(IDC_STRIP));
        EXPECT_FALSE(Explorer().m_plane.m_tracking || Explorer().m_strip.m_tracking);
        EXPECT_FALSE(::IsWindowEnabled(Item(IDC_SHOW_SPHERE))) << "the sphere dialog is shown";
        ::SendMessage(dlg_->m_sphereDlg.m_hWnd, WM_CLOSE, 0, 0);
        Wait();
        ASSERT_TRUE(::IsWindowEnabled(Item(IDC_SHOW_SPHERE)));
    }
}

// After Exit, Tab reaches the plane and then the strip (the radio groups are
// no tab stops), then the colour row; the arrow keys of the plane and strip
// move the ring and the pointers and the read-outs follow, a click on either
// leaves the focus where it was, and the rest of the order is as before.
TEST_F(ExplorerDlgTest, TabReachesThePlaneAndTheStripWhoseKeysPickColours) {
    Do("click Tintara 1029 20 10"); // the focus on the tabs
    std::vector<int> order;
    for (int i = 0; i < 9; ++i) {
        order.push_back(::GetDlgCtrlID(::GetFocus()));
        Do("key tab");
    }
    EXPECT_EQ(order, (std::vector<int>{IDC_MODEL_TABS, IDC_SHOW_SPHERE, IDOK, IDC_PLANE, IDC_STRIP,
                                       IDC_CODE, IDC_COPY_CODE, IDC_PICK, IDC_GAMUT}));
    ASSERT_EQ(::GetFocus(), Item(IDC_MODEL_TABS));
    for (int i = 0; i < 4; ++i)
        Do("key shift+tab");
    ASSERT_EQ(::GetFocus(), Item(IDC_CODE));
    Do("key shift+tab");
    ASSERT_EQ(::GetFocus(), Item(IDC_STRIP));
    Do("key shift+tab");
    ASSERT_EQ(::GetFocus(), Item(IDC_PLANE));

    const int x = Explorer().m_plane.m_x, y = Explorer().m_plane.m_y;
    Do("key right");
    Do("key shift+up");
    EXPECT_EQ(Explorer().m_plane.m_x, x + 1);
    EXPECT_EQ(Explorer().m_plane.m_y, y + 10);
    EXPECT_EQ(::GetFocus(), Item(IDC_PLANE));
    const ChannelTriple t = Explorer().TripleFromPositions();
    EXPECT_DOUBLE_EQ(dlg_->m_values[1], t[1]);
    EXPECT_DOUBLE_EQ(dlg_->m_values[2], t[2]);

    Do("key tab");
    ASSERT_EQ(::GetFocus(), Item(IDC_STRIP));
    Do("key end");
    EXPECT_EQ(Explorer().m_strip.m_position, kStripH - 1);
    EXPECT_DOUBLE_EQ(dlg_->m_values[0], 1.0);
    Do("click Tintara 1010 100 100");
    EXPECT_EQ(Explorer().m_plane.m_x, 99);
    EXPECT_EQ(::GetFocus(), Item(IDC_STRIP));
    Do("key tab");
    EXPECT_EQ(::GetFocus(), Item(IDC_CODE));
    // Ctrl+Page Down stays the dialog's tab switch on the strip.
    Do("key shift+tab");
    Do("key ctrl+pagedown");
    EXPECT_EQ(dlg_->m_model, kModelCmy);
    EXPECT_EQ(::GetFocus(), Item(IDC_STRIP));
}

// --- Depth and palette ----------------------------------------------------------------

TEST_F(ExplorerDlgTest, DepthChangesRenderAtTheNextPaintKeepingTheState) {
    SelectModel(kModelYcbcr);
    Do("click Tintara 1016");
    Do("click Tintara 1010 200 100");
    const PackedColor colour = Explorer().m_color;
    for (int depth : {16, 8}) {
        SCOPED_TRACE(depth);
        const int before = g_renderGeneration.load();
        Do("depth " + std::to_string(depth));
        EXPECT_EQ(g_renderGeneration.load(), before + 1) << "one synchronous rendering";
        EXPECT_EQ(g_lastDisplayDepth, depth);
        EXPECT_EQ(Explorer().m_color, colour);
        EXPECT_EQ(dlg_->m_model, kModelYcbcr);
        EXPECT_EQ(Explorer().m_channels.strip, 1);
        EXPECT_TRUE(Checked(IDC_CHANNEL1));
        ExpectImagesOfCurrentState();
        // The swatch shows the colour dithered for the new depth.
        platform::display::Image swatch;
        ASSERT_TRUE(platform::display::CaptureClient(Item(IDC_SWATCH), &swatch));
        const int w = swatch.width - 4, h = swatch.height - 4;
        const auto inside =
            AsShown(std::vector<DibPixel>(std::size_t(w) * h, SwapRedBlue(colour)), w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(swatch.At(2 + x, 2 + h - 1 - y), inside[std::size_t(y) * w + x])
                    << x << ", " << y;
    }
    // A repaint without a change of depth renders nothing.
    const int before = g_renderGeneration.load();
    ::InvalidateRect(Dlg(), nullptr, TRUE);
    Wait();
    EXPECT_EQ(g_renderGeneration.load(), before);
}

TEST_F(ExplorerDlgTest, PaletteRealisedUnlessTheDialogCausedTheChange) {
    Do("depth 8");
    ::SetActiveWindow(Dlg());
    Wait();
    HDC dc = ::GetDC(Dlg());
    HPALETTE halftone = ::CreateHalftonePalette(dc);
    LOGPALETTE lp;
    lp.palNumEntries = 200;
    for (int i = 0; i < 200; ++i)
        lp.palPalEntry[i] = PALETTEENTRY{BYTE(i), BYTE(i), 7, 0};
    HPALETTE foreign = ::CreatePalette(&lp);
    auto realise = [dc](HPALETTE pal) {
        HPALETTE old = ::SelectPalette(dc, pal, FALSE);
        const UINT n = ::RealizePalette(dc);
        ::SelectPalette(dc, old, TRUE);
        return n;
    };
    // Another palette fills the system palette: asked, the dialog realises
    // the halftone palette again and reports how many entries it changed.
    ASSERT_GT(realise(foreign), 0u);
    EXPECT_GT(::SendMessage(Dlg(), WM_QUERYNEWPALETTE, 0, 0), 0);
    EXPECT_EQ(realise(halftone), 0u) << "the dialog's realisation left the halftone palette";
    // A change named after another window makes it realise again; one named
    // after the dialog itself does not.
    ASSERT_GT(realise(foreign), 0u);
    ::SendMessage(Dlg(), WM_PALETTECHANGED, WPARAM(Item(IDC_PLANE)), 0);
    EXPECT_EQ(realise(halftone), 0u);
    ASSERT_GT(realise(foreign), 0u);
    ::SendMessage(Dlg(), WM_PALETTECHANGED, WPARAM(Dlg()), 0);
    EXPECT_GT(realise(halftone), 0u);
    ::ReleaseDC(Dlg(), dc);
    ::DeleteObject(halftone);
    ::DeleteObject(foreign);
}

// --- Closing --------------------------------------------------------------------------

// Made modeless here, so ending the dialog hides it (the program's ends are
// in app_test.cpp). The close box is found by hit testing along the caption.
TEST_F(ExplorerDlgTest, CloseBoxExitAndAltF4EndTheDialogEscapeDoesNot) {
    RECT wr{};
    ::GetWindowRect(Dlg(), &wr);
    POINT closeBox{-1, -1};
    for (int x = wr.right - 1; x > wr.left && closeBox.x < 0; --x)
        if (::SendMessage(Dlg(), WM_NCHITTEST, 0, MAKELPARAM(x, wr.top + 12)) == HTCLOSE)
            closeBox = POINT{x - 4, wr.top + 12};
    ASSERT_GE(closeBox.x, 0);
    POINT client = closeBox;
    ::ScreenToClient(Dlg(), &client);
    struct Case {
        std::string input;
        bool ends;
    } cases[] = {
        {"key escape", false},
        {"key f1", false},
        {"click Tintara 0 " + std::to_string(client.x) + " " + std::to_string(client.y), true},
        {"click Tintara 1", true},
        {"key alt+f4", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        ::ShowWindow(Dlg(), SW_SHOW);
        Do("click Tintara 1029 5 5");
        Do(c.input);
        EXPECT_EQ(!::IsWindowVisible(Dlg()), c.ends);
    }
}

// --- Minimised -------------------------------------------------------------------------

TEST_F(ExplorerDlgTest, MinimisedPaintsItsIconCentredAndDragsIt) {
    ::SendMessage(Dlg(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Wait();
    ASSERT_TRUE(dlg_->IsIconic());
    EXPECT_EQ(::SendMessage(Dlg(), WM_QUERYDRAGICON, 0, 0), LRESULT(dlg_->m_icon));
    RECT rc{};
    ::GetClientRect(Dlg(), &rc);
    const int x = (rc.right - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (rc.bottom - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    platform::display::Image shot;
    ASSERT_TRUE(platform::display::CaptureClient(Dlg(), &shot));
    // The icon's black border at its corners; the icon's sky inside.
    EXPECT_EQ(shot.At(x, y), 0u);
    EXPECT_EQ(shot.At(x + 31, y + 31), 0u);
    EXPECT_NE(shot.At(x + 16, y + 30), 0u);
    ::SendMessage(Dlg(), WM_SYSCOMMAND, SC_RESTORE, 0);
    Wait();
    EXPECT_FALSE(dlg_->IsIconic());
}

// --- The two faults -----------------------------------------------------------------------

std::atomic<int> g_handOffs{0};

// A strip job finishes after its last check; a tab change then renders both
// images synchronously before the job's image is dispatched. The late image
// is refused: the strip shows the new model's image.
TEST_F(ExplorerDlgTest, LateImageDoesNotReplaceTheNewerOne) {
    g_handOffs = 0;
    SetRenderCheckpointHook([](const RenderJob&, RenderCheckpoint where) {
        if (where == RenderCheckpoint::HandOff)
            ++g_handOffs;
    });
    // The click's input is handled, the job runs to its hand-off and posts;
    // nothing posted is dispatched yet.
    Explorer().m_plane.TrackTo(200, 100);
    ASSERT_TRUE(platform::WaitForWorkers(10000));
    ASSERT_EQ(g_handOffs.load(), 1);
    const int gdiWithLateImage = GdiLiveTotal();
    // The tab change, before the queued ready message.
    dlg_->m_modelTabs.SetCurSel(kModelHsi);
    NMHDR hdr{Item(IDC_MODEL_TABS), UINT_PTR(IDC_MODEL_TABS), TCN_SELCHANGE};
    ::SendMessage(Dlg(), WM_NOTIFY, WPARAM(IDC_MODEL_TABS), LPARAM(&hdr));
    Wait();
    EXPECT_EQ(Explorer().m_model, kModelHsi);
    ExpectImagesOfCurrentState();
    EXPECT_EQ(GdiLiveTotal(), gdiWithLateImage - 1) << "the late image was deleted";
}

// Closing while images and colour messages are queued frees them all.
TEST_F(ExplorerDlgTest, DestroyingFreesWhatIsStillQueued) {
    for (int i = 0; i < 3; ++i) {
        Explorer().m_plane.TrackTo(50 + 40 * i, 60 + 30 * i);
        Explorer().m_strip.TrackTo(10, 20 + 50 * i);
    }
    ASSERT_TRUE(platform::WaitForWorkers(10000));
    MSG msg;
    ASSERT_TRUE(::PeekMessage(&msg, Dlg(), UM_STRIPREADY, UM_PLANEREADY, PM_NOREMOVE));
    ASSERT_TRUE(::PeekMessage(&msg, Dlg(), UM_COLORCHANGED, UM_COLORCHANGED, PM_NOREMOVE));
    dlg_->DestroyWindow();
    dlg_.reset();
    EXPECT_EQ(GdiLiveTotal(), gdiBaseline_) << "no image left behind";
    // The triples are freed too (LeakSanitizer checks that under ASan).
}

} // namespace
