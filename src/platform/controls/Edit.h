// The single-line edit control (class WC_EDIT): a text field.
//
// - Styles: ES_LEFT, ES_AUTOHSCROLL (without it, text that would pass the
//   right edge is refused, with EN_MAXTEXT), ES_READONLY (no edits by the
//   user; selecting and copying still work), ES_UPPERCASE (typed and pasted
//   letters become capitals), WS_BORDER or WS_EX_CLIENTEDGE (a sunken
//   2-pixel edge inside the window), WS_TABSTOP, WS_DISABLED.
// - Text is UTF-8 at the interface; offsets (EM_GETSEL, EM_SETSEL) count
//   characters (code points), so the caret and the selection never split
//   one. Widths come from the font engine.
// - Messages: WM_SETTEXT (no limit; the caret to the start, the undo record
//   and the modified flag cleared), WM_GETTEXT, WM_GETTEXTLENGTH (bytes),
//   WM_SETFONT / WM_GETFONT, EM_SETSEL (start -1 removes the selection and
//   keeps the caret; end -1 or past the end means the end of the text; the
//   caret goes to the end offset, so a start after the end selects backwards),
//   EM_GETSEL (MAKELONG(start, end), -1 past 65535; the DWORD pointers get
//   the offsets), EM_REPLACESEL (wParam: whether it can be undone; the
//   limit applies), EM_LIMITTEXT (0: no practical limit; default 32767),
//   EM_GETLIMITTEXT, EM_GETMODIFY / EM_SETMODIFY, EM_SETREADONLY,
//   EM_UNDO / WM_UNDO / EM_CANUNDO / EM_EMPTYUNDOBUFFER (one level: undoing
//   again redoes), WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR, WM_GETDLGCODE
//   (DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL).
// - Notifications (WM_COMMAND to the parent): EN_SETFOCUS, EN_KILLFOCUS; for
//   a change by the user, WM_SETTEXT or EM_REPLACESEL, EN_UPDATE before the
//   field is repainted and EN_CHANGE after; EN_MAXTEXT when an insertion
//   was cut short by the limit (or the width, without ES_AUTOHSCROLL).
// - Keys: characters replace the selection; Backspace, Delete; Left, Right,
//   Home, End (Shift extends the selection, Ctrl moves by words); Ctrl+A
//   selects all; Ctrl+C / Ctrl+Insert copy, Ctrl+X / Shift+Delete cut,
//   Ctrl+V / Shift+Insert paste, Ctrl+Z undoes. Typing in a row (or
//   deleting in a row) is undone as one step. Tab, Enter and Escape are the
//   dialog manager's; tabbing into the field selects all its text.
// - Mouse: a press places the caret (Shift extends), a drag selects with
//   the capture held and scrolls the text while the pointer is beyond an
//   end, a double-click selects a word and the blanks after it; a right
//   click opens Undo, Cut, Copy, Paste, Delete and Select All, greyed where
//   they cannot apply.
// - Look: white field (COLOR_WINDOW) with COLOR_WINDOWTEXT, asked of the
//   parent with WM_CTLCOLOREDIT; read-only and disabled fields ask with
//   WM_CTLCOLORSTATIC (button face by default), disabled text is grey. The
//   selection shows in the highlight colours while the field has the focus.
//   The text scrolls so that the caret stays in view.
#pragma once

#include "platform/controls/Controls.h"

namespace platform::controls {

void RegisterEditClass();
LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

} // namespace platform::controls
