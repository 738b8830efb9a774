// Registration of the standard control classes (Button, Static, the tab
// control, the trackbar and the dialog class) on first use.
#pragma once

#include "platform/core/Window.h"

namespace platform::controls {

// Registers every standard class that is not registered yet. Dialog creation
// calls it; a program that makes controls with CreateWindowEx before any
// dialog calls it first. User-interface thread.
void RegisterControlClasses();

// The class procedures (for tests and for subclassing by class).
LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

} // namespace platform::controls
