// What GDI offers the window side for its window contexts (GetDC,
// BeginPaint): contexts that draw on a window's client area, located through
// display::internal::PlacementOf. Not for application code.
#pragma once

#include "platform/base/Types.h"

namespace platform::gdi {

// A new context for hwnd's client area (null hwnd: the screen); with
// paintRect, a paint context clipped to it (client coordinates). The caller
// has checked the window. Null when the handle table is full. whole (no
// paintRect): a context of the whole window, non-client area included, with
// (0, 0) at the window's upper-left corner.
HDC NewWindowContext(HWND hwnd, const RECT* paintRect, bool whole = false);
// Frees a context made by NewWindowContext for hwnd, of the same kind (paint
// or not). False for anything else.
bool FreeWindowContext(HWND hwnd, HDC hdc, bool paint);

} // namespace platform::gdi
