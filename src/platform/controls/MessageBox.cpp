/*
 * Shows a message box as a modal dialog laid out at run time. MessageBoxDialog turns the type
 * flags into a BoxSpec, records the box and runs the dialog with a pointer to that spec. BoxProc
 * receives it in WM_INITDIALOG, has Build create, size and place everything, and later turns
 * WM_COMMAND into the identifier that ends the dialog and becomes the return value. The
 * auto-answer mode is kept between boxes and read as each one opens.
 */
#include "platform/controls/MessageBox.h"

#include "platform/core/NonClient.h"

#include "platform/controls/Dialog.h"
#include "platform/controls/Register.h"
#include "platform/core/Metrics.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Resources.h"

#include <algorithm>
#include <string>
#include <vector>

namespace platform::controls {
namespace {

constexpr int kMargin = 12;
constexpr int kButtonW = 75, kButtonH = 23, kButtonGap = 6;
constexpr int kMaxTextW = 320;

AutoAnswer g_autoAnswer = AutoAnswer::WhenOffscreen;

bool Answers() {
    return g_autoAnswer == AutoAnswer::On ||
           (g_autoAnswer == AutoAnswer::WhenOffscreen && display::OffscreenBackendActive());
}

// MessageBoxDialog fills this by position, so the field order matters. The button labels are
// string literals and need no owner.
struct BoxSpec {
    std::string text;
    UINT type = MB_OK;
    std::vector<std::pair<int, const char*>> buttons;
    const char* icon = nullptr;
};

UINT Kind(UINT type) {
    return type & 0xF;
}

// Never empty: a kind without a case here gets OK alone, so BoxProc can take buttons.front(). The
// first entry becomes the default button.
std::vector<std::pair<int, const char*>> ButtonsOf(UINT type) {
    switch (Kind(type)) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    default:
        return {{IDOK, "OK"}};
    }
}

const char* IconOf(UINT type) {
    switch (type & 0xF0) {
    case MB_ICONERROR:
        return IDI_ERROR;
    case MB_ICONWARNING:
        return IDI_WARNING;
    case MB_ICONINFORMATION:
        return IDI_INFORMATION;
    default:
        return nullptr;
    }
}

// Wraps at kMaxTextW and lets DT_CALCRECT fit rc to the text. This measures in DEFAULT_GUI_FONT
// while Build gives the label the box's own font, so the two must agree for the text to fit.
SIZE MeasureText(const std::string& text) {
    HDC hdc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
    RECT rc{0, 0, kMaxTextW, 0};
    DrawText(hdc, text.c_str(), -1, &rc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(hdc, old);
    ReleaseDC(nullptr, hdc);
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

// Makes the controls and sizes and places the box.
void Build(HWND box, const BoxSpec& spec) {
    HFONT font = HFONT(SendMessage(box, WM_GETFONT, 0, 0));
    SIZE text = MeasureText(spec.text);
    int textX = kMargin, contentH = text.cy;
    if (spec.icon) {
        HWND icon = CreateWindowEx(0, WC_STATIC, "", WS_CHILD | WS_VISIBLE | SS_ICON, kMargin,
                                   kMargin, 32, 32, box, -1, nullptr);
        SendMessage(icon, STM_SETICON, WPARAM(LoadIcon(nullptr, spec.icon)), 0);
        textX += 32 + kMargin;
        contentH = std::max<int>(contentH, 32);
    }
    // Centres the text against the icon: text 13 high beside an icon gives contentH 32 and textY
    // 12 + 9 = 21. Text taller than the icon starts at the margin.
    int textY = kMargin + (contentH - text.cy) / 2;
    HWND label = CreateWindowEx(0, WC_STATIC, spec.text.c_str(),
                                WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, textX, textY,
                                text.cx + 1, text.cy, box, 0xFFFF, nullptr);
    SendMessage(label, WM_SETFONT, WPARAM(font), FALSE);
    int n = int(spec.buttons.size());
    int buttonsW = n * kButtonW + (n - 1) * kButtonGap;
    // The wider of the text row and the button row decides. Text 50 wide with no icon needs 74,
    // but two buttons need 156 + 24 = 180, so width is 180 and the first button starts at x = 12.
    int width = std::max(textX + text.cx + kMargin, buttonsW + 2 * kMargin);
    int buttonsY = kMargin + contentH + kMargin;
    int height = buttonsY + kButtonH + kMargin;
    int x = (width - buttonsW) / 2;
    for (int i = 0; i < n; ++i) {
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                      (i == 0 ? BS_DEFPUSHBUTTON | WS_GROUP : BS_PUSHBUTTON);
        HWND b =
            CreateWindowEx(0, WC_BUTTON, spec.buttons[std::size_t(i)].second, style, x, buttonsY,
                           kButtonW, kButtonH, box, spec.buttons[std::size_t(i)].first, nullptr);
        SendMessage(b, WM_SETFONT, WPARAM(font), FALSE);
        x += kButtonW + kButtonGap;
    }
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    HWND owner = GetWindow(box, GW_OWNER);
    if (owner)
        GetWindowRect(owner, &area);
    // width x height is the client area; the window adds its frame and caption.
    RECT frame = platform::core::FrameInsets(DWORD(GetWindowLong(box, GWL_STYLE)),
                                             DWORD(GetWindowLong(box, GWL_EXSTYLE)));
    width += frame.left + frame.right;
    height += frame.top + frame.bottom;
    SetWindowPos(box, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR BoxProc(HWND box, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG: {
        const auto* spec = reinterpret_cast<const BoxSpec*>(lp);
        // Kept in the window because WM_COMMAND arrives without the spec and needs the button
        // kind.
        SetWindowLongPtr(box, DWLP_USER, std::intptr_t(spec->type));
        Build(box, *spec);
        // Posted, not sent, so that the answer is handled after initialisation and takes the same
        // path as a real click.
        if (Answers())
            PostMessage(box, WM_COMMAND, MAKEWPARAM(spec->buttons.front().first, BN_CLICKED), 0);
        return TRUE;
    }
    case WM_COMMAND: {
        if (HIWORD(wp) != BN_CLICKED)
            return FALSE;
        int id = LOWORD(wp);
        UINT kind = Kind(UINT(GetWindowLongPtr(box, DWLP_USER)));
        if (id == IDCANCEL && kind == MB_OK)
            id = IDOK; // Escape on a box with OK alone
        if (id == IDCANCEL && kind == MB_YESNO)
            return TRUE; // no way out but Yes or No
        EndDialog(box, id);
        return TRUE;
    }
    }
    return FALSE;
}

} // namespace

int MessageBoxDialog(HWND owner, const char* text, const char* caption, UINT type) {
    if (owner && !IsWindow(owner))
        return 0;
    RegisterControlClasses();
    // A local is enough here because the dialog call below returns only once the box has closed.
    BoxSpec spec{text ? text : "", type, ButtonsOf(type), IconOf(type)};
    display::RecordMessageBox(
        display::MessageBoxRecord{owner, spec.text, caption ? caption : "", type});
    res::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
    t.caption = caption ? caption : "";
    // Build replaces this size in WM_INITDIALOG, once the text has been measured.
    t.cx = 100;
    t.cy = 40;
    INT_PTR result = DialogBoxIndirectParam(nullptr, &t, owner, BoxProc, LPARAM(&spec));
    // A failed dialog gives 0, the same as a stale owner.
    return result < 0 ? 0 : int(result);
}

AutoAnswer SetMessageBoxAutoAnswer(AutoAnswer mode) {
    AutoAnswer old = g_autoAnswer;
    g_autoAnswer = mode;
    return old;
}

} // namespace platform::controls
