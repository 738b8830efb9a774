/*
 * Implements popup menus as plain lists of items kept in a slot table, with handles that stop
 * resolving once their menu is destroyed. The public calls look a handle up on entry, then read or
 * change the item list behind it. To show a menu, the tracking code copies its items, lays them
 * out in a popup window and runs a modal popup loop whose chosen row becomes a command identifier.
 * One menu can be on screen at a time, and globals record it so that item rectangles can be
 * queried meanwhile. System menus are built on demand per window, remembered in a map, and dropped
 * when the window goes. Registering the menu class also hooks the system menu into the core window
 * code.
 */
#include "platform/controls/Menu.h"

#include "platform/controls/PopupLoop.h"
#include "platform/core/Metrics.h"
#include "platform/core/NonClient.h"
#include "platform/core/WindowMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Styles.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A separator keeps id 0 and empty text, so lookups by command have to skip it explicitly.
struct Item {
    UINT flags = 0; // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR
    UINT id = 0;
    std::string text;
};

// Held through a pointer in its slot, so a MenuData address stays good when the slot table grows;
// an Item address does not survive an insertion or deletion in the list.
struct MenuData {
    std::vector<Item> items;
};

// Handles: the slot index in the low 16 bits (plus one, so that no handle is
// null) and the slot's generation above; a freed slot's generation moves on.
struct Slot {
    std::unique_ptr<MenuData> menu;
    std::uint32_t generation = 1;
};
// A reference to a Slot is good only until the table grows, because push_back may move the
// elements.
std::vector<Slot>& Slots() {
    static std::vector<Slot> slots;
    return slots;
}

// The index must be below 0xFFFF so that index + 1 fits the low 16 bits. Index 2 with generation 5
// gives 0x50003.
HMENU MakeHandle(std::size_t index, std::uint32_t generation) {
    std::uintptr_t value = (std::uintptr_t(generation) << 16) | std::uintptr_t(index + 1);
    return reinterpret_cast<HMENU>(value);
}

// Null for the null handle, an index outside the table, an empty slot or a stale generation. If
// slot 2 has moved on to generation 6, the old handle 0x50003 still finds the slot but 5 no longer
// matches.
Slot* SlotOf(HMENU menu) {
    auto value = reinterpret_cast<std::uintptr_t>(menu);
    std::size_t index = value & 0xFFFF;
    if (index == 0 || index > Slots().size())
        return nullptr;
    Slot& slot = Slots()[index - 1];
    if (!slot.menu || std::uintptr_t(slot.generation) != (value >> 16))
        return nullptr;
    return &slot;
}

MenuData* Lookup(HMENU menu) {
    Slot* slot = SlotOf(menu);
    return slot ? slot->menu.get() : nullptr;
}

// The index of the item named by position or command; -1 when none.
long IndexOf(MenuData& data, UINT item, UINT flags) {
    // Positions are unsigned, so -1 passed as a position becomes a huge value and fails the range
    // check. Separators do count here, unlike in the search by command below, where the first of
    // several equal identifiers wins.
    if (flags & MF_BYPOSITION)
        return item < data.items.size() ? long(item) : -1;
    for (std::size_t i = 0; i < data.items.size(); ++i)
        if (!(data.items[i].flags & MF_SEPARATOR) && data.items[i].id == item)
            return long(i);
    return -1;
}

// The flags only choose between position and command; other bits are ignored, which lets
// EnableMenuItem and CheckMenuItem pass their state flags straight through. The pointer must not
// be kept across a change to the item list.
Item* Find(HMENU menu, UINT item, UINT flags) {
    MenuData* data = Lookup(menu);
    long index = data ? IndexOf(*data, item, flags) : -1;
    return index < 0 ? nullptr : &data->items[std::size_t(index)];
}

// The system menus handed out by GetSystemMenu; entries of destroyed windows
// are dropped on the next call (window handles are not reused at once).
std::map<HWND, HMENU>& SystemMenus() {
    static std::map<HWND, HMENU> menus;
    return menus;
}

void PruneSystemMenus() {
    auto& menus = SystemMenus();
    for (auto it = menus.begin(); it != menus.end();) {
        if (!IsWindow(it->first)) {
            // The entry is erased before the menu is destroyed. DestroyMenu searches this same map
            // and would otherwise erase the element the iterator stands on.
            HMENU menu = it->second;
            it = menus.erase(it);
            DestroyMenu(menu);
        } else {
            ++it;
        }
    }
}

// A destroyed window's system menu goes with it.
void ReleaseSystemMenu(HWND hwnd) {
    auto& menus = SystemMenus();
    auto it = menus.find(hwnd);
    if (it == menus.end())
        return;
    // The handle is copied out first, since erasing the entry invalidates the iterator.
    HMENU menu = it->second;
    menus.erase(it);
    DestroyMenu(menu);
}

// Greys entries to match the window's present style and iconic state: Restore only while iconic,
// Move and Size only while not. Identifiers the owner has deleted are passed over, as
// EnableMenuItem just reports them missing. Close is left as it stands.
void UpdateSystemMenu(HWND hwnd, HMENU menu) {
    DWORD style = DWORD(GetWindowLong(hwnd, GWL_STYLE));
    bool iconic = IsIconic(hwnd) != FALSE;
    auto set = [&](UINT id, bool enabled) {
        EnableMenuItem(menu, id, enabled ? MF_ENABLED : MF_GRAYED);
    };
    set(SC_RESTORE, iconic);
    set(SC_MOVE, !iconic);
    set(SC_SIZE, (style & WS_THICKFRAME) && !iconic);
    set(SC_MINIMIZE, (style & WS_MINIMIZEBOX) && !iconic);
    set(SC_MAXIMIZE, (style & WS_MAXIMIZEBOX) != 0);
}

// --- The menu window ---------------------------------------------------------

constexpr int kBorder = 3;       // raised edge and a pixel of menu colour
constexpr int kCheckColumn = 17; // left of the text: the check mark
constexpr int kRightMargin = 17;
constexpr int kAccelGap = 16;
constexpr int kSeparatorHeight = 8;

// The upper-case letter after the first single ampersand, or 0. A doubled ampersand stands for a
// literal one and is skipped as a pair: "Mi&nimize" gives 'N', "A && &B" gives 'B'. An ampersand
// at the very end has nothing after it and is ignored.
char MnemonicOf(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return char(std::toupper(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

// The rows of one open menu, as the popup loop sees them. Layout has to run before hit testing or
// painting, because the row rectangles depend on the height and width it measures. The item data
// is held by reference and must outlive the object.
class MenuWindow final : public platform::controls::PopupRows {
public:
    MenuWindow(const MenuData& data, HWND hwnd) : data_(data), hwnd_(hwnd) {}

    int RowCount() const override { return int(data_.items.size()); }
    bool Selectable(int row) const override {
        return row >= 0 && row < RowCount() &&
               !(data_.items[row].flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED));
    }
    // Finds separators and greyed rows too; whether a row may be chosen is Selectable's business.
    // The right and bottom edges are exclusive, so adjoining rows never both match, and the border
    // gives -1.
    int RowAt(POINT pt) const override {
        for (int i = 0; i < RowCount(); ++i) {
            RECT rc = RowRect(i);
            if (pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom)
                return i;
        }
        return -1;
    }
    char Mnemonic(int row) const override {
        return row >= 0 && row < RowCount() ? MnemonicOf(data_.items[row].text) : 0;
    }
    // Both the row losing the highlight and the one gaining it are invalidated, since PaintRow
    // decides the colours from hot_. A negative row clears the highlight.
    void SetHot(int row) override {
        if (hot_ >= 0) {
            RECT rc = RowRect(hot_);
            InvalidateRect(hwnd_, &rc, TRUE);
        }
        hot_ = row;
        if (hot_ >= 0) {
            RECT rc = RowRect(hot_);
            InvalidateRect(hwnd_, &rc, TRUE);
        }
    }

    // Measures the rows; returns the window's size.
    SIZE Layout() {
        HDC dc = GetDC(hwnd_);
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        // Five pixels of air around the font height, with a floor of 16 for very small fonts.
        rowHeight_ = std::max(int(tm.tmHeight) + 5, 16);
        int left = 0, right = 0;
        for (const Item& it : data_.items) {
            if (it.flags & MF_SEPARATOR)
                continue;
            auto [label, accel] = Split(it.text);
            RECT rc{0, 0, 0, 0};
            // DT_CALCRECT measures without drawing and leaves the mnemonic's ampersand out of the
            // width, matching how the label is painted. The accelerator is measured as literal
            // text because it is painted with DT_NOPREFIX.
            DrawText(dc, label.c_str(), int(label.size()), &rc, DT_SINGLELINE | DT_CALCRECT);
            left = std::max(left, int(rc.right));
            if (!accel.empty()) {
                SIZE sz{};
                GetTextExtentPoint32(dc, accel.c_str(), int(accel.size()), &sz);
                right = std::max(right, int(sz.cx));
            }
        }
        SelectObject(dc, old);
        ReleaseDC(hwnd_, dc);
        accelWidth_ = right;
        // The widest label and the widest accelerator are added even if they belong to different
        // rows, so that the two columns never overlap. Widths of 60 and 40 give 6 + 17 + 60 + 16 +
        // 40 + 17 = 156; with no accelerators at all the gap goes too, leaving 100.
        width_ = kBorder * 2 + kCheckColumn + left + (right ? kAccelGap + right : 0) + kRightMargin;
        width_ = std::max(width_, 80);
        // Must add up the same heights as RowRect. With 18-pixel rows, an item, a separator and an
        // item take 6 + 18 + 8 + 18 = 50.
        int height = kBorder * 2;
        for (const Item& it : data_.items)
            height += (it.flags & MF_SEPARATOR) ? kSeparatorHeight : rowHeight_;
        return SIZE{width_, height};
    }

    void Paint(HDC dc) override {
        RECT client{};
        GetClientRect(hwnd_, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
        RECT edge = client;
        DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        for (int i = 0; i < RowCount(); ++i)
            PaintRow(dc, i);
        SelectObject(dc, old);
    }

private:
    // Only the first tab divides label from accelerator: "&Close\tAlt+F4" becomes "&Close" and
    // "Alt+F4". Without a tab the second part is empty.
    static std::pair<std::string, std::string> Split(const std::string& text) {
        auto tab = text.find('\t');
        if (tab == std::string::npos)
            return {text, {}};
        return {text.substr(0, tab), text.substr(tab + 1)};
    }

public:
    // In client coordinates, found by adding up the rows above. The row must be valid, as it is
    // used as an index unchecked. With 18-pixel rows, an item, a separator and an item span 3 to
    // 21, 21 to 29 and 29 to 47.
    RECT RowRect(int row) const {
        int y = kBorder;
        for (int i = 0; i < row; ++i)
            y += (data_.items[i].flags & MF_SEPARATOR) ? kSeparatorHeight : rowHeight_;
        int h = (data_.items[row].flags & MF_SEPARATOR) ? kSeparatorHeight : rowHeight_;
        return RECT{kBorder, y, width_ - kBorder, y + h};
    }

private:
    void Line(HDC dc, int x0, int x1, int y, int color) {
        RECT rc{x0, y, x1, y + 1};
        FillRect(dc, &rc, GetSysColorBrush(color));
    }

    void CheckMark(HDC dc, int cx, int cy, COLORREF color) {
        // A 7 x 7 tick: two pixels rising from the left, then up to the right.
        HBRUSH brush = CreateSolidBrush(color);
        for (int i = 0; i < 7; ++i) {
            // The column tops run cy-1, cy, cy+1, cy+1, cy, cy-1, cy-2, each column being three
            // pixels tall; i = 3 repeats the lowest top, where the stroke turns.
            int top = i < 3 ? cy - 1 + i : cy + 1 - (i - 2) + 1;
            RECT rc{cx - 3 + i, top, cx - 2 + i, top + 3};
            FillRect(dc, &rc, brush);
        }
        DeleteObject(brush);
    }

    void PaintRow(HDC dc, int row) {
        const Item& it = data_.items[row];
        RECT rc = RowRect(row);
        if (it.flags & MF_SEPARATOR) {
            // A dark line with a light one under it makes an engraved groove. For a separator from
            // 21 to 29 they fall on 24 and 25.
            int y = (rc.top + rc.bottom) / 2 - 1;
            Line(dc, rc.left + 1, rc.right - 1, y, COLOR_BTNSHADOW);
            Line(dc, rc.left + 1, rc.right - 1, y + 1, COLOR_BTNHIGHLIGHT);
            return;
        }
        bool hot = row == hot_;
        bool disabled = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        if (hot)
            FillRect(dc, &rc, GetSysColorBrush(COLOR_HIGHLIGHT));
        COLORREF text = GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
        // Plain references, not a structured binding: the lambda below captures
        // them, which clang 14 does not allow for bindings.
        const auto parts = Split(it.text);
        const std::string& label = parts.first;
        const std::string& accel = parts.second;
        RECT textRc{rc.left + kCheckColumn, rc.top, rc.right - kRightMargin, rc.bottom};
        // Draws label and accelerator in the same rectangle, the one from the left and the other
        // against the right edge; dx shifts both diagonally for the embossed look.
        auto draw = [&](int dx, COLORREF color) {
            SetTextColor(dc, color);
            RECT r = textRc;
            r.left += dx;
            r.right += dx;
            r.top += dx;
            r.bottom += dx;
            DrawText(dc, label.c_str(), int(label.size()), &r, DT_SINGLELINE | DT_VCENTER);
            if (!accel.empty())
                DrawText(dc, accel.c_str(), int(accel.size()), &r,
                         DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
        };
        // Disabled text is embossed: a light copy one pixel down and right, then the shadow colour
        // over it. The light copy must come first or it would cover the real text, and it is left
        // out on a highlighted row.
        if (disabled) {
            if (!hot)
                draw(1, GetSysColor(COLOR_BTNHIGHLIGHT));
            draw(0, GetSysColor(COLOR_BTNSHADOW));
        } else {
            draw(0, text);
        }
        if (it.flags & MF_CHECKED)
            CheckMark(dc, rc.left + kCheckColumn / 2, (rc.top + rc.bottom) / 2,
                      disabled ? GetSysColor(COLOR_BTNSHADOW) : text);
    }

    const MenuData& data_;
    HWND hwnd_;
    // The highlighted row, or -1 for none.
    int hot_ = -1;
    int rowHeight_ = 18;
    int width_ = 80;
    int accelWidth_ = 0;
};

// These three are set only while the popup loop runs. A non-null g_tracked also keeps a second
// menu from opening on top of the first, for instance from a message handled during the loop.
HWND g_tracked = nullptr;
HMENU g_trackedMenu = nullptr;
MenuWindow* g_trackedWindow = nullptr;

// Shows the menu and runs the popup loop; the chosen identifier or 0.
UINT Track(HMENU menu, UINT flags, POINT at, bool keyboard) {
    // Looked up afresh here, because a WM_INITMENUPOPUP handler may have emptied or destroyed the
    // menu since the caller checked it.
    MenuData* data = Lookup(menu);
    if (!data || data->items.empty() || g_tracked)
        return 0;
    // The loop works on a copy: the owner may change the menu meanwhile.
    MenuData copy = *data;
    platform::controls::RegisterMenuClass();
    // Created at 1 x 1 because measuring the text needs a window to take the device context from;
    // the real size is set after Layout.
    HWND hwnd =
        CreateWindowEx(WS_EX_TOPMOST, WC_POPUPMENU, "", WS_POPUP, 0, 0, 1, 1, nullptr, 0, nullptr);
    if (!hwnd)
        return 0;
    // Refers to the copy rather than owning the items, so the copy has to be declared before it
    // and live as long.
    MenuWindow window(copy, hwnd);
    platform::controls::SetPopupRows(hwnd, &window);
    SIZE size = window.Layout();
    int x = at.x, y = at.y;
    if (flags & TPM_RIGHTALIGN)
        x -= size.cx;
    else if (flags & TPM_CENTERALIGN)
        x -= size.cx / 2;
    if (flags & TPM_BOTTOMALIGN)
        y -= size.cy;
    else if (flags & TPM_VCENTERALIGN)
        y -= size.cy / 2;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // The upper limit is applied first and zero last, so a menu larger than the screen keeps its
    // top left corner visible. On an 800-pixel screen a 156-pixel menu asked for at 700 moves to
    // 644.
    x = std::max(0, std::min(x, sw - int(size.cx)));
    y = std::max(0, std::min(y, sh - int(size.cy)));
    SetWindowPos(hwnd, nullptr, x, y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hwnd, SW_SHOWNA);
    UpdateWindow(hwnd);
    g_tracked = hwnd;
    // The owner's handle, not the copy, so that GetMenuItemRect can be asked about the menu the
    // owner knows.
    g_trackedMenu = menu;
    g_trackedWindow = &window;
    // Opened from the keyboard, the menu starts with its first selectable row highlighted; opened
    // by mouse, it starts with none.
    int first = keyboard ? platform::controls::NextSelectable(window, -1, 1) : -1;
    int row = platform::controls::RunPopupLoop(hwnd, window, first);
    g_tracked = nullptr;
    g_trackedMenu = nullptr;
    g_trackedWindow = nullptr;
    // The window is detached from the rows before it is destroyed, since they are a local object
    // about to go out of scope.
    platform::controls::SetPopupRows(hwnd, nullptr);
    DestroyWindow(hwnd);
    // The identifier comes from the copy, as the row number may no longer fit the owner's list. An
    // item whose identifier is 0 cannot be told from a dismissed menu.
    return row >= 0 ? copy.items[row].id : 0;
}

void OpenSystemMenu(HWND hwnd, POINT screenPt, bool keyboard) {
    HMENU menu = GetSystemMenu(hwnd, FALSE);
    if (!menu)
        return;
    // Refreshed before the message is sent, so that the window's own WM_INITMENUPOPUP handler has
    // the last word on the item states.
    UpdateSystemMenu(hwnd, menu);
    SendMessage(hwnd, WM_INITMENUPOPUP, WPARAM(menu), MAKELPARAM(0, TRUE));
    if (!IsWindow(hwnd))
        return;
    // The window may be destroyed by the handler above or while the menu is open, hence a check
    // after each. The command is posted, not sent, and carries the opening point only for a menu
    // opened by mouse.
    UINT id = Track(menu, TPM_LEFTALIGN | TPM_TOPALIGN, screenPt, keyboard);
    if (id && IsWindow(hwnd))
        PostMessage(hwnd, WM_SYSCOMMAND, id, keyboard ? 0 : MAKELPARAM(screenPt.x, screenPt.y));
}

} // namespace

// Reuses the first free slot with the generation DestroyMenu left there, and grows the table only
// when none is free. Null once 0xFFFF slots are in use, as a further index would not fit the
// handle.
HMENU CreatePopupMenu() {
    auto& slots = Slots();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i].menu) {
            slots[i].menu = std::make_unique<MenuData>();
            return MakeHandle(i, slots[i].generation);
        }
    }
    if (slots.size() >= 0xFFFF)
        return nullptr;
    slots.push_back(Slot{std::make_unique<MenuData>(), 1});
    return MakeHandle(slots.size() - 1, 1);
}

BOOL DestroyMenu(HMENU menu) {
    Slot* slot = SlotOf(menu);
    if (!slot)
        return FALSE;
    // Ends the handle's life: the emptied slot marks it free, and the new generation keeps the old
    // handle from matching the next menu put there. 0x7FFF wraps to 0, which is replaced by 1.
    slot->menu.reset();
    slot->generation = (slot->generation + 1) & 0x7FFF; // stays within the handle
    if (slot->generation == 0)
        slot->generation = 1;
    // A system menu may be destroyed through the handle its owner was given. Its map entry has to
    // go too, or GetSystemMenu would keep returning a dead handle.
    for (auto it = SystemMenus().begin(); it != SystemMenus().end(); ++it) {
        if (it->second == menu) {
            SystemMenus().erase(it);
            break;
        }
    }
    return TRUE;
}

namespace {

// The item AppendMenu / InsertMenu add; false for flags or text they refuse.
bool MakeItem(UINT flags, UINT_PTR id, const char* text, Item* item) {
    // Submenus are not supported, so MF_POPUP is refused outright. A separator is accepted before
    // the text is checked, because its text may be null; for it the identifier and the other flags
    // are dropped.
    if (flags & MF_POPUP)
        return false;
    if (flags & MF_SEPARATOR) {
        item->flags = MF_SEPARATOR;
        return true;
    }
    if (!text)
        return false;
    item->flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    item->id = UINT(id);
    item->text = text;
    return true;
}

} // namespace

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, const char* text) {
    MenuData* data = Lookup(menu);
    Item item;
    if (!data || !MakeItem(flags, id, text, &item))
        return FALSE;
    data->items.push_back(std::move(item));
    return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, const char* text) {
    MenuData* data = Lookup(menu);
    Item item;
    if (!data || !MakeItem(flags, id, text, &item))
        return FALSE;
    std::size_t at = data->items.size();
    if (flags & MF_BYPOSITION) {
        // A position past the end appends, so -1, taken as unsigned, does so too.
        at = std::min<std::size_t>(position, at);
    } else {
        // By command, the new item goes in front of the one named; if no item has that identifier,
        // nothing is inserted.
        long index = IndexOf(*data, position, MF_BYCOMMAND);
        if (index < 0)
            return FALSE;
        at = std::size_t(index);
    }
    data->items.insert(data->items.begin() + std::ptrdiff_t(at), std::move(item));
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    MenuData* data = Lookup(menu);
    long index = data ? IndexOf(*data, position, flags) : -1;
    if (index < 0)
        return FALSE;
    data->items.erase(data->items.begin() + index);
    return TRUE;
}

// The same as DeleteMenu, since without submenus there is nothing to detach and keep alive.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    return DeleteMenu(menu, position, flags);
}

BOOL IsMenu(HMENU menu) {
    return Lookup(menu) ? TRUE : FALSE;
}

int GetMenuItemCount(HMENU menu) {
    MenuData* data = Lookup(menu);
    return data ? int(data->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int pos) {
    if (pos < 0)
        return UINT(-1);
    Item* it = Find(menu, UINT(pos), MF_BYPOSITION);
    if (!it || (it->flags & MF_SEPARATOR))
        return UINT(-1);
    return it->id;
}

// A null buffer asks for the length without the terminator. Otherwise max includes the terminator:
// "&Restore" with max 4 stores "&Re" and returns 3. With max at zero or below the buffer is left
// untouched.
int GetMenuString(HMENU menu, UINT item, char* text, int max, UINT flags) {
    Item* it = Find(menu, item, flags);
    if (!it)
        return 0;
    int len = int(it->text.size());
    if (!text)
        return len;
    if (max <= 0)
        return 0;
    int n = std::min(len, max - 1);
    std::memcpy(text, it->text.data(), std::size_t(n));
    text[n] = '\0';
    return n;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    Item* it = Find(menu, item, flags);
    return it ? it->flags : UINT(-1);
}

// Returns the previous greyed and disabled bits, or -1 when there is no such item. Both bits are
// replaced together, so MF_ENABLED, having neither, clears them; the check mark stays. A separator
// is found by position but never changed.
UINT EnableMenuItem(HMENU menu, UINT item, UINT enable) {
    Item* it = Find(menu, item, enable);
    if (!it)
        return UINT(-1);
    UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
    if (!(it->flags & MF_SEPARATOR))
        it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return old;
}

// Works as EnableMenuItem does, for the check mark alone: the previous MF_CHECKED bit is returned
// and the greyed state is kept.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
    Item* it = Find(menu, item, check);
    if (!it)
        return DWORD(-1);
    DWORD old = it->flags & MF_CHECKED;
    if (!(it->flags & MF_SEPARATOR))
        it->flags = (it->flags & ~UINT(MF_CHECKED)) | (check & MF_CHECKED);
    return old;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    MenuData* data = Lookup(menu);
    if (!data || data->items.empty() || !IsWindow(owner) || g_tracked)
        return FALSE;
    // The owner gets a chance to update the items before they are copied for display. Its handler
    // may also destroy the owner, which ends the call.
    if (!(flags & TPM_NONOTIFY)) {
        SendMessage(owner, WM_INITMENUPOPUP, WPARAM(menu), MAKELPARAM(0, FALSE));
        if (!IsWindow(owner))
            return FALSE;
    }
    UINT id = Track(menu, flags, POINT{x, y}, false);
    // With TPM_RETURNCMD the identifier is the result, 0 if nothing was chosen, and no WM_COMMAND
    // is posted. Without it the result only says whether an item was chosen.
    if (flags & TPM_RETURNCMD)
        return BOOL(id);
    if (!id)
        return FALSE;
    if (!(flags & TPM_NONOTIFY) && IsWindow(owner))
        PostMessage(owner, WM_COMMAND, MAKEWPARAM(int(id), 0), 0);
    return TRUE;
}

// Answers only for the menu now on screen, in screen coordinates. Positions refer to the copy
// being shown, so they may differ from the owner's list if that has changed since.
BOOL GetMenuItemRect(HWND, HMENU menu, UINT pos, RECT* rc) {
    if (!rc || !g_tracked || !menu || menu != g_trackedMenu ||
        pos >= UINT(g_trackedWindow->RowCount()))
        return FALSE;
    *rc = g_trackedWindow->RowRect(int(pos));
    POINT tl{rc->left, rc->top}, br{rc->right, rc->bottom};
    ClientToScreen(g_tracked, &tl);
    ClientToScreen(g_tracked, &br);
    *rc = RECT{tl.x, tl.y, br.x, br.y};
    return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    // Clears out entries of vanished windows first, which also frees their menu slots for reuse.
    PruneSystemMenus();
    if (!IsWindow(hwnd) || !(DWORD(GetWindowLong(hwnd, GWL_STYLE)) & WS_SYSMENU))
        return nullptr;
    auto& menus = SystemMenus();
    auto it = menus.find(hwnd);
    // Reverting discards the window's menu with any changes made to it and returns null; the next
    // call without revert builds a fresh one.
    if (revert) {
        if (it != menus.end()) {
            HMENU old = it->second;
            menus.erase(it);
            DestroyMenu(old);
        }
        return nullptr;
    }
    if (it != menus.end())
        return it->second;
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return nullptr;
    AppendMenu(menu, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenu(menu, MF_STRING, SC_MOVE, "&Move");
    AppendMenu(menu, MF_STRING, SC_SIZE, "&Size");
    AppendMenu(menu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenu(menu, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    // Has to follow the appends, since it finds the entries by their identifiers.
    UpdateSystemMenu(hwnd, menu);
    menus[hwnd] = menu;
    return menu;
}

namespace platform::controls {

// Track calls this each time it opens a menu. The two hooks let the core window code reach
// OpenSystemMenu and ReleaseSystemMenu, which are private to this source file.
void RegisterMenuClass() {
    RegisterPopupRowsClass();
    platform::core::SetSystemMenuHandler(OpenSystemMenu);
    platform::core::SetSystemMenuReleaser(ReleaseSystemMenu);
}

// Null when no menu is open.
HWND TrackedMenuWindow() {
    return g_tracked;
}

} // namespace platform::controls
