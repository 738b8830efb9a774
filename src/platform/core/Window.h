// Windows, message queues, input routing, focus, capture, cursors and
// invalidation: the USER half of the platform layer.
//
// Threading: the thread that creates the first window is the user-interface
// thread and owns every window. PostMessage and IsWindow are safe from any
// thread; every other call here belongs to the user-interface thread.
#pragma once

#include "platform/core/Types.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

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
    HBRUSH hbrBackground = nullptr; // erased with on WM_ERASEBKGND by DefWindowProc
    const char* lpszClassName = nullptr;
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

// --- Classes and windows ---------------------------------------------------

// Registers a class by name; fails (returns 0) when the name is taken or the
// procedure is missing.
ATOM RegisterClass(const WNDCLASS* wc);
BOOL GetClassInfo(const char* className, WNDCLASS* wc);

// Creates a window. Child windows (WS_CHILD) have a parent and a control id
// (the id argument); top-level windows may have an owner (the parent
// argument). x, y, cx, cy give the window rectangle relative to the parent's
// client area, or in screen coordinates for a top-level window. Sends
// WM_CREATE (lParam = CREATESTRUCT*); a result of -1 destroys the window and
// CreateWindowEx returns null.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                    int y, int cx, int cy, HWND parent, int id, void* param);

// Destroys the window, its children and the windows it owns (WM_DESTROY to
// the window first, then to children; WM_NCDESTROY last). Releases capture
// and focus held by any of them. Fails for a stale handle.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd); // any thread

BOOL ShowWindow(HWND hwnd, int cmd); // returns whether it was visible before
BOOL IsWindowVisible(HWND hwnd);     // the window and all its ancestors
BOOL EnableWindow(HWND hwnd, BOOL enable); // returns whether it was disabled before
BOOL IsWindowEnabled(HWND hwnd);
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5, SW_SHOWNA = 8 };

BOOL SetWindowText(HWND hwnd, const char* text); // through WM_SETTEXT
int GetWindowText(HWND hwnd, char* buffer, int size); // through WM_GETTEXT
int GetWindowTextLength(HWND hwnd);

HWND GetParent(HWND hwnd); // parent of a child, owner of a top-level window
enum : UINT { GW_HWNDFIRST = 0, GW_HWNDLAST = 1, GW_HWNDNEXT = 2, GW_HWNDPREV = 3, GW_OWNER = 4, GW_CHILD = 5 };
HWND GetWindow(HWND hwnd, UINT relation); // siblings in z-order, top first
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);

enum : int { GWL_STYLE = -16, GWL_EXSTYLE = -20, GWLP_WNDPROC = -4, GWLP_ID = -12, GWLP_USERDATA = -21 };
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
std::intptr_t GetWindowLongPtr(HWND hwnd, int index);
std::intptr_t SetWindowLongPtr(HWND hwnd, int index, std::intptr_t value); // GWLP_WNDPROC subclasses
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// --- Geometry ----------------------------------------------------------------

BOOL GetClientRect(HWND hwnd, RECT* rc); // origin 0, 0
BOOL GetWindowRect(HWND hwnd, RECT* rc); // screen coordinates
BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
BOOL ClientToScreen(HWND hwnd, POINT* pt);
int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count);
// Child of parent (any depth) that is visible, enabled or not, and contains
// the point given in the parent's client coordinates; the parent itself when
// none does; null when the point is outside the parent.
HWND ChildWindowFromPoint(HWND parent, POINT pt);
// The deepest visible window under a screen point whose WM_NCHITTEST does
// not answer HTTRANSPARENT; null where no window is.
HWND WindowFromPoint(POINT screenPt);
enum : UINT { HWND_TOP_ORDER = 0 };
BOOL BringWindowToTop(HWND hwnd);

// --- Invalidation and painting --------------------------------------------

// Adds rc (client coordinates; null = the whole client area) to the update
// region; erase marks the background for WM_ERASEBKGND in BeginPaint.
BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rc);
BOOL GetUpdateRect(HWND hwnd, RECT* rc, BOOL erase);
BOOL UpdateWindow(HWND hwnd); // sends WM_PAINT at once when the update region is not empty
// BeginPaint and EndPaint are in platform/gdi/Gdi.h.

// --- Messages ----------------------------------------------------------------

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Any thread. Fails (FALSE) for a stale or destroyed window, or after the
// queue has been shut down at process exit.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Retrieves the next message: posted messages and input first, then WM_PAINT
// for a window with a non-empty update region; otherwise blocks. Returns 0
// for WM_QUIT, else non-zero.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
enum : UINT { PM_NOREMOVE = 0, PM_REMOVE = 1 };
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlag);
BOOL TranslateMessage(const MSG* msg); // WM_KEYDOWN with a character -> WM_CHAR
LRESULT DispatchMessage(const MSG* msg);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Modal loops. RunModalLoop dispatches messages until EndModalLoop is called
// for the same window (or the window is destroyed) and returns the result
// given there. A WM_QUIT that arrives inside a modal loop ends the loop and
// is posted again for the outer loop. Loops nest.
int RunModalLoop(HWND hwnd);
BOOL EndModalLoop(HWND hwnd, int result);

// --- Keyboard focus, activation, capture -------------------------------------

HWND SetFocus(HWND hwnd); // WM_KILLFOCUS to the old, WM_SETFOCUS to the new; returns the old
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND SetCapture(HWND hwnd); // returns the previous capture window
BOOL ReleaseCapture();      // WM_CAPTURECHANGED (lParam 0) to the window losing the capture
HWND GetCapture();
BOOL GetCursorPos(POINT* pt); // screen coordinates
BOOL SetCursorPos(int x, int y);
enum : UINT { VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28 };
short GetKeyState(int vk); // high bit set while the key is down

// --- Cursors -----------------------------------------------------------------

// Stock cursor identifiers, passed as the name to LoadCursor with a null instance.
#define IDC_ARROW (reinterpret_cast<const char*>(32512))
#define IDC_WAIT (reinterpret_cast<const char*>(32514))
#define IDC_CROSS (reinterpret_cast<const char*>(32515))
HCURSOR LoadCursor(HINSTANCE instance, const char* name);
HCURSOR SetCursor(HCURSOR cursor); // returns the previous cursor
HCURSOR GetCursor();

// --- Message boxes -----------------------------------------------------------

enum : UINT { MB_OK = 0x0000, MB_OKCANCEL = 0x0001, MB_YESNO = 0x0004, MB_ICONERROR = 0x0010, MB_ICONWARNING = 0x0030, MB_ICONINFORMATION = 0x0040 };
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);
