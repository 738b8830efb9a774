// The caret: the blinking mark where typed text goes. One per thread (the
// user-interface thread); a window makes it when it takes the focus and
// destroys it when it loses the focus.
//
// - CreateCaret makes a solid caret of width x height pixels (0 takes the
//   system's 1-pixel width, or 16 pixels of height) for hwnd, destroying the
//   one before; it starts hidden (one HideCaret deep) at (0, 0).
// - ShowCaret and HideCaret count: the caret shows after as many ShowCaret
//   calls as there were hides. ShowCaret fails at a count of zero and both
//   fail when hwnd (null: any) is not the caret's window.
// - It is drawn by inverting its pixels, so drawing it twice restores them;
//   it blinks every GetCaretBlinkTime() milliseconds on the message clock's
//   timers (it is drawn at once after each move or show), and it is hidden
//   while its window does not have the focus. A window's painting
//   (BeginPaint ... EndPaint) runs with the caret taken off and puts it back
//   afterwards, so what is painted under it stays right.
// - A destroyed window's caret goes with it.
#pragma once

#include "platform/base/Types.h"

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(int x, int y); // client coordinates of the caret's window
BOOL GetCaretPos(POINT* pt);
UINT GetCaretBlinkTime();

namespace platform {
// Test and screenshot support: the caret, when shown, is drawn now and blinks
// again from its visible phase.
void RestartCaretBlink();
// Whether the caret's pixels are on the screen at this moment.
bool CaretDrawn();
} // namespace platform

namespace platform::core::detail {
// Hooks of the window side: painting takes the caret off hwnd's client area
// first and puts it back afterwards; a focus change hides or shows it.
void CaretBeforePaint(HWND hwnd);
void CaretAfterPaint(HWND hwnd);
void CaretFocusChanged();
} // namespace platform::core::detail
