// The sphere dialog hosted by the main dialog, driven through the input path
// on the off-screen display: opening it, its closing, the sphere following
// the colour, and the program ending while it is open.

#include "ui/ExplorerApp.h"
#include "ui/ExplorerDlg.h"

#include "platform/base/Workers.h"
#include "platform/core/Input.h"
#include "platform/core/Pump.h"
#include "platform/display/Display.h"
#include "platform/script/Driver.h"
#include "platform/script/Runner.h"
#include "platform/script/Script.h"
#include "res/AppResources.h"
#include "res/ResourceIds.h"
#include "support/TestWindows.h"
#include "ui/ProgramTest.h"
#include "ui/SpherePicture.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

CExplorerApp theApp;

constexpr int kStartLevels[3] = {75, 75, 75};

class SphereHostingTest : public testsupport::WindowTest, protected testsupport::ScriptSteps {
protected:
    void SetUp() override {
        RegisterAppResources();
        platform::display::SetDepth(32);
        WindowTest::SetUp();
        platform::SetPreTranslateHook([](MSG& msg) { return bool(AfxPreTranslateWindows(&msg)); });
        // The caption's font is made once, at the first caption painted.
        HWND warm = testsupport::MakeTopLevel({0, 0, 50, 50}, WS_POPUP | WS_VISIBLE | WS_CAPTION);
        ASSERT_TRUE(platform::PumpUntilIdle());
        DestroyWindow(warm);
        ASSERT_TRUE(platform::PumpUntilIdle());
        gdiBaseline_ = GdiLiveTotal();
    }
    void TearDown() override {
        main_.reset();
        theApp.m_pMainWnd = nullptr;
        platform::SetPreTranslateHook({});
        WindowTest::TearDown();
        EXPECT_TRUE(platform::WaitForWorkers(10000));
        platform::PumpUntilIdle();
        EXPECT_EQ(platform::RunningWorkerCount(), 0);
        platform::display::SetDepth(32);
        EXPECT_EQ(GdiLiveTotal(), gdiBaseline_) << "GDI objects left behind";
    }

    // The main dialog, modeless here so that the test can look into it.
    void OpenMain() {
        main_ = std::make_unique<CExplorerDlg>();
        theApp.m_pMainWnd = main_.get();
        ASSERT_TRUE(main_->Create(IDD_EXPLORER_DIALOG));
        Wait();
    }
    CSphereDlg& Sphere() { return main_->m_sphereDlg; }
    bool SphereShown() { return Sphere().m_hWnd && Sphere().IsWindowVisible(); }
    bool ShowButtonEnabled() { return main_->m_showSphereButton.IsWindowEnabled(); }
    int Generation() const { return g_sphereGeneration.load(); }
    // A colour picked on the plane; the colour changes.
    void Pick(int x, int y) {
        const PackedColor before = main_->m_explorer.m_color;
        Do("click Tintara " + std::to_string(IDC_PLANE) + " " + std::to_string(x) + " " +
           std::to_string(y));
        Wait();
        ASSERT_NE(main_->m_explorer.m_color, before);
    }
    void ExpectSphereOf(PackedColor colour) {
        EXPECT_EQ(Sphere().m_view.m_color, colour);
        EXPECT_EQ(Sphere().m_view.m_generation, Generation());
        EXPECT_EQ(sphere_test::Shown(Sphere().m_view),
                  sphere_test::Expected(Sphere().m_view, colour, Sphere().m_levels));
    }

    std::unique_ptr<CExplorerDlg> main_;
    int gdiBaseline_ = 0;
};

TEST_F(SphereHostingTest, EnterOpensTheSphereDialogUnlessAnotherPushButtonHasTheFocus) {
    OpenMain();
    EXPECT_EQ(Sphere().m_hWnd, nullptr);
    // The plane is a push button of its own: Enter presses it instead. On a
    // radio button Enter goes to the default button, "Show Sphere".
    const struct {
        int focus;
        bool opens;
    } cases[] = {{IDC_PLANE, false}, {IDC_ABSOLUTE, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focus);
        ::SetFocus(::GetDlgItem(main_->m_hWnd, c.focus));
        Do("key enter");
        Wait();
        EXPECT_EQ(SphereShown(), c.opens);
    }
    ASSERT_TRUE(SphereShown());
    EXPECT_EQ(::GetParent(Sphere().m_hWnd), main_->m_hWnd) << "owned by the main dialog";
    EXPECT_FALSE(ShowButtonEnabled());
    EXPECT_EQ(std::vector<int>(Sphere().m_levels, Sphere().m_levels + 3),
              std::vector<int>(kStartLevels, kStartLevels + 3));
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(Sphere().m_hWnd, IDC_SPHERE_SLIDER));
    ExpectSphereOf(main_->m_explorer.m_color);
}

TEST_F(SphereHostingTest, ClosedSphereReopensWithItsLevelsAndTheCurrentColour) {
    OpenMain();
    Do("click Tintara " + std::to_string(IDC_SHOW_SPHERE));
    Wait();
    ASSERT_TRUE(SphereShown());
    HWND window = Sphere().m_hWnd;
    Do("key pagedown"); // Lighting 65
    Wait();
    Do("key escape");
    Wait();
    EXPECT_FALSE(SphereShown());
    EXPECT_TRUE(ShowButtonEnabled());

    // Hidden: colours picked render no sphere, but the view keeps the latest.
    const int hidden = Generation();
    Pick(40, 60);
    Pick(200, 30);
    EXPECT_EQ(Generation(), hidden);
    EXPECT_EQ(Sphere().m_view.m_color, main_->m_explorer.m_color);

    Do("click Tintara " + std::to_string(IDC_SHOW_SPHERE));
    Wait();
    ASSERT_TRUE(SphereShown());
    EXPECT_EQ(Sphere().m_hWnd, window);
    EXPECT_FALSE(ShowButtonEnabled());
    EXPECT_EQ(Generation(), hidden + 1);
    EXPECT_EQ(Sphere().m_levels[kSphereLighting], 65);
    ExpectSphereOf(main_->m_explorer.m_color);
}

TEST_F(SphereHostingTest, VisibleSphereFollowsEveryColour) {
    OpenMain();
    Do("click Tintara " + std::to_string(IDC_SHOW_SPHERE));
    Wait();
    // Points of the plane the sphere dialog, centred over the main dialog,
    // leaves uncovered.
    const struct { int x, y; } picks[] = {{240, 60}, {300, 30}, {120, 380}};
    for (const auto& p : picks) {
        SCOPED_TRACE(p.x);
        const int before = Generation();
        Pick(p.x, p.y);
        EXPECT_EQ(Generation(), before + 1);
        ExpectSphereOf(main_->m_explorer.m_color);
    }
}

// The whole program, as the executable runs it: the script opens the sphere,
// moves its slider and leaves through the main dialog's Exit while the
// sphere's jobs may still run.
TEST_F(SphereHostingTest, ExitWithTheSphereOpenEndsCleanly) {
    std::ostringstream errors;
    platform::script::Runner runner("click Tintara 1030\n"
                                    "wait\n"
                                    "key pageup\n"
                                    "key up\n"
                                    "key pagedown\n"
                                    "click Tintara 1\n",
                                    driver_, errors);
    runner.Install();
    char name[] = "sphere_hosting_test";
    char* argv[] = {name, nullptr};
    const int code = AfxWinMain(1, argv);
    runner.ProgramEnded();
    runner.Uninstall();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(runner.Status(), 0) << runner.Error();
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    EXPECT_TRUE(platform::WaitForWorkers(10000));
    EXPECT_EQ(platform::RunningWorkerCount(), 0);
    // TearDown: no window left to own anything, and no GDI object.
    EXPECT_EQ(afx::PermanentWindowCount(), 0u);
}

// However the sphere dialog is closed, the focus comes back to "Show
// Sphere", which is enabled again by then: one Enter opens the sphere again.
TEST_F(SphereHostingTest, FocusReturnsToShowSphereWhenTheSphereCloses) {
    const char* closings[] = {"key escape", "key alt+c", "key enter", "key alt+f4"};
    OpenMain();
    for (const char* closing : closings) {
        SCOPED_TRACE(closing);
        Do("key alt+s");
        Wait();
        ASSERT_TRUE(SphereShown());
        EXPECT_EQ(::GetActiveWindow(), Sphere().m_hWnd);
        Do(closing);
        Wait();
        EXPECT_FALSE(SphereShown());
        EXPECT_TRUE(ShowButtonEnabled());
        EXPECT_EQ(::GetFocus(), main_->m_showSphereButton.m_hWnd);
        EXPECT_EQ(main_->SendMessage(DM_GETDEFID, 0, 0) & 0xFFFF, IDC_SHOW_SPHERE);
    }
    // From the first control: Tab, Enter (the sphere opens), Escape (it
    // closes), Tab: the focus is on a control all along.
    ::SetFocus(::GetDlgItem(main_->m_hWnd, IDC_MODEL_TABS));
    Do("key tab");
    Do("key enter");
    Wait();
    ASSERT_TRUE(SphereShown());
    Do("key escape");
    Wait();
    Do("key tab");
    Wait();
    EXPECT_NE(::GetFocus(), nullptr);
    EXPECT_EQ(::GetParent(::GetFocus()), main_->m_hWnd);
}

// Ctrl+Tab and Ctrl+Page Down move to the next model tab from any control of
// the main dialog, Ctrl+Shift+Tab and Ctrl+Page Up to the previous one; the
// dialog follows as it does a click on the tab.
TEST_F(SphereHostingTest, CtrlTabSwitchesTheModelTab) {
    OpenMain();
    HWND tabs = ::GetDlgItem(main_->m_hWnd, IDC_MODEL_TABS);
    HWND radio = ::GetDlgItem(main_->m_hWnd, IDC_CHANNEL0);
    ::SetFocus(::GetDlgItem(main_->m_hWnd, IDC_ABSOLUTE));
    const struct {
        const char* key;
        int selection;
        const char* label;
    } steps[] = {
        {"key ctrl+tab", 1, "C -  &Cyan"},       {"key ctrl+pagedown", 2, nullptr},
        {"key ctrl+shift+tab", 1, "C -  &Cyan"}, {"key ctrl+pageup", 0, "R -  &Red"},
        {"key ctrl+shift+tab", kModelCount - 1, nullptr}, // round to the last tab
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        Do(step.key);
        Wait();
        EXPECT_EQ(::SendMessage(tabs, TCM_GETCURSEL, 0, 0), step.selection);
        if (step.label) {
            char text[64] = "";
            ::GetWindowText(radio, text, sizeof text);
            EXPECT_STREQ(text, step.label);
        }
        EXPECT_EQ(::GetFocus(), ::GetDlgItem(main_->m_hWnd, IDC_ABSOLUTE));
    }
}

} // namespace
