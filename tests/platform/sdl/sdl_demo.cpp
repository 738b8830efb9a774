// A window with a button on the SDL2 backend, for looking at the backend by
// hand and under Xvfb: pressing the button opens a message box; closing the
// window ends the program with status 0.
//   sdl_demo [SCALE]
#include "platform/controls/Controls.h"
#include "platform/controls/Register.h"
#include "platform/core/Window.h"
#include "platform/core/WindowMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Resources.h"
#include "platform/res/Styles.h"
#include "platform/sdl/SdlBackend.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Runs an ordinary message loop over one top-level window and its button. The button's click comes
// back to this procedure as WM_COMMAND with id 1, the id given when main creates it. Closing the
// window leads through the default handling to WM_DESTROY, which posts the quit message that ends
// main's loop and supplies the exit status.
LRESULT DemoProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND:
        if (LOWORD(wParam) == 1)
            MessageBox(hwnd, "The button was pressed.", "Demo", MB_OK | MB_ICONINFORMATION);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    // Both a missing argument and one that is not a number give 0.
    int scale = argc > 1 ? std::atoi(argv[1]) : 0;
    platform::sdl::Options options;
    options.scale = scale;
    if (!platform::sdl::InstallSdlBackend(options, &error)) {
        std::fprintf(stderr, "sdl_demo: %s\n", error.c_str());
        return 2;
    }
    platform::controls::RegisterControlClasses();
    WNDCLASS wc{};
    wc.lpfnWndProc = DemoProc;
    wc.lpszClassName = "SdlDemo";
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A system colour index plus one is the Windows convention for a class brush; the one keeps
    // index 0 distinct from no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClass(&wc);
    // Created without WS_VISIBLE, so it first appears complete with button and icon.
    HWND top = CreateWindowEx(0, "SdlDemo", "SDL demo",
                              WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 40, 40, 240, 140,
                              nullptr, 0, nullptr);
    CreateWindowEx(0, WC_BUTTON, "Press", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 70,
                   40, 90, 26, top, 1, nullptr);
    SendMessage(top, WM_SETICON, ICON_BIG,
                reinterpret_cast<LPARAM>(LoadIcon(nullptr, IDI_APPLICATION)));
    ShowWindow(top, SW_SHOW);
    MSG m;
    // GetMessage returns 0 for the quit message and -1 on an error; the comparison stops on both.
    while (GetMessage(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return int(m.wParam);
}
