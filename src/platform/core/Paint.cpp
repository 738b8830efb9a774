// Update regions, and what the core tells GDI and the display about windows.
#include "platform/core/CoreState.h"
#include "platform/core/Internal.h"
#include "platform/gdi/Gdi.h"

using namespace platform::core::detail;

BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase) {
    if (!hwnd) {
        platform::core::InvalidateAllWindows();
        return TRUE;
    }
    bool wake;
    {
        auto lock = Locked();
        if (!Find(hwnd))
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
    WindowRec* w = Find(hwnd);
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
    if (RectEmpty(u)) {
        u = RECT{};
        w->dirty = w->erase = false;
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rc, BOOL erase) {
    bool dirty, pendingErase;
    {
        auto lock = Locked();
        WindowRec* w = Find(hwnd);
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
            if (WindowRec* w = Find(hwnd); w && erased)
                w->erase = false;
        }
    }
    return dirty ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
    std::vector<HWND> order;
    {
        auto lock = Locked();
        if (!Find(hwnd))
            return FALSE;
        PreOrder(hwnd, order);
    }
    for (HWND h : order) {
        bool needs;
        {
            auto lock = Locked();
            WindowRec* w = Find(h);
            needs = w && w->dirty && IsVisibleChain(h);
        }
        if (needs)
            SendMessage(h, WM_PAINT, 0, 0);
    }
    return TRUE;
}

namespace platform::core {

bool GetClientPlacement(HWND hwnd, ClientPlacement* out) {
    auto lock = Locked();
    WindowRec* w = Find(hwnd);
    if (!w || !out)
        return false;
    HWND root = RootOf(hwnd);
    POINT rootOrigin = ClientOriginOnScreen(root);
    POINT origin = ClientOriginOnScreen(hwnd);
    origin.x -= rootOrigin.x;
    origin.y -= rootOrigin.y;
    RECT clip{};
    if (IsVisibleChain(hwnd)) {
        clip = Offset(ClientRectOf(*w), origin.x, origin.y);
        for (HWND a = IsTopLevel(*w) ? nullptr : w->parent; a;) {
            WindowRec* aw = Find(a);
            POINT o = ClientOriginOnScreen(a);
            clip =
                Intersect(clip, Offset(ClientRectOf(*aw), o.x - rootOrigin.x, o.y - rootOrigin.y));
            a = IsTopLevel(*aw) ? nullptr : aw->parent;
        }
    }
    out->root = root;
    out->origin = origin;
    out->clip = clip;
    return true;
}

bool TakeUpdateRegion(HWND hwnd, RECT* bounds, bool* erase) {
    auto lock = Locked();
    WindowRec* w = Find(hwnd);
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

void InvalidateAllWindows() {
    bool wake;
    {
        auto lock = Locked();
        // Hidden windows too: they paint once shown.
        for (auto& w : S().windows)
            if (w.live) {
                RECT all = ClientRectOf(w);
                if (!RectEmpty(all)) {
                    w.update = all;
                    w.dirty = w.erase = true;
                }
            }
        wake = !OnUiThread();
    }
    if (wake)
        WakeBackend();
}

std::vector<HWND> TopLevelWindows() {
    auto lock = Locked();
    return S().topLevels;
}

} // namespace platform::core
