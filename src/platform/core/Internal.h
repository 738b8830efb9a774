// What the window side tells tests and the rest of the platform layer about
// windows. Not for application code.
#pragma once

#include "platform/base/Types.h"
#include "platform/display/DisplayInternal.h"

#include <vector>

namespace platform::core {

// Where a window's client area lies on the surface of its top-level window.
using ClientPlacement = display::internal::ClientPlacement;
// Any thread. False for a stale handle. whole: the window rectangle with
// its non-client area.
bool GetClientPlacement(HWND hwnd, ClientPlacement* out, bool whole = false);

// Takes and clears the update region of a window (BeginPaint): bounds in
// client coordinates, and whether erasing was asked. False when the handle is
// stale. The window stops receiving WM_PAINT until invalidated again.
bool TakeUpdateRegion(HWND hwnd, RECT* bounds, bool* erase);

// Invalidates every window (with erase), after a change of display depth.
void InvalidateAllWindows();

// The live top-level windows, bottom of the z-order first.
std::vector<HWND> TopLevelWindows();

} // namespace platform::core
