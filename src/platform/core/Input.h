// The input path: what a backend (the SDL2 window system, or a test driving
// the off-screen display) feeds into the platform. Every event takes the
// route a real one does: hit testing, WM_MOUSEACTIVATE, capture, focus, the
// message queue.
#pragma once

#include "platform/base/Types.h"

#include <cstdint>

namespace platform {

enum class MouseButton { Left, Right };

// Screen coordinates. Any thread. Each call queues a raw event; it is routed
// (hit testing, WM_SETCURSOR, WM_MOUSEACTIVATE, capture) when the queue is
// pumped (GetMessage / PeekMessage, or PumpUntilIdle), and the cursor position
// changes at once. Moves queued one after another are combined into the last
// one, as a mouse that outpaces the application would be.
//
// root: the top-level window the window system delivered the event to. The
// window system decides which window lies above, so the point is hit-tested
// inside root only (and inside the caption-less popups, menus and dropped
// lists, that lie above it), never in a window the platform's own z-order
// keeps above root but the desktop shows beneath it. Null: the platform's
// z-order decides (off-screen, where the platform is the window manager).
void InjectMouseMove(POINT screenPt, HWND root = nullptr);
// Moves the cursor to screenPt first (without a separate move message).
void InjectMouseButton(POINT screenPt, MouseButton button, bool down, HWND root = nullptr);
// A second down within the double-click time and distance of the first, on a
// window whose class has CS_DBLCLKS, becomes a double-click message.
// alt: the key is pressed with Alt held (WM_SYSKEYDOWN / WM_SYSKEYUP).
// typesChar false: the backend delivers the key's character itself
// (InjectChar, as the keyboard layout made it), so TranslateMessage makes
// none from this key; the key message carries bit 25 of lParam.
void InjectKey(UINT virtualKey, bool down, bool alt = false, bool typesChar = true);
// A typed character: WM_CHAR to the focus window (or the active window).
void InjectChar(unsigned int ch);
// The mouse wheel turned by delta (120 a notch, positive away from the user)
// with the cursor at screenPt: WM_MOUSEWHEEL to the focus window (or the
// active window), wParam MAKEWPARAM(0, delta), lParam the screen point.
// DefWindowProc passes it on to a child's parent.
void InjectMouseWheel(POINT screenPt, int delta);
// The window system activated one of our top-level windows (the user clicked
// its frame, or switched to it), or with null, activated a window of another
// program: routed like the other input, it activates root (which takes the
// focus as SetActiveWindow's does, and raises it in the platform's z-order),
// or deactivates the active window and takes the focus away. A root that is
// disabled while an enabled window it owns is shown (a modal dialog) hands
// the activation to that window, which the backend then raises; otherwise
// the backend is not told (TopLevelActivated), as the window system has
// shown the activation already.
void InjectActivation(HWND root);

// Test support for double-clicks and timers: moves the message clock
// forward (waking a waiting GetMessage, as timers may have come due), and
// stops it (it then moves only through AdvanceClock) or lets it run again.
// Any thread.
void AdvanceClock(DWORD ms);
void FreezeClock(bool frozen);

// Test support: runs the message pump (platform/core/Pump.h, hooks included)
// until the queue is empty, no window needs painting, no timer is due and no
// worker thread runs (waiting for workers as needed), or until timeoutMs
// passes. Returns true when idle was reached. A WM_QUIT stays queued for the
// application's own loop. User-interface thread.
bool PumpUntilIdle(int timeoutMs = 10000);

// Test hook: moves every free window slot on as if createDestroyPairs windows
// had been made and destroyed in it, so that a test reaches the wrap of the
// handle generations quickly.
void AgeFreeWindowSlots(std::uint32_t createDestroyPairs);

} // namespace platform
