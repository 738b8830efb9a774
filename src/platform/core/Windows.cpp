// Window classes, creation and destruction, the window tree, styles, text,
// window longs and geometry.
#include "platform/core/CoreState.h"
#include "platform/display/Display.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

using namespace platform::core::detail;
namespace display = platform::display;

namespace {

WindowClass* FindClass(const char* name) {
    if (!name)
        return nullptr;
    for (auto& c : S().classes)
        if (c->registered && strcasecmp(c->name.c_str(), name) == 0)
            return c.get();
    return nullptr;
}

// Frees a window's slot once its last message has been sent.
void FreeWindow(HWND hwnd) {
    auto lock = Locked();
    WindowRec* w = Find(hwnd);
    if (!w)
        return;
    if (std::vector<HWND>* sib = SiblingList(hwnd))
        sib->erase(std::remove(sib->begin(), sib->end(), hwnd), sib->end());
    auto drop = [hwnd](std::deque<MSG>& q) {
        q.erase(std::remove_if(q.begin(), q.end(), [hwnd](const MSG& m) { return m.hwnd == hwnd; }),
                q.end());
    };
    drop(S().posted);
    drop(S().ready);
    if (S().clickWnd == hwnd)
        S().clickValid = false;
    w->cls->liveWindows--;
    std::uint32_t generation = w->generation + 1;
    std::uint32_t index = std::uint32_t((reinterpret_cast<std::uintptr_t>(hwnd) & 0xFFFFFF) - 1);
    *w = WindowRec{};
    w->generation = generation == 0 ? 1 : generation;
    S().freeSlots.push_back(index);
}

} // namespace

// --- Classes -----------------------------------------------------------------

ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || !*wc->lpszClassName ||
        wc->cbWndExtra < 0 || wc->cbWndExtra > 4096)
        return 0;
    auto lock = Locked();
    if (FindClass(wc->lpszClassName))
        return 0;
    auto c = std::make_unique<WindowClass>();
    c->name = wc->lpszClassName;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    c->extraBytes = wc->cbWndExtra;
    c->atom = S().nextAtom++;
    ATOM atom = c->atom;
    S().classes.push_back(std::move(c));
    return atom;
}

BOOL UnregisterClass(const char* className, HINSTANCE) {
    auto lock = Locked();
    WindowClass* c = FindClass(className);
    if (!c || c->liveWindows > 0)
        return FALSE;
    // Records stay (live windows never point at them); the name becomes free.
    c->registered = false;
    return TRUE;
}

BOOL GetClassInfo(const char* className, WNDCLASS* wc) {
    auto lock = Locked();
    WindowClass* c = FindClass(className);
    if (!c || !wc)
        return FALSE;
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->background;
    wc->lpszClassName = c->name.c_str();
    wc->cbWndExtra = c->extraBytes;
    return TRUE;
}

// --- Creation and destruction ------------------------------------------------

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                    int y, int cx, int cy, HWND parent, int id, void* param) {
    HWND hwnd = nullptr;
    bool topLevel = !(style & WS_CHILD);
    {
        auto lock = Locked();
        if (!OnUiThread())
            return nullptr;
        WindowClass* cls = FindClass(className);
        if (!cls)
            return nullptr;
        HWND owner = nullptr;
        if (!topLevel) {
            if (!FindUsable(parent))
                return nullptr;
        } else if (parent) {
            // An owner is always a top-level window.
            owner = RootOf(parent);
            if (!FindUsable(owner))
                return nullptr;
        }
        S().hasUiThread = true;
        S().uiThread = std::this_thread::get_id();

        std::uint32_t index;
        if (!S().freeSlots.empty()) {
            index = S().freeSlots.back();
            S().freeSlots.pop_back();
        } else {
            if (S().windows.size() >= 0xFFFFFE)
                return nullptr;
            index = std::uint32_t(S().windows.size());
            S().windows.emplace_back();
        }
        WindowRec& w = S().windows[index];
        hwnd = MakeHandle(index, w.generation);
        w.live = true;
        w.cls = cls;
        w.proc = cls->proc;
        // Shown once created, as ShowWindow would.
        w.style = style & ~DWORD(WS_VISIBLE);
        w.exStyle = exStyle;
        w.id = topLevel ? 0 : id;
        w.parent = topLevel ? nullptr : parent;
        w.owner = owner;
        w.rect = RECT{x, y, x + std::max(0, cx), y + std::max(0, cy)};
        w.extra.assign(std::size_t(cls->extraBytes), 0);
        cls->liveWindows++;
        if (topLevel)
            S().topLevels.push_back(hwnd);
        else
            Find(parent)->children.push_back(hwnd);
    }
    if (topLevel)
        display::OnTopLevelCreated(hwnd, std::max(0, cx), std::max(0, cy));

    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hwndParent = parent;
    cs.id = topLevel ? 0 : id;
    cs.x = x;
    cs.y = y;
    cs.cx = cx;
    cs.cy = cy;
    cs.style = style;
    cs.lpszName = title;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    if (!SendMessage(hwnd, WM_NCCREATE, 0, LPARAM(&cs)) ||
        SendMessage(hwnd, WM_CREATE, 0, LPARAM(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    RECT client;
    if (!GetClientRect(hwnd, &client))
        return nullptr; // destroyed while being created
    SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    if (!topLevel)
        ScreenToClient(parent, &origin);
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    if (style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
    std::vector<HWND> owned;
    {
        auto lock = Locked();
        if (!OnUiThread() || !FindUsable(hwnd))
            return FALSE;
        for (HWND t : S().topLevels)
            if (Find(t)->owner == hwnd)
                owned.push_back(t);
    }
    // Owned windows go first, most recent first.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        DestroyWindow(*it);

    std::vector<HWND> subtree;
    HWND parent = nullptr;
    RECT uncovered;
    bool wasActive = false, topLevel = false;
    {
        auto lock = Locked();
        WindowRec* w = FindUsable(hwnd);
        if (!w)
            return FALSE; // destroyed by one of its owned windows' handlers
        topLevel = IsTopLevel(*w);
        PreOrder(hwnd, subtree);
        for (HWND h : subtree)
            Find(h)->destroying = true;
        if (!IsTopLevel(*w) && IsVisibleChain(hwnd)) {
            parent = w->parent;
            uncovered = w->rect;
        }
        wasActive = S().active == hwnd;
        for (ModalFrame* f : S().modal)
            if (std::find(subtree.begin(), subtree.end(), f->hwnd) != subtree.end())
                f->ended = true;
    }
    ReleaseInputHeldBy(hwnd);
    if (wasActive)
        PassActivation(hwnd);

    for (HWND h : subtree)
        SendMessage(h, WM_DESTROY, 0, 0);
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        SendMessage(*it, WM_NCDESTROY, 0, 0);
        if (*it == hwnd && topLevel)
            display::OnTopLevelDestroyed(hwnd);
        FreeWindow(*it);
    }
    if (parent) {
        auto lock = Locked();
        InvalidateLocked(parent, &uncovered, true);
    }
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    auto lock = Locked();
    return Find(hwnd) ? TRUE : FALSE;
}

// --- Visibility and enabling --------------------------------------------------

BOOL ShowWindow(HWND hwnd, int cmd) {
    bool show = cmd != SW_HIDE;
    bool wasVisible, topLevel;
    {
        auto lock = Locked();
        WindowRec* w = Find(hwnd);
        if (!w)
            return FALSE;
        wasVisible = (w->style & WS_VISIBLE) != 0;
        topLevel = IsTopLevel(*w);
    }
    if (show != wasVisible) {
        SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        HWND parent = nullptr;
        RECT uncovered;
        {
            auto lock = Locked();
            WindowRec* w = Find(hwnd);
            if (!w)
                return wasVisible;
            if (show) {
                w->style |= WS_VISIBLE;
                InvalidateSubtreeLocked(hwnd, true);
            } else {
                w->style &= ~DWORD(WS_VISIBLE);
                if (!topLevel) {
                    parent = w->parent;
                    uncovered = w->rect;
                    InvalidateLocked(parent, &uncovered, true);
                }
            }
        }
        if (!show) {
            ReleaseInputHeldBy(hwnd);
            bool wasActive;
            {
                auto lock = Locked();
                wasActive = S().active == hwnd;
            }
            if (wasActive)
                PassActivation(hwnd);
        }
        if (topLevel)
            NotifyTopLevelChanged(hwnd);
        if (!IsWindow(hwnd))
            return wasVisible;
    }
    if (show && topLevel && cmd != SW_SHOWNA) {
        bool enabled;
        {
            auto lock = Locked();
            enabled = IsEnabledChain(hwnd);
        }
        if (enabled)
            Activate(hwnd, WA_ACTIVE);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    auto lock = Locked();
    return IsVisibleChain(hwnd) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    bool wasDisabled;
    {
        auto lock = Locked();
        WindowRec* w = Find(hwnd);
        if (!w)
            return FALSE;
        wasDisabled = (w->style & WS_DISABLED) != 0;
    }
    if (bool(enable) == !wasDisabled)
        return wasDisabled ? TRUE : FALSE;
    if (!enable)
        SendMessage(hwnd, WM_CANCELMODE, 0, 0);
    {
        auto lock = Locked();
        WindowRec* w = Find(hwnd);
        if (!w)
            return wasDisabled ? TRUE : FALSE;
        if (enable)
            w->style &= ~DWORD(WS_DISABLED);
        else
            w->style |= WS_DISABLED;
    }
    SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    if (!enable) {
        // A disabled window takes no keys: the focus leaves it.
        HWND focus;
        {
            auto lock = Locked();
            focus = IsInSubtree(S().focus, hwnd) ? S().focus : nullptr;
        }
        if (focus)
            SetFocus(nullptr);
    }
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    auto lock = Locked();
    WindowRec* w = Find(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// --- Text ----------------------------------------------------------------------

BOOL SetWindowText(HWND hwnd, const char* text) {
    if (!IsWindow(hwnd))
        return FALSE;
    return SendMessage(hwnd, WM_SETTEXT, 0, LPARAM(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, char* buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = '\0';
    return int(SendMessage(hwnd, WM_GETTEXT, WPARAM(size), LPARAM(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
    return int(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// --- The window tree --------------------------------------------------------------

HWND GetParent(HWND hwnd) {
    auto lock = Locked();
    WindowRec* w = Find(hwnd);
    if (!w)
        return nullptr;
    if (!IsTopLevel(*w))
        return w->parent;
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    auto lock = Locked();
    WindowRec* w = Find(hwnd);
    if (!w)
        return nullptr;
    if (relation == GW_OWNER)
        return IsTopLevel(*w) ? w->owner : nullptr;
    if (relation == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.back();
    std::vector<HWND>* sib = SiblingList(hwnd);
    if (!sib || sib->empty())
        return nullptr;
    auto it = std::find(sib->begin(), sib->end(), hwnd);
    switch (relation) {
    case GW_HWNDFIRST:
        return sib->back();
    case GW_HWNDLAST:
        return sib->front();
    case GW_HWNDNEXT: // the next one down
        return it == sib->begin() ? nullptr : *(it - 1);
    case GW_HWNDPREV:
        return it + 1 == sib->end() ? nullptr : *(it + 1);
    default:
        return nullptr;
    }
}

HWND GetDlgItem(HWND parent, int id) {
    auto lock = Locked();
    WindowRec* p = Find(parent);
    if (!p)
        return nullptr;
    // Searched from the bottom of the z-order: the earliest created wins
    // unless the children were reordered.
    for (HWND c : p->children)
        if (Find(c)->id == id)
            return c;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    auto lock = Locked();
    WindowRec* w = Find(hwnd);
    return w && !IsTopLevel(*w) ? w->id : 0;
}

BOOL IsChild(HWND parent, HWND hwnd) {
    auto lock = Locked();
    return Find(parent) && hwnd != parent && IsInSubtree(hwnd, parent) ? TRUE : FALSE;
}

// --- Window longs ----------------------------------------------------------------

// Reads the T at byte offset index of a window's extra bytes and, given a
// value, replaces it; 0 when the slot does not lie wholly inside them.
namespace {
template <class T> T AccessExtra(WindowRec* w, int index, const T* value) {
    if (!w || index < 0 || std::size_t(index) + sizeof(T) > w->extra.size())
        return 0;
    T old;
    std::memcpy(&old, w->extra.data() + index, sizeof old);
    if (value)
        std::memcpy(w->extra.data() + index, value, sizeof *value);
    return old;
}
} // namespace

std::intptr_t GetWindowLongPtr(HWND hwnd, int index) {
    auto lock = Locked();
    WindowRec* w = Find(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWL_STYLE:
        return std::intptr_t(w->style);
    case GWL_EXSTYLE:
        return std::intptr_t(w->exStyle);
    case GWLP_WNDPROC:
        return reinterpret_cast<std::intptr_t>(w->proc);
    case GWLP_ID:
        return w->id;
    case GWLP_USERDATA:
        return w->userData;
    default:
        return AccessExtra<std::intptr_t>(w, index, nullptr);
    }
}

std::intptr_t SetWindowLongPtr(HWND hwnd, int index, std::intptr_t value) {
    auto lock = Locked();
    WindowRec* w = Find(hwnd);
    if (!w)
        return 0;
    std::intptr_t old = 0;
    switch (index) {
    case GWL_STYLE: {
        old = std::intptr_t(w->style);
        const DWORD kind = WS_CHILD | WS_POPUP;
        w->style = (DWORD(value) & ~kind) | (w->style & kind);
        return old;
    }
    case GWL_EXSTYLE:
        old = std::intptr_t(w->exStyle);
        w->exStyle = DWORD(value);
        return old;
    case GWLP_WNDPROC:
        if (!value)
            return 0;
        old = reinterpret_cast<std::intptr_t>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWLP_ID:
        old = w->id;
        w->id = int(value);
        return old;
    case GWLP_USERDATA:
        old = w->userData;
        w->userData = value;
        return old;
    default:
        return AccessExtra(w, index, &value);
    }
}

LONG GetWindowLong(HWND hwnd, int index) {
    if (index == GWLP_WNDPROC)
        return 0;
    if (index >= 0) {
        auto lock = Locked();
        return AccessExtra<LONG>(Find(hwnd), index, nullptr);
    }
    return LONG(GetWindowLongPtr(hwnd, index));
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    if (index == GWLP_WNDPROC)
        return 0;
    if (index >= 0) {
        auto lock = Locked();
        return AccessExtra(Find(hwnd), index, &value);
    }
    return LONG(SetWindowLongPtr(hwnd, index, value));
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

// --- Geometry ----------------------------------------------------------------------

BOOL GetClientRect(HWND hwnd, RECT* rc) {
    auto lock = Locked();
    WindowRec* w = Find(hwnd);
    if (!w || !rc)
        return FALSE;
    *rc = ClientRectOf(*w);
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rc) {
    auto lock = Locked();
    WindowRec* w = Find(hwnd);
    if (!w || !rc)
        return FALSE;
    RECT r = w->rect;
    if (!IsTopLevel(*w)) {
        POINT o = ClientOriginOnScreen(w->parent);
        r = Offset(r, o.x, o.y);
    }
    *rc = r;
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
    bool topLevel, resized;
    HWND parent = nullptr;
    RECT client;
    {
        auto lock = Locked();
        WindowRec* w = Find(hwnd);
        if (!w)
            return FALSE;
        topLevel = IsTopLevel(*w);
        RECT old = w->rect;
        RECT now{x, y, x + std::max(0, cx), y + std::max(0, cy)};
        resized = (old.right - old.left) != (now.right - now.left) ||
                  (old.bottom - old.top) != (now.bottom - now.top);
        w->rect = now;
        client = ClientRectOf(*w);
        // Keep the update region inside the new client area.
        if (w->dirty) {
            w->update = Intersect(w->update, client);
            if (RectEmpty(w->update))
                w->dirty = w->erase = false;
        }
        if (repaint && IsVisibleChain(hwnd)) {
            InvalidateSubtreeLocked(hwnd, true);
            if (!topLevel) {
                parent = w->parent;
                InvalidateLocked(parent, &old, true);
            }
        }
    }
    if (topLevel && resized)
        display::OnTopLevelResized(hwnd, client.right, client.bottom);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    if (!topLevel) {
        HWND p = GetParent(hwnd);
        ScreenToClient(p, &origin);
    }
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
    if (topLevel)
        NotifyTopLevelChanged(hwnd);
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
    auto lock = Locked();
    if (!Find(hwnd) || !pt)
        return FALSE;
    POINT o = ClientOriginOnScreen(hwnd);
    pt->x -= o.x;
    pt->y -= o.y;
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
    auto lock = Locked();
    if (!Find(hwnd) || !pt)
        return FALSE;
    POINT o = ClientOriginOnScreen(hwnd);
    pt->x += o.x;
    pt->y += o.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count) {
    auto lock = Locked();
    if ((from && !Find(from)) || (to && !Find(to)) || (count && !pts))
        return 0;
    POINT a = from ? ClientOriginOnScreen(from) : POINT{};
    POINT b = to ? ClientOriginOnScreen(to) : POINT{};
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; i < count; ++i) {
        pts[i].x += dx;
        pts[i].y += dy;
    }
    return int(MAKELPARAM(dx, dy));
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) {
    auto lock = Locked();
    WindowRec* p = Find(parent);
    if (!p || !Contains(ClientRectOf(*p), pt))
        return nullptr;
    for (auto it = p->children.rbegin(); it != p->children.rend(); ++it)
        if (Contains(Find(*it)->rect, pt))
            return *it;
    return parent;
}

BOOL BringWindowToTop(HWND hwnd) {
    HWND root;
    {
        auto lock = Locked();
        WindowRec* w = Find(hwnd);
        if (!w)
            return FALSE;
        RaiseLocked(hwnd);
        if (IsVisibleChain(hwnd))
            InvalidateSubtreeLocked(hwnd, true);
        root = RootOf(hwnd);
    }
    Activate(root, WA_ACTIVE);
    return TRUE;
}
