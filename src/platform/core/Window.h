// Windows, message queues, input routing, focus, capture, cursors and
// invalidation: the USER half of the platform layer.
//
// Threading: the thread that creates the first window is the user-interface
// thread and owns every window. PostMessage, IsWindow, GetDC / ReleaseDC and
// MessageBox are safe from any thread; every other call here belongs to the
// user-interface thread (calls that run window procedures, such as
// CreateWindowEx, DestroyWindow and SendMessage, fail on any other thread).
//
// Layering: this is the window side. It stands on GDI and the display
// (platform/gdi, platform/display), which know nothing of it; window contexts
// (GetDC, BeginPaint) belong here, and so do the messages that tell windows
// about a depth change or a palette change.
//
// Geometry: a top-level window's window rectangle includes its non-client
// area (frame and caption, platform/core/NonClient.h); its client rectangle
// lies inside it. Child windows have no non-client area. Positions and sizes may be any
// int; the rectangles made of them are clamped to +-2^30 (see
// platform/base/Rect.h), so x + cx never overflows.
#pragma once

#include "platform/base/Types.h"
#include "platform/core/WindowMessages.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// Window styles.
enum : DWORD {
    WS_OVERLAPPED = 0x00000000,
    WS_TABSTOP = 0x00010000,
    WS_GROUP = 0x00020000,
    WS_SYSMENU = 0x00080000,
    WS_BORDER = 0x00800000,
    WS_CAPTION = 0x00C00000,
    WS_CLIPCHILDREN = 0x02000000,
    WS_CLIPSIBLINGS = 0x04000000,
    WS_DISABLED = 0x08000000,
    WS_VISIBLE = 0x10000000,
    WS_CHILD = 0x40000000,
    WS_POPUP = 0x80000000,
};
enum : DWORD { WS_EX_NOPARENTNOTIFY = 0x00000004, WS_EX_TRANSPARENT = 0x00000020 };

// Class styles.
enum : UINT { CS_DBLCLKS = 0x0008 };

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr; // erased with on WM_ERASEBKGND by DefWindowProc;
                                    // a system colour index + 1 stands for that colour
    const char* lpszClassName = nullptr;
    int cbWndExtra = 0; // extra bytes per window, read with Get/SetWindowLongPtr(offset)
};

struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HWND hwndParent = nullptr;
    int id = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    DWORD style = 0;
    const char* lpszName = nullptr;
    const char* lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE; // true when the background still needs erasing
    RECT rcPaint;        // the update region's bounds, client coordinates
};

// lParam of WM_WINDOWPOSCHANGING (the handler may change it) and
// WM_WINDOWPOSCHANGED. x, y are in the parent's client coordinates (the
// screen for a top-level window).
struct WINDOWPOS {
    HWND hwnd = nullptr;
    HWND hwndInsertAfter = nullptr;
    int x = 0, y = 0, cx = 0, cy = 0;
    UINT flags = 0;
};

// --- Classes and windows ---------------------------------------------------

// Registers a class by name; fails (returns 0) when the name is taken or the
// procedure is missing. Class names compare without regard to case.
ATOM RegisterClass(const WNDCLASS* wc);
// Fails while windows of the class exist.
BOOL UnregisterClass(const char* className, HINSTANCE instance);
BOOL GetClassInfo(const char* className, WNDCLASS* wc);
// The name of the window's class as it was registered, truncated to size - 1
// characters and terminated; the length copied, 0 for a stale window.
int GetClassName(HWND hwnd, char* buffer, int size);

// Creates a window. Child windows (WS_CHILD) have a parent and a control id
// (the id argument); top-level windows may have an owner (the parent
// argument). x, y, cx, cy give the window rectangle relative to the parent's
// client area, or in screen coordinates for a top-level window. Sends
// WM_NCCREATE (DefWindowProc sets the title and answers TRUE; FALSE fails the
// creation), then WM_CREATE (lParam = CREATESTRUCT*; -1 destroys the window
// and CreateWindowEx returns null), then WM_SIZE and WM_MOVE; a WS_VISIBLE
// window is shown after that (a top-level one is also activated).
// Z-order: a new child window goes below its existing siblings, so that the
// first child created is GetWindow(parent, GW_CHILD) and GW_HWNDNEXT walks
// the children in the order they were created (a dialog's tab order); a new
// top-level window goes above the other top-level windows. A window that
// comes to the top brings the windows it owns along, so an owned window
// always lies above its owner.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                    int y, int cx, int cy, HWND parent, int id, void* param);

// Destroys the window, its children and the windows it owns. Owned windows go
// first, each completely; then WM_DESTROY reaches the window and then its
// descendants (parents before children, while all of them still exist), then
// WM_NCDESTROY reaches the descendants and last the window itself. Capture and
// focus held by any of them are released first (WM_CAPTURECHANGED,
// WM_KILLFOCUS); an active window passes activation to its owner. Messages
// still queued for them are dropped. Fails for a stale handle and for a window
// already being destroyed.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd); // any thread

// Returns whether it was visible before. Hiding releases a capture held
// inside the window, passes activation on (as DestroyWindow does) and moves
// a focus held inside a child window to its parent.
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL IsWindowVisible(HWND hwnd);           // the window and all its ancestors
BOOL EnableWindow(HWND hwnd, BOOL enable); // returns whether it was disabled before
BOOL IsWindowEnabled(HWND hwnd);
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5, SW_SHOWNA = 8 };
// WM_SIZE wParam.
enum : WPARAM { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1 };

BOOL SetWindowText(HWND hwnd, const char* text);      // through WM_SETTEXT
int GetWindowText(HWND hwnd, char* buffer, int size); // through WM_GETTEXT
int GetWindowTextLength(HWND hwnd);

// The parent of a child window; the owner of a top-level WS_POPUP window;
// null otherwise (GetWindow(GW_OWNER) gives any top-level window's owner).
HWND GetParent(HWND hwnd);
enum : UINT {
    GW_HWNDFIRST = 0,
    GW_HWNDLAST = 1,
    GW_HWNDNEXT = 2,
    GW_HWNDPREV = 3,
    GW_OWNER = 4,
    GW_CHILD = 5
};
// Siblings in z-order, top first (top-level windows are siblings of each
// other); GW_CHILD is the topmost child.
HWND GetWindow(HWND hwnd, UINT relation);
// The first child with the id, searched from the top of the z-order.
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);

enum : int {
    GWL_STYLE = -16,
    GWL_EXSTYLE = -20,
    GWLP_WNDPROC = -4,
    GWLP_ID = -12,
    GWLP_USERDATA = -21
};
// Index >= 0 reads the class's extra window bytes at that offset. Changing
// GWL_STYLE sends nothing and keeps the WS_CHILD / WS_POPUP kind. The LONG
// forms cannot carry GWLP_WNDPROC and fail for it. Failures return 0.
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
std::intptr_t GetWindowLongPtr(HWND hwnd, int index);
std::intptr_t SetWindowLongPtr(HWND hwnd, int index,
                               std::intptr_t value); // GWLP_WNDPROC subclasses
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// --- Geometry ----------------------------------------------------------------

BOOL GetClientRect(HWND hwnd, RECT* rc); // origin 0, 0
BOOL GetWindowRect(HWND hwnd, RECT* rc); // screen coordinates
// SetWindowPos(hwnd, null, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE, plus
// SWP_NOREDRAW without repaint): WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED
// and from there WM_MOVE and WM_SIZE.
BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint);
// insertAfter: the sibling to lie directly below, HWND_TOP or HWND_BOTTOM.
#define HWND_TOP (reinterpret_cast<HWND>(0))
#define HWND_BOTTOM (reinterpret_cast<HWND>(1))
enum : UINT {
    SWP_NOSIZE = 0x0001,     // keep the size (cx, cy ignored)
    SWP_NOMOVE = 0x0002,     // keep the position (x, y ignored)
    SWP_NOZORDER = 0x0004,   // keep the z-order (insertAfter ignored)
    SWP_NOREDRAW = 0x0008,   // invalidate nothing
    SWP_NOACTIVATE = 0x0010, // do not activate a top-level window
    SWP_SHOWWINDOW = 0x0040, // show the window (no WM_SHOWWINDOW)
    SWP_HIDEWINDOW = 0x0080, // hide the window (no WM_SHOWWINDOW)
};
// Moves, sizes, reorders, shows or hides a window. Sends
// WM_WINDOWPOSCHANGING (lParam WINDOWPOS*, which the handler may change),
// applies the result, then sends WM_WINDOWPOSCHANGED with it; DefWindowProc
// answers WM_WINDOWPOSCHANGED with WM_MOVE (unless SWP_NOMOVE) and WM_SIZE
// (unless SWP_NOSIZE). A top-level window comes to the top with the windows
// it owns, and an owned window is never put below its owner. Unless
// SWP_NOACTIVATE (or SWP_HIDEWINDOW), a top-level window is activated. Unless
// SWP_NOREDRAW, a window that moved, changed size, changed its place in the
// z-order or was shown is invalidated, and so is the part of a child's parent
// it uncovered. Fails for a stale window, a stale or non-sibling insertAfter
// and both show and hide flags at once.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
BOOL ClientToScreen(HWND hwnd, POINT* pt);
// Null stands for the screen. Returns the offset added, packed as
// MAKELPARAM(dx, dy), or 0 on failure.
int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count);
// The topmost immediate child of parent that contains the point (given in the
// parent's client coordinates), hidden and disabled children included; the
// parent itself when no child does; null when the point is outside the
// parent.
HWND ChildWindowFromPoint(HWND parent, POINT pt);
// The deepest visible window under a screen point whose WM_NCHITTEST does not
// answer HTTRANSPARENT (a transparent window passes the point on to the
// windows below it). A disabled child is never returned: its parent takes the
// point. Null where no window is, or where a disabled top-level window is.
HWND WindowFromPoint(POINT screenPt);
// SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE), then
// activates the window's top-level window.
BOOL BringWindowToTop(HWND hwnd);

// --- Invalidation and painting --------------------------------------------

// Adds rc (client coordinates; null = the whole client area) to the update
// region; erase marks the background for WM_ERASEBKGND in BeginPaint. The
// update region is kept as its bounding rectangle. Visible children under rc
// are invalidated too, since the parent's painting covers them. A null hwnd
// invalidates every window.
BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase);
// Removes rc (null: everything) from the update region; a rectangle that cuts
// the bounds only partly leaves them as they are.
BOOL ValidateRect(HWND hwnd, const RECT* rc);
// Whether the update region is non-empty, and its bounds; with erase, a
// pending erase is done at once (WM_ERASEBKGND).
BOOL GetUpdateRect(HWND hwnd, RECT* rc, BOOL erase);
// Sends WM_PAINT at once to the window when it is visible and its update
// region is not empty. Its children are not painted here: they receive their
// own WM_PAINT from the queue (or from their own UpdateWindow).
BOOL UpdateWindow(HWND hwnd);

// A window's client-area context (null hwnd: the whole screen). Any thread.
// Drawing through it goes to the window's top-level surface, clipped to the
// visible part of the client area.
HDC GetDC(HWND hwnd);
// 1 when released (also after the window was destroyed), 0 for a stale
// context or one that is not hwnd's client context.
int ReleaseDC(HWND hwnd, HDC hdc);
// Sends WM_ERASEBKGND when erasing was asked (fErase tells whether it was
// done), clips to the update region and validates it.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

// --- Messages ----------------------------------------------------------------

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Any thread. Fails (FALSE) for a stale or destroyed window, or after the
// queue has been shut down at process exit, or while FailNextPosts is in
// force; a failed post queues nothing.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
namespace platform {
// Test hook: the next count PostMessage calls (from any thread) fail; 0 ends
// any failures still in force.
void FailNextPosts(int count = 1);
} // namespace platform
void PostQuitMessage(int exitCode);

// Retrieves the next message: posted messages first, then input, then WM_QUIT
// (after PostQuitMessage), then WM_PAINT for a visible window with a non-empty
// update region (parents before children; the message stays until the
// region is validated), then WM_TIMER for a timer that is due; otherwise it
// sleeps until a post, input or the next timer wakes it. Returns 0 for
// WM_QUIT, -1 for an invalid window filter, else 1. A window filter takes
// that window's messages only; a range filter of 0, 0 takes every message.
// Messages posted to a window that is destroyed before they are retrieved
// are dropped.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
enum : UINT { PM_NOREMOVE = 0, PM_REMOVE = 1 };
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlag);
// WM_KEYDOWN with a character -> WM_CHAR (WM_SYSKEYDOWN -> WM_SYSCHAR), posted
// ahead of everything else. Non-zero for any key message.
BOOL TranslateMessage(const MSG* msg);
// Sends the message to its window's procedure. A WM_TIMER whose lParam is
// the TIMERPROC of a live timer of that window and id calls the TIMERPROC
// instead (hwnd, WM_TIMER, id, time), also for a thread timer (null hwnd);
// any other lParam of WM_TIMER is never called.
LRESULT DispatchMessage(const MSG* msg);
// Default processing. Among it: WM_RBUTTONUP sends WM_CONTEXTMENU (wParam
// the window, lParam the release point in screen coordinates) to the window,
// and a child's WM_CONTEXTMENU goes on to its parent.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// --- Timers --------------------------------------------------------------------

// Sets (or resets) the timer id of hwnd: WM_TIMER (wParam id, lParam proc)
// comes every elapseMs on the message clock, when nothing else is queued; a
// timer that is due several times over before the message is retrieved gives
// one WM_TIMER, and the next comes elapseMs after that one was retrieved.
// elapseMs is kept within 10 .. 0x7FFFFFFF. With a null hwnd the timer
// belongs to the thread: an existing thread timer id is reset, otherwise a
// new id is chosen. Returns the id (1 for a window timer of id 0), or 0 for
// a stale window or another thread. The timers of a window end with it.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
// False when there is no such timer.
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Modal loops. RunModalLoop dispatches messages until EndModalLoop is called
// for the same window (or the window is destroyed) and returns the result
// given there, or -1 when no result was given. It runs the one message pump
// (platform/core/Pump.h), hooks included. A WM_QUIT that arrives inside
// a modal loop ends the loop and is posted again for the outer loop. Loops
// nest: ending an outer loop takes effect once the inner ones have returned.
// EndModalLoop before the loop has started makes it return at once (a dialog
// that ends itself while initialising); it fails for a stale window.
int RunModalLoop(HWND hwnd);
BOOL EndModalLoop(HWND hwnd, int result);

// --- Keyboard focus, activation, capture -------------------------------------

// WM_KILLFOCUS to the old (wParam the new), WM_SETFOCUS to the new (wParam
// the old); returns the old. A hidden or disabled window cannot take the
// focus (null is returned, nothing changes).
// Activates the window's top-level window first when it is not active. Keys
// go to the focus window, or as system keys to the active window when no
// window has the focus.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
// Activates the top-level window of hwnd: WM_ACTIVATE (WA_INACTIVE, lParam the
// new window) to the old one; WM_QUERYNEWPALETTE, then WM_ACTIVATE (WA_ACTIVE
// or WA_CLICKACTIVE, lParam the old one) to the new, which comes to the top.
// DefWindowProc gives an activated window the focus, so WM_KILLFOCUS and
// WM_SETFOCUS name the windows losing and taking it; a focus the new window
// does not take leaves the old window afterwards (wParam null). Returns the
// previously active window.
enum : WORD { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
// Returns the previous capture window; that window receives WM_CAPTURECHANGED
// with lParam = the new one. While the capture is set, every mouse message goes
// to it in its client coordinates, without hit testing or WM_MOUSEACTIVATE.
// The backend is told of every change, so that the window system keeps
// sending the mouse to us while a drag leaves the window.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture(); // WM_CAPTURECHANGED (lParam 0) to the window losing the capture
// SetCapture for picking from the screen: the window system's pointer is
// grabbed as well, so that moves and clicks anywhere on the screen, over
// other programs' windows too, come to hwnd, and cursor shows wherever the
// pointer is. It ends as any capture does (ReleaseCapture, another
// SetCapture, the window destroyed or hidden). Returns what SetCapture
// returns.
HWND SetScreenCapture(HWND hwnd, HCURSOR cursor);
HWND GetCapture();
BOOL GetCursorPos(POINT* pt);    // screen coordinates
BOOL SetCursorPos(int x, int y); // moves the cursor as a mouse movement would
// Milliseconds on the message clock (the time stamp of messages).
DWORD GetTickCount();
// Two presses of a button on the same CS_DBLCLKS window within this time and
// within 2 pixels of each other make a double-click.
UINT GetDoubleClickTime();
enum : UINT {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21, // Page Up
    VK_NEXT = 0x22,  // Page Down
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_F1 = 0x70,
    VK_F2 = 0x71,
    VK_F3 = 0x72,
    VK_F4 = 0x73,
    VK_F5 = 0x74,
    VK_F6 = 0x75,
    VK_F7 = 0x76,
    VK_F8 = 0x77,
    VK_F9 = 0x78,
    VK_F10 = 0x79,
    VK_F11 = 0x7A,
    VK_F12 = 0x7B
};
short GetKeyState(int vk); // high bit set while the key is down

// --- Icons -------------------------------------------------------------------

// WM_SETICON (wParam ICON_SMALL or ICON_BIG, lParam the HICON) stores the icon
// with the window and returns the previous one; the backend is told for a
// top-level window. WM_GETICON returns the stored icon (ICON_SMALL falls back
// to the big one). DefWindowProc does both.
enum : WPARAM { ICON_SMALL = 0, ICON_BIG = 1 };

// --- Cursors -----------------------------------------------------------------

// Stock cursor identifiers, passed as the name to LoadCursor with a null instance.
#define IDC_ARROW (reinterpret_cast<const char*>(32512))
#define IDC_WAIT (reinterpret_cast<const char*>(32514))
#define IDC_CROSS (reinterpret_cast<const char*>(32515))
HCURSOR LoadCursor(HINSTANCE instance, const char* name);
HCURSOR SetCursor(HCURSOR cursor); // returns the previous cursor; the backend is told
HCURSOR GetCursor();

// --- Message boxes -----------------------------------------------------------

// MB_* types and ID* answers are in platform/base/Types.h.
// Any thread (a fatal message may come from a worker). On the user-interface
// thread the installed message box handler shows it (platform/core/Pump.h);
// without one, the active backend does. A worker's box is handed to the
// user-interface thread, whose pump shows it like its own while the worker
// waits for the answer; when no pump runs there, that thread is blocked
// (platform::BlockedScope, WaitForWorkers) or it does not come round to the
// box within 5 seconds, the backend shows it instead (off-screen: recorded),
// so that nothing waits forever. A box already shown whose thread then
// blocks answers 0. Returns the button chosen, or 0 for a stale owner.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);
