// The drop-down list combobox (class WC_COMBOBOX, style CBS_DROPDOWNLIST):
// a one-line field showing the selected string with a drop button at its
// right, and a list of strings that drops below it.
//
// - The window's height at creation is the height of the dropped list; the
//   closed control is made one line high (the font's height + 8: a 2-pixel
//   sunken edge and 2 pixels of space above and below), again on WM_SETFONT.
//   The dropped list (a popup window tracked by the popup loop,
//   platform/controls/PopupLoop.h) has the control's width and shows as many
//   strings as fit in the rest of that height (at least one); it does not
//   scroll.
// - Messages: CB_ADDSTRING (appends; the index), CB_INSERTSTRING (wParam the
//   index, -1 appends), CB_DELETESTRING, CB_RESETCONTENT, CB_GETCOUNT,
//   CB_SETCURSEL (-1 clears; CB_ERR for a bad index, which also clears),
//   CB_GETCURSEL, CB_GETLBTEXT (wParam index, lParam a buffer large enough:
//   CB_GETLBTEXTLEN + 1), CB_GETLBTEXTLEN, CB_SHOWDROPDOWN (TRUE drops the
//   list and tracks it until it closes; FALSE closes it), CB_GETDROPPEDSTATE.
//   Bad indices and null strings give CB_ERR.
// - The user: a click on the control or F4 / Alt+Down drops the list; in the
//   list, a click or Enter chooses, Escape or a click outside cancels. While
//   closed, Up / Down (and Left / Right) select the previous / next string,
//   Home / End the first / last, and a typed letter the next string starting
//   with it.
// - Notifications (WM_COMMAND to the parent): CBN_SELCHANGE whenever the user
//   changes the selection (never for CB_SETCURSEL); CBN_DROPDOWN before the
//   list drops; on closing, CBN_SELENDOK (chosen) or CBN_SELENDCANCEL, then
//   CBN_CLOSEUP, then CBN_SELCHANGE if the choice changed the selection;
//   CBN_SETFOCUS / CBN_KILLFOCUS.
// - WM_GETDLGCODE answers DLGC_WANTARROWS | DLGC_WANTCHARS.
#pragma once

#include "platform/core/Window.h"

namespace platform::controls {

// Registers WC_COMBOBOX and the class of its list; true when registered.
bool RegisterComboBoxClass();

} // namespace platform::controls
