// The program's entry: options, the display, then the application object's
// modal main dialog, in a real window or driven by a script off-screen.
#include "Options.h"

#include "platform/base/Workers.h"
#include "platform/display/Display.h"
#include "platform/framework/Afx.h"
#include "platform/script/Driver.h"
#include "platform/script/Runner.h"
#include "platform/script/Script.h"
#if TINTARA_REAL_WINDOWS
#include "platform/sdl/SdlBackend.h"
#endif
#include "res/AppResources.h"
#include "ui/ExplorerApp.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

// The program's one application object.
CExplorerApp theApp;

namespace {

// The window class the desktop entry's StartupWMClass names.
constexpr const char* kWindowClass = "io.github.tintara.Tintara";

// Starts the window system's backend for real windows. Returns false (with
// the reason on standard error) when no display can be opened, or when the
// program was built without a backend.
bool StartWindowBackend(const Options& options) {
#if TINTARA_REAL_WINDOWS
    std::string error;
    platform::sdl::Options sdl;
    sdl.scale = options.scale;
    sdl.windowClass = kWindowClass;
    if (platform::sdl::InstallSdlBackend(sdl, &error))
        return true;
    std::cerr << "tintara: " << error << '\n';
    std::cerr << "tintara: no display to open a window on; "
                 "run a script off-screen with --headless [SCRIPT]\n";
#else
    (void)options;
    std::cerr << "tintara: this build is without real windows (SDL2 was missing: install "
                 "libsdl2-dev and build again); run a script off-screen with --headless "
                 "[SCRIPT]\n";
#endif
    return false;
}

bool ReadScript(const Options& options, std::string* text, std::string* error) {
    if (options.scriptFile.empty()) {
        *text = std::string(std::istreambuf_iterator<char>(std::cin), {});
        return true;
    }
    std::ifstream in(options.scriptFile, std::ios::binary);
    if (!in) {
        *error = "cannot read script '" + options.scriptFile + "': " + std::strerror(errno);
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    *text = all.str();
    return true;
}

// The name the script goes by in messages.
std::string ScriptName(const Options& options) {
    return options.scriptFile.empty() ? std::string("<stdin>") : options.scriptFile;
}

// Off-screen nobody sees a message box (each is answered at once), so every
// box shown is written to standard error when the process ends, however it
// ends: the fatal message ends it from inside the box's caller.
void ReportMessageBoxes() {
    for (const auto& box : platform::display::RecordedMessageBoxes())
        std::fprintf(stderr, "tintara: message box \"%s\": %s\n", box.caption.c_str(),
                     box.text.c_str());
    std::fflush(stderr);
}

// Carries out the script in the program's own loops: off-screen, or in the
// real windows with --script.
int RunScript(const Options& options, int argc, char** argv) {
    if (options.headless)
        std::atexit(ReportMessageBoxes);
    std::string text, error;
    if (!ReadScript(options, &text, &error)) {
        std::cerr << "tintara: " << error << '\n';
        return 1;
    }
    // A script that does not parse runs nothing: not even the dialog.
    const platform::script::ParseResult parsed = platform::script::ParseScript(text);
    if (!parsed.error.empty()) {
        std::cerr << "tintara: " << ScriptName(options) << ": " << parsed.error << '\n';
        return 1;
    }
    platform::script::Driver driver(std::cout);
    std::ostringstream scriptErrors;
    platform::script::Runner runner(text, driver, scriptErrors);
    runner.Install();
    AfxWinMain(argc, argv);
    runner.ProgramEnded(); // no-op when the script ended first
    runner.Uninstall();
    std::cout.flush();
    if (!runner.Error().empty())
        std::cerr << "tintara: " << ScriptName(options) << ": " << runner.Error() << '\n';
    return runner.Status();
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, &options, &error)) {
        std::cerr << "tintara: " << error << '\n';
        return 2;
    }
    if (options.help) {
        std::cout << UsageText("tintara");
        return 0;
    }
    if (options.version) {
        std::cout << kProgramVersion << '\n';
        return 0;
    }

    platform::display::SetDepth(options.depth);
    RegisterAppResources();

    int status;
    if (options.headless) {
        status = RunScript(options, argc, argv);
    } else if (!StartWindowBackend(options)) {
        return 1;
    } else if (options.script) {
        status = RunScript(options, argc, argv);
    } else {
        status = AfxWinMain(argc, argv);
    }
    // Jobs still running deliver nothing to the closed dialog; let them end
    // before the process does.
    platform::WaitForWorkers(10000);
    return status;
}
