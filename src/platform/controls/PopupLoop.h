// The one tracking loop of popup windows: popup menus and the combobox's
// dropped list run it.
//
// The popup is a visible, not activated top-level window listing rows. While
// the loop runs it holds the mouse capture and sees every message the pump
// retrieves before anything else does (it runs as the pump's pre-translate
// hook; messages that are not input go on to the hook it replaced):
// - A mouse move or press over a selectable row makes it the hot row; over
//   anything else there is no hot row.
// - A button press outside the popup dismisses it and is consumed.
// - A button release over a selectable row chooses it.
// - Up / Down move the hot row to the previous / next selectable row,
//   skipping separators and disabled rows and wrapping at the ends.
// - Enter chooses the hot row; Escape dismisses.
// - A letter or digit key chooses the only selectable row with that
//   mnemonic, or moves the hot row to the next one when several have it.
// - Every other key and character is consumed.
// - Losing the capture (another window takes it, the popup is destroyed)
//   dismisses.
// The loop returns the chosen row, or -1 when dismissed; callers deliver the
// choice as their own message after it returns, never from inside.
#pragma once

#include "platform/core/Window.h"

namespace platform::controls {

// What the loop needs to know of the rows in the popup.
class PopupRows {
public:
    virtual ~PopupRows() = default;
    virtual int RowCount() const = 0;
    virtual bool Selectable(int row) const = 0;
    // The row under a point in the popup's client coordinates, or -1.
    virtual int RowAt(POINT clientPt) const = 0;
    // The row's mnemonic (the upper-case letter or digit after "&"), or 0.
    virtual char Mnemonic(int row) const = 0;
    // The hot row changed (-1: none): redraw it.
    virtual void SetHot(int row) = 0;
    // Paints the popup's client area.
    virtual void Paint(HDC dc) = 0;
};

// The one window class of popups that list rows, WC_POPUPMENU: popup menus
// and the combobox's dropped list are windows of it. It paints through the
// PopupRows set on it (nothing while none is), is never activated by the
// mouse, and dismisses its loop when it loses the capture. Registered once;
// true when it is.
bool RegisterPopupRowsClass();
// Sets (null: clears) the rows a popup-rows window paints. The caller keeps
// them alive while set.
void SetPopupRows(HWND popup, PopupRows* rows);

// Runs the loop on popup (shown, not activated); hot is the row highlighted
// at first (-1: none). Returns the chosen row or -1. A WM_QUIT that arrives
// meanwhile dismisses the popup and stays queued for the outer loop. Fails
// (-1) at once for a stale window.
int RunPopupLoop(HWND popup, PopupRows& rows, int hot);

// The popup of the innermost running loop, or null.
HWND ActivePopup();

// The popup window's procedure calls this on WM_CAPTURECHANGED.
void PopupCaptureChanged(HWND popup);

// The next / previous selectable row from row (-1: from outside), wrapping;
// -1 when no row is selectable.
int NextSelectable(const PopupRows& rows, int row, int step);

} // namespace platform::controls
