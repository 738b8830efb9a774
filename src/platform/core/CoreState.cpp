// The core's shared state, handle encoding and tree helpers.
#include "platform/core/CoreState.h"

#include "platform/display/Display.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace platform::core::detail {

static_assert(sizeof(void*) == 8, "window handles pack a generation and a slot into 64 bits");

namespace {

// Window handles: generation in bits 32..63, a tag in bits 24..31 (so a
// handle of another kind never decodes as a window), slot index + 1 below.
constexpr std::uintptr_t kWindowTag = 0x57;

std::chrono::steady_clock::time_point ClockStart() {
    static const auto start = std::chrono::steady_clock::now();
    return start;
}

} // namespace

State& S() {
    // Deliberately never destroyed (see the header).
    static State* const state = [] {
        auto* s = new State;
        ClockStart();
        std::atexit([] {
            std::lock_guard<std::mutex> lock(S().mu);
            S().shutDown = true;
        });
        return s;
    }();
    return *state;
}

HWND MakeHandle(std::uint32_t index, std::uint32_t generation) {
    std::uintptr_t v = (std::uintptr_t(generation) << 32) | (kWindowTag << 24) | (index + 1);
    return reinterpret_cast<HWND>(v);
}

WindowRec* Find(HWND hwnd) {
    auto v = reinterpret_cast<std::uintptr_t>(hwnd);
    if (v == 0 || ((v >> 24) & 0xFF) != kWindowTag)
        return nullptr;
    std::uint32_t slot = std::uint32_t(v & 0xFFFFFF);
    if (slot == 0 || slot > S().windows.size())
        return nullptr;
    WindowRec& w = S().windows[slot - 1];
    if (!w.live || w.generation != std::uint32_t(v >> 32))
        return nullptr;
    return &w;
}

WindowRec* FindUsable(HWND hwnd) {
    WindowRec* w = Find(hwnd);
    return w && !w->destroying ? w : nullptr;
}

bool OnUiThread() {
    return !S().hasUiThread || S().uiThread == std::this_thread::get_id();
}

DWORD RealMs() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - ClockStart())
                  .count();
    return DWORD(ms);
}

DWORD Now() {
    return (S().clockFrozen ? S().frozenAt : RealMs()) + S().clockOffset;
}

bool IsTopLevel(const WindowRec& w) {
    return !(w.style & WS_CHILD);
}

HWND RootOf(HWND hwnd) {
    WindowRec* w = Find(hwnd);
    while (w && !IsTopLevel(*w)) {
        hwnd = w->parent;
        w = Find(hwnd);
    }
    return w ? hwnd : nullptr;
}

bool IsVisibleChain(HWND hwnd) {
    for (WindowRec* w = Find(hwnd); w; w = IsTopLevel(*w) ? nullptr : Find(w->parent)) {
        if (!(w->style & WS_VISIBLE))
            return false;
        if (IsTopLevel(*w))
            return true;
    }
    return false;
}

bool IsEnabledChain(HWND hwnd) {
    for (WindowRec* w = Find(hwnd); w; w = IsTopLevel(*w) ? nullptr : Find(w->parent)) {
        if (w->style & WS_DISABLED)
            return false;
        if (IsTopLevel(*w))
            return true;
    }
    return false;
}

bool IsInSubtree(HWND hwnd, HWND root) {
    for (WindowRec* w = Find(hwnd); w; w = IsTopLevel(*w) ? nullptr : Find(w->parent)) {
        if (hwnd == root)
            return true;
        if (IsTopLevel(*w))
            return false;
        hwnd = w->parent;
    }
    return false;
}

RECT NonClientInsets(const WindowRec&) {
    return RECT{};
}

RECT ClientRectOf(const WindowRec& w) {
    RECT in = NonClientInsets(w);
    LONG cx = std::max<LONG>(0, w.rect.right - w.rect.left - in.left - in.right);
    LONG cy = std::max<LONG>(0, w.rect.bottom - w.rect.top - in.top - in.bottom);
    return RECT{0, 0, cx, cy};
}

POINT ClientOriginOnScreen(HWND hwnd) {
    POINT p;
    for (WindowRec* w = Find(hwnd); w; w = IsTopLevel(*w) ? nullptr : Find(w->parent)) {
        RECT in = NonClientInsets(*w);
        p.x += w->rect.left + in.left;
        p.y += w->rect.top + in.top;
    }
    return p;
}

void PreOrder(HWND hwnd, std::vector<HWND>& out) {
    WindowRec* w = Find(hwnd);
    if (!w)
        return;
    out.push_back(hwnd);
    for (HWND c : w->children)
        PreOrder(c, out);
}

std::vector<HWND>* SiblingList(HWND hwnd) {
    WindowRec* w = Find(hwnd);
    if (!w)
        return nullptr;
    if (IsTopLevel(*w))
        return &S().topLevels;
    WindowRec* p = Find(w->parent);
    return p ? &p->children : nullptr;
}

void RaiseLocked(HWND hwnd) {
    WindowRec* w = Find(hwnd);
    std::vector<HWND>* sib = SiblingList(hwnd);
    if (!w || !sib)
        return;
    auto ownedBy = [hwnd](HWND h) {
        for (WindowRec* o = Find(h); o && o->owner; o = Find(o->owner))
            if (o->owner == hwnd)
                return true;
        return false;
    };
    std::vector<HWND> rest, raised{hwnd};
    for (HWND h : *sib) {
        if (h == hwnd)
            continue;
        (IsTopLevel(*w) && ownedBy(h) ? raised : rest).push_back(h);
    }
    rest.insert(rest.end(), raised.begin(), raised.end());
    *sib = std::move(rest);
}

bool RectEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    return RectEmpty(r) ? RECT{} : r;
}

RECT Union(const RECT& a, const RECT& b) {
    if (RectEmpty(a))
        return b;
    if (RectEmpty(b))
        return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT Offset(RECT r, int dx, int dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

bool Contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

void InvalidateLocked(HWND hwnd, const RECT* rc, bool erase) {
    WindowRec* w = Find(hwnd);
    if (!w)
        return;
    RECT client = ClientRectOf(*w);
    RECT area = rc ? Intersect(*rc, client) : client;
    if (RectEmpty(area))
        return;
    w->update = w->dirty ? Union(w->update, area) : area;
    w->dirty = true;
    w->erase = w->erase || erase;
    // The parent's painting covers its children, so they repaint after it.
    for (HWND c : w->children) {
        WindowRec* cw = Find(c);
        if (!cw || !(cw->style & WS_VISIBLE))
            continue;
        RECT in = NonClientInsets(*cw);
        RECT local = Offset(area, -(cw->rect.left + in.left), -(cw->rect.top + in.top));
        InvalidateLocked(c, &local, erase);
    }
}

void InvalidateSubtreeLocked(HWND hwnd, bool erase) {
    InvalidateLocked(hwnd, nullptr, erase);
}

void NotifyTopLevelChanged(HWND hwnd) {
    {
        auto lock = Locked();
        WindowRec* w = Find(hwnd);
        if (!w || !IsTopLevel(*w))
            return;
    }
    display::ActiveBackend().TopLevelChanged(hwnd);
}

void WakeBackend() {
    display::ActiveBackend().Wake();
}

} // namespace platform::core::detail
