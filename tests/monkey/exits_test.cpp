// Ending the program while it works: the main dialog closed in every way
// (Exit, Alt+F4, the close box, the system menu's Close, the end of the
// script, `quit`) in the middle of a drag, while plane, strip and sphere jobs
// run, and straight after a depth change. In this process, round after
// round: status 0, and no window, worker or GDI object left. As a child
// process: status 0 (under AddressSanitizer its leak check runs at exit),
// and a depth it cannot show set while jobs run ends it with one fatal box
// and status 1. EXIT_ROUNDS sets the rounds (each closes the program 15 to 18 times).
#include "Monkey.h"

#include "platform/base/Workers.h"
#include "platform/core/Pump.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/script/Driver.h"
#include "platform/script/Runner.h"
#include "res/AppResources.h"
#include "res/ResourceIds.h"
#include "support/TestWindows.h"
#include "ui/DisplayDepth.h"
#include "ui/ExplorerApp.h"
#include "ui/ExplorerDlg.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

CExplorerApp theApp;

namespace {

// What starts work and does not wait for it.
struct Starter {
    const char* name;
    const char* script;
};
constexpr Starter kStarters[] = {
    {"mid-drag", "press Tintara 1010 10 10\nmove Tintara 1010 100 90\nmove Tintara 1010 200 300\n"},
    {"jobs running", "click Tintara 1030\nclick Tintara 1010 120 200\nclick Tintara 1011 9 50\n"},
    {"depth change", "click Tintara 1030\nclick Tintara 1010 60 60\ndepth 8\n"},
};

// The ways of closing; the close box's point is found at run time (x < 0:
// no mouse can reach it).
std::vector<std::pair<std::string, std::string>> Ways(POINT closeBox) {
    std::vector<std::pair<std::string, std::string>> ways = {
        {"Exit", "click Tintara 1\n"},
        {"Alt+F4", "key alt+f4\n"},
        {"system menu Close", "key alt+space\nkey c\n"},
        {"end of the script", ""},
        {"quit", "quit\n"},
    };
    if (closeBox.x >= 0)
        ways.push_back({"close box", "click Tintara 0 " + std::to_string(closeBox.x) + " " +
                                         std::to_string(closeBox.y) + "\n"});
    return ways;
}

class Exits : public testsupport::WindowTest {
protected:
    void SetUp() override {
        static const bool registered = (RegisterAppResources(), true);
        (void)registered;
        platform::display::SetDepth(32);
        WindowTest::SetUp();
        platform::SetPreTranslateHook([](MSG& msg) { return theApp.PreTranslateMessage(&msg); });
        // A first run makes what the process keeps for good, and shows where
        // the close box lies.
        static const POINT closeBox = [this] {
            POINT found{-1, -1};
            platform::SetIdleHook([&found](long) {
                CWnd* w = theApp.m_pMainWnd;
                if (found.x >= 0 || !w || !w->m_hWnd)
                    return false;
                RECT wr{};
                ::GetWindowRect(w->m_hWnd, &wr);
                // Only where a mouse can reach it: the dialog's frame may
                // start above the screen.
                for (int y = std::max(int(wr.top), 0); y < wr.top + 40 && found.x < 0; ++y)
                    for (int x = wr.right - 1; x > wr.right - 60; --x)
                        if (::SendMessage(w->m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(x, y)) ==
                            HTCLOSE) {
                            found = {x, y};
                            ::ScreenToClient(w->m_hWnd, &found);
                            break;
                        }
                return false;
            });
            std::string error;
            RunProgram("wait\n", &error);
            platform::SetIdleHook({});
            platform::WaitForWorkers(10000);
            platform::PumpUntilIdle();
            return found;
        }();
        closeBox_ = closeBox;
        platform::WaitForWorkers(10000);
        platform::PumpUntilIdle();
        gdiBaseline_ = GdiLiveTotal();
    }
    void TearDown() override {
        platform::SetPreTranslateHook({});
        WindowTest::TearDown();
        platform::display::SetDepth(32);
    }

    // Runs the program with the script as the executable does; its status.
    int RunProgram(const std::string& script, std::string* error) {
        std::ostringstream out, err;
        platform::script::Driver driver(out);
        platform::script::Runner runner(script, driver, err);
        runner.Install();
        g_lastDisplayDepth = -1;
        theApp.InitInstance();
        runner.ProgramEnded();
        runner.Uninstall();
        *error = err.str();
        // The closed program's WM_QUIT.
        MSG m;
        while (::PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        return runner.Status();
    }

    POINT closeBox_{};
    int gdiBaseline_ = 0;
};

TEST_F(Exits, ClosingWhileTheProgramWorksEndsCleanlyEveryTime) {
    const char* env = std::getenv("EXIT_ROUNDS");
    const int rounds = env && *env ? std::atoi(env) : 3;
    for (int round = 0; round < rounds; ++round)
        for (const Starter& s : kStarters)
            for (const auto& [way, close] : Ways(closeBox_)) {
                SCOPED_TRACE(std::string(s.name) + ", " + way + ", round " + std::to_string(round));
                std::string error;
                ASSERT_EQ(RunProgram(std::string(s.script) + close, &error), 0) << error;
                // The program is gone; what it started ends on its own.
                EXPECT_EQ(monkey::LiveWindowCount(), 0);
                ASSERT_TRUE(platform::WaitForWorkers(10000));
                platform::PumpUntilIdle();
                platform::display::SetDepth(32);
                ASSERT_EQ(GdiLiveTotal(), gdiBaseline_) << "GDI objects left behind";
                ASSERT_EQ(monkey::LiveWindowCount(), 0);
            }
}

#ifdef TINTARA_EXE
// The executable ends with status 0 whichever way it is closed while it
// works; built with AddressSanitizer, its leak check at exit finds nothing
// (a leak would make the status non-zero).
TEST(ExitsAsAProcess, ClosingWhileTheProgramWorksEndsWithStatusZero) {
    char dir[] = "/tmp/tintara_exits_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string script = std::string(dir) + "/script";
    for (const Starter& s : kStarters)
        for (const char* close : {"click Tintara 1\n", "key alt+f4\n", "", "quit\n"}) {
            SCOPED_TRACE(std::string(s.name) + " / " + close);
            std::ofstream(script) << s.script << close;
            const std::string command = std::string("'") + TINTARA_EXE + "' --headless '" + script +
                                        "' >/dev/null 2>'" + dir + "/err' </dev/null";
            const int raw = std::system(command.c_str());
            std::ifstream errIn(std::string(dir) + "/err");
            std::ostringstream err;
            err << errIn.rdbuf();
            EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << err.str();
        }
    std::system((std::string("rm -rf '") + dir + "'").c_str());
}

// A depth the program cannot show, set while plane, strip and sphere jobs
// run: the user-interface thread and the workers all meet it, in a race, and
// the process ends once, with the one fatal box (the only thing on standard
// error: no second box, no script error, no sanitizer report) and status 1.
// Each starter runs twice, at two such depths.
TEST(ExitsAsAProcess, AnUnsupportedDepthWhileJobsRunShowsOneFatalBoxAndEndsWithStatusOne) {
    const Starter starters[] = {
        kStarters[0],
        {"just after a pick", "click Tintara 1010 120 200\nclick Tintara 1011 9 50\n"},
        // The sphere dialog covers the top of the strip: clicked below it.
        {"with the sphere shown",
         "click Tintara 1030\nwait\nclick Tintara 1010 60 60\nclick Tintara 1011 9 350\n"},
    };
    const std::string expected =
        "tintara: message box \"Fatal Error\": This program cannot support the currentdisplay "
        "settings. Please change the color depth to 8, 15, 16, 24, or 32 bitsand try again.\n";
    char dir[] = "/tmp/tintara_depth_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string script = std::string(dir) + "/script";
    for (int round = 0; round < 2; ++round)
        for (const Starter& s : starters) {
            const char* depth = round % 2 ? "4" : "12";
            SCOPED_TRACE(std::string(s.name) + ", depth " + depth + ", round " +
                         std::to_string(round));
            // Jobs started after the change meet it too, if the process
            // still runs by then.
            std::ofstream(script) << s.script << "depth " << depth
                                  << "\nmove Tintara 1010 150 150\nwait\nclick Tintara 1\n";
            // Under the leak checker, its note of the suppressions it used
            // (no report) is left out.
            const std::string command =
                std::string(
                    "LSAN_OPTIONS=\"${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0\" '") +
                TINTARA_EXE + "' --headless '" + script + "' >/dev/null 2>'" + dir +
                "/err' </dev/null";
            const int raw = std::system(command.c_str());
            std::ifstream errIn(std::string(dir) + "/err");
            std::ostringstream err;
            err << errIn.rdbuf();
            EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << raw << "\n" << err.str();
            EXPECT_EQ(err.str(), expected);
        }
    std::system((std::string("rm -rf '") + dir + "'").c_str());
}
#endif

} // namespace
