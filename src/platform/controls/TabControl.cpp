/*
 * Keeps a list of tabs, lays them out in one row and paints it above a page frame, turning clicks,
 * arrow keys and TCM_ messages into selection changes. TabControlProc finds the window's
 * TabControlState, and TabControlMessage passes messages to its handlers. Painting and hit testing
 * rely on the slots, arrows and first that Layout computes from the tabs, the font and the width.
 * Slots are stored unscrolled; SlotOf applies the scroll offset. User selection goes through
 * SelectByUser and notifies the parent, while TCM_SETCURSEL changes cur silently.
 */
#include "platform/controls/TabControl.h"

#include "platform/base/Rect.h"
#include "platform/controls/ClassicPainter.h"
#include "platform/controls/Controls.h"
#include "platform/controls/WindowState.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Styles.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace platform::controls {
namespace {

constexpr int kPad = 6; // text padding a side
constexpr int kArrowW = tabcontrol::kScrollArrowWidth;
constexpr int kRowInset = 2;  // the selected tab grows 2 pixels left and right
constexpr int kPageInset = 4; // page frame plus margin, for TCM_ADJUSTRECT

struct Tab {
    std::string text;
    LPARAM param = 0;
    int textWidth = 0;
    RECT slot{};
};

struct TabControlState {
    HWND hwnd = nullptr;
    DWORD style = 0;
    HFONT font = nullptr;
    std::vector<Tab> tabs;
    int cur = -1;
    int rowHeight = 19;
    bool focused = false;
    bool arrows = false; // the row is wider than the control: scroll arrows at its right end
    int first = 0;       // the first tab shown when scrolled

    void OnNcCreate(const CREATESTRUCT* cs) {
        // A copy from creation: OnButtonDown tests TCS_FOCUSNEVER in it, so a style changed later
        // has no effect there.
        style = cs ? cs->style : 0;
        font = HFONT(GetStockObject(DEFAULT_GUI_FONT));
    }

    bool Valid(int i) const { return i >= 0 && i < int(tabs.size()); }
    RECT Client() const {
        RECT rc{};
        GetClientRect(hwnd, &rc);
        return rc;
    }
    // Two pixels taller than the tabs, so that the top of the page frame, which starts at
    // rowHeight, is repainted with them.
    RECT RowRect() const { return RECT{0, 0, Client().right, rowHeight + 2}; }
    void InvalidateRow() const {
        RECT rc = RowRect();
        InvalidateRect(hwnd, &rc, TRUE);
    }

    void Measure();
    void Layout();
    // How far the row moves left so that tab first starts at kRowInset. With slots 2 to 42 and 42
    // to 92 and first 1, the shift is 42 - 2 = 40, which puts tab 1 at 2 to 52 and tab 0 at -38 to
    // 2. It is zero without arrows or when first is not a valid index.
    int Shift() const {
        return arrows && Valid(first) ? tabs[std::size_t(first)].slot.left - kRowInset : 0;
    }
    RECT SlotOf(int i) const { return Offset(tabs[std::size_t(i)].slot, -Shift(), 0); }
    int ArrowsLeft() const { return int(Client().right) - 2 * kArrowW; }
    // which is 0 for the left arrow and 1 for the right. In a client 200 wide with rowHeight 19,
    // ArrowsLeft is 200 - 32 = 168, so the arrows span 168 to 184 and 184 to 200, from y 1 to 17.
    RECT ArrowRect(int which) const {
        int l = ArrowsLeft() + which * kArrowW;
        return RECT{l, std::max(0, rowHeight - kArrowW - 2), l + kArrowW, rowHeight - 2};
    }
    bool CanScroll(int dir) const {
        // Left is possible while a tab is hidden there, right while the last tab still ends beyond
        // the arrows. Valid(first + 1) is tested first: it keeps at least one tab in the row and
        // keeps SlotOf from indexing an empty list.
        return dir < 0 ? first > 0
                       : Valid(first + 1) && SlotOf(int(tabs.size()) - 1).right > ArrowsLeft();
    }
    void Scroll(int dir);
    void EnsureVisible(int i);
    void PaintArrows(HDC hdc) const;
    int HitTab(POINT pt) const;
    LRESULT Notify(UINT code) const;
    void SelectByUser(int i);

    LRESULT OnInsert(int index, const TCITEM* item);
    LRESULT OnGetItem(int index, TCITEM* item) const;
    LRESULT OnSetItem(int index, const TCITEM* item);
    LRESULT OnDelete(int index);
    LRESULT OnDeleteAll();
    LRESULT OnSetCurSel(int index);
    LRESULT OnGetItemRect(int index, RECT* rc) const;
    LRESULT OnHitTest(TCHITTESTINFO* info) const;
    LRESULT OnAdjustRect(bool larger, RECT* rc) const;
    LRESULT OnSetFont(HFONT f, bool redraw);
    LRESULT OnNcHitTest(LPARAM screenPt) const;
    LRESULT OnButtonDown(POINT pt);
    LRESULT OnKey(UINT vk);
    LRESULT OnFocus(bool focused);
    LRESULT OnEraseBackground(HDC hdc) const;
    LRESULT OnPaint() const;
};

// Text widths and the row height in the current font.
void TabControlState::Measure() {
    HDC hdc = GetDC(hwnd);
    // Without a device context the previous row height and widths stay in force.
    if (!hdc)
        return;
    HGDIOBJ old = SelectObject(hdc, font);
    TEXTMETRIC tm{};
    if (GetTextMetrics(hdc, &tm))
        rowHeight = tm.tmHeight + 6;
    for (Tab& t : tabs) {
        SIZE sz{};
        GetTextExtentPoint32(hdc, t.text.c_str(), int(t.text.size()), &sz);
        t.textWidth = sz.cx;
    }
    SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
}

// One row from the left, each tab its text's width plus padding; scroll
// arrows when the row is wider than the control.
void TabControlState::Layout() {
    Measure();
    int x = kRowInset;
    for (Tab& t : tabs) {
        int w = t.textWidth + 2 * kPad;
        t.slot = RECT{x, 0, x + w, rowHeight};
        x += w;
    }
    arrows = x + kRowInset > Client().right;
    // The number of tabs may have dropped, so first is brought back into range; a row that fits is
    // not scrolled.
    first = arrows ? std::clamp(first, 0, std::max(0, int(tabs.size()) - 1)) : 0;
    // With ArrowsLeft 168, a last tab ending at 120 and a hidden tab 40 wide just before first,
    // 120 + 40 = 160 still fits, so first steps back. SlotOf follows the new first on the next
    // turn, and CanScroll(-1) keeps first - 1 from going below zero.
    while (arrows && CanScroll(-1) &&
           SlotOf(int(tabs.size()) - 1).right + tabs[std::size_t(first - 1)].slot.right -
                   tabs[std::size_t(first - 1)].slot.left <=
               ArrowsLeft())
        --first; // no empty room after the last tab while earlier ones are hidden
}

void TabControlState::Scroll(int dir) {
    if (!CanScroll(dir))
        return;
    first += dir;
    InvalidateRow();
}

// Scrolls the row so that tab i is shown whole (as far as the arrows allow).
void TabControlState::EnsureVisible(int i) {
    if (!arrows || !Valid(i))
        return;
    int was = first;
    if (i < first)
        first = i;
    // A tab reaching past the arrows is brought in by dropping tabs from the left, one at a time.
    // Stopping at i keeps the start of a tab wider than the room visible.
    while (first < i && SlotOf(i).right > ArrowsLeft())
        ++first;
    if (first != was)
        InvalidateRow();
}

int TabControlState::HitTab(POINT pt) const {
    // Tabs may run on beneath the arrows, where PaintArrows covers them, so no point there counts
    // as a tab.
    if (arrows && pt.x >= ArrowsLeft())
        return -1;
    for (int i = arrows ? first : 0; i < int(tabs.size()); ++i)
        if (Contains(SlotOf(i), pt))
            return i;
    return -1;
}

// Sent synchronously: the parent may change the tabs or destroy this window before the call
// returns, and callers must allow for that.
LRESULT TabControlState::Notify(UINT code) const {
    NMHDR nm;
    nm.hwndFrom = hwnd;
    nm.idFrom = UINT_PTR(GetDlgCtrlID(hwnd));
    nm.code = code;
    return SendMessage(GetParent(hwnd), WM_NOTIFY, WPARAM(nm.idFrom), LPARAM(&nm));
}

// The user's selection: the parent may refuse it; it hears of the change once
// the control shows it.
void TabControlState::SelectByUser(int i) {
    if (!Valid(i) || i == cur)
        return;
    // Kept on the stack, since the parent's handler may destroy the window. IsWindow is asked
    // before tabs is read, and i is tested again because tabs may have been deleted meanwhile.
    HWND self = hwnd;
    if (Notify(TCN_SELCHANGING) != 0 || !IsWindow(self) || !Valid(i))
        return;
    cur = i;
    EnsureVisible(i);
    InvalidateRow();
    // Comes last, so that no member is used after the parent has run.
    Notify(TCN_SELCHANGE);
}

LRESULT TabControlState::OnInsert(int index, const TCITEM* item) {
    if (!item || index < 0)
        return -1;
    Tab t;
    if ((item->mask & TCIF_TEXT) && item->pszText)
        t.text = item->pszText;
    if (item->mask & TCIF_PARAM)
        t.param = item->lParam;
    index = std::min(index, int(tabs.size()));
    tabs.insert(tabs.begin() + index, t);
    // An insertion at or before the selected tab moves cur along with it: cur 1 and an insertion
    // at 1 give cur 2. No notification is sent.
    if (cur < 0)
        cur = 0;
    else if (index <= cur)
        ++cur;
    Layout();
    InvalidateRow();
    return index;
}

LRESULT TabControlState::OnGetItem(int index, TCITEM* item) const {
    if (!item || !Valid(index))
        return FALSE;
    const Tab& t = tabs[std::size_t(index)];
    // cchTextMax must be above zero: with 0, the limit below would wrap to a huge value and the
    // copy could run past the buffer. With 4, "General" is cut to "Gen" and a terminating zero.
    if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        std::size_t n = std::min(t.text.size(), std::size_t(item->cchTextMax - 1));
        std::memcpy(item->pszText, t.text.data(), n);
        item->pszText[n] = '\0';
    }
    if (item->mask & TCIF_PARAM)
        item->lParam = t.param;
    return TRUE;
}

LRESULT TabControlState::OnSetItem(int index, const TCITEM* item) {
    if (!item || !Valid(index))
        return FALSE;
    Tab& t = tabs[std::size_t(index)];
    if (item->mask & TCIF_TEXT)
        t.text = item->pszText ? item->pszText : "";
    if (item->mask & TCIF_PARAM)
        t.param = item->lParam;
    Layout();
    InvalidateRow();
    return TRUE;
}

LRESULT TabControlState::OnDelete(int index) {
    if (!Valid(index))
        return FALSE;
    tabs.erase(tabs.begin() + index);
    if (index == cur)
        cur = -1;
    else if (index < cur)
        --cur;
    Layout();
    InvalidateRow();
    return TRUE;
}

LRESULT TabControlState::OnDeleteAll() {
    tabs.clear();
    cur = -1;
    InvalidateRow();
    return TRUE;
}

LRESULT TabControlState::OnSetCurSel(int index) {
    if (!Valid(index))
        return -1;
    // The answer is -1 also when nothing was selected before, not only for a bad index.
    int old = cur;
    if (index != cur) {
        cur = index;
        EnsureVisible(index);
        InvalidateRow();
    }
    return old;
}

LRESULT TabControlState::OnGetItemRect(int index, RECT* rc) const {
    if (!rc || !Valid(index))
        return FALSE;
    *rc = SlotOf(index);
    return TRUE;
}

LRESULT TabControlState::OnHitTest(TCHITTESTINFO* info) const {
    if (!info)
        return -1;
    int i = HitTab(info->pt);
    info->flags = i < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
    return i;
}

LRESULT TabControlState::OnAdjustRect(bool larger, RECT* rc) const {
    if (!rc)
        return 0;
    // With rowHeight 19, top is 23: the window rectangle 0, 0, 200, 100 becomes the page area 4,
    // 23, 196, 96, and larger flips the sign to undo it.
    int top = rowHeight + kPageInset, d = larger ? -1 : 1;
    rc->left += d * kPageInset;
    rc->right -= d * kPageInset;
    rc->bottom -= d * kPageInset;
    rc->top += d * top;
    return 0;
}

LRESULT TabControlState::OnSetFont(HFONT f, bool redraw) {
    font = f ? f : HFONT(GetStockObject(DEFAULT_GUI_FONT));
    Layout();
    if (redraw)
        InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

// Only the row of tabs takes the mouse; the page lets it through to the
// siblings laid over it (or to the parent).
LRESULT TabControlState::OnNcHitTest(LPARAM screenPt) const {
    POINT pt{GET_X_LPARAM(screenPt), GET_Y_LPARAM(screenPt)};
    ScreenToClient(hwnd, &pt);
    RECT row = RECT{0, 0, Client().right, rowHeight};
    return Contains(row, pt) ? HTCLIENT : HTTRANSPARENT;
}

LRESULT TabControlState::OnButtonDown(POINT pt) {
    // The arrows are tried before the tabs because they lie over them. Index 0 scrolls left and 1
    // right; without arrows the loop does not run.
    for (int which = 0; arrows && which < 2; ++which)
        if (Contains(ArrowRect(which), pt))
            return Scroll(which == 0 ? -1 : 1), 0;
    int i = HitTab(pt);
    if (i < 0)
        return 0;
    if (!(style & TCS_FOCUSNEVER) && GetFocus() != hwnd) {
        // SetFocus sends messages to this window and to the one losing the focus, and their
        // handlers may destroy this window.
        HWND self = hwnd;
        SetFocus(hwnd);
        if (!IsWindow(self))
            return 0;
    }
    SelectByUser(i);
    return 0;
}

LRESULT TabControlState::OnKey(UINT vk) {
    if (tabs.empty())
        return 0;
    // Past either end the index becomes -1 or the tab count, which SelectByUser rejects, so the
    // selection does not wrap. With none selected, both keys pick tab 0.
    if (vk == VK_LEFT)
        SelectByUser(cur < 0 ? 0 : cur - 1);
    else if (vk == VK_RIGHT)
        SelectByUser(cur < 0 ? 0 : cur + 1);
    return 0;
}

LRESULT TabControlState::OnFocus(bool nowFocused) {
    focused = nowFocused;
    InvalidateRow();
    return 0;
}

// Only the row is erased: the page belongs to the siblings over it.
LRESULT TabControlState::OnEraseBackground(HDC hdc) const {
    RECT row = RECT{0, 0, Client().right, rowHeight};
    FillRect(hdc, &row, GetSysColorBrush(COLOR_BTNFACE));
    return 1;
}

// The arrow pair over the row's right end: push-button faces with a black
// triangle, grey where the row cannot scroll further.
void TabControlState::PaintArrows(HDC hdc) const {
    // Hides whatever tabs reach under the arrows, which is why OnPaint calls this after drawing
    // them.
    RECT cover{ArrowsLeft(), 0, Client().right, rowHeight};
    FillRect(hdc, &cover, GetSysColorBrush(COLOR_BTNFACE));
    for (int which = 0; which < 2; ++which) {
        RECT face = ClassicPainter::PushButton(hdc, ArrowRect(which), PaintState{});
        int dir = which == 0 ? -1 : 1;
        COLORREF c = GetSysColor(CanScroll(dir) ? COLOR_BTNTEXT : COLOR_BTNSHADOW);
        int cx = int(face.left + face.right) / 2, cy = int(face.top + face.bottom) / 2;
        for (int k = 0; k < 4; ++k) { // a triangle pointing left or right, 4 columns
            // dir points towards the tip: the columns are 7, 5, 3 and 1 pixels high, running from
            // cx - 2 to cx + 1 for the right arrow and from cx + 2 to cx - 1 for the left.
            int x = cx - 2 * dir + dir * k;
            RECT col{x, cy - 3 + k, x + 1, cy + 4 - k};
            FillSolidRect(hdc, &col, c);
        }
    }
}

LRESULT TabControlState::OnPaint() const {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (!hdc)
        return 0;
    RECT client = Client();
    ClassicPainter::TabPane(hdc, RECT{0, rowHeight, client.right, client.bottom});
    HGDIOBJ oldFont = SelectObject(hdc, font);
    int oldMode = SetBkMode(hdc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    bool disabled = !IsWindowEnabled(hwnd);
    auto draw = [&](int i) {
        const Tab& t = tabs[std::size_t(i)];
        PaintState st;
        st.checked = i == cur;
        st.disabled = disabled;
        RECT label = ClassicPainter::Tab(hdc, SlotOf(i), st);
        RECT text = label;
        DrawText(hdc, t.text.c_str(), int(t.text.size()), &text,
                 DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (st.checked && focused)
            ClassicPainter::FocusRect(
                hdc, RECT{label.left, label.top, label.right + 1, label.bottom - 1});
    };
    // The selected tab is left out here and drawn afterwards, since it is wider than its slot and
    // must overlap its neighbours.
    for (int i = arrows ? first : 0; i < int(tabs.size()); ++i)
        if (i != cur)
            draw(i);
    // A selected tab scrolled off to the left is not drawn.
    if (Valid(cur) && (!arrows || cur >= first))
        draw(cur);
    if (arrows)
        PaintArrows(hdc);
    SetTextColor(hdc, oldColor);
    SetBkMode(hdc, oldMode);
    SelectObject(hdc, oldFont);
    EndPaint(hwnd, &ps);
    return 0;
}

POINT PointFrom(LPARAM lp) {
    return POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
}

LRESULT TabControlMessage(TabControlState* s, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SIZE:
        return s->Layout(), 0;
    case WM_SETFONT:
        return s->OnSetFont(HFONT(wp), LOWORD(std::uintptr_t(lp)) != 0);
    case WM_GETFONT:
        return LRESULT(s->font);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_NCHITTEST:
        return s->OnNcHitTest(lp);
    case WM_LBUTTONDOWN:
        return s->OnButtonDown(PointFrom(lp));
    // The class has CS_DBLCLKS, so the second press of a quick pair arrives as this message.
    // Treating it as a press lets each of two fast clicks on an arrow scroll.
    case WM_LBUTTONDBLCLK:
        return s->OnButtonDown(PointFrom(lp));
    case WM_KEYDOWN:
        return s->OnKey(UINT(wp));
    case WM_SETFOCUS:
        return s->OnFocus(true);
    case WM_KILLFOCUS:
        return s->OnFocus(false);
    case WM_ENABLE:
        return InvalidateRect(hwnd, nullptr, TRUE), 0;
    case WM_ERASEBKGND:
        return s->OnEraseBackground(HDC(wp));
    case WM_PAINT:
        return s->OnPaint();
    case TCM_INSERTITEM:
        return s->OnInsert(int(wp), reinterpret_cast<const TCITEM*>(lp));
    case TCM_GETITEM:
        return s->OnGetItem(int(wp), reinterpret_cast<TCITEM*>(lp));
    case TCM_SETITEM:
        return s->OnSetItem(int(wp), reinterpret_cast<const TCITEM*>(lp));
    case TCM_DELETEITEM:
        return s->OnDelete(int(wp));
    case TCM_DELETEALLITEMS:
        return s->OnDeleteAll();
    case TCM_GETITEMCOUNT:
        return LRESULT(s->tabs.size());
    case TCM_GETCURSEL:
        return s->cur;
    case TCM_SETCURSEL:
        return s->OnSetCurSel(int(wp));
    case TCM_GETCURFOCUS:
        return s->cur;
    case TCM_SETCURFOCUS:
        return s->SelectByUser(int(wp)), 0;
    case TCM_GETITEMRECT:
        return s->OnGetItemRect(int(wp), reinterpret_cast<RECT*>(lp));
    case TCM_HITTEST:
        return s->OnHitTest(reinterpret_cast<TCHITTESTINFO*>(lp));
    case TCM_ADJUSTRECT:
        return s->OnAdjustRect(wp != 0, reinterpret_cast<RECT*>(lp));
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

LRESULT TabControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return WindowState<TabControlState>::Dispatch(hwnd, msg, wp, lp, [&](TabControlState& s) {
        return TabControlMessage(&s, hwnd, msg, wp, lp);
    });
}

} // namespace

bool RegisterTabControlClass() {
    WNDCLASS existing;
    if (GetClassInfo(WC_TABCONTROL, &existing))
        return true;
    WNDCLASS wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = TabControlProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_TABCONTROL;
    wc.cbWndExtra = int(sizeof(void*));
    return RegisterClass(&wc) != 0;
}

} // namespace platform::controls
