// Internals shared by the dialog window (Dialog.cpp) and the dialog
// manager (DialogManager.cpp).
#pragma once

#include "platform/controls/Dialog.h"

namespace platform::controls {

// Moves the focus to a control of the dialog and moves the default-button
// look with it: a focused push button looks like the default button, and
// when the focus leaves push buttons the dialog's default button (DM_GETDEFID)
// gets the look back.
void DialogSetFocus(HWND dialog, HWND control);

// The first control Tab would reach from nothing: the first visible, enabled
// WS_TABSTOP child, or null.
HWND FirstTabItem(HWND dialog);

} // namespace platform::controls
