// Window classes, creation and destruction, the window tree, styles, text,
// window longs, geometry and z-order.
#include "platform/core/CoreState.h"
#include "platform/core/NonClient.h"
#include "platform/display/Display.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

using namespace platform::core::detail;
namespace display = platform::display;

namespace {

// Keeps the window classes and window records, and turns window API calls into changes to those
// records plus the messages that announce them. CreateWindowEx takes a slot, links the handle into
// its parent's children or the top-level list and sends the creation messages; DestroyWindow
// undoes this and ends in FreeWindow. Both lists run from bottom to top, which GetWindow,
// GetDlgItem and PlaceInZOrder rely on. Records are touched under Locked(), but messages are sent
// outside it, so a handle is looked up again after a message before its record is used.
WindowClass* FindClass(const char* name) {
    if (!name)
        return nullptr;
    for (auto& c : Core().table.classes)
        if (c->registered && strcasecmp(c->name.c_str(), name) == 0)
            return c.get();
    return nullptr;
}

// Frees a window's slot once its last message has been sent.
void FreeWindow(HWND hwnd) {
    auto lock = Locked();
    WindowRec* w = LiveWindow(hwnd);
    if (!w)
        return;
    // The sibling list, timers and class count are settled while the record still holds its parent
    // and class; the reset further down wipes them.
    if (std::vector<HWND>* sib = SiblingList(hwnd))
        sib->erase(std::remove(sib->begin(), sib->end(), hwnd), sib->end());
    // Messages still queued for the window go now, both posted and ready ones, so that none is
    // delivered to a handle whose record is gone.
    auto drop = [hwnd](std::deque<MSG>& q) {
        q.erase(std::remove_if(q.begin(), q.end(), [hwnd](const MSG& m) { return m.hwnd == hwnd; }),
                q.end());
    };
    drop(Core().queue.posted);
    drop(Core().queue.ready);
    KillTimersOfLocked(hwnd);
    if (Core().input.clickWnd == hwnd)
        Core().input.clickValid = false;
    w->cls->liveWindows--;
    // Worked out before the reset and written back after it, since the fresh record would
    // otherwise lose count of how often the slot has been used.
    std::uint32_t generation = NextGeneration(w->generation);
    *w = WindowRec{};
    w->generation = generation;
    // Reused oldest first, so a stale handle's slot comes back as late as
    // possible (and then with another generation).
    Core().table.freeSlots.push_back(SlotOf(hwnd));
}

} // namespace

// --- Classes -----------------------------------------------------------------

ATOM RegisterClass(const WNDCLASS* wc) {
    // Extra bytes are limited to 0 to 4096 per window, and an empty name is refused like a null
    // one.
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || !*wc->lpszClassName ||
        wc->cbWndExtra < 0 || wc->cbWndExtra > 4096)
        return 0;
    auto lock = Locked();
    // Names are unique among registered classes and compared without case, so "Edit" blocks
    // "EDIT". A name given up through UnregisterClass can be taken again, because FindClass skips
    // those records.
    if (FindClass(wc->lpszClassName))
        return 0;
    auto c = std::make_unique<WindowClass>();
    c->name = wc->lpszClassName;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    c->extraBytes = wc->cbWndExtra;
    c->atom = Core().table.nextAtom++;
    // Copied first: the move into the table leaves c empty.
    ATOM atom = c->atom;
    Core().table.classes.push_back(std::move(c));
    return atom;
}

BOOL UnregisterClass(const char* className, HINSTANCE) {
    auto lock = Locked();
    WindowClass* c = FindClass(className);
    // A class with live windows cannot go. The count rises in CreateWindowEx and falls in
    // FreeWindow, so a window that is still being destroyed also holds its class.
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
    // Points into the class record rather than to a copy. The record stays in the table even after
    // UnregisterClass, so the name outlives this call.
    wc->lpszClassName = c->name.c_str();
    wc->cbWndExtra = c->extraBytes;
    return TRUE;
}

int GetClassName(HWND hwnd, char* buffer, int size) {
    auto lock = Locked();
    WindowRec* w = LiveWindow(hwnd);
    if (!w || !w->cls || !buffer || size <= 0)
        return 0;
    // One byte is kept for the terminator, and a longer name is cut: "Button" with size 4 gives
    // "But" and returns 3.
    std::size_t n = std::min(w->cls->name.size(), std::size_t(size - 1));
    std::memcpy(buffer, w->cls->name.data(), n);
    buffer[n] = '\0';
    return int(n);
}

// --- Creation and destruction ------------------------------------------------

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                    int y, int cx, int cy, HWND parent, int id, void* param) {
    // Creation runs in stages: fill a record under the lock, make the surface, send WM_NCCREATE
    // and WM_CREATE, report size and position, then show. Handlers may destroy the window at any
    // stage, so it is looked up again between them.
    HWND hwnd = nullptr;
    bool topLevel = !(style & WS_CHILD);
    RECT clientSize; // of a top-level window: the whole window, which its surface holds
    {
        auto lock = Locked();
        if (!OnUiThread())
            return nullptr;
        WindowClass* cls = FindClass(className);
        if (!cls)
            return nullptr;
        HWND owner = nullptr;
        if (!topLevel) {
            // A child needs a parent it can be linked into, whereas a top-level window may have no
            // owner at all.
            if (!UsableWindow(parent))
                return nullptr;
        } else if (parent) {
            // An owner is always a top-level window.
            owner = RootOf(parent);
            if (!UsableWindow(owner))
                return nullptr;
        }
        // The creating thread is noted as the UI thread once the class and the parent or owner
        // have been accepted, so a call refused for those reasons leaves the note alone.
        Core().table.hasUiThread = true;
        Core().table.uiThread = std::this_thread::get_id();

        std::uint32_t index;
        if (!Core().table.freeSlots.empty()) {
            index = Core().table.freeSlots.front();
            Core().table.freeSlots.pop_front();
        } else {
            // When the table is full, creation fails here, before a record or the class's window
            // count has been touched.
            if (Core().table.records.size() >= 0xFFFFFE)
                return nullptr;
            index = std::uint32_t(Core().table.records.size());
            Core().table.records.emplace_back();
        }
        // Taken after the table may have grown, so that it names the record in its final place.
        WindowRec& w = Core().table.records[index];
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
        // For a child these are coordinates in the parent's client area, for a top-level window
        // screen coordinates. GetWindowRect adds the parent's origin for this reason.
        w.rect = RectAt(x, y, cx, cy);
        w.extra.assign(std::size_t(cls->extraBytes), 0);
        // From here on UnregisterClass refuses the class until FreeWindow lowers the count again.
        cls->liveWindows++;
        clientSize = RectAt(0, 0, Width(w.rect), Height(w.rect));
        // A new top-level window goes on top; a new child to the bottom, so
        // that its siblings stay in the order they were made.
        if (topLevel) {
            Core().table.topLevels.push_back(hwnd);
        } else {
            // The front of the list is the bottom of the z-order. Children made in the order A, B,
            // C are stored as C, B, A, so A stays on top and GetDlgItem, searching from the back,
            // meets it first.
            auto& siblings = LiveWindow(parent)->children;
            siblings.insert(siblings.begin(), hwnd);
        }
    }
    // The surface has to exist before the first message goes out, or a handler that draws during
    // WM_CREATE would find no surface to lock.
    if (topLevel)
        display::OnTopLevelCreated(hwnd, clientSize.right, clientSize.bottom);

    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hwndParent = parent;
    cs.id = topLevel ? 0 : id;
    cs.x = x;
    cs.y = y;
    cs.cx = cx;
    cs.cy = cy;
    // Handlers see the style as the caller passed it, including WS_VISIBLE, although the record
    // does not carry that bit yet.
    cs.style = style;
    cs.lpszName = title;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // A zero from WM_NCCREATE skips WM_CREATE altogether. Either refusal goes through
    // DestroyWindow, so the slot, the surface and the class count are given back in the usual way.
    if (!SendMessage(hwnd, WM_NCCREATE, 0, LPARAM(&cs)) ||
        SendMessage(hwnd, WM_CREATE, 0, LPARAM(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    RECT client;
    POINT origin;
    {
        auto lock = Locked();
        WindowRec* w = LiveWindow(hwnd);
        if (!w)
            return nullptr; // destroyed while being created
        client = ClientRectOf(*w);
        origin = ClientOriginInParent(hwnd);
    }
    // Size comes before position, and both describe the client area: its width and height, then
    // its origin in the parent.
    SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    if (style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    // Showing and activating run handlers too, so the handle is checked once more before it is
    // handed out.
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// Destroys the windows owned by this one, then its whole subtree. WM_DESTROY goes from parents to
// children and WM_NCDESTROY from children to parents, each record being freed right after its
// WM_NCDESTROY.
BOOL DestroyWindow(HWND hwnd) {
    std::vector<HWND> owned;
    {
        auto lock = Locked();
        if (!OnUiThread() || !UsableWindow(hwnd))
            return FALSE;
        // Handles are collected first because each nested DestroyWindow changes the top-level
        // list. Only direct ownership is tested here; windows owned further down are found by the
        // nested calls.
        for (HWND t : Core().table.topLevels)
            if (LiveWindow(t)->owner == hwnd)
                owned.push_back(t);
    }
    // Owned windows go first, most recent first.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        DestroyWindow(*it);

    std::vector<HWND> subtree;
    HWND parent = nullptr;
    RECT uncovered;
    bool topLevel = false;
    {
        auto lock = Locked();
        WindowRec* w = UsableWindow(hwnd);
        if (!w)
            return FALSE; // destroyed by one of its owned windows' handlers
        topLevel = IsTopLevel(*w);
        PreOrder(hwnd, subtree);
        // The whole subtree is marked before any handler runs, while LiveWindow still finds the
        // records so that messages can reach them.
        for (HWND h : subtree)
            LiveWindow(h)->destroying = true;
        // A visible child leaves a gap in its parent. Parent and rectangle are saved now, as the
        // record is gone by the time the area is invalidated.
        if (!IsTopLevel(*w) && IsVisibleChain(hwnd)) {
            parent = w->parent;
            uncovered = w->rect;
        }
        // A modal frame whose window lies anywhere in the subtree is ended, not just one that
        // belongs to hwnd itself.
        for (ModalFrame* f : Core().modal.frames)
            if (std::find(subtree.begin(), subtree.end(), f->hwnd) != subtree.end())
                f->ended = true;
    }
    ReleaseInputHeldBy(hwnd);

    for (HWND h : subtree)
        SendMessage(h, WM_DESTROY, 0, 0);
    // Children are freed before their parents because FreeWindow takes each handle out of its
    // parent's list, which must still exist then.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        SendMessage(*it, WM_NCDESTROY, 0, 0);
        // The surface and the system menu go after the root's own WM_NCDESTROY, so they are still
        // there while its handler runs.
        if (*it == hwnd && topLevel) {
            display::OnTopLevelDestroyed(hwnd);
            platform::core::detail::ReleaseSystemMenu(hwnd);
        }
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
    // A window under destruction still counts as a window until FreeWindow resets its record.
    return LiveWindow(hwnd) ? TRUE : FALSE;
}

// --- Visibility and enabling --------------------------------------------------

BOOL ShowWindow(HWND hwnd, int cmd) {
    // Every command but SW_HIDE shows the window, and SW_SHOWNA differs from the rest only in
    // leaving activation alone. The result is the earlier visibility, not success.
    bool show = cmd != SW_HIDE;
    bool wasVisible, topLevel;
    {
        auto lock = Locked();
        WindowRec* w = LiveWindow(hwnd);
        if (!w)
            return FALSE;
        wasVisible = (w->style & WS_VISIBLE) != 0;
        topLevel = IsTopLevel(*w);
    }
    if (show != wasVisible) {
        // Sent only when the visible bit really changes, and before it does, so the handler still
        // sees the old state.
        SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        HWND parent = nullptr;
        RECT uncovered;
        {
            auto lock = Locked();
            WindowRec* w = LiveWindow(hwnd);
            if (!w)
                return wasVisible;
            if (show) {
                w->style |= WS_VISIBLE;
                InvalidateLocked(hwnd, nullptr, true);
            } else {
                w->style &= ~DWORD(WS_VISIBLE);
                // A hidden child uncovers part of its parent, which must repaint it. A top-level
                // window has a surface of its own and leaves no such area.
                if (!topLevel) {
                    parent = w->parent;
                    uncovered = w->rect;
                    InvalidateLocked(parent, &uncovered, true);
                }
            }
        }
        if (!show)
            ReleaseInputHeldBy(hwnd);
        if (topLevel)
            NotifyTopLevelChanged(hwnd);
        if (!IsWindow(hwnd))
            return wasVisible;
    }
    // Outside the change test on purpose: showing a window that is already visible still activates
    // it, provided it is enabled.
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
        WindowRec* w = LiveWindow(hwnd);
        if (!w)
            return FALSE;
        wasDisabled = (w->style & WS_DISABLED) != 0;
    }
    // Nothing is sent when the state stays as it is: enabling an enabled window compares true with
    // true and returns at once.
    if (bool(enable) == !wasDisabled)
        return wasDisabled ? TRUE : FALSE;
    // WM_CANCELMODE goes out while the window is still enabled, so a drag or similar mode can be
    // ended before input stops.
    if (!enable)
        SendMessage(hwnd, WM_CANCELMODE, 0, 0);
    {
        auto lock = Locked();
        WindowRec* w = LiveWindow(hwnd);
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
            // The focus may sit in a descendant, so the whole subtree is tested. SetFocus follows
            // outside the lock because it can send messages.
            focus = IsInSubtree(Core().input.focus, hwnd) ? Core().input.focus : nullptr;
        }
        if (focus)
            SetFocus(nullptr);
    }
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    auto lock = Locked();
    WindowRec* w = LiveWindow(hwnd);
    // Looks at the window's own flag only; an enabled child of a disabled parent still counts as
    // enabled here.
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// --- Text ----------------------------------------------------------------------

BOOL SetWindowText(HWND hwnd, const char* text) {
    if (!IsWindow(hwnd))
        return FALSE;
    // The text itself is kept by whatever handles WM_SETTEXT, which gets an empty string in place
    // of null.
    return SendMessage(hwnd, WM_SETTEXT, 0, LPARAM(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, char* buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    // Leaves a valid empty string even if the handler of WM_GETTEXT writes nothing.
    buffer[0] = '\0';
    return int(SendMessage(hwnd, WM_GETTEXT, WPARAM(size), LPARAM(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
    return int(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// --- The window tree --------------------------------------------------------------

HWND GetParent(HWND hwnd) {
    auto lock = Locked();
    WindowRec* w = LiveWindow(hwnd);
    if (!w)
        return nullptr;
    if (!IsTopLevel(*w))
        return w->parent;
    // An owner is reported as parent for popups only. For other owned top-level windows, GetWindow
    // with GW_OWNER gives the owner.
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    auto lock = Locked();
    WindowRec* w = LiveWindow(hwnd);
    if (!w)
        return nullptr;
    if (relation == GW_OWNER)
        return IsTopLevel(*w) ? w->owner : nullptr;
    if (relation == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.back();
    std::vector<HWND>* sib = SiblingList(hwnd);
    if (!sib || sib->empty())
        return nullptr;
    // The list runs from bottom to top. With C, B, A stored, GW_HWNDNEXT of A is B, one step
    // towards the front, and GW_HWNDPREV of B is A.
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
    WindowRec* p = LiveWindow(parent);
    if (!p)
        return nullptr;
    // Searched from the top of the z-order: the earliest created wins
    // unless the children were reordered.
    for (auto it = p->children.rbegin(); it != p->children.rend(); ++it)
        if (LiveWindow(*it)->id == id)
            return *it;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    auto lock = Locked();
    WindowRec* w = LiveWindow(hwnd);
    // An id stored in a top-level window through SetWindowLongPtr is not reported here.
    return w && !IsTopLevel(*w) ? w->id : 0;
}

BOOL IsChild(HWND parent, HWND hwnd) {
    auto lock = Locked();
    return LiveWindow(parent) && hwnd != parent && IsInSubtree(hwnd, parent) ? TRUE : FALSE;
}

// --- Window longs ----------------------------------------------------------------

// Reads the T at byte offset index of a window's extra bytes and, given a
// value, replaces it; 0 when the slot does not lie wholly inside them.
namespace {
template <class T> T AccessExtra(WindowRec* w, int index, const T* value) {
    // The whole value has to fit. With 8 extra bytes, a 4-byte value at index 4 ends at 8 and
    // passes, while an 8-byte value there would end at 12 and yields 0.
    if (!w || index < 0 || std::size_t(index) + sizeof(T) > w->extra.size())
        return 0;
    T old;
    // Copied bytewise because index may be any offset, aligned for T or not.
    std::memcpy(&old, w->extra.data() + index, sizeof old);
    if (value)
        std::memcpy(w->extra.data() + index, value, sizeof *value);
    return old;
}
} // namespace

std::intptr_t GetWindowLongPtr(HWND hwnd, int index) {
    auto lock = Locked();
    WindowRec* w = LiveWindow(hwnd);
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
        // Indexes without a case of their own land here, and AccessExtra answers 0 for negative
        // ones.
        return AccessExtra<std::intptr_t>(w, index, nullptr);
    }
}

std::intptr_t SetWindowLongPtr(HWND hwnd, int index, std::intptr_t value) {
    auto lock = Locked();
    WindowRec* w = LiveWindow(hwnd);
    if (!w)
        return 0;
    std::intptr_t old = 0;
    switch (index) {
    case GWL_STYLE: {
        old = std::intptr_t(w->style);
        // Whether a window is a child decides which list holds it and whether parent or owner is
        // set, and that is settled at creation. These two bits are therefore kept: writing 0 to a
        // child's style leaves WS_CHILD standing.
        const DWORD kind = WS_CHILD | WS_POPUP;
        w->style = (DWORD(value) & ~kind) | (w->style & kind);
        return old;
    }
    case GWL_EXSTYLE:
        old = std::intptr_t(w->exStyle);
        w->exStyle = DWORD(value);
        return old;
    case GWLP_WNDPROC:
        // A null procedure is refused, since later messages would have nothing to call.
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
    // Extra bytes are read as a LONG here and as a pointer-sized value in GetWindowLongPtr, so
    // neighbouring LONGs do not run into each other. The window procedure is available only
    // through the Ptr functions.
    if (index >= 0) {
        auto lock = Locked();
        return AccessExtra<LONG>(LiveWindow(hwnd), index, nullptr);
    }
    return LONG(GetWindowLongPtr(hwnd, index));
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    if (index == GWLP_WNDPROC)
        return 0;
    if (index >= 0) {
        auto lock = Locked();
        return AccessExtra(LiveWindow(hwnd), index, &value);
    }
    return LONG(SetWindowLongPtr(hwnd, index, value));
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

// --- Geometry ----------------------------------------------------------------------

BOOL GetClientRect(HWND hwnd, RECT* rc) {
    auto lock = Locked();
    WindowRec* w = LiveWindow(hwnd);
    if (!w || !rc)
        return FALSE;
    *rc = ClientRectOf(*w);
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rc) {
    auto lock = Locked();
    WindowRec* w = LiveWindow(hwnd);
    if (!w || !rc)
        return FALSE;
    RECT r = w->rect;
    if (!IsTopLevel(*w)) {
        // A child at (10, 20) whose parent's client area starts at (100, 200) on the screen is
        // reported at (110, 220).
        POINT o = ClientOriginOnScreen(w->parent);
        r = Offset(r, o.x, o.y);
    }
    *rc = r;
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, cx, cy,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : UINT(SWP_NOREDRAW)));
}

namespace {

// Puts hwnd in its sibling list directly below insertAfter (HWND_TOP,
// HWND_BOTTOM or a sibling). A top-level window takes the windows it owns
// along, directly above it, and an owned window never goes below its owner.
// Returns whether the order changed.
bool PlaceInZOrder(HWND hwnd, HWND insertAfter) {
    std::vector<HWND>* sib = SiblingList(hwnd);
    WindowRec* w = LiveWindow(hwnd);
    if (!sib || !w)
        return false;
    // Kept so that the result tells a real change from a move that ends in the same order, which
    // would need no repaint.
    const std::vector<HWND> before = *sib;
    if (insertAfter == HWND_TOP) {
        RaiseLocked(hwnd);
        return *sib != before;
    }
    // Follows the chain of owners upwards, so a window owned by an owned window also belongs to
    // the group.
    auto ownedBy = [hwnd](HWND h) {
        for (WindowRec* o = LiveWindow(h); o && o->owner; o = LiveWindow(o->owner))
            if (o->owner == hwnd)
                return true;
        return false;
    };
    // Both parts keep their relative order, so the group moves as one block.
    std::vector<HWND> group, rest;
    for (HWND h : *sib)
        (h == hwnd || (IsTopLevel(*w) && ownedBy(h)) ? group : rest).push_back(h);
    if (std::find(group.begin(), group.end(), insertAfter) != group.end())
        return false; // below a window of its own group: nowhere to go
    // Inserting at the position of insertAfter puts the group just below it. With A, B, C from
    // bottom to top, placing C after B leaves A, B as the rest and gives A, C, B.
    auto at = insertAfter == HWND_BOTTOM ? rest.begin()
                                         : std::find(rest.begin(), rest.end(), insertAfter);
    rest.insert(at, group.begin(), group.end());
    *sib = std::move(rest);
    if (IsTopLevel(*w)) {
        // An owned window lies above its owner: lift any that ended up below
        // it to just above it, until none is left.
        for (bool moved = true; moved;) {
            moved = false;
            for (std::size_t i = 0; i < sib->size() && !moved; ++i) {
                HWND owner = LiveWindow((*sib)[i])->owner;
                auto o = std::find(sib->begin(), sib->end(), owner);
                // A higher index is higher on the screen, so this finds an owned window below its
                // owner. If A in A, X, B is owned by B, it is taken out and put after B: X, B, A.
                // A window without an owner finds no match and stays.
                if (o != sib->end() && std::size_t(o - sib->begin()) > i) {
                    HWND owned = (*sib)[i];
                    sib->erase(sib->begin() + std::ptrdiff_t(i));
                    // Looked up again because the erase has shifted the entries behind it.
                    o = std::find(sib->begin(), sib->end(), owner);
                    sib->insert(o + 1, owned);
                    moved = true;
                }
            }
        }
    }
    return *sib != before;
}

} // namespace

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if ((flags & SWP_SHOWWINDOW) && (flags & SWP_HIDEWINDOW))
        return FALSE;
    // Used twice: on the caller's request, and again on what the WM_WINDOWPOSCHANGING handler made
    // of it.
    auto validInsertAfter = [hwnd](HWND after, UINT f) {
        if ((f & SWP_NOZORDER) || after == HWND_TOP || after == HWND_BOTTOM)
            return true;
        std::vector<HWND>* sib = SiblingList(hwnd);
        return after != hwnd && LiveWindow(after) && sib &&
               std::find(sib->begin(), sib->end(), after) != sib->end();
    };
    {
        auto lock = Locked();
        if (!OnUiThread() || !UsableWindow(hwnd) || !validInsertAfter(insertAfter, flags))
            return FALSE;
    }
    WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
    SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, LPARAM(&wp));
    // The handler may change position, size, order and flags, but not which window is being moved.
    wp.hwnd = hwnd;

    bool topLevel, resized, hidden = false, shown = false;
    RECT client, surface;
    {
        auto lock = Locked();
        WindowRec* w = UsableWindow(hwnd);
        if (!w || !validInsertAfter(wp.hwndInsertAfter, wp.flags))
            return FALSE; // destroyed, or the handler asked for something impossible
        topLevel = IsTopLevel(*w);
        const RECT old = w->rect;
        const bool wasVisible = IsVisibleChain(hwnd);
        // Each half that is switched off is filled from the old rectangle. A window from (10, 10)
        // to (60, 40) moved to (0, 0) with SWP_NOSIZE becomes (0, 0) to (50, 30).
        RECT now = RectAt((wp.flags & SWP_NOMOVE) ? old.left : wp.x,
                          (wp.flags & SWP_NOMOVE) ? old.top : wp.y,
                          (wp.flags & SWP_NOSIZE) ? Width(old) : wp.cx,
                          (wp.flags & SWP_NOSIZE) ? Height(old) : wp.cy);
        bool moved = now.left != old.left || now.top != old.top;
        resized = Width(now) != Width(old) || Height(now) != Height(old);
        w->rect = now;
        client = ClientRectOf(*w);
        surface = RectAt(0, 0, Width(now), Height(now));
        // Keep the update region inside the new client area.
        if (w->dirty) {
            w->update = Intersect(w->update, client);
            if (IsEmpty(w->update))
                w->dirty = w->erase = false;
        }
        bool reordered = !(wp.flags & SWP_NOZORDER) && PlaceInZOrder(hwnd, wp.hwndInsertAfter);
        if ((wp.flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) {
            w->style |= WS_VISIBLE;
            shown = true;
        } else if ((wp.flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE)) {
            w->style &= ~DWORD(WS_VISIBLE);
            hidden = true;
        }
        if (!(wp.flags & SWP_NOREDRAW)) {
            if (IsVisibleChain(hwnd) && (moved || resized || reordered || shown))
                InvalidateLocked(hwnd, nullptr, true);
            // The parent repaints the place the child has left, judged by whether the child was
            // visible before this call.
            if (!topLevel && wasVisible && (moved || resized || hidden))
                InvalidateLocked(w->parent, &old, true);
        }
    }
    // The surface takes its new size before activation and WM_WINDOWPOSCHANGED, so handlers that
    // draw find room for the new area.
    if (topLevel && resized)
        display::OnTopLevelResized(hwnd, surface.right, surface.bottom);
    if (hidden)
        ReleaseInputHeldBy(hwnd);
    if (topLevel && !hidden && !(wp.flags & SWP_NOACTIVATE)) {
        bool canActivate;
        {
            auto lock = Locked();
            canActivate = IsVisibleChain(hwnd) && IsEnabledChain(hwnd);
        }
        if (canActivate)
            Activate(hwnd, WA_ACTIVE);
    }
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, LPARAM(&wp));
    if (topLevel)
        NotifyTopLevelChanged(hwnd);
    return IsWindow(hwnd);
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
    auto lock = Locked();
    if (!LiveWindow(hwnd) || !pt)
        return FALSE;
    POINT o = ClientOriginOnScreen(hwnd);
    // The difference is taken in long long and then clamped, so extreme coordinates do not wrap
    // around.
    pt->x = ClampCoord((long long)pt->x - o.x);
    pt->y = ClampCoord((long long)pt->y - o.y);
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
    auto lock = Locked();
    if (!LiveWindow(hwnd) || !pt)
        return FALSE;
    POINT o = ClientOriginOnScreen(hwnd);
    pt->x = ClampCoord((long long)pt->x + o.x);
    pt->y = ClampCoord((long long)pt->y + o.y);
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count) {
    auto lock = Locked();
    if ((from && !LiveWindow(from)) || (to && !LiveWindow(to)) || (count && !pts))
        return 0;
    // A null window stands for the screen, with its origin at (0, 0). From an origin of (100, 200)
    // to one of (40, 50) the shift is (60, 150), so point (5, 5) becomes (65, 155).
    POINT a = from ? ClientOriginOnScreen(from) : POINT{};
    POINT b = to ? ClientOriginOnScreen(to) : POINT{};
    int dx = a.x - b.x, dy = a.y - b.y; // origins are clamped: no overflow
    for (UINT i = 0; i < count; ++i) {
        pts[i].x = ClampCoord((long long)pts[i].x + dx);
        pts[i].y = ClampCoord((long long)pts[i].y + dy);
    }
    // The shift is packed as x in the low word and y in the high word. Windows with the same
    // origin give 0, just as a failure does.
    return int(MAKELPARAM(dx, dy));
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) {
    auto lock = Locked();
    WindowRec* p = LiveWindow(parent);
    if (!p || !Contains(ClientRectOf(*p), pt))
        return nullptr;
    // Topmost child first, and only direct children. Hidden and disabled ones count too, and a
    // point that hits none gives the parent itself.
    for (auto it = p->children.rbegin(); it != p->children.rend(); ++it)
        if (Contains(LiveWindow(*it)->rect, pt))
            return *it;
    return parent;
}

BOOL BringWindowToTop(HWND hwnd) {
    // Raises the window among its siblings without activating it. Activation then goes to its
    // root, which for a child is a different window.
    if (!SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE))
        return FALSE;
    HWND root;
    {
        auto lock = Locked();
        root = RootOf(hwnd);
    }
    Activate(root, WA_ACTIVE);
    return TRUE;
}
