// Update regions, window contexts, and what the window side tells the
// display about windows.
#include "platform/core/Caret.h"
#include "platform/core/CoreState.h"
#include "platform/core/Internal.h"
#include "platform/core/Window.h"
#include "platform/display/DisplayInternal.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/WindowContexts.h"
#include "platform/res/Styles.h"

using namespace platform::core::detail;
namespace display = platform::display;

BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase) {
    if (!hwnd) {
        platform::core::InvalidateAllWindows();
        return TRUE;
    }
    bool wake;
    {
        auto lock = Locked();
        if (!LiveWindow(hwnd))
            return FALSE;
        InvalidateLocked(hwnd, rc, erase != FALSE);
        wake = !OnUiThread();
    }
    if (wake)
        WakeBackend();
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rc) {
    auto lock = Locked();
    WindowRec* w = LiveWindow(hwnd);
    if (!w)
        return FALSE;
    if (!w->dirty)
        return TRUE;
    RECT& u = w->update;
    if (!rc) {
        u = RECT{};
    } else {
        // The region is a rectangle: what is left of it after removing rc is
        // exact when rc covers it fully or cuts off a whole side, and is left
        // as it was otherwise (too large is safe, too small is not).
        RECT v = *rc;
        bool spansX = v.left <= u.left && v.right >= u.right;
        bool spansY = v.top <= u.top && v.bottom >= u.bottom;
        if (spansX && spansY)
            u = RECT{};
        else if (spansX && v.top <= u.top && v.bottom > u.top)
            u.top = v.bottom;
        else if (spansX && v.bottom >= u.bottom && v.top < u.bottom)
            u.bottom = v.top;
        else if (spansY && v.left <= u.left && v.right > u.left)
            u.left = v.right;
        else if (spansY && v.right >= u.right && v.left < u.right)
            u.right = v.left;
    }
    if (IsEmpty(u)) {
        u = RECT{};
        w->dirty = w->erase = false;
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rc, BOOL erase) {
    bool dirty, pendingErase;
    {
        auto lock = Locked();
        WindowRec* w = LiveWindow(hwnd);
        if (!w)
            return FALSE;
        dirty = w->dirty;
        pendingErase = w->erase;
        if (rc)
            *rc = w->dirty ? w->update : RECT{};
    }
    if (dirty && erase && pendingErase) {
        HDC hdc = GetDC(hwnd);
        if (hdc) {
            LRESULT erased = SendMessage(hwnd, WM_ERASEBKGND, WPARAM(hdc), 0);
            ReleaseDC(hwnd, hdc);
            auto lock = Locked();
            if (WindowRec* w = LiveWindow(hwnd); w && erased)
                w->erase = false;
        }
    }
    return dirty ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
    bool needs;
    {
        auto lock = Locked();
        WindowRec* w = LiveWindow(hwnd);
        if (!w)
            return FALSE;
        needs = w->dirty && IsVisibleChain(hwnd);
    }
    if (needs)
        SendMessage(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

// --- Window contexts -------------------------------------------------------------

HDC GetDC(HWND hwnd) {
    if (hwnd && !IsWindow(hwnd))
        return nullptr;
    return platform::gdi::NewWindowContext(hwnd, nullptr);
}

int ReleaseDC(HWND hwnd, HDC hdc) {
    // Released even when the window is gone, so the context is not lost.
    return platform::gdi::FreeWindowContext(hwnd, hdc, false) ? 1 : 0;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    if (!ps)
        return nullptr;
    bool frame = false;
    {
        auto lock = Locked();
        if (WindowRec* w = LiveWindow(hwnd)) {
            frame = w->ncDirty;
            w->ncDirty = false;
        }
    }
    if (frame) // the frame first, as the whole window was invalidated
        SendMessage(hwnd, WM_NCPAINT, 1, 0);
    RECT bounds;
    bool erase = false;
    if (!platform::core::TakeUpdateRegion(hwnd, &bounds, &erase))
        return nullptr;
    // The caret is taken off while the window paints under it.
    CaretBeforePaint(hwnd);
    HDC hdc = platform::gdi::NewWindowContext(hwnd, &bounds);
    if (!hdc) {
        CaretAfterPaint(hwnd);
        return nullptr;
    }
    ps->hdc = hdc;
    ps->rcPaint = bounds;
    ps->fErase = FALSE;
    if (erase) // the handler's 0 means the background still needs erasing
        ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, WPARAM(hdc), 0) == 0 ? TRUE : FALSE;
    return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps)
        return FALSE;
    BOOL ok = platform::gdi::FreeWindowContext(hwnd, ps->hdc, true) ? TRUE : FALSE;
    CaretAfterPaint(hwnd);
    return ok;
}

namespace platform::core {

bool GetClientPlacement(HWND hwnd, ClientPlacement* out, bool whole) {
    auto lock = Locked();
    WindowRec* w = LiveWindow(hwnd);
    if (!w || !out)
        return false;
    // One walk up the chain, the window first and its top-level window last,
    // each with its client origin's offset in its parent. Every drawing call
    // asks this, so the list is kept between calls (the mutex guards it).
    struct Link {
        const WindowRec* rec;
        long long dx, dy;
    };
    static std::vector<Link> chain;
    chain.clear();
    HWND root = hwnd;
    bool visible = true;
    for (const WindowRec* c = w; c;) {
        RECT in = NonClientInsets(*c);
        chain.push_back(
            Link{c, (long long)c->rect.left + in.left, (long long)c->rect.top + in.top});
        visible = visible && (c->style & WS_VISIBLE);
        // A minimised window shows its icon, none of its children.
        if (c != w && (c->style & WS_MINIMIZE))
            visible = false;
        if (IsTopLevel(*c))
            break;
        root = c->parent;
        c = LiveWindow(root);
    }
    if (!IsTopLevel(*chain.back().rec))
        return false; // an ancestor is gone
    // A client origin on the screen, clamped at each step from chain[k] up,
    // exactly as ClientOriginOnScreen folds it.
    auto originOf = [](std::size_t k) {
        long long x = 0, y = 0;
        for (std::size_t j = k; j < chain.size(); ++j) {
            x = ClampCoord(x + chain[j].dx);
            y = ClampCoord(y + chain[j].dy);
        }
        return POINT{LONG(x), LONG(y)};
    };
    // The surface holds the root's whole window rectangle.
    const RECT& rootRect = chain.back().rec->rect;
    const long long rx = rootRect.left, ry = rootRect.top;
    POINT origin = originOf(0);
    RECT area = ClientRectOf(*w);
    if (whole) {
        RECT in = NonClientInsets(*w);
        origin = POINT{ClampCoord((long long)origin.x - in.left),
                       ClampCoord((long long)origin.y - in.top)};
        area = RectAt(0, 0, Width(w->rect), Height(w->rect));
    }
    origin.x = ClampCoord((long long)origin.x - rx);
    origin.y = ClampCoord((long long)origin.y - ry);
    RECT clip{};
    if (visible) {
        clip = Offset(area, origin.x, origin.y);
        for (std::size_t k = 1; k < chain.size(); ++k) {
            POINT o = originOf(k);
            clip = Intersect(clip, Offset(ClientRectOf(*chain[k].rec), (long long)o.x - rx,
                                          (long long)o.y - ry));
        }
    }
    out->client = area;
    out->root = root;
    out->foreground = root == Core().input.active;
    out->origin = origin;
    out->clip = clip;
    return true;
}

void InvalidateAllWindows() {
    bool wake;
    {
        auto lock = Locked();
        // Hidden windows too: they paint once shown.
        for (auto& w : Core().table.records)
            if (w.live) {
                RECT all = ClientRectOf(w);
                if (!IsEmpty(all)) {
                    w.update = all;
                    w.dirty = w.erase = true;
                    w.ncDirty = IsTopLevel(w);
                }
            }
        wake = !OnUiThread();
    }
    if (wake)
        WakeBackend();
}

bool TakeUpdateRegion(HWND hwnd, RECT* bounds, bool* erase) {
    auto lock = Locked();
    WindowRec* w = LiveWindow(hwnd);
    if (!w)
        return false;
    if (bounds)
        *bounds = w->dirty ? w->update : RECT{};
    if (erase)
        *erase = w->dirty && w->erase;
    w->dirty = w->erase = false;
    w->update = RECT{};
    return true;
}

std::vector<HWND> TopLevelWindows() {
    auto lock = Locked();
    return Core().table.topLevels;
}

} // namespace platform::core

namespace platform::core::detail {

namespace {

// What the display asks of the window side.
class WindowSideImpl final : public display::internal::WindowSide {
public:
    bool Placement(HWND hwnd, display::internal::ClientPlacement* out, bool whole) override {
        return GetClientPlacement(hwnd, out, whole);
    }
    void DepthChanged(int bitsPerPixel, SIZE screen) override {
        InvalidateAllWindows();
        for (HWND w : TopLevelWindows())
            SendMessage(w, WM_DISPLAYCHANGE, WPARAM(bitsPerPixel),
                        MAKELPARAM(screen.cx, screen.cy));
    }
    void SystemPaletteChanged(HWND cause) override {
        // Posted, not sent: a worker may realise a palette, and window
        // procedures run on the user-interface thread only.
        for (HWND w : TopLevelWindows())
            PostMessage(w, WM_PALETTECHANGED, WPARAM(cause), 0);
    }
    std::vector<display::internal::ScreenWindow> ScreenWindows() override {
        std::vector<display::internal::ScreenWindow> out;
        auto lock = Locked();
        for (HWND h : Core().table.topLevels) // bottom first
            if (const WindowRec* w = LiveWindow(h); w && IsVisibleChain(h))
                out.push_back({h, w->rect});
        return out;
    }
    COLORREF DesktopColor() override { return GetSysColor(COLOR_DESKTOP); }
};

} // namespace

display::internal::WindowSide& WindowSideOfCore() {
    static WindowSideImpl* const side = new WindowSideImpl; // never destroyed, like the state
    return *side;
}

} // namespace platform::core::detail
