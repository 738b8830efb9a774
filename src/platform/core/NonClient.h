// The non-client area of top-level windows: frame, caption bar, caption
// buttons, minimised windows and the system commands.
//
// Geometry (window coordinates, (0, 0) the window's upper-left corner):
// - A top-level window with WS_CAPTION has a dialog frame of
//   SM_CXDLGFRAME (3) pixels on every side and, inside it at the top, a
//   caption bar 18 pixels high followed by a one-pixel line of the frame's
//   colour (SM_CYCAPTION = 19 in all). WS_DLGFRAME alone, DS_MODALFRAME or
//   WS_EX_DLGMODALFRAME give the 3-pixel frame without a caption; WS_BORDER
//   alone gives a one-pixel border. Child windows have no non-client area.
// - The caption bar holds, from the left, the small icon (WS_SYSMENU: the
//   ICON_SMALL icon, else the ICON_BIG one, else the stock application icon,
//   drawn scaled to 16 x 16) and the caption text; at the right, the close
//   box (WS_SYSMENU) and, left of it with a 2-pixel gap, the minimise box
//   (WS_MINIMIZEBOX). Each box is 16 x 14 with a raised 3-D edge.
// - A minimised window (IsIconic, WS_MINIMIZE) has no frame: it is a box of
//   kIconicSize x kIconicSize pixels at the bottom-left of the screen (the
//   n-th minimised window kIconicSize + 4 pixels to the right of the one
//   before), and paints its icon in WM_PAINT. Restoring brings back the
//   window rectangle it had.
//
// Painting: the frame and caption are drawn in WM_NCPAINT (DefWindowProc),
// which BeginPaint sends before WM_ERASEBKGND when the whole window was
// invalidated (shown, moved, resized, retitled); WM_NCACTIVATE redraws the
// caption in the active (COLOR_ACTIVECAPTION) or inactive colour.
//
// Mouse: hit testing answers HTCAPTION, HTSYSMENU, HTCLOSE, HTMINBUTTON,
// HTBORDER and HTCLIENT; the input path delivers non-client hits as
// WM_NCMOUSEMOVE, WM_NCLBUTTONDOWN / UP / DBLCLK, WM_NCRBUTTONDOWN / UP with
// wParam the hit code and lParam the screen point. A press on a caption box
// takes the capture and shows the box pushed while the mouse is over it;
// releasing over it sends WM_SYSCOMMAND (SC_CLOSE, SC_MINIMIZE). A press on
// the caption starts a move (SC_MOVE): the window follows the mouse until
// the button is released.
#pragma once

#include "platform/core/Window.h"

namespace platform::core {

// The thickness of the non-client area (left, top, right, bottom) of a
// top-level window with these styles.
RECT FrameInsets(DWORD style, DWORD exStyle);

// The side of a minimised window's box.
constexpr int kIconicSize = 36;

// Opens the system menu of hwnd at a screen point (keyboard: opened by
// Alt+Space, the first item is highlighted). The menus install it; without
// one, SC_KEYMENU and SC_MOUSEMENU do nothing.
using SystemMenuHandler = void (*)(HWND hwnd, POINT screenPt, bool keyboard);
void SetSystemMenuHandler(SystemMenuHandler handler);
// Called for a top-level window once it is destroyed (after WM_NCDESTROY),
// so that the menus can free its system menu with it.
using SystemMenuReleaser = void (*)(HWND hwnd);
void SetSystemMenuReleaser(SystemMenuReleaser releaser);

namespace detail {
// Runs the installed releaser for a destroyed top-level window.
void ReleaseSystemMenu(HWND hwnd);
// DefWindowProc's non-client messages and system commands (WM_NC*,
// WM_SYSCOMMAND, WM_SYSKEYDOWN, WM_SYSCHAR, WM_QUERYDRAGICON,
// WM_ICONERASEBKGND, WM_PAINT of a minimised window). Sets *handled when the
// message is one of them.
LRESULT NonClientDefault(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool* handled);
} // namespace detail

} // namespace platform::core

// Grows a client rectangle (screen coordinates) to the window rectangle that
// a top-level window of these styles needs for it. menu must be FALSE: there
// are no menu bars. FALSE for a null rectangle.
BOOL AdjustWindowRectEx(RECT* rc, DWORD style, BOOL menu, DWORD exStyle);

// A context for the whole window, non-client area included, with (0, 0) at
// the window's upper-left corner; released with ReleaseDC.
HDC GetWindowDC(HWND hwnd);

// Whether the window is minimised.
BOOL IsIconic(HWND hwnd);
