// The window side's shared state, handle encoding and tree helpers.
#include "platform/core/CoreState.h"
#include "platform/core/NonClient.h"

#include "platform/display/Display.h"
#include "platform/display/DisplayInternal.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace platform::core::detail {

static_assert(sizeof(void*) == 8, "window handles pack a generation and a slot into 64 bits");

namespace {

// Window handles: generation in bits 32..63, a tag in bits 24..31 (so a
// handle of another kind never decodes as a window), slot index + 1 below.
constexpr std::uintptr_t kWindowTag = 0x57;

// The first call fixes the start. Core() makes it while building the state, so the clock has begun
// by the time the state can be used.
std::chrono::steady_clock::time_point ClockStart() {
    static const auto start = std::chrono::steady_clock::now();
    return start;
}

} // namespace

// What the display asks of the window side (implemented in Paint.cpp).
display::internal::WindowSide& WindowSideOfCore();

// The initialiser runs once, and nothing it calls may call Core() in turn, as re-entering a
// static's initialisation is undefined. The exit handler may, because it runs after the state is
// complete.
State& Core() {
    // Deliberately never destroyed (see the header).
    static State* const state = [] {
        auto* s = new State;
        ClockStart();
        display::internal::ConnectWindowSide(&WindowSideOfCore());
        std::atexit([] {
            std::lock_guard<std::mutex> lock(Core().mu);
            Core().queue.shutDown = true;
        });
        return s;
    }();
    return *state;
}

// Slot 0 at generation 1 gives 0x157000001. Index + 1 has 24 bits, so an index above 0xFFFFFE
// would spill into the tag.
HWND MakeHandle(std::uint32_t index, std::uint32_t generation) {
    std::uintptr_t v = (std::uintptr_t(generation) << 32) | (kWindowTag << 24) | (index + 1);
    return reinterpret_cast<HWND>(v);
}

// Nothing is checked: 0x157000001 gives 0, but null gives 0xFFFFFFFF, so the handle must be known
// to name a window.
std::uint32_t SlotOf(HWND hwnd) {
    return std::uint32_t((reinterpret_cast<std::uintptr_t>(hwnd) & 0xFFFFFF) - 1);
}

std::uint32_t NextGeneration(std::uint32_t gen, std::uint32_t steps) {
    constexpr std::uint64_t kCycle = 0xFFFFFFFFull; // generations run 1 .. 2^32 - 1
    // Counts from zero inside the cycle: from 0xFFFFFFFF one step gives 0xFFFFFFFF % kCycle + 1 =
    // 1. The sum needs 64 bits.
    return std::uint32_t((std::uint64_t(gen) - 1 + steps) % kCycle + 1);
}

WindowRec* LiveWindow(HWND hwnd) {
    auto v = reinterpret_cast<std::uintptr_t>(hwnd);
    if (v == 0 || ((v >> 24) & 0xFF) != kWindowTag)
        return nullptr;
    std::uint32_t slot = std::uint32_t(v & 0xFFFFFF);
    if (slot == 0 || slot > Core().table.records.size())
        return nullptr;
    WindowRec& w = Core().table.records[slot - 1];
    // The slot may have been reused since the handle was made; the generation tells the two
    // windows apart.
    if (!w.live || w.generation != std::uint32_t(v >> 32))
        return nullptr;
    return &w;
}

WindowRec* UsableWindow(HWND hwnd) {
    WindowRec* w = LiveWindow(hwnd);
    return w && !w->destroying ? w : nullptr;
}

bool OnUiThread() {
    // Until a thread has been recorded as the user-interface thread, whichever thread asks passes.
    return !Core().table.hasUiThread || Core().table.uiThread == std::this_thread::get_id();
}

DWORD RealMs() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - ClockStart())
                  .count();
    return DWORD(ms);
}

DWORD Now() {
    const MessageClock& c = Core().clock;
    // The offset counts while frozen too: frozen at 1000 with an offset of 250 the clock reads
    // 1250, however much real time passes.
    return (c.frozen ? c.frozenAt : RealMs()) + c.offset;
}

bool IsTopLevel(const WindowRec& w) {
    return !(w.style & WS_CHILD);
}

HWND RootOf(HWND hwnd) {
    WindowRec* w = LiveWindow(hwnd);
    // The handle and its record climb together, so hwnd names the root when the loop ends. A
    // parent that is no longer live breaks the chain and gives null.
    while (w && !IsTopLevel(*w)) {
        hwnd = w->parent;
        w = LiveWindow(hwnd);
    }
    return w ? hwnd : nullptr;
}

// True only when the climb reaches a live top-level window, so a stale handle or a broken chain
// counts as not visible.
bool IsVisibleChain(HWND hwnd) {
    for (WindowRec* w = LiveWindow(hwnd); w; w = IsTopLevel(*w) ? nullptr : LiveWindow(w->parent)) {
        if (!(w->style & WS_VISIBLE))
            return false;
        if (IsTopLevel(*w))
            return true;
    }
    return false;
}

// A stale handle gives false here, the same answer as for a disabled window.
bool IsEnabledChain(HWND hwnd) {
    for (WindowRec* w = LiveWindow(hwnd); w; w = IsTopLevel(*w) ? nullptr : LiveWindow(w->parent)) {
        if (w->style & WS_DISABLED)
            return false;
        if (IsTopLevel(*w))
            return true;
    }
    return false;
}

bool IsInSubtree(HWND hwnd, HWND root) {
    for (WindowRec* w = LiveWindow(hwnd); w; w = IsTopLevel(*w) ? nullptr : LiveWindow(w->parent)) {
        // Compared before the top-level test, so a top-level window is in its own subtree. Only
        // parents are followed: an owned window is not in its owner's subtree.
        if (hwnd == root)
            return true;
        if (IsTopLevel(*w))
            return false;
        hwnd = w->parent;
    }
    return false;
}

RECT NonClientInsets(const WindowRec& w) {
    if (!IsTopLevel(w))
        return RECT{};
    return FrameInsets(w.style, w.exStyle);
}

RECT ClientRectOf(const WindowRec& w) {
    // The rectangle is clamped, so its size cannot overflow.
    RECT in = NonClientInsets(w);
    // A window smaller than its frame gets an empty client area instead of a negative size.
    long long cx = std::max(0LL, Width(w.rect) - in.left - in.right);
    long long cy = std::max(0LL, Height(w.rect) - in.top - in.bottom);
    return RectAt(0, 0, cx, cy);
}

POINT ClientOriginOnScreen(HWND hwnd) {
    long long x = 0, y = 0;
    // Sums offsets from the window up to its root. A child at (10, 20) in a top-level window at
    // (100, 50) with insets of 4 left and 24 top gives (114, 94). A stale handle gives (0, 0).
    for (WindowRec* w = LiveWindow(hwnd); w; w = IsTopLevel(*w) ? nullptr : LiveWindow(w->parent)) {
        RECT in = NonClientInsets(*w);
        x = ClampCoord(x + w->rect.left + in.left);
        y = ClampCoord(y + w->rect.top + in.top);
    }
    return POINT{LONG(x), LONG(y)};
}

POINT ClientOriginInParent(HWND hwnd) {
    POINT p = ClientOriginOnScreen(hwnd);
    WindowRec* w = LiveWindow(hwnd);
    if (w && !IsTopLevel(*w)) {
        // The same child gives (114, 94) less the parent's (104, 74), which is (10, 20) again.
        POINT o = ClientOriginOnScreen(w->parent);
        p = POINT{ClampCoord((long long)p.x - o.x), ClampCoord((long long)p.y - o.y)};
    }
    return p;
}

void PreOrder(HWND hwnd, std::vector<HWND>& out) {
    WindowRec* w = LiveWindow(hwnd);
    if (!w)
        return;
    out.push_back(hwnd);
    // The children are stored bottom first, so the reverse walk visits the topmost first.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        PreOrder(*it, out);
}

// Points into the table itself, so use it only while the mutex is held and before that list or its
// owner changes.
std::vector<HWND>* SiblingList(HWND hwnd) {
    WindowRec* w = LiveWindow(hwnd);
    if (!w)
        return nullptr;
    if (IsTopLevel(*w))
        return &Core().table.topLevels;
    WindowRec* p = LiveWindow(w->parent);
    return p ? &p->children : nullptr;
}

void RaiseLocked(HWND hwnd) {
    WindowRec* w = LiveWindow(hwnd);
    std::vector<HWND>* sib = SiblingList(hwnd);
    if (!w || !sib)
        return;
    // Climbs the owners of h, so a window owned through others in between is found too.
    auto ownedBy = [hwnd](HWND h) {
        for (WindowRec* o = LiveWindow(h); o && o->owner; o = LiveWindow(o->owner))
            if (o->owner == hwnd)
                return true;
        return false;
    };
    // Both lists keep the old order. With [A, B, C, D] and C owned by A, raising A gives rest [B,
    // D] and raised [A, C], so the result is [B, D, A, C].
    std::vector<HWND> rest, raised{hwnd};
    for (HWND h : *sib) {
        if (h == hwnd)
            continue;
        (IsTopLevel(*w) && ownedBy(h) ? raised : rest).push_back(h);
    }
    rest.insert(rest.end(), raised.begin(), raised.end());
    *sib = std::move(rest);
}

void InvalidateLocked(HWND hwnd, const RECT* rc, bool erase) {
    WindowRec* w = LiveWindow(hwnd);
    if (!w)
        return;
    RECT client = ClientRectOf(*w);
    RECT area = rc ? Intersect(*rc, client) : client;
    // The whole of a top-level window: its frame too (WM_NCPAINT in BeginPaint).
    if (!rc && IsTopLevel(*w) && !IsEmpty(client))
        w->ncDirty = true;
    if (IsEmpty(area))
        return;
    // When the window is not dirty, update holds an old rectangle that must be replaced, not
    // joined. The erase flag below is only ever added to here, so a later call without erase does
    // not cancel an earlier one.
    w->update = w->dirty ? Union(w->update, area) : area;
    w->dirty = true;
    w->erase = w->erase || erase;
    // The parent's painting covers its children, so they repaint after it.
    for (HWND c : w->children) {
        WindowRec* cw = LiveWindow(c);
        if (!cw || !(cw->style & WS_VISIBLE))
            continue;
        RECT in = NonClientInsets(*cw);
        // Moves the area into the child's client coordinates: (50, 50)-(80, 80) over a child at
        // (40, 60) becomes (10, -10)-(40, 20). The recursive call clips it, and a child outside
        // the area ends at the empty test.
        RECT local = Offset(area, -(cw->rect.left + in.left), -(cw->rect.top + in.top));
        InvalidateLocked(c, &local, erase);
    }
}

void NotifyTopLevelChanged(HWND hwnd) {
    {
        // The inner scope releases the mutex before the backend is called, since the backend may
        // call back into functions that take it.
        auto lock = Locked();
        WindowRec* w = LiveWindow(hwnd);
        if (!w || !IsTopLevel(*w))
            return;
    }
    display::ActiveBackend().TopLevelChanged(hwnd);
}

void WakeBackend() {
    display::ActiveBackend().Wake();
}

void KillTimersOfLocked(HWND hwnd) {
    auto& list = Core().timers.list;
    // remove_if keeps the remaining timers in the order they were set.
    list.erase(
        std::remove_if(list.begin(), list.end(), [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
        list.end());
}

} // namespace platform::core::detail

namespace platform {

void AgeFreeWindowSlots(std::uint32_t pairs) {
    using namespace core::detail;
    auto lock = Locked();
    // Only free slots are moved on, so the handles of live windows stay valid. From generation 1,
    // 0xFFFFFFFE steps reach 0xFFFFFFFF, the last before the cycle starts again.
    for (std::uint32_t index : Core().table.freeSlots) {
        WindowRec& w = Core().table.records[index];
        w.generation = NextGeneration(w.generation, pairs);
    }
}

} // namespace platform
