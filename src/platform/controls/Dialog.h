// Dialog boxes made from templates, the default dialog procedure and the
// dialog manager's keyboard interface.
//
// Templates are registered resources (platform/res/Resources.h). A template
// rectangle is in dialog units; the base units of the template font are 6 x
// 13 pixels, and a rectangle is mapped corner by corner: x = MulDiv(x, 6, 4),
// y = MulDiv(y, 13, 8).
//
// Threading: user-interface thread only.
#pragma once

#include "platform/controls/Controls.h"
#include "platform/core/Types.h"
#include "platform/core/Window.h"

namespace platform::res {
struct DialogTemplate;
}

// A dialog procedure answers TRUE for a message it handled (with the result in
// DWLP_MSGRESULT where the message has one) and FALSE to leave it to the
// default dialog processing. WM_INITDIALOG answers TRUE to let the dialog
// manager put the focus on the first tab stop.
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// Offsets of the dialog window's own extra data, for Get/SetWindowLongPtr.
enum : int { DWLP_MSGRESULT = 0, DWLP_DLGPROC = 8, DWLP_USER = 16 };

// Modeless dialogs: the window, or null when the template is missing or the
// window or one of its controls cannot be made. The owner may be null.
HWND CreateDialogParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc,
                       LPARAM initParam);
HWND CreateDialogIndirectParam(HINSTANCE instance, const platform::res::DialogTemplate* tmpl,
                               HWND owner, DLGPROC proc, LPARAM initParam);

// Modal dialogs: creates the dialog, disables the owner, runs the modal loop
// until EndDialog, re-enables the owner, destroys the dialog and returns the
// result given to EndDialog; -1 when the dialog cannot be made.
INT_PTR DialogBoxParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc,
                       LPARAM initParam);
INT_PTR DialogBoxIndirectParam(HINSTANCE instance, const platform::res::DialogTemplate* tmpl,
                               HWND owner, DLGPROC proc, LPARAM initParam);

// Ends a modal dialog's loop with result; a modeless dialog is only hidden.
BOOL EndDialog(HWND dialog, INT_PTR result);

// The default processing of a dialog's messages.
LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// The base units of the dialog font: MAKELONG(6, 13).
LONG GetDialogBaseUnits();
// Maps a rectangle in the dialog's units to pixels, corner by corner.
BOOL MapDialogRect(HWND dialog, RECT* rc);

// The dialog manager: takes keyboard messages meant for the dialog or its
// controls (Tab, arrows, mnemonics, Enter, Escape) and carries them out.
// TRUE when the message was processed (it must then not be translated or
// dispatched again).
BOOL IsDialogMessage(HWND dialog, MSG* msg);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL SetDlgItemText(HWND dialog, int id, const char* text);
UINT GetDlgItemText(HWND dialog, int id, char* buffer, int size);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
