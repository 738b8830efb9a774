/*
 * Runs the closed field of a drop-down list as a window procedure and lends its strings to a popup
 * window while the list is open. ComboMessage turns messages into edits of the strings in the
 * window's Combo, moves of its selection through Select, or a call to Drop. Drop runs a nested
 * loop over a ListRows that reads the same Combo, and returns only after the list has closed. The
 * parent's handlers run synchronously inside Notify and may destroy the control, so code must
 * check the window before it touches the Combo again.
 */
#include "platform/controls/ComboBox.h"

#include "platform/base/CaseFold.h"
#include "platform/controls/ClassicPainter.h"
#include "platform/controls/Controls.h"
#include "platform/controls/PopupLoop.h"
#include "platform/controls/WindowState.h"
#include "platform/core/Metrics.h"
#include "platform/gdi/FontEngine.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Styles.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace platform::controls {
namespace {

struct Combo {
    HWND hwnd = nullptr;
    std::vector<std::string> items;
    // Either -1 for no selection or a valid index into items; the cases that add, delete or reset
    // strings adjust it to keep this true.
    int sel = -1;
    int listHeight = 0; // the window's height at creation
    // Borrowed from the sender of WM_SETFONT and not deleted here; null makes FontOf fall back to
    // the stock GUI font.
    HFONT font = nullptr;
    HWND list = nullptr; // while dropped
    bool focused = false;

    void OnNcDestroy();
};

HFONT FontOf(const Combo& c) {
    return c.font ? c.font : HFONT(GetStockObject(DEFAULT_GUI_FONT));
}

int LineHeight(const Combo& c) {
    HDC dc = GetDC(c.hwnd);
    // Text metrics describe the font selected into the DC, so the control's font goes in first and
    // the old object comes back before the release.
    HGDIOBJ old = SelectObject(dc, FontOf(c));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(c.hwnd, dc);
    return int(tm.tmHeight);
}

// Keeps the width and leaves listHeight alone, so a later font change can refit the closed control
// without losing the height reserved for the list.
void FitClosedHeight(Combo& c) {
    RECT rc{};
    GetClientRect(c.hwnd, &rc);
    SetWindowPos(c.hwnd, nullptr, 0, 0, rc.right, LineHeight(c) + 8,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// SendMessage returns after the parent has handled the code, and that handler may destroy the
// control and c with it.
void Notify(const Combo& c, WORD code) {
    HWND parent = GetParent(c.hwnd);
    if (parent)
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(c.hwnd), code), LPARAM(c.hwnd));
}

// The rows of the dropped list.
class ListRows final : public PopupRows {
public:
    ListRows(Combo& c, HWND list, int rowHeight) : c_(c), list_(list), rowHeight_(rowHeight) {}
    int RowCount() const override { return int(c_.items.size()); }
    bool Selectable(int row) const override { return row >= 0 && row < RowCount(); }
    int RowAt(POINT pt) const override {
        // The 1 is the top border. With 13-pixel rows, y 1 to 13 give row 0 and y 14 gives row 1.
        // Division truncates toward zero, so y 0 would also give row 0 without the check below.
        int row = (pt.y - 1) / rowHeight_;
        return pt.y >= 1 && row < RowCount() ? row : -1;
    }
    char Mnemonic(int row) const override {
        const std::string& s = c_.items[std::size_t(row)];
        return s.empty() ? 0 : char(std::toupper(static_cast<unsigned char>(s[0])));
    }
    void SetHot(int row) override {
        hot_ = row;
        InvalidateRect(list_, nullptr, TRUE);
    }
    void Paint(HDC dc) override {
        RECT rc{};
        GetClientRect(list_, &rc);
        FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW));
        HBRUSH frame = GetSysColorBrush(COLOR_WINDOWFRAME);
        const RECT sides[] = {{0, 0, rc.right, 1},
                              {0, rc.bottom - 1, rc.right, rc.bottom},
                              {0, 0, 1, rc.bottom},
                              {rc.right - 1, 0, rc.right, rc.bottom}};
        for (const RECT& side : sides)
            FillRect(dc, &side, frame);
        HGDIOBJ old = SelectObject(dc, FontOf(c_));
        SetBkMode(dc, TRANSPARENT);
        for (int i = 0; i < RowCount(); ++i) {
            RECT row{1, 1 + i * rowHeight_, rc.right - 1, 1 + (i + 1) * rowHeight_};
            // Stops at the first row that would start on the bottom border. Five 13-pixel rows
            // make a list 67 high, and a sixth would start at 66, which is the border line.
            if (row.top >= rc.bottom - 1)
                break;
            if (i == hot_)
                FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(i == hot_ ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            RECT text = row;
            text.left += 2;
            const std::string& s = c_.items[std::size_t(i)];
            // DT_NOPREFIX draws an ampersand as itself instead of underlining the next character.
            DrawText(dc, s.c_str(), int(s.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
        SelectObject(dc, old);
    }

private:
    Combo& c_;
    HWND list_;
    int rowHeight_;
    int hot_ = -1;
};

// Opens the list, tracks it until it closes and then reports the outcome. Does nothing when the
// list is already open or the control is disabled.
void Drop(Combo& c) {
    if (c.list || !IsWindowEnabled(c.hwnd))
        return;
    HWND self = c.hwnd;
    // Sent while c.list is still null, so the parent can add or remove strings in its handler; the
    // sizes below are measured afterwards and take them in.
    Notify(c, CBN_DROPDOWN);
    if (!IsWindow(self))
        return;
    RECT wr{};
    GetWindowRect(self, &wr);
    int rowHeight = LineHeight(c);
    int closed = wr.bottom - wr.top;
    // Rows that fit under the closed control, less 2 pixels of border. With a creation height of
    // 100, a closed height of 21 and 13-pixel rows, (100 - 21 - 2) / 13 gives 5; three strings
    // then make a list 3 * 13 + 2 = 41 high.
    int fit = std::max(1, (c.listHeight - closed - 2) / rowHeight);
    int shown = std::max(1, std::min(int(c.items.size()), fit));
    int height = shown * rowHeight + 2;
    int y = wr.bottom;
    // A list that would pass the bottom of the screen opens above the control instead. On a
    // 600-pixel screen, a control from 570 to 591 with a 41-pixel list gets y = 529.
    if (y + height > GetSystemMetrics(SM_CYSCREEN))
        y = std::max(0, int(wr.top) - height);
    c.list = CreateWindowEx(WS_EX_TOPMOST, WC_POPUPMENU, "", WS_POPUP, wr.left, y,
                            wr.right - wr.left, height, nullptr, 0, nullptr);
    if (!c.list)
        return;
    ListRows rows(c, c.list, rowHeight);
    // rows lives on this stack frame, so the list window must let go of it before Drop returns.
    SetPopupRows(c.list, &rows);
    ShowWindow(c.list, SW_SHOWNA);
    InvalidateRect(self, nullptr, TRUE);
    // A local copy, because the cleanup after the loop must not read c.
    HWND list = c.list;
    int chosen = RunPopupLoop(list, rows, c.sel);
    // The control may have gone while the list was up (c with it).
    SetPopupRows(list, nullptr);
    DestroyWindow(list);
    if (!IsWindow(self))
        return;
    // Cleared before the notifications, so their handlers can change the strings again.
    c.list = nullptr;
    InvalidateRect(self, nullptr, TRUE);
    // Worked out before c.sel is overwritten, and kept in a local so that the last test below
    // needs nothing from c.
    bool changed = chosen >= 0 && chosen != c.sel;
    if (chosen >= 0)
        c.sel = chosen;
    Notify(c, chosen >= 0 ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (IsWindow(self))
        Notify(c, CBN_CLOSEUP);
    if (changed && IsWindow(self))
        Notify(c, CBN_SELCHANGE);
}

// Moves the selection for the user and notifies the parent only on a real change. Out-of-range
// indices are clamped, so Up on the first string asks for -1, gets 0 and stops at the equality
// test.
void Select(Combo& c, int index) {
    int count = int(c.items.size());
    if (count == 0)
        return;
    index = std::clamp(index, 0, count - 1);
    if (index == c.sel)
        return;
    c.sel = index;
    InvalidateRect(c.hwnd, nullptr, TRUE);
    Notify(c, CBN_SELCHANGE);
}

void Paint(Combo& c, HDC dc) {
    RECT rc{};
    GetClientRect(c.hwnd, &rc);
    bool enabled = IsWindowEnabled(c.hwnd) != FALSE;
    FillRect(dc, &rc, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    ClassicPainter::SunkenBevel(dc, rc);
    int bw = GetSystemMetrics(SM_CXVSCROLL);
    // The button lies inside the 2-pixel bevel. In a control 100 wide with a 16-pixel button it
    // spans 82 to 98, and the field spans 3 to 81.
    RECT button{rc.right - 2 - bw, 2, rc.right - 2, rc.bottom - 2};
    PaintState st;
    st.pressed = c.list != nullptr;
    st.disabled = !enabled;
    ClassicPainter::DropButton(dc, button, st);
    RECT field{3, 3, button.left - 1, rc.bottom - 3};
    // The highlight moves to the list while it is open, so the field is drawn plain then even with
    // the focus.
    bool hilite = c.focused && !c.list;
    if (hilite)
        FillRect(dc, &field, GetSysColorBrush(COLOR_HIGHLIGHT));
    if (c.sel >= 0) {
        HGDIOBJ old = SelectObject(dc, FontOf(c));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT
                                     : hilite ? COLOR_HIGHLIGHTTEXT
                                              : COLOR_WINDOWTEXT));
        RECT text = field;
        text.left += 2;
        const std::string& s = c.items[std::size_t(c.sel)];
        DrawText(dc, s.c_str(), int(s.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SelectObject(dc, old);
    }
    if (hilite)
        ClassicPainter::FocusRect(dc, field);
}

// The first character of an item, as drawn (0 for an empty item).
char32_t FirstLetter(const std::string& s) {
    const char* p = s.data();
    return s.empty() ? 0 : platform::fonts::NextChar(&p, p + s.size());
}

// A typed character selects the next item after the selection, wrapping,
// that starts with the same letter apart from case. ASCII characters other
// than letters and digits, and control characters, select nothing.
void SelectByLetter(Combo& c, char32_t ch) {
    // isalnum is asked only about values below 0x80, which keeps its argument in range.
    if (ch < 0x80 ? !std::isalnum(int(ch)) : ch < 0xA0)
        return;
    int count = int(c.items.size());
    // Starts one past the selection and ends on it. With four strings and sel 2 the order is 3, 0,
    // 1, 2; with no selection it starts at 0. An empty list skips the loop, and so the division by
    // count.
    for (int n = 1; n <= count; ++n) {
        int i = (c.sel + n) % count;
        if (i < 0)
            i += count;
        if (platform::SameLetter(FirstLetter(c.items[std::size_t(i)]), ch)) {
            Select(c, i);
            return;
        }
    }
}

// Covers a control destroyed while its list is up. The rows are detached first because they refer
// to this Combo.
void Combo::OnNcDestroy() {
    if (list) { // ends the list's loop; Drop cleans up after it
        SetPopupRows(list, nullptr);
        PopupCaptureChanged(list);
    }
}

LRESULT ComboMessage(Combo* c, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    int count = int(c->items.size());
    switch (msg) {
    case WM_CREATE: {
        RECT rc{};
        GetClientRect(hwnd, &rc);
        // Must be read before FitClosedHeight shrinks the window.
        c->listHeight = rc.bottom;
        FitClosedHeight(*c);
        return 0;
    }
    case WM_SETFONT:
        c->font = HFONT(wParam);
        FitClosedHeight(*c);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return LRESULT(c->font);
    case WM_GETDLGCODE:
        // Without these answers a dialog would use the arrow keys to move the focus and letters as
        // mnemonics.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        Paint(*c, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Paint fills the whole client area, so erasing first would only add flicker.
        return 1;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        c->focused = msg == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, TRUE);
        Notify(*c, c->focused ? CBN_SETFOCUS : CBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        // SetFocus runs focus handlers that may destroy the control or move the focus elsewhere,
        // so both are checked before c is used.
        if (IsWindow(hwnd) && GetFocus() == hwnd)
            Drop(*c);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_DOWN || wParam == VK_UP) {
            Drop(*c);
            return 0;
        }
        // Other Alt combinations keep their default handling.
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_F4:
            Drop(*c);
            break;
        case VK_UP:
        case VK_LEFT:
            Select(*c, c->sel < 0 ? 0 : c->sel - 1);
            break;
        case VK_DOWN:
        case VK_RIGHT:
            Select(*c, c->sel + 1);
            break;
        case VK_HOME:
            Select(*c, 0);
            break;
        case VK_END:
            // An empty list gives -1 here, which is harmless because Select returns at once when
            // there are no strings.
            Select(*c, count - 1);
            break;
        default:
            break;
        }
        return 0;
    case WM_CHAR:
        SelectByLetter(*c, char32_t(wParam));
        return 0;
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        const char* s = reinterpret_cast<const char*>(lParam);
        int at = msg == CB_ADDSTRING ? count : int(wParam);
        if (at == -1)
            at = count;
        // The strings are frozen while the list is open, since its window was sized for them and
        // the row it returns is used as an index.
        if (!s || at < 0 || at > count || c->list)
            return CB_ERR;
        c->items.insert(c->items.begin() + at, s);
        // Keeps the same string selected: inserting at 2 while 2 is selected moves the selection
        // to 3.
        if (c->sel >= at)
            ++c->sel;
        return at;
    }
    case CB_DELETESTRING: {
        int at = int(wParam);
        if (at < 0 || at >= count || c->list)
            return CB_ERR;
        c->items.erase(c->items.begin() + at);
        if (c->sel == at)
            c->sel = -1;
        else if (c->sel > at)
            --c->sel;
        InvalidateRect(hwnd, nullptr, TRUE);
        // count was taken before the erase, so this is the number of strings left.
        return count - 1;
    }
    case CB_RESETCONTENT:
        if (c->list)
            return CB_ERR;
        c->items.clear();
        c->sel = -1;
        InvalidateRect(hwnd, nullptr, TRUE);
        return CB_OKAY;
    case CB_GETCOUNT:
        return count;
    case CB_SETCURSEL: {
        int at = int(wParam);
        c->sel = at >= 0 && at < count ? at : -1;
        InvalidateRect(hwnd, nullptr, TRUE);
        return at >= 0 && at < count ? LRESULT(at) : CB_ERR;
    }
    case CB_GETCURSEL:
        return c->sel >= 0 ? LRESULT(c->sel) : CB_ERR;
    case CB_GETLBTEXT:
    case CB_GETLBTEXTLEN: {
        int at = int(wParam);
        if (at < 0 || at >= count)
            return CB_ERR;
        const std::string& s = c->items[std::size_t(at)];
        if (msg == CB_GETLBTEXT) {
            char* out = reinterpret_cast<char*>(lParam);
            if (!out)
                return CB_ERR;
            // Copies the terminating null too, but the result leaves it out: "Red" writes 4 bytes
            // and returns 3.
            std::memcpy(out, s.c_str(), s.size() + 1);
        }
        return LRESULT(s.size());
    }
    case CB_SHOWDROPDOWN:
        if (wParam && !c->list)
            Drop(*c);
        else if (!wParam && c->list)
            PopupCaptureChanged(c->list);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return c->list ? TRUE : FALSE;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

LRESULT ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return WindowState<Combo>::Dispatch(hwnd, msg, wParam, lParam, [&](Combo& c) {
        return ComboMessage(&c, hwnd, msg, wParam, lParam);
    });
}

} // namespace

bool RegisterComboBoxClass() {
    // The list's class comes first, so a true result covers both classes.
    if (!RegisterPopupRowsClass())
        return false;
    WNDCLASS existing;
    if (GetClassInfo(WC_COMBOBOX, &existing))
        return true;
    WNDCLASS wc;
    // With CS_DBLCLKS the second press of a quick pair arrives as WM_LBUTTONDBLCLK, which
    // ComboMessage treats like a single click.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ComboProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_COMBOBOX;
    wc.cbWndExtra = sizeof(void*);
    return RegisterClass(&wc) != 0;
}

} // namespace platform::controls
