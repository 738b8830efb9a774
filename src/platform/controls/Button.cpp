/*
 * Turns the messages of a button window into state changes, painting and clicks. ButtonProc hands
 * each message, with the window's ButtonState, to ButtonMessage, which routes it to one handler or
 * to DefWindowProc. Mouse and key input passes through the PressTracker, and Track turns its
 * results into a repaint and, when a press fires, a Click. The button's type is not stored: kind()
 * and Style() read the window style afresh, so a style change takes effect on the next call.
 * Painting runs from OnPaint through one of three Paint functions to ClassicPainter and DrawLabel.
 */
#include "platform/controls/Button.h"

#include "platform/base/Rect.h"
#include "platform/controls/ClassicPainter.h"
#include "platform/controls/PressTracker.h"
#include "platform/controls/Register.h"
#include "platform/controls/WindowState.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Styles.h"

#include <string>

namespace platform::controls {
namespace {

enum class Kind { Push, Check, Radio, Group };

// Flag bits outside BS_TYPEMASK are ignored. A type without a case here, BS_PUSHBUTTON and
// BS_DEFPUSHBUTTON among them, counts as a push button.
Kind KindOf(DWORD style) {
    switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
        return Kind::Check;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return Kind::Radio;
    case BS_GROUPBOX:
        return Kind::Group;
    default:
        return Kind::Push;
    }
}

// GetWindowText also writes a terminating null, so the buffer is one character longer than the
// text and is cut back afterwards: "OK" gives n = 2, a buffer of 3 and a string of size 2.
std::string TextOf(HWND hwnd) {
    int n = GetWindowTextLength(hwnd);
    std::string s(std::size_t(n) + 1, '\0');
    GetWindowText(hwnd, s.data(), n + 1);
    s.resize(std::size_t(n));
    return s;
}

struct ButtonState {
    HWND hwnd = nullptr;
    UINT check = BST_UNCHECKED;
    bool focused = false;
    bool pushedLook = false; // BM_SETSTATE
    // Null means the stock GUI font. Only the handle is kept and nothing here deletes it, so the
    // sender of WM_SETFONT must keep the font alive while the button uses it.
    HFONT font = nullptr;
    PressTracker tracker;

    DWORD Style() const { return DWORD(GetWindowLong(hwnd, GWL_STYLE)); }
    Kind kind() const { return KindOf(Style()); }
    // The mouse can be left of or above the button during a captured drag. GET_X_LPARAM and
    // GET_Y_LPARAM keep the sign, so -1 stays -1 instead of becoming 65535.
    bool Inside(LPARAM lp) const {
        RECT rc;
        GetClientRect(hwnd, &rc);
        return platform::Contains(rc, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    }
    void Redraw() const { InvalidateRect(hwnd, nullptr, TRUE); }
    // The redraw must come before the click: Click runs the parent's WM_COMMAND handler, which may
    // destroy the button, so no member is used after it.
    LRESULT Track(PressTracker::Result r) {
        if (r != PressTracker::Result::Nothing)
            Redraw();
        if (r == PressTracker::Result::Fired)
            Click();
        return 0;
    }

    LRESULT OnButtonDown(LPARAM lp) {
        if (kind() == Kind::Group)
            return 0;
        SetFocus(hwnd);
        return Track(tracker.MouseDown(hwnd, Inside(lp)));
    }
    LRESULT OnMouseMove(LPARAM lp) { return Track(tracker.MouseMove(Inside(lp))); }
    LRESULT OnButtonUp(LPARAM lp) { return Track(tracker.MouseUp(Inside(lp))); }
    LRESULT OnKeyDown(UINT vk) {
        if (vk == VK_SPACE && kind() != Kind::Group)
            return Track(tracker.KeyDown(hwnd));
        if (vk == VK_ESCAPE)
            return Track(tracker.Cancel());
        return 0;
    }
    LRESULT OnKeyUp(UINT vk) { return vk == VK_SPACE ? Track(tracker.KeyUp()) : 0; }
    // The result of Cancel is dropped because the redraw follows in either case, and so a press
    // cut short by losing the focus cannot end in a click. OnEnable does the same when the button
    // is disabled.
    LRESULT OnFocus(bool on) {
        focused = on;
        if (!on)
            tracker.Cancel();
        Redraw();
        return 0;
    }
    LRESULT OnEnable(bool on) {
        if (!on)
            tracker.Cancel();
        Redraw();
        return 0;
    }
    LRESULT OnGetDlgCode() const {
        switch (kind()) {
        case Kind::Push:
            return DLGC_BUTTON |
                   ((Style() & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON
                                                                : DLGC_UNDEFPUSHBUTTON);
        case Kind::Radio:
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case Kind::Group:
            return DLGC_STATIC;
        default:
            return DLGC_BUTTON;
        }
    }
    LRESULT OnSetCheck(WPARAM value) {
        if (kind() != Kind::Check && kind() != Kind::Radio)
            return 0;
        // Other bits of the value are dropped. An unchanged check causes no repaint, and the
        // parent is not told of a change made this way; only Click notifies it.
        UINT next = UINT(value) & (BST_CHECKED | BST_INDETERMINATE);
        if (next != check) {
            check = next;
            Redraw();
        }
        return 0;
    }
    LRESULT OnGetState() const {
        // The check value occupies the two low bits, so the flags can be added without overlap:
        // checked, pushed and focused gives 1 | 4 | 8 = 13.
        return LRESULT(check) | (tracker.pressed() || pushedLook ? BST_PUSHED : LRESULT(0)) |
               (focused ? BST_FOCUS : LRESULT(0));
    }
    LRESULT OnSetState(bool pushed) {
        if (pushed != pushedLook) {
            pushedLook = pushed;
            Redraw();
        }
        return 0;
    }
    LRESULT OnSetStyle(DWORD type, bool redraw) {
        // Replaces the type bits alone, so WS_GROUP, WS_DISABLED and the other style bits survive.
        // The check value is kept too.
        DWORD style = (Style() & ~BS_TYPEMASK) | (type & BS_TYPEMASK);
        SetWindowLong(hwnd, GWL_STYLE, LONG(style));
        if (redraw)
            Redraw();
        return 0;
    }
    LRESULT OnSetFont(HFONT f, bool redraw) {
        font = f;
        if (redraw)
            Redraw();
        return 0;
    }

    // Carries out a click: the automatic types change their check first, then
    // the parent is told.
    void Click() {
        // BS_AUTO3STATE steps through unchecked, checked, indeterminate and back, as 0, 1, 2, 0.
        // Types that are not automatic keep their check, which leaves the change to the parent.
        DWORD type = Style() & BS_TYPEMASK;
        if (type == BS_AUTOCHECKBOX)
            OnSetCheck(check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        else if (type == BS_AUTO3STATE)
            OnSetCheck((check + 1) % 3);
        else if (type == BS_AUTORADIOBUTTON)
            CheckInGroup();
        // SendMessage returns after the parent has handled the command, so a BM_GETCHECK sent from
        // that handler already reads the new check. A button without a parent notifies nobody.
        HWND parent = GetParent(hwnd);
        if (parent)
            SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), BN_CLICKED),
                        LPARAM(hwnd));
    }
    // Checks this automatic radio button and unchecks the others of its group.
    void CheckInGroup() {
        // Walks back to the nearest sibling with WS_GROUP, this button included, or to the first
        // sibling if there is none. With siblings A (WS_GROUP), B, C and D (WS_GROUP), a click on
        // C ends at A.
        HWND first = hwnd;
        while (!(GetWindowLong(first, GWL_STYLE) & WS_GROUP)) {
            HWND prev = GetWindow(first, GW_HWNDPREV);
            if (!prev)
                break;
            first = prev;
        }
        for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
            // The first window usually carries WS_GROUP itself, so it must be exempt or the loop
            // would stop at once. In the example the loop visits A, B and C and stops at D.
            if (w != first && (GetWindowLong(w, GWL_STYLE) & WS_GROUP))
                break;
            // Siblings can be of other window classes, whose low style bits mean something else.
            // The dialog code confirms a radio button before the type bits are trusted.
            if (w != hwnd && (SendMessage(w, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
                (GetWindowLong(w, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                SendMessage(w, BM_SETCHECK, BST_UNCHECKED, 0);
        }
        OnSetCheck(BST_CHECKED);
    }

    LRESULT OnPaint();
    void PaintPush(HDC hdc, const RECT& rc, const PaintState& ps, const std::string& text);
    void PaintCheck(HDC hdc, const RECT& rc, const PaintState& ps, const std::string& text);
    void PaintGroup(HDC hdc, const RECT& rc, const PaintState& ps, const std::string& text);
};

// Draws enabled text with DrawText and disabled text with DrawState, which takes a starting point
// instead of a rectangle and alignment flags. The text is therefore measured first and centred by
// hand: 25 x 13 text in a 75 x 23 area starts 25 pixels in and 5 down.
void DrawLabel(HDC hdc, const std::string& text, RECT rc, UINT format, bool disabled) {
    if (!disabled) {
        DrawText(hdc, text.c_str(), -1, &rc, format);
        return;
    }
    RECT calc = rc;
    DrawText(hdc, text.c_str(), -1, &calc, format | DT_CALCRECT);
    int w = calc.right - calc.left, h = calc.bottom - calc.top;
    int x = rc.left, y = rc.top;
    if (format & DT_CENTER)
        x = rc.left + (rc.right - rc.left - w) / 2;
    if (format & DT_VCENTER)
        y = rc.top + (rc.bottom - rc.top - h) / 2;
    DrawState(hdc, nullptr, nullptr, LPARAM(text.c_str()), 0, x, y, 0, 0,
              ((format & DT_NOPREFIX) ? DST_TEXT : DST_PREFIXTEXT) | DSS_DISABLED);
}

LRESULT ButtonState::OnPaint() {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (!hdc)
        return 0;
    RECT rc;
    GetClientRect(hwnd, &rc);
    HFONT oldFont =
        HFONT(SelectObject(hdc, font ? HGDIOBJ(font) : GetStockObject(DEFAULT_GUI_FONT)));
    // These defaults are set before the parent is asked, so that its WM_CTLCOLORBTN handler can
    // override the text colour.
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
    SetBkMode(hdc, TRANSPARENT);
    HWND parent = GetParent(hwnd);
    HBRUSH brush =
        parent ? HBRUSH(SendMessage(parent, WM_CTLCOLORBTN, WPARAM(hdc), LPARAM(hwnd))) : nullptr;
    if (!brush)
        brush = GetSysColorBrush(COLOR_BTNFACE);
    // Set again because the parent's handler may have changed the mode, and an opaque one would
    // paint a box behind the label.
    SetBkMode(hdc, TRANSPARENT);
    PaintState state;
    state.pressed = tracker.pressed() || pushedLook;
    state.checked = check == BST_CHECKED;
    state.focused = focused;
    state.disabled = !IsWindowEnabled(hwnd);
    state.isDefault = (Style() & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    std::string text = TextOf(hwnd);
    switch (kind()) {
    case Kind::Push:
        PaintPush(hdc, rc, state, text);
        break;
    case Kind::Group:
        PaintGroup(hdc, rc, state, text);
        break;
    default:
        // Only check boxes and radio buttons use the parent's brush; a push button paints its own
        // face and a group box fills no background. The brush is not deleted here, since it
        // belongs to the parent or the system.
        FillRect(hdc, &rc, brush);
        PaintCheck(hdc, rc, state, text);
        break;
    }
    SelectObject(hdc, oldFont);
    EndPaint(hwnd, &ps);
    return 0;
}

void ButtonState::PaintPush(HDC hdc, const RECT& rc, const PaintState& ps,
                            const std::string& text) {
    // While pressed, the returned face lies one pixel right and down, which moves the label. The
    // focus rectangle is derived from rc instead and stays put.
    RECT face = ClassicPainter::PushButton(hdc, rc, ps);
    DrawLabel(hdc, text, face, DT_CENTER | DT_VCENTER | DT_SINGLELINE, ps.disabled);
    if (ps.focused)
        ClassicPainter::FocusRect(hdc, ClassicPainter::PushButtonFocusRect(rc));
}

void ButtonState::PaintCheck(HDC hdc, const RECT& rc, const PaintState& ps,
                             const std::string& text) {
    constexpr int kGlyph = ClassicPainter::kGlyphSize;
    int glyphY = rc.top + (rc.bottom - rc.top - kGlyph) / 2;
    if (kind() == Kind::Radio)
        ClassicPainter::RadioButton(hdc, rc.left, glyphY, ps);
    else
        ClassicPainter::CheckBox(hdc, rc.left, glyphY, ps);
    RECT textRc{rc.left + kGlyph + 4, rc.top, rc.right, rc.bottom};
    DrawLabel(hdc, text, textRc, DT_LEFT | DT_VCENTER | DT_SINGLELINE, ps.disabled);
    if (ps.focused && !text.empty()) {
        // Measuring leaves the text at the top of the rectangle, so the centred position is worked
        // out again. For a 100 x 17 button with 50 x 13 text, the text spans 17 to 67 across and
        // starts at 2, giving a focus rectangle of (16, 1, 68, 16). Clamping keeps it inside the
        // button when the text is too large.
        RECT calc = textRc;
        DrawText(hdc, text.c_str(), -1, &calc, DT_SINGLELINE | DT_CALCRECT);
        int h = calc.bottom - calc.top;
        int top = textRc.top + (textRc.bottom - textRc.top - h) / 2;
        RECT focus{calc.left - 1, top - 1, std::min(calc.right + 1, rc.right),
                   std::min(top + h + 1, rc.bottom)};
        focus.top = std::max(focus.top, rc.top);
        ClassicPainter::FocusRect(hdc, focus);
    }
}

void ButtonState::PaintGroup(HDC hdc, const RECT& rc, const PaintState& ps,
                             const std::string& text) {
    // An empty caption is measured as "X", so the frame's top line sits at the same height with or
    // without text. For a caption 40 wide and 13 high, the line is at 6 and its gap runs from 6 to
    // 50 around text from 8 to 48. With no caption both gap ends are equal, which GroupFrame draws
    // as an unbroken line.
    RECT calc{0, 0, 0, 0};
    DrawText(hdc, text.empty() ? "X" : text.c_str(), -1, &calc, DT_SINGLELINE | DT_CALCRECT);
    int textH = calc.bottom - calc.top;
    int textW = text.empty() ? 0 : calc.right - calc.left;
    RECT frame{rc.left, rc.top + textH / 2, rc.right, rc.bottom};
    int gapLeft = rc.left + 8 - 2, gapRight = text.empty() ? gapLeft : rc.left + 8 + textW + 2;
    ClassicPainter::GroupFrame(hdc, frame, gapLeft, gapRight);
    if (!text.empty()) {
        RECT textRc{rc.left + 8, rc.top, std::min(rc.left + 8 + textW, rc.right), rc.top + textH};
        DrawLabel(hdc, text, textRc, DT_LEFT | DT_SINGLELINE, ps.disabled);
    }
}

LRESULT ButtonMessage(ButtonState* s, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT:
        return s->OnPaint();
    case WM_ERASEBKGND:
        // Reports the background as erased without drawing, which avoids a flash before OnPaint
        // covers it.
        return 1;
    case WM_NCHITTEST:
        return s->kind() == Kind::Group ? HTTRANSPARENT : HTCLIENT;
    case WM_LBUTTONDOWN:
    // The second press of a quick pair can arrive as a double-click message; handling it as a
    // press lets two fast clicks count as two.
    case WM_LBUTTONDBLCLK:
        return s->OnButtonDown(lp);
    case WM_MOUSEMOVE:
        return s->OnMouseMove(lp);
    case WM_LBUTTONUP:
        return s->OnButtonUp(lp);
    case WM_CAPTURECHANGED:
        return s->Track(s->tracker.CaptureLost());
    case WM_CANCELMODE:
        return s->Track(s->tracker.Cancel());
    case WM_KEYDOWN:
        return s->OnKeyDown(UINT(wp));
    case WM_KEYUP:
        return s->OnKeyUp(UINT(wp));
    case WM_SETFOCUS:
        return s->OnFocus(true);
    case WM_KILLFOCUS:
        return s->OnFocus(false);
    case WM_ENABLE:
        return s->OnEnable(wp != 0);
    case WM_GETDLGCODE:
        return s->OnGetDlgCode();
    case WM_SETFONT:
        return s->OnSetFont(HFONT(wp), lp != 0);
    case WM_GETFONT:
        return LRESULT(s->font);
    case WM_SETTEXT:
        // This only marks the window for painting. WM_PAINT comes later, after DefWindowProc has
        // stored the new text.
        s->Redraw();
        return DefWindowProc(hwnd, msg, wp, lp);
    case BM_GETCHECK:
        return s->check;
    case BM_SETCHECK:
        return s->OnSetCheck(wp);
    case BM_GETSTATE:
        return s->OnGetState();
    case BM_SETSTATE:
        return s->OnSetState(wp != 0);
    case BM_SETSTYLE:
        return s->OnSetStyle(DWORD(wp), lp != 0);
    case BM_CLICK:
        // Bypasses the tracker, so no pressed look is shown and a press in progress is left as it
        // is.
        s->Click();
        return 0;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

} // namespace

// The handler captures the arguments by reference, so it may only be called before this function
// returns.
LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return WindowState<ButtonState>::Dispatch(
        hwnd, msg, wp, lp, [&](ButtonState& s) { return ButtonMessage(&s, hwnd, msg, wp, lp); });
}

} // namespace platform::controls
