/*
 * Draws a text or icon window from its style bits, its window text and the font and icon kept in
 * StaticState. StaticProc obtains that state through WindowState and passes messages to
 * StaticMessage, which picks a handler or falls back to DefWindowProc. Changes store a value and
 * invalidate; the drawing is left to OnPaint, which reads the style, text and enabled state afresh
 * each time.
 */
#include "platform/controls/Static.h"

#include "platform/controls/Register.h"
#include "platform/controls/WindowState.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Resources.h"

#include <cstdlib>
#include <string>

namespace platform::controls {
namespace {

struct StaticState {
    HWND hwnd = nullptr;
    HFONT font = nullptr;
    HICON icon = nullptr;

    DWORD Style() const { return DWORD(GetWindowLong(hwnd, GWL_STYLE)); }
    DWORD Type() const { return Style() & SS_TYPEMASK; }
    void Redraw() const { InvalidateRect(hwnd, nullptr, TRUE); }

    LRESULT OnCreate(const CREATESTRUCT* cs) {
        if (Type() != SS_ICON || !cs->lpszName || !*cs->lpszName)
            return 0;
        const char* name = cs->lpszName;
        HICON loaded = nullptr;
        // Only a number after # is looked up: "#128" gives atoi("128") = 128 as the resource id. A
        // name of another form leaves the window without an icon.
        if (name[0] == '#')
            loaded = LoadIcon(res::AppInstance(), MAKEINTRESOURCE(std::atoi(name + 1)));
        if (loaded)
            OnSetIcon(loaded);
        return 0;
    }
    LRESULT OnSetIcon(HICON next) {
        // The previous handle goes back to the sender and is not destroyed here. A null icon
        // clears the picture and leaves the window size alone.
        HICON old = icon;
        icon = next;
        if (Type() == SS_ICON && icon)
            SetWindowPos(hwnd, nullptr, 0, 0, res::kIconSize, res::kIconSize,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Redraw();
        return LRESULT(old);
    }
    LRESULT OnSetFont(HFONT f, bool redraw) {
        font = f;
        if (redraw)
            Redraw();
        return 0;
    }
    LRESULT OnHitTest() const { return (Style() & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT; }
    LRESULT OnPaint();
};

LRESULT StaticState::OnPaint() {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (!hdc)
        return 0;
    RECT rc;
    GetClientRect(hwnd, &rc);
    HFONT oldFont =
        HFONT(SelectObject(hdc, font ? HGDIOBJ(font) : GetStockObject(DEFAULT_GUI_FONT)));
    // Set before the parent is asked, so that colours it puts into hdc while answering
    // WM_CTLCOLORSTATIC replace these defaults.
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
    HWND parent = GetParent(hwnd);
    HBRUSH brush = parent
                       ? HBRUSH(SendMessage(parent, WM_CTLCOLORSTATIC, WPARAM(hdc), LPARAM(hwnd)))
                       : nullptr;
    FillRect(hdc, &rc, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
    // Comes after the parent's answer, so that text is drawn over the filled background whatever
    // mode the parent left.
    SetBkMode(hdc, TRANSPARENT);
    if (Type() == SS_ICON) {
        if (icon)
            DrawIcon(hdc, 0, 0, icon);
    } else {
        int n = GetWindowTextLength(hwnd);
        // One extra byte holds the terminating zero that GetWindowText writes; the resize drops it
        // again.
        std::string text(std::size_t(n) + 1, '\0');
        GetWindowText(hwnd, text.data(), n + 1);
        text.resize(std::size_t(n));
        UINT format = DT_WORDBREAK | (Type() == SS_CENTER ? UINT(DT_CENTER) : 0u) |
                      (Type() == SS_RIGHT ? UINT(DT_RIGHT) : 0u) |
                      ((Style() & SS_NOPREFIX) ? UINT(DT_NOPREFIX) : 0u);
        if (IsWindowEnabled(hwnd)) {
            DrawText(hdc, text.c_str(), -1, &rc, format);
        } else {
            DrawState(hdc, nullptr, nullptr, LPARAM(text.c_str()), 0, rc.left, rc.top,
                      rc.right - rc.left, rc.bottom - rc.top,
                      ((Style() & SS_NOPREFIX) ? DST_TEXT : DST_PREFIXTEXT) | DSS_DISABLED);
        }
    }
    SelectObject(hdc, oldFont);
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT StaticMessage(StaticState* s, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE:
        return s->OnCreate(reinterpret_cast<const CREATESTRUCT*>(lp));
    case WM_PAINT:
        return s->OnPaint();
    case WM_ERASEBKGND:
        // OnPaint fills the whole client area itself, so erasing first would only add flicker.
        return 1;
    case WM_NCHITTEST:
        return s->OnHitTest();
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_ENABLE:
        s->Redraw();
        return 0;
    case WM_SETFONT:
        return s->OnSetFont(HFONT(wp), lp != 0);
    case WM_GETFONT:
        return LRESULT(s->font);
    case WM_SETTEXT:
        // Invalidating only marks the window; the paint comes later, when DefWindowProc has stored
        // the new text.
        s->Redraw();
        return DefWindowProc(hwnd, msg, wp, lp);
    case STM_SETICON:
        return s->OnSetIcon(HICON(wp));
    case STM_GETICON:
        return LRESULT(s->icon);
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

} // namespace

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return WindowState<StaticState>::Dispatch(
        hwnd, msg, wp, lp, [&](StaticState& s) { return StaticMessage(&s, hwnd, msg, wp, lp); });
}

} // namespace platform::controls
