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

// Gives the focus back to the control the dialog saved when it was last
// deactivated, if that control could not take it at the activation (it was
// disabled or hidden) but can now, and the stand-in that took it instead
// still holds it. Cheap when there is nothing to give back.
void ReturnDialogFocus(HWND dialog);

} // namespace platform::controls
