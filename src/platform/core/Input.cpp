// The input path: raw events, hit testing, mouse activation, capture,
// double-clicks, keyboard focus, activation and cursors.
#include "platform/core/Caret.h"
#include "platform/core/CoreState.h"
#include "platform/core/Window.h"
#include "platform/display/Display.h"
#include "platform/res/Styles.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

using namespace platform::core::detail;
namespace display = platform::display;

namespace {

constexpr UINT kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 2; // pixels either way

void QueueRaw(const RawInput& in) {
    bool wake;
    {
        auto lock = Locked();
        RawInput e = in;
        e.time = Now();
        auto& q = Core().queue.raw;
        if (e.kind == RawInput::Move) {
            Core().input.cursorPos = e.pt;
            if (!q.empty() && q.back().kind == RawInput::Move) {
                q.back() = e;
                return;
            }
        } else if (e.kind == RawInput::Button) {
            Core().input.cursorPos = e.pt;
        }
        q.push_back(e);
        wake = !OnUiThread();
    }
    if (wake)
        WakeBackend();
}

struct Hit {
    HWND hwnd = nullptr;
    LRESULT code = HTNOWHERE;
};

// Visible children of hwnd containing the screen point, top of the z-order
// first, and whether each is enabled.
std::vector<std::pair<HWND, bool>> ChildrenAt(HWND hwnd, POINT screen) {
    std::vector<std::pair<HWND, bool>> out;
    auto lock = Locked();
    WindowRec* w = LiveWindow(hwnd);
    if (!w || (w->style & WS_MINIMIZE)) // a minimised window's children are not shown
        return out;
    POINT o = ClientOriginOnScreen(hwnd);
    POINT local{screen.x - o.x, screen.y - o.y};
    if (!Contains(ClientRectOf(*w), local))
        return out;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        WindowRec* c = LiveWindow(*it);
        if ((c->style & WS_VISIBLE) && Contains(c->rect, local))
            out.emplace_back(*it, !(c->style & WS_DISABLED));
    }
    return out;
}

// The deepest window of the subtree of hwnd (visible, enabled, containing the
// point) that does not answer HTTRANSPARENT; nothing when all of them do.
std::optional<Hit> HitSubtree(HWND hwnd, POINT screen) {
    for (auto [child, enabled] : ChildrenAt(hwnd, screen)) {
        if (!enabled)
            break; // a disabled child hands the point to its parent
        if (auto hit = HitSubtree(child, screen))
            return hit;
    }
    LRESULT code = SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    if (!IsWindow(hwnd) || code == HTTRANSPARENT)
        return std::nullopt;
    return Hit{hwnd, code};
}

// A popup without a caption (a menu, a dropped list): shown above whatever
// window the window system delivers the mouse to.
bool BarePopup(const WindowRec& w) {
    return (w.style & WS_POPUP) && (w.style & WS_CAPTION) != WS_CAPTION;
}

// The window under a screen point, top-level windows taken in the
// platform's z-order; with a root, only root and the bare popups above it.
std::optional<Hit> HitTest(POINT screen, HWND root = nullptr) {
    std::vector<HWND> tops;
    {
        auto lock = Locked();
        tops = Core().table.topLevels;
        if (root && std::find(tops.begin(), tops.end(), root) == tops.end())
            return std::nullopt;
    }
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        bool candidate, enabled;
        {
            auto lock = Locked();
            WindowRec* w = LiveWindow(*it);
            candidate = w && (w->style & WS_VISIBLE) && Contains(w->rect, screen) &&
                        (!root || *it == root || BarePopup(*w));
            enabled = w && !(w->style & WS_DISABLED);
        }
        if (candidate) {
            if (!enabled)
                return std::nullopt; // a disabled window takes the click and drops it
            if (auto hit = HitSubtree(*it, screen))
                return hit;
        }
        if (*it == root)
            break;
    }
    return std::nullopt;
}

WPARAM MouseKeyFlags() {
    WPARAM f = 0;
    if (Core().input.lbutton)
        f |= MK_LBUTTON;
    if (Core().input.rbutton)
        f |= MK_RBUTTON;
    if (Core().input.keys[VK_SHIFT] & 0x80)
        f |= MK_SHIFT;
    if (Core().input.keys[VK_CONTROL] & 0x80)
        f |= MK_CONTROL;
    return f;
}

// Queues a routed mouse message for hwnd, with the point in its client
// coordinates. Caller holds the mutex.
void EmitMouse(HWND hwnd, UINT msg, POINT screen, DWORD time) {
    if (!LiveWindow(hwnd))
        return;
    POINT o = ClientOriginOnScreen(hwnd);
    MSG m;
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = MouseKeyFlags();
    m.lParam = MAKELPARAM(screen.x - o.x, screen.y - o.y);
    m.time = time;
    m.pt = screen;
    Core().queue.ready.push_back(m);
}

HWND CaptureWindow() {
    HWND c = Core().input.capture;
    return LiveWindow(c) ? c : nullptr;
}

// Queues a non-client mouse message: wParam the hit code, lParam the screen
// point. Caller holds the mutex.
void EmitNonClient(HWND hwnd, UINT msg, LRESULT code, POINT screen, DWORD time) {
    if (!LiveWindow(hwnd))
        return;
    MSG m;
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = WPARAM(code);
    m.lParam = MAKELPARAM(screen.x, screen.y);
    m.time = time;
    m.pt = screen;
    Core().queue.ready.push_back(m);
}

void RouteMouse(const RawInput& e) {
    HWND target = nullptr;
    LRESULT code = HTCLIENT;
    bool captured;
    {
        auto lock = Locked();
        target = CaptureWindow();
        captured = target != nullptr;
        if (e.kind == RawInput::Button) {
            (e.button == platform::MouseButton::Left ? Core().input.lbutton
                                                     : Core().input.rbutton) = e.down;
        }
    }
    bool ncTracking = false;
    if (!captured) {
        auto hit = HitTest(e.pt, e.hwnd);
        if (!hit)
            return;
        target = hit->hwnd;
        code = hit->code;
    } else {
        // A window tracking a caption box or a caption drag keeps receiving
        // non-client messages while it holds the capture.
        auto lock = Locked();
        WindowRec* w = LiveWindow(target);
        ncTracking = w && w->ncTrack != 0;
    }
    if (ncTracking)
        code = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(e.pt.x, e.pt.y));
    const bool client = code == HTCLIENT && !ncTracking;

    if (e.kind == RawInput::Move) {
        if (!captured)
            SendMessage(target, WM_SETCURSOR, WPARAM(target), MAKELPARAM(int(code), WM_MOUSEMOVE));
        auto lock = Locked();
        if (client)
            EmitMouse(target, WM_MOUSEMOVE, e.pt, e.time);
        else if (code != HTNOWHERE || ncTracking)
            EmitNonClient(target, WM_NCMOUSEMOVE, code, e.pt, e.time);
        return;
    }

    bool left = e.button == platform::MouseButton::Left;
    UINT downMsg = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
    if (!e.down) {
        auto lock = Locked();
        if (client)
            EmitMouse(target, left ? WM_LBUTTONUP : WM_RBUTTONUP, e.pt, e.time);
        else if (code != HTNOWHERE || ncTracking)
            EmitNonClient(target, left ? WM_NCLBUTTONUP : WM_NCRBUTTONUP, code, e.pt, e.time);
        return;
    }

    if (!captured) {
        HWND root;
        {
            auto lock = Locked();
            root = RootOf(target);
        }
        LRESULT r = SendMessage(target, WM_MOUSEACTIVATE, WPARAM(root),
                                MAKELPARAM(int(code), int(downMsg)));
        if (r != MA_NOACTIVATE && r != MA_NOACTIVATEANDEAT) {
            bool needs;
            {
                auto lock = Locked();
                needs = LiveWindow(root) && Core().input.active != root;
            }
            if (needs)
                Activate(root, WA_CLICKACTIVE);
        }
        if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT)
            return;
    }
    auto lock = Locked();
    WindowRec* w = LiveWindow(target);
    if (!w || code == HTNOWHERE)
        return;
    InputState& s = Core().input;
    if (!client) {
        // Non-client presses always make double-clicks.
        UINT ncDown = left ? WM_NCLBUTTONDOWN : WM_NCRBUTTONDOWN;
        UINT ncMsg = ncDown;
        if (s.clickValid && s.clickWnd == target && s.clickMsg == ncDown &&
            e.time - s.clickTime <= kDoubleClickMs &&
            std::abs(e.pt.x - s.clickPt.x) <= kDoubleClickSlop &&
            std::abs(e.pt.y - s.clickPt.y) <= kDoubleClickSlop) {
            ncMsg = left ? WM_NCLBUTTONDBLCLK : WM_NCRBUTTONDBLCLK;
            s.clickValid = false;
        } else {
            s.clickValid = true;
            s.clickWnd = target;
            s.clickMsg = ncDown;
            s.clickTime = e.time;
            s.clickPt = e.pt;
        }
        EmitNonClient(target, ncMsg, code, e.pt, e.time);
        return;
    }
    UINT msg = downMsg;
    if ((w->cls->style & CS_DBLCLKS) && s.clickValid && s.clickWnd == target &&
        s.clickMsg == downMsg && e.time - s.clickTime <= kDoubleClickMs &&
        std::abs(e.pt.x - s.clickPt.x) <= kDoubleClickSlop &&
        std::abs(e.pt.y - s.clickPt.y) <= kDoubleClickSlop) {
        msg = left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
        s.clickValid = false; // a third press starts over
    } else {
        s.clickValid = true;
        s.clickWnd = target;
        s.clickMsg = downMsg;
        s.clickTime = e.time;
        s.clickPt = e.pt;
    }
    EmitMouse(target, msg, e.pt, e.time);
}

void RouteKey(const RawInput& e) {
    auto lock = Locked();
    InputState& s = Core().input;
    BYTE& state = s.keys[e.key & 0xFF];
    bool wasDown = (state & 0x80) != 0;
    if (e.kind == RawInput::Key) {
        if (e.down) {
            if (!wasDown)
                state ^= 0x01;
            state |= 0x80;
        } else {
            state &= ~BYTE(0x80);
        }
    }
    HWND target = LiveWindow(s.focus) ? s.focus : nullptr;
    bool system = e.alt;
    if (!target) {
        // With no focus window, keys reach the active window as system keys.
        target = LiveWindow(s.active) ? s.active : nullptr;
        system = true;
    }
    if (!target)
        return;
    MSG m;
    m.hwnd = target;
    m.time = e.time;
    m.pt = s.cursorPos;
    if (e.kind == RawInput::Wheel) {
        m.message = WM_MOUSEWHEEL;
        m.wParam = MAKEWPARAM(0, e.wheel);
        m.lParam = MAKELPARAM(e.pt.x, e.pt.y);
        m.pt = e.pt;
    } else if (e.kind == RawInput::Char) {
        m.message = WM_CHAR;
        m.wParam = e.key;
        m.lParam = 1;
    } else {
        if (e.down)
            m.message = system ? WM_SYSKEYDOWN : WM_KEYDOWN;
        else
            m.message = system ? WM_SYSKEYUP : WM_KEYUP;
        m.wParam = e.key;
        // Repeat count 1; bit 29 Alt held; bit 30 previous state; bit 31 release.
        DWORD lp = 1;
        if (e.alt)
            lp |= 1u << 29;
        if (wasDown)
            lp |= 1u << 30;
        if (!e.down)
            lp |= 1u << 31;
        if (e.noChar)
            lp |= kKeyNoCharBit;
        m.lParam = LPARAM(lp);
    }
    Core().queue.ready.push_back(m);
}

// Sends WM_KILLFOCUS / WM_SETFOCUS for a focus change to hwnd (may be null),
// each naming the other window.
HWND MoveFocus(HWND hwnd) {
    HWND old;
    {
        auto lock = Locked();
        old = LiveWindow(Core().input.focus) ? Core().input.focus : nullptr;
        if (old == hwnd)
            return old;
    }
    if (old)
        SendMessage(old, WM_KILLFOCUS, WPARAM(hwnd), 0);
    {
        auto lock = Locked();
        if (hwnd && !UsableWindow(hwnd))
            return old;
        Core().input.focus = hwnd;
    }
    CaretFocusChanged();
    if (hwnd)
        SendMessage(hwnd, WM_SETFOCUS, WPARAM(old), 0);
    return old;
}

// The window system activated root, or with null a window of another
// program. The activation is not told back to the backend: the window
// manager has done it already, and by the time it is routed it may be stale
// (the window manager has moved on), so asking for it again would make two
// windows take the activation from each other for ever. Only an activation
// handed on to a modal window is told, as the desktop has yet to show it.
void RouteActivation(HWND root) {
    if (root) {
        bool ok;
        HWND asked = root;
        {
            auto lock = Locked();
            WindowRec* w = UsableWindow(root);
            ok = w && IsTopLevel(*w) && IsVisibleChain(root);
            if (ok && !IsEnabledChain(root)) {
                // Disabled by a modal window it owns: that one is activated.
                HWND owned = nullptr;
                const auto& tops = Core().table.topLevels;
                for (auto it = tops.rbegin(); !owned && it != tops.rend(); ++it) {
                    WindowRec* o = LiveWindow(*it);
                    if (o && o->owner == root && (o->style & WS_VISIBLE) &&
                        !(o->style & WS_DISABLED) && !BarePopup(*o))
                        owned = *it;
                }
                root = owned;
                ok = owned != nullptr;
            }
        }
        if (ok)
            Activate(root, WA_ACTIVE, root != asked);
        return;
    }
    HWND old;
    {
        auto lock = Locked();
        old = LiveWindow(Core().input.active) ? Core().input.active : nullptr;
        Core().input.active = nullptr;
    }
    if (old)
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    MoveFocus(nullptr);
}

} // namespace

namespace platform::core::detail {

bool RouteNextInput() {
    RawInput e;
    {
        auto lock = Locked();
        if (Core().queue.raw.empty())
            return false;
        e = Core().queue.raw.front();
        Core().queue.raw.pop_front();
    }
    if (e.kind == RawInput::Move || e.kind == RawInput::Button)
        RouteMouse(e);
    else if (e.kind == RawInput::Activation)
        RouteActivation(e.hwnd);
    else
        RouteKey(e);
    return true;
}

HWND Activate(HWND root, WORD how, bool tellBackend) {
    HWND old;
    {
        auto lock = Locked();
        if (!UsableWindow(root))
            return nullptr;
        old = LiveWindow(Core().input.active) ? Core().input.active : nullptr;
        if (old == root)
            return old;
        Core().input.active = root;
        RaiseLocked(root);
    }
    // The desktop shows the active window above the others too.
    if (tellBackend)
        display::ActiveBackend().TopLevelActivated(root);
    if (old) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), LPARAM(root));
    }
    // The new window may realise its palette in the foreground now.
    SendMessage(root, WM_QUERYNEWPALETTE, 0, 0);
    SendMessage(root, WM_NCACTIVATE, TRUE, 0);
    SendMessage(root, WM_ACTIVATE, MAKEWPARAM(how, 0), LPARAM(old));
    // The focus stayed where it was so that the window taking it (usually
    // in DefWindowProc's answer to WM_ACTIVATE) is named in WM_KILLFOCUS; a
    // focus left outside the active window now goes.
    HWND stranded;
    {
        auto lock = Locked();
        HWND focus = Core().input.focus;
        stranded = LiveWindow(focus) && RootOf(focus) != Core().input.active ? focus : nullptr;
    }
    if (stranded)
        MoveFocus(nullptr);
    return old;
}

void PassActivation(HWND leaving) {
    HWND next = nullptr;
    {
        auto lock = Locked();
        if (Core().input.active != leaving)
            return;
        Core().input.active = nullptr;
        auto usable = [leaving](HWND h) {
            WindowRec* w = UsableWindow(h);
            return w && h != leaving && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
        };
        WindowRec* w = LiveWindow(leaving);
        if (w && usable(w->owner))
            next = w->owner;
        for (auto it = Core().table.topLevels.rbegin();
             !next && it != Core().table.topLevels.rend(); ++it)
            if (usable(*it))
                next = *it;
    }
    SendMessage(leaving, WM_NCACTIVATE, FALSE, 0);
    SendMessage(leaving, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), LPARAM(next));
    if (next)
        Activate(next, WA_ACTIVE);
}

// The screen-wide grab ends with the capture it came with. Call with the
// lock held; returns whether the backend is to be told (after the lock).
bool EndScreenCapture() {
    return std::exchange(Core().input.screenCapture, false);
}

void ReleaseCaptureHeldBy(HWND hwnd) {
    HWND capture = nullptr;
    bool screen = false;
    {
        auto lock = Locked();
        if (IsInSubtree(Core().input.capture, hwnd)) {
            capture = Core().input.capture;
            Core().input.capture = nullptr;
            screen = EndScreenCapture();
        }
    }
    if (capture) {
        if (screen)
            display::ActiveBackend().ScreenCaptureChanged(false, nullptr);
        display::ActiveBackend().CaptureChanged(nullptr);
        SendMessage(capture, WM_CAPTURECHANGED, 0, 0);
    }
}

void MoveFocusOutOf(HWND hwnd) {
    HWND to = nullptr;
    {
        auto lock = Locked();
        if (!IsInSubtree(Core().input.focus, hwnd))
            return;
        // A child's parent takes the focus, as long as it can hold it.
        WindowRec* w = LiveWindow(hwnd);
        if (w && !IsTopLevel(*w) && UsableWindow(w->parent) && IsVisibleChain(w->parent) &&
            IsEnabledChain(w->parent))
            to = w->parent;
    }
    MoveFocus(to);
}

void ReleaseInputHeldBy(HWND hwnd) {
    ReleaseCaptureHeldBy(hwnd);
    bool wasActive;
    {
        auto lock = Locked();
        wasActive = Core().input.active == hwnd;
    }
    if (wasActive)
        PassActivation(hwnd);
    MoveFocusOutOf(hwnd);
}

} // namespace platform::core::detail

// --- Hit testing ----------------------------------------------------------------------

HWND WindowFromPoint(POINT screenPt) {
    auto hit = HitTest(screenPt);
    return hit ? hit->hwnd : nullptr;
}

// --- Focus, activation, capture ---------------------------------------------------------

HWND SetFocus(HWND hwnd) {
    HWND before;
    HWND root = nullptr;
    {
        auto lock = Locked();
        before = LiveWindow(Core().input.focus) ? Core().input.focus : nullptr;
        if (hwnd) {
            if (!UsableWindow(hwnd) || !OnUiThread() || !IsVisibleChain(hwnd) ||
                !IsEnabledChain(hwnd))
                return nullptr;
            root = RootOf(hwnd);
            if (Core().input.active == root)
                root = nullptr;
        }
    }
    if (root)
        Activate(root, WA_ACTIVE);
    if (hwnd && !IsWindow(hwnd))
        return before;
    MoveFocus(hwnd);
    return before;
}

HWND GetFocus() {
    auto lock = Locked();
    return LiveWindow(Core().input.focus) ? Core().input.focus : nullptr;
}

HWND SetActiveWindow(HWND hwnd) {
    HWND root;
    {
        auto lock = Locked();
        if (!UsableWindow(hwnd) || !OnUiThread())
            return nullptr;
        root = RootOf(hwnd);
    }
    return Activate(root, WA_ACTIVE);
}

HWND GetActiveWindow() {
    auto lock = Locked();
    return LiveWindow(Core().input.active) ? Core().input.active : nullptr;
}

HWND SetCapture(HWND hwnd) {
    HWND old;
    bool screen = false;
    {
        auto lock = Locked();
        if (!UsableWindow(hwnd))
            return nullptr;
        old = CaptureWindow();
        Core().input.capture = hwnd;
        if (old != hwnd)
            screen = EndScreenCapture();
    }
    if (screen)
        display::ActiveBackend().ScreenCaptureChanged(false, nullptr);
    if (old != hwnd)
        display::ActiveBackend().CaptureChanged(hwnd);
    if (old && old != hwnd)
        SendMessage(old, WM_CAPTURECHANGED, 0, LPARAM(hwnd));
    return old;
}

HWND SetScreenCapture(HWND hwnd, HCURSOR cursor) {
    HWND old = SetCapture(hwnd);
    {
        auto lock = Locked();
        if (CaptureWindow() != hwnd)
            return old;
        Core().input.screenCapture = true;
    }
    SetCursor(cursor);
    display::ActiveBackend().ScreenCaptureChanged(true, cursor);
    return old;
}

BOOL ReleaseCapture() {
    HWND old;
    bool screen;
    {
        auto lock = Locked();
        old = CaptureWindow();
        Core().input.capture = nullptr;
        screen = EndScreenCapture();
    }
    if (screen)
        display::ActiveBackend().ScreenCaptureChanged(false, nullptr);
    if (old) {
        display::ActiveBackend().CaptureChanged(nullptr);
        SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

HWND GetCapture() {
    auto lock = Locked();
    return CaptureWindow();
}

// --- Cursor position, keys and the clock ------------------------------------------------------

BOOL GetCursorPos(POINT* pt) {
    if (!pt)
        return FALSE;
    auto lock = Locked();
    *pt = Core().input.cursorPos;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    RawInput e;
    e.kind = RawInput::Move;
    e.pt = POINT{x, y};
    QueueRaw(e);
    display::ActiveBackend().MovePointer(e.pt);
    return TRUE;
}

short GetKeyState(int vk) {
    if (vk < 0 || vk > 255)
        return 0;
    auto lock = Locked();
    BYTE s = Core().input.keys[vk];
    return short(((s & 0x80) ? 0x8000 : 0) | (s & 0x01));
}

DWORD GetTickCount() {
    auto lock = Locked();
    return Now();
}

UINT GetDoubleClickTime() {
    return kDoubleClickMs;
}

// --- Cursors --------------------------------------------------------------------------------

namespace {

// Stock cursors: tag 0x43 in bits 24..31 and the resource number below.
constexpr std::uintptr_t kCursorTag = 0x43;

HCURSOR StockCursor(std::uintptr_t id) {
    return reinterpret_cast<HCURSOR>((kCursorTag << 24) | id);
}

bool IsStockCursor(HCURSOR c) {
    auto v = reinterpret_cast<std::uintptr_t>(c);
    if ((v >> 24) != kCursorTag)
        return false;
    auto id = v & 0xFFFFFF;
    return id == 32512 || id == 32514 || id == 32515;
}

} // namespace

HCURSOR LoadCursor(HINSTANCE instance, const char* name) {
    if (instance)
        return nullptr; // no cursor resources yet
    auto id = reinterpret_cast<std::uintptr_t>(name);
    if (name == IDC_ARROW || name == IDC_WAIT || name == IDC_CROSS)
        return StockCursor(id);
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old;
    {
        auto lock = Locked();
        if (cursor && !IsStockCursor(cursor))
            return nullptr;
        old = Core().input.cursor;
        Core().input.cursor = cursor;
    }
    if (old != cursor)
        display::ActiveBackend().CursorChanged(cursor);
    return old;
}

HCURSOR GetCursor() {
    auto lock = Locked();
    return Core().input.cursor;
}

// --- Injection ------------------------------------------------------------------------------

namespace platform {

void InjectMouseMove(POINT screenPt, HWND root) {
    core::detail::RawInput e;
    e.kind = core::detail::RawInput::Move;
    e.pt = screenPt;
    e.hwnd = root;
    QueueRaw(e);
}

void InjectMouseButton(POINT screenPt, MouseButton button, bool down, HWND root) {
    core::detail::RawInput e;
    e.kind = core::detail::RawInput::Button;
    e.pt = screenPt;
    e.hwnd = root;
    e.button = button;
    e.down = down;
    QueueRaw(e);
}

void InjectKey(UINT virtualKey, bool down, bool alt, bool typesChar) {
    core::detail::RawInput e;
    e.kind = core::detail::RawInput::Key;
    e.key = virtualKey & 0xFF;
    e.down = down;
    e.alt = alt;
    e.noChar = !typesChar;
    QueueRaw(e);
}

void InjectChar(unsigned int ch) {
    core::detail::RawInput e;
    e.kind = core::detail::RawInput::Char;
    e.key = ch;
    QueueRaw(e);
}

void InjectMouseWheel(POINT screenPt, int delta) {
    core::detail::RawInput e;
    e.kind = core::detail::RawInput::Wheel;
    e.pt = screenPt;
    e.wheel = delta;
    QueueRaw(e);
}

void InjectActivation(HWND root) {
    core::detail::RawInput e;
    e.kind = core::detail::RawInput::Activation;
    e.hwnd = root;
    QueueRaw(e);
}

void AdvanceClock(DWORD ms) {
    {
        auto lock = core::detail::Locked();
        core::detail::Core().clock.offset += ms;
    }
    // Timers may have come due.
    core::detail::WakeBackend();
}

void FreezeClock(bool frozen) {
    {
        auto lock = core::detail::Locked();
        core::detail::MessageClock& c = core::detail::Core().clock;
        if (frozen && !c.frozen)
            c.frozenAt = core::detail::RealMs();
        c.frozen = frozen;
    }
    core::detail::WakeBackend();
}

} // namespace platform
