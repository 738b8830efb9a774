// The state behind the window side's windows, queue, input and timers:
// private to the .cpp files of platform/core.
//
// The state is split by concern (the window table, the message queue, the
// input state, the modal stack, the timers and the message clock) and lives
// in one immortal object guarded by one mutex. The mutex is never held while
// a window procedure, GDI, the display or the backend runs, so a procedure
// may call back into any function here.
#pragma once

#include "platform/base/Rect.h"
#include "platform/core/Input.h"
#include "platform/core/Pump.h"
#include "platform/core/Window.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::core::detail {

using platform::ClampCoord;
using platform::Contains;
using platform::Height;
using platform::Intersect;
using platform::IsEmpty;
using platform::Offset;
using platform::RectAt;
using platform::Union;
using platform::Width;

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
    // for a top-level window. Clamped (platform/base/Rect.h).
    RECT rect;
    std::string text;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    // The update region as bounds in client coordinates.
    bool dirty = false;
    bool erase = false;
    RECT update;
    // Non-client state (platform/core/NonClient.h): the frame needs
    // WM_NCPAINT; the caption shows active; the window rectangle to restore
    // a minimised window to; a caption box or caption drag being tracked
    // (its hit code, whether the box shows pushed, where the drag started).
    bool ncDirty = false;
    bool ncActive = false;
    RECT restoreRect;
    LRESULT ncTrack = 0;
    bool ncPushed = false;
    POINT dragStart;
    RECT dragRect;
    // EndModalLoop called before the loop started.
    bool endPending = false;
    int endResult = -1;
    std::vector<std::uint8_t> extra;
};

// Windows and classes, and the thread that owns them.
struct WindowTable {
    std::deque<WindowRec> records;       // slot index -> record (stable addresses)
    std::deque<std::uint32_t> freeSlots; // oldest first
    std::deque<std::unique_ptr<WindowClass>> classes;
    ATOM nextAtom = 0xC000;
    std::vector<HWND> topLevels; // bottom of the z-order first
    bool hasUiThread = false;
    std::thread::id uiThread;
};

// lParam bit of a key message whose character the backend delivers as a
// separate WM_CHAR (bits 25..28 are otherwise unused).
inline constexpr DWORD kKeyNoCharBit = 1u << 25;

// A raw input event waiting to be routed.
struct RawInput {
    enum Kind { Move, Button, Key, Char, Activation, Wheel } kind = Move;
    POINT pt;
    MouseButton button = MouseButton::Left;
    bool down = false;
    UINT key = 0;
    int wheel = 0; // Wheel: the distance, in multiples of WHEEL_DELTA (120) per notch
    bool alt = false;
    bool noChar = false; // Key: its character comes as a separate Char
    // Activation: the window the window system activated. Move, Button: the
    // top-level window the window system delivered the event to (null: the
    // platform's own z-order decides).
    HWND hwnd = nullptr;
    DWORD time = 0;
};

struct MessageQueue {
    std::deque<MSG> posted; // PostMessage, TranslateMessage
    std::deque<MSG> ready;  // routed input not yet retrieved
    std::deque<RawInput> raw;
    bool quitPending = false;
    int quitCode = 0;
    bool shutDown = false; // set at process exit: posting fails from then on
};

struct InputState {
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    bool screenCapture = false; // the capture holds over the whole screen
    HCURSOR cursor = nullptr;
    POINT cursorPos;
    bool lbutton = false, rbutton = false;
    BYTE keys[256] = {}; // bit 0x80: down; bit 0x01: toggled

    bool clickValid = false; // the last button press, for double-clicks
    HWND clickWnd = nullptr;
    UINT clickMsg = 0;
    DWORD clickTime = 0;
    POINT clickPt;
};

struct ModalFrame {
    HWND hwnd = nullptr;
    bool ended = false;
    bool hasResult = false;
    int result = -1;
};

struct ModalStack {
    std::vector<ModalFrame*> frames; // innermost last
};

struct Timer {
    HWND hwnd = nullptr; // null: a thread timer
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    DWORD due = 0; // message-clock time of the next WM_TIMER
};

struct Timers {
    std::vector<Timer> list; // in the order they were set
    UINT_PTR nextThreadId = 1;
};

struct MessageClock {
    DWORD offset = 0;
    bool frozen = false;
    DWORD frozenAt = 0;
};

struct State {
    std::mutex mu;
    WindowTable table;
    MessageQueue queue;
    InputState input;
    ModalStack modal;
    Timers timers;
    MessageClock clock;
    PreTranslateHook preTranslate;
    IdleHook idle;
};

// The one state object, made on first use and never destroyed: worker
// threads may still post while the process exits.
State& Core();
using Lock = std::unique_lock<std::mutex>;
inline Lock Locked() {
    return Lock(Core().mu);
}

// --- Helpers; the caller holds the mutex ----------------------------------------

// The record of a live window (one being destroyed included); null for a
// stale or foreign handle.
WindowRec* LiveWindow(HWND hwnd);
// The record of a live window that is not being destroyed.
WindowRec* UsableWindow(HWND hwnd);
HWND MakeHandle(std::uint32_t index, std::uint32_t generation);
// The slot a window handle names (whether or not it is live).
std::uint32_t SlotOf(HWND hwnd);
// The generation steps reuses after gen: 1 .. 2^32 - 1 in a cycle, never 0.
std::uint32_t NextGeneration(std::uint32_t gen, std::uint32_t steps = 1);
bool OnUiThread();
DWORD Now();    // the message clock
DWORD RealMs(); // milliseconds since the clock started

bool IsTopLevel(const WindowRec& w);
HWND RootOf(HWND hwnd);
bool IsVisibleChain(HWND hwnd);         // the window and its ancestors are visible
bool IsEnabledChain(HWND hwnd);         // neither the window nor an ancestor is disabled
bool IsInSubtree(HWND hwnd, HWND root); // hwnd is root or a descendant of it
RECT ClientRectOf(const WindowRec& w);  // origin 0, 0
POINT ClientOriginOnScreen(HWND hwnd);  // clamped
// Client (0, 0) in the parent's client coordinates (on the screen for a
// top-level window): what WM_MOVE reports.
POINT ClientOriginInParent(HWND hwnd);
// Non-client borders (left, top, right, bottom thickness): a top-level
// window's frame and caption (FrameInsets in platform/core/NonClient.h);
// child windows have none.
RECT NonClientInsets(const WindowRec& w);
// The window, then its descendants, children from the top of the z-order.
void PreOrder(HWND hwnd, std::vector<HWND>& out);
// Siblings of hwnd, bottom of the z-order first (the top-level list for a
// top-level window).
std::vector<HWND>* SiblingList(HWND hwnd);
// Puts a window at the top of its siblings. For a top-level window, the
// windows it owns (directly or not) come along above it, keeping their order:
// an owned window always lies above its owner.
void RaiseLocked(HWND hwnd);

// Adds rc (client coordinates of hwnd, null = all) to the update region of the
// window and of its visible children under it.
void InvalidateLocked(HWND hwnd, const RECT* rc, bool erase);

// --- Helpers that take the mutex themselves --------------------------------------

// Makes root the active window (how: WA_ACTIVE or WA_CLICKACTIVE). Sends
// WM_ACTIVATE to the old window, then WM_QUERYNEWPALETTE and WM_ACTIVATE to
// the new one; the focus stays where it was until the new window takes it,
// so that WM_KILLFOCUS and WM_SETFOCUS name each other. The backend is told
// (it raises the window on the desktop) unless tellBackend is false: the
// window manager activated root itself.
HWND Activate(HWND root, WORD how, bool tellBackend = true);
// Activates the owner of a window that stops being active (hidden or
// destroyed), or the topmost other visible top-level window, or nothing.
void PassActivation(HWND leaving);
// Releases the capture held inside the subtree of hwnd.
void ReleaseCaptureHeldBy(HWND hwnd);
// Moves a focus held inside the subtree of hwnd to the parent of hwnd (to
// nowhere for a top-level window, or when the parent cannot take it).
void MoveFocusOutOf(HWND hwnd);
// What hiding or destroying hwnd does to input, in the platform's order: the
// capture is released, an active window passes activation on (the newly
// active window may take the focus from inside hwnd), and a focus still
// inside moves out.
void ReleaseInputHeldBy(HWND hwnd);
// Tells the backend that a top-level window moved, changed size, visibility,
// title or icon.
void NotifyTopLevelChanged(HWND hwnd);
// Wakes a GetMessage waiting in the backend.
void WakeBackend();
// Routes the oldest raw input event into messages waiting in the queue.
// False when no raw input was queued.
bool RouteNextInput();
// Drops a destroyed window's timers.
void KillTimersOfLocked(HWND hwnd);

} // namespace platform::core::detail
