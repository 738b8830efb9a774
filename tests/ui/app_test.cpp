// The program itself, run as a child process: how it ends (status, what it
// printed) for scripts that close it in every way, leave it open, or fail.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

struct Result {
    int status = -1;
    std::string out, err;
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Runs the program with the arguments (shell words, which may redirect
// standard input; otherwise it is empty); the script, when given, is written
// to a file named by $SCRIPT. No display is passed on, so no real window
// opens whatever the environment.
Result RunProgram(const std::string& args, const std::string* script = nullptr) {
    char dir[] = "/tmp/tintara_app_test_XXXXXX";
    if (!mkdtemp(dir))
        return {};
    const std::string base = dir;
    if (script)
        std::ofstream(base + "/script") << *script;
    const std::string command = "cd '" + base + "' && export SCRIPT='" + base + "/script' && unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER && '" +
                                TINTARA_EXE + "' " + args + " >'" + base + "/out' 2>'" + base +
                                "/err'" +
                                (args.find('<') == std::string::npos ? " </dev/null" : "");
    Result r;
    const int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(base + "/out");
    r.err = Slurp(base + "/err");
    std::system(("rm -rf '" + base + "'").c_str());
    return r;
}

Result RunScript(const std::string& script) {
    return RunProgram("--headless \"$SCRIPT\"", &script);
}

// Each way of closing ends the program with status 0 before the script's
// last line (a dump) runs; the others leave the dialog open.
TEST(App, ClosingEndsTheProgramAndOtherKeysDoNot) {
    struct Case {
        const char* name;
        const char* script;
        bool closes;
    } cases[] = {
        {"Exit button", "click Tintara 1\n", true},
        {"Alt+F4", "key alt+f4\n", true},
        {"system menu Close", "key alt+space\nkey c\n", true},
        {"with the sphere dialog open", "click Tintara 1030\nwait\nclick Tintara 1\n", true},
        {"during a drag on the plane",
         "press Tintara 1010 10 10\nmove Tintara 1010 100 90\nmove Tintara 1010 200 300\n"
         "key alt+f4\n",
         true},
        {"Escape", "key escape\n", false},
        {"F1", "key f1\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = RunScript(std::string("wait\n") + c.script + "wait\ndump Tintara\n");
        EXPECT_EQ(r.status, 0) << r.err;
        // No message of the program (a sanitizer's summary may be there).
        EXPECT_EQ(r.err.find("tintara:"), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("\"top\": \"Tintara\"") != std::string::npos, !c.closes) << r.out;
    }
}

TEST(App, AboutBoxOpensFromTheSystemMenuAndClosesWithOk) {
    const Result r = RunScript("key alt+space\nkey up\nkey enter\nwait\n"
                               "dump \"About Pigmenta\"\n"
                               "click \"About Pigmenta\" 1\nwait\n"
                               "dump\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // Opened: its OK button has the focus. Closed: the second dump shows
    // only the main dialog's windows.
    EXPECT_NE(r.out.find("\"focused\": true, \"id\": 1, \"rect\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Tintara Version 1.0"), std::string::npos);
    const std::size_t second = r.out.find("\"top\": \"Tintara\"");
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(r.out.find("About Pigmenta", second), std::string::npos);
}

TEST(App, BadInputEndsWithAClearMessageAndAFailureStatus) {
    struct Case {
        const char* name;
        std::string args;
        const char* script; // null: none written
        int status;
        const char* message;
    } cases[] = {
        {"unknown command", "--headless \"$SCRIPT\"", "wait\nfrobnicate\n", 1,
         "line 2: unknown command"},
        {"missing window", "--headless \"$SCRIPT\"", "wait\nclick Nowhere 1\n", 1, "line 2: "},
        {"missing control", "--headless \"$SCRIPT\"", "wait\nwait\nclick Tintara 4242\n", 1,
         "line 3: "},
        {"point off the screen", "--headless \"$SCRIPT\"", "move Tintara 1010 99999 5\n", 1,
         "line 1: "},
        {"missing file", "--headless /nonexistent/tour.script", nullptr, 1,
         "cannot read script '/nonexistent/tour.script'"},
        {"unsupported depth", "--depth 12", nullptr, 2, "unsupported depth '12'"},
        {"bad scale", "--scale 0", nullptr, 2, "bad scale '0'"},
        {"unknown option", "--frob", nullptr, 2, "unknown option '--frob'"},
        {"no display for a window", "", nullptr, 1, "no display"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string script = c.script ? c.script : "";
        const Result r = RunProgram(c.args, c.script ? &script : nullptr);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST(App, VersionHelpAndScriptFromStandardInput) {
    Result r = RunProgram("--version");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Tintara 1.0\n");
    r = RunProgram("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--headless [SCRIPT]"), std::string::npos);
    // A script on standard input, at another depth.
    const std::string script = "wait\ndump Tintara\n";
    r = RunProgram("--depth 8 --headless <\"$SCRIPT\"", &script);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"top\": \"Tintara\""), std::string::npos);
}

} // namespace
