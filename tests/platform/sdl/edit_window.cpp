// A dialog with one text field on the SDL2 backend, for checking the field,
// the desktop's clipboard and keyboard layouts under a real X server
// (scripts/xvfb-edit-test.sh). The field starts with TEXT, all of it
// selected; Enter or Escape closes the dialog, and the field's text is then
// printed as one line "text: ..." on standard output.
//   edit_window [TEXT]
#include "platform/controls/Controls.h"
#include "platform/controls/Dialog.h"
#include "platform/controls/Register.h"
#include "platform/res/Resources.h"
#include "platform/res/Styles.h"
#include "platform/sdl/SdlBackend.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kField = 100;
std::string g_initial, g_final;

INT_PTR Proc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        SetDlgItemText(dlg, kField, g_initial.c_str());
        return TRUE; // the first tab stop, the field, takes the focus with its text selected
    }
    if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        char buf[1024] = {};
        GetDlgItemText(dlg, kField, buf, int(sizeof buf));
        g_final = buf;
        EndDialog(dlg, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

} // namespace

int main(int argc, char** argv) {
    g_initial = argc > 1 ? argv[1] : "";
    std::string error;
    platform::sdl::Options options;
    options.scale = 1;
    if (!platform::sdl::InstallSdlBackend(options, &error)) {
        std::fprintf(stderr, "edit_window: %s\n", error.c_str());
        return 1;
    }
    platform::controls::RegisterControlClasses();
    platform::res::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME | WS_VISIBLE;
    t.caption = "Edit Check";
    t.fontName = "MS Sans Serif";
    t.pointSize = 8;
    t.x = 20;
    t.y = 20;
    t.cx = 200;
    t.cy = 40;
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
    t.items = {
        {-1, "Static", "&Text:", 8, 10, 30, 8, kChild | SS_LEFT, 0},
        {kField, "Edit", "", 40, 8, 150, 14, kChild | ES_AUTOHSCROLL | WS_TABSTOP,
         WS_EX_CLIENTEDGE},
        {IDOK, "Button", "OK", 140, 24, 50, 14, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0},
    };
    DialogBoxIndirectParam(nullptr, &t, nullptr, Proc, 0);
    std::printf("text: %s\n", g_final.c_str());
    return 0;
}
