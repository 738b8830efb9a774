// The state behind the core's windows, queue and input: private to the .cpp
// files of platform/core.
//
// Everything lives in one immortal object guarded by one mutex. The mutex is
// never held while a window procedure, the display or the backend runs, so a
// procedure may call back into any function here.
#pragma once

#include "platform/core/Input.h"
#include "platform/core/Window.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::core::detail {

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    int extraBytes = 0;
    ATOM atom = 0;
    bool registered = true;
    int liveWindows = 0;
};

struct WindowRec {
    std::uint32_t generation = 1;
    bool live = false;
    bool destroying = false;
    WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;
    std::intptr_t userData = 0;
    HWND parent = nullptr;      // child windows only
    HWND owner = nullptr;       // top-level windows only
    std::vector<HWND> children; // bottom of the z-order first
    // Window rectangle: in the parent's client coordinates, or on the screen
    // for a top-level window.
    RECT rect;
    std::string text;
    // The update region as bounds in client coordinates.
    bool dirty = false;
    bool erase = false;
    RECT update;
    // EndModalLoop called before the loop started.
    bool endPending = false;
    int endResult = -1;
    std::vector<std::uint8_t> extra;
};

// A raw input event waiting to be routed.
struct RawInput {
    enum Kind { Move, Button, Key, Char } kind = Move;
    POINT pt;
    MouseButton button = MouseButton::Left;
    bool down = false;
    UINT key = 0;
    bool alt = false;
    DWORD time = 0;
};

struct ModalFrame {
    HWND hwnd = nullptr;
    bool ended = false;
    bool hasResult = false;
    int result = -1;
};

struct State {
    std::mutex mu;

    std::deque<WindowRec> windows; // slot index -> record (stable addresses)
    std::vector<std::uint32_t> freeSlots;
    std::deque<std::unique_ptr<WindowClass>> classes;
    ATOM nextAtom = 0xC000;
    std::vector<HWND> topLevels; // bottom of the z-order first

    bool hasUiThread = false;
    std::thread::id uiThread;

    std::deque<MSG> posted; // PostMessage, TranslateMessage
    std::deque<MSG> ready;  // routed input not yet retrieved
    std::deque<RawInput> raw;
    bool quitPending = false;
    int quitCode = 0;
    bool shutDown = false; // set at process exit: posting fails from then on

    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    HCURSOR cursor = nullptr;
    POINT cursorPos;
    bool lbutton = false, rbutton = false;
    BYTE keys[256] = {}; // bit 0x80: down; bit 0x01: toggled

    bool clickValid = false; // the last button press, for double-clicks
    HWND clickWnd = nullptr;
    UINT clickMsg = 0;
    DWORD clickTime = 0;
    POINT clickPt;

    std::vector<ModalFrame*> modal; // innermost last
    DWORD clockOffset = 0;
    bool clockFrozen = false;
    DWORD frozenAt = 0;
};

// The one state object, made on first use and never destroyed: worker
// threads may still post while the process exits.
State& S();
using Lock = std::unique_lock<std::mutex>;
inline Lock Locked() {
    return Lock(S().mu);
}

// --- Helpers; the caller holds the mutex ----------------------------------------

HWND MakeHandle(std::uint32_t index, std::uint32_t generation);
WindowRec* Find(HWND hwnd);       // null unless live
WindowRec* FindUsable(HWND hwnd); // live and not being destroyed
bool OnUiThread();
DWORD Now();    // the message clock
DWORD RealMs(); // milliseconds since the clock started

bool IsTopLevel(const WindowRec& w);
HWND RootOf(HWND hwnd);
bool IsVisibleChain(HWND hwnd);         // the window and its ancestors are visible
bool IsEnabledChain(HWND hwnd);         // neither the window nor an ancestor is disabled
bool IsInSubtree(HWND hwnd, HWND root); // hwnd is root or a descendant of it
RECT ClientRectOf(const WindowRec& w);  // origin 0, 0
POINT ClientOriginOnScreen(HWND hwnd);
// Non-client borders (left, top, right, bottom thickness). None yet.
RECT NonClientInsets(const WindowRec& w);
void PreOrder(HWND hwnd, std::vector<HWND>& out); // the window, then its descendants
// Siblings of hwnd, bottom of the z-order first (the top-level list for a
// top-level window).
std::vector<HWND>* SiblingList(HWND hwnd);
// Puts a window at the top of its siblings. For a top-level window, the
// windows it owns (directly or not) come along above it, keeping their order:
// an owned window always lies above its owner.
void RaiseLocked(HWND hwnd);

// Adds rc (client coordinates of hwnd, null = all) to the update region of the
// window and of its visible children under it. Returns whether anything
// became dirty.
void InvalidateLocked(HWND hwnd, const RECT* rc, bool erase);
void InvalidateSubtreeLocked(HWND hwnd, bool erase);

// Rectangle helpers.
bool RectEmpty(const RECT& r);
RECT Intersect(const RECT& a, const RECT& b);
RECT Union(const RECT& a, const RECT& b);
RECT Offset(RECT r, int dx, int dy);
bool Contains(const RECT& r, POINT p);

// --- Helpers that take the mutex themselves --------------------------------------

// Makes root the active window (how: WA_ACTIVE or WA_CLICKACTIVE). Sends
// WM_ACTIVATE to the old and new windows.
HWND Activate(HWND root, WORD how);
// Activates the owner of a window that stops being active (hidden or
// destroyed), or the topmost other visible top-level window, or nothing.
void PassActivation(HWND leaving);
// Releases capture and focus held inside the subtree of hwnd.
void ReleaseInputHeldBy(HWND hwnd);
// Tells the backend that a top-level window moved, changed size, visibility or
// title.
void NotifyTopLevelChanged(HWND hwnd);
// Wakes a GetMessage waiting in the backend.
void WakeBackend();
// Routes the oldest raw input event into messages waiting in S().ready.
// False when no raw input was queued.
bool RouteNextInput();

} // namespace platform::core::detail
