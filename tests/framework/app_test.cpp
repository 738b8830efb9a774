// CWinApp and the program's entry, with this program's one application
// object.
#include "platform/framework/Afx.h"

#include "support/TestWindows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// wParam picks how the run ends: nonzero posts a quit with lParam as the exit code, zero destroys
// the window.
constexpr UINT UM_FINISH = WM_USER + 1;
constexpr UINT UM_EATEN = WM_USER + 2;

// Ordered log shared by the window and application hooks. Tests compare it whole, so it has to be
// emptied before each scenario: RunEntry does that itself, while the help test clears it by hand.
std::vector<std::string> g_calls;

// The main window: answers help like the explorer's main window does, by
// default processing only, and records that it was asked.
class CMainWnd : public CWnd {
public:
    bool eatPosted = false;

    void WinHelp(DWORD_PTR dwData, UINT nCmd) override {
        g_calls.push_back("WinHelp " + std::to_string(dwData) + " " + std::to_string(nCmd));
        Default();
    }
    // TRUE tells the message pump that the message is used up, so it is not dispatched and OnEaten
    // stays out of the log.
    BOOL PreTranslateMessage(MSG* pMsg) override { return eatPosted && pMsg->message == UM_EATEN; }

protected:
    afx_msg LRESULT OnFinish(WPARAM wParam, LPARAM lParam) {
        g_calls.push_back("OnFinish");
        // With wParam 1 and lParam 7 the pump ends with exit code 7. With wParam 0 the loop ends
        // because the main window goes away, and the exit code is 0.
        if (wParam)
            PostQuitMessage(int(lParam));
        else
            DestroyWindow();
        return 0;
    }
    afx_msg LRESULT OnEaten(WPARAM, LPARAM) {
        g_calls.push_back("OnEaten");
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMainWnd, CWnd)
ON_MESSAGE(UM_FINISH, OnFinish)
ON_MESSAGE(UM_EATEN, OnEaten)
END_MESSAGE_MAP()

// A main window that answers the help command itself.
class COwnHelpWnd : public CMainWnd {
protected:
    afx_msg void OnOwnHelp() { g_calls.push_back("OnOwnHelp"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COwnHelpWnd, CMainWnd)
ON_COMMAND(ID_HELP, OnOwnHelp)
END_MESSAGE_MAP()

enum class Plan { Refuse, RefuseWithWindow, RunUntilDestroyed, RunUntilQuit, RunPreTranslated };

class CTestApp : public CWinApp {
public:
    Plan plan = Plan::Refuse;
    // Owned by the application object: created in InitInstance, deleted and nulled in
    // ExitInstance, so that theApp can be run again.
    CMainWnd* window = nullptr;
    int argcSeen = -1;
    std::string optionSeen;

    BOOL InitInstance() override {
        argcSeen = m_argc;
        optionSeen = m_argc > 1 ? m_argv[1] : "";
        g_calls.push_back("InitInstance");
        Enable3dControlsStatic();
        if (plan == Plan::Refuse)
            return FALSE;
        window = new CMainWnd;
        window->CreateEx(0, nullptr, "main", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, 0);
        // Set before the switch, so that the refusing plan also leaves the framework a main window
        // to destroy.
        m_pMainWnd = window;
        switch (plan) {
        case Plan::RefuseWithWindow:
            return FALSE;
        case Plan::RunUntilDestroyed:
            // Posted rather than sent: the message waits in the queue until the pump runs. Sent,
            // it would destroy the window before InitInstance returned.
            window->PostMessage(UM_FINISH, 0, 0);
            break;
        case Plan::RunUntilQuit:
            window->PostMessage(UM_FINISH, 1, 7);
            break;
        case Plan::RunPreTranslated:
            window->eatPosted = true;
            window->PostMessage(UM_EATEN);
            window->PostMessage(UM_FINISH, 1, 0);
            break;
        default:
            break;
        }
        return TRUE;
    }
    int ExitInstance() override {
        g_calls.push_back("ExitInstance");
        delete window;
        window = nullptr;
        return CWinApp::ExitInstance();
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CTestApp theApp;

// Runs the program entry in the calling process. theApp is reused between runs, so the plan has to
// be set before AfxWinMain, where InitInstance reads it. The count 2 leaves out the closing null
// of argv.
int RunEntry(Plan plan) {
    theApp.plan = plan;
    g_calls.clear();
    char arg0[] = "/opt/somewhere/tintara";
    char arg1[] = "--headless";
    char* argv[] = {arg0, arg1, nullptr};
    return AfxWinMain(2, argv);
}

class AppTest : public testsupport::WindowTest {
protected:
    void TearDown() override {
        // theApp outlives each fixture, so a pointer left here would carry over into the next
        // test.
        theApp.m_pMainWnd = nullptr;
        WindowTest::TearDown();
        EXPECT_EQ(afx::PermanentWindowCount(), 0u);
    }
};

TEST_F(AppTest, TheApplicationObjectIsNamedAfterTheExecutable) {
    EXPECT_EQ(AfxGetApp(), &theApp);
    EXPECT_STREQ(theApp.m_pszAppName, "framework_app_test");
}

TEST_F(AppTest, RefusedInitInstanceEndsTheProgramWithStatusZero) {
    // The block runs in a child process, so std::exit ends just that process, and its log reaches
    // the parent through stderr, where the pattern is matched.
    EXPECT_EXIT(
        {
            theApp.plan = Plan::Refuse;
            int code = RunEntry(Plan::Refuse);
            std::fprintf(stderr, "%s %s\n", g_calls.front().c_str(), g_calls.back().c_str());
            std::exit(code);
        },
        ::testing::ExitedWithCode(0), "InitInstance ExitInstance");

    EXPECT_EQ(RunEntry(Plan::RefuseWithWindow), 0);
    EXPECT_EQ(theApp.argcSeen, 2);
    EXPECT_EQ(theApp.optionSeen, "--headless");
    EXPECT_EQ(AfxGetMainWnd(), nullptr) << "the refused main window was destroyed";
    EXPECT_EQ(g_calls, (std::vector<std::string>{"InitInstance", "ExitInstance"}));
}

TEST_F(AppTest, RunPumpsUntilTheMainWindowIsGoneOrQuit) {
    EXPECT_EQ(RunEntry(Plan::RunUntilDestroyed), 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"InitInstance", "OnFinish", "ExitInstance"}));
    EXPECT_EQ(AfxGetMainWnd(), nullptr);

    EXPECT_EQ(RunEntry(Plan::RunUntilQuit), 7);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"InitInstance", "OnFinish", "ExitInstance"}));

    // PreTranslateMessage of the window a message is for sees it first.
    EXPECT_EQ(RunEntry(Plan::RunPreTranslated), 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"InitInstance", "OnFinish", "ExitInstance"}));
}

TEST_F(AppTest, HelpCommandReachesTheMainWindowsWinHelp) {
    CMainWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, 0));
    theApp.m_pMainWnd = &main;
    g_calls.clear();

    // From a menu or accelerator, and from a Help push button of a child.
    main.SendMessage(WM_COMMAND, MAKEWPARAM(ID_HELP, 0), 0);
    // A high word of 1 marks an accelerator, 0 a menu item; both come with a zero lParam.
    main.SendMessage(WM_COMMAND, MAKEWPARAM(ID_HELP, 1), 0);
    HWND button = testsupport::MakeChild(main.m_hWnd, int(ID_HELP), {0, 0, 5, 5});
    main.SendMessage(WM_COMMAND, MAKEWPARAM(ID_HELP, 0), LPARAM(button));
    // A control notification with another code is no command.
    main.SendMessage(WM_COMMAND, MAKEWPARAM(ID_HELP, 5), LPARAM(button));
    // Four sends, three lines: code 5 is not a button click, which has code 0.
    EXPECT_EQ(g_calls, (std::vector<std::string>(3, "WinHelp 0 1")));

    // A window that maps the command itself answers it first.
    COwnHelpWnd own;
    ASSERT_TRUE(own.CreateEx(0, nullptr, "own", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, 0));
    g_calls.clear();
    own.SendMessage(WM_COMMAND, MAKEWPARAM(ID_HELP, 0), 0);
    // The main window is still registered here, so a command that fell through to the application
    // would have added a WinHelp line.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"OnOwnHelp"}));

    // Without a main window the command is simply handled by nobody else.
    theApp.m_pMainWnd = nullptr;
    g_calls.clear();
    main.SendMessage(WM_COMMAND, MAKEWPARAM(ID_HELP, 0), 0);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(AppTest, DestroyingTheMainWindowObjectClearsTheMainWindow) {
    {
        // The inner scope ends the object's life while m_pMainWnd still points at it; without the
        // clearing, that pointer would dangle.
        CWnd main;
        ASSERT_TRUE(main.CreateEx(0, nullptr, "m", WS_POPUP, 0, 0, 5, 5, nullptr, 0));
        theApp.m_pMainWnd = &main;
    }
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

} // namespace
