// Popup menus and the system menu.
//
// A menu is a list of items, each a string with a command identifier or a
// separator, with the state flags MF_GRAYED / MF_DISABLED (not choosable)
// and MF_CHECKED (drawn with a check mark). Menu handles are checked like
// window handles: a destroyed menu's handle stays invalid, and every call
// with it fails. Flags and TPM_ codes are in platform/controls/Controls.h.
//
// A shown menu is a window of class WC_POPUPMENU tracked by the popup loop
// (platform/controls/PopupLoop.h), drawn in the classic look: a raised
// frame, a highlight bar on the hot item, grey embossed text for disabled
// items, etched separators, mnemonic underlines and check marks. Text after
// a tab is right-aligned (the accelerator column).
//
// The system menu of a top-level window with WS_SYSMENU holds Restore,
// Move, Size, Minimize, Maximize, a separator and Close (SC_RESTORE,
// SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE); when it opens, the
// enabled states follow the window: Restore only while minimised, Move only
// while not, Size only with WS_THICKFRAME, Minimize only with WS_MINIMIZEBOX
// while not minimised, Maximize only with WS_MAXIMIZEBOX. It opens on
// Alt+Space, a click on the caption icon and a right click on the caption;
// the choice arrives as WM_SYSCOMMAND after the menu has closed.
#pragma once

#include "platform/controls/Controls.h"
#include "platform/core/Window.h"

HMENU CreatePopupMenu();
// Fails for a stale handle.
BOOL DestroyMenu(HMENU menu);
// Appends a string (MF_STRING, text must not be null) or a separator
// (MF_SEPARATOR, text ignored) with the state flags. MF_POPUP is not
// supported (no submenus) and fails.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, const char* text);
// Inserts an item like AppendMenu before the item named by position
// (MF_BYPOSITION; a position past the end, such as (UINT)-1, appends) or by
// command identifier (MF_BYCOMMAND; fails when there is no such item).
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, const char* text);
// Removes the item (MF_BYCOMMAND or MF_BYPOSITION); FALSE when there is no
// such item. RemoveMenu is the same call: there are no submenus to keep.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
// Whether the handle names a live menu.
BOOL IsMenu(HMENU menu);
// The number of items, or -1 for a stale handle.
int GetMenuItemCount(HMENU menu);
// The item's command identifier at a position; -1 for a separator, a bad
// position or a stale handle.
UINT GetMenuItemID(HMENU menu, int pos);
// Copies the item's text (MF_BYCOMMAND or MF_BYPOSITION) into text, cut to
// max - 1 characters and terminated, and returns the characters copied;
// with a null text, returns the text's length. 0 when there is no such item.
int GetMenuString(HMENU menu, UINT item, char* text, int max, UINT flags);
// The item's flags (MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR), or
// (UINT)-1 when there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Sets MF_ENABLED, MF_GRAYED or MF_DISABLED on an item; returns its previous
// state (MF_GRAYED / MF_DISABLED bits), or (UINT)-1 when there is no such
// item.
UINT EnableMenuItem(HMENU menu, UINT item, UINT enable);
// Sets MF_CHECKED or MF_UNCHECKED; the previous check state or (UINT)-1.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);

// Shows the menu at a screen point (TPM_LEFTALIGN / CENTERALIGN / RIGHTALIGN
// and TPM_TOPALIGN / VCENTERALIGN / BOTTOMALIGN place the point; the menu is
// then kept on the screen) and tracks it until an item is chosen or the
// menu is dismissed. WM_INITMENUPOPUP goes to owner first (not with
// TPM_NONOTIFY). With TPM_RETURNCMD returns the chosen item's identifier (0
// when dismissed) and sends nothing; otherwise posts WM_COMMAND (the
// identifier in wParam) to owner after the menu has closed and returns
// TRUE, or FALSE when dismissed. Fails (0) for a stale menu or owner, an
// empty menu, or when a menu is already being tracked.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* ignored);

// The screen rectangle of the item at pos of the menu being tracked (hwnd
// may be null); FALSE when the menu is not shown or there is no such item.
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT pos, RECT* rc);

// bRevert FALSE: the window's own system menu for modification (made from
// the default items on the first call). TRUE: drops a modified copy and
// returns null (the next FALSE call starts again from the defaults). Null
// for a stale window or one without WS_SYSMENU. The copy is destroyed with
// its window: its handle is stale from then on.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);

namespace platform::controls {

// Registers WC_POPUPMENU and installs the system-menu opener in the core.
void RegisterMenuClass();

// The window of the menu being tracked, or null (test and screenshot aid).
HWND TrackedMenuWindow();

} // namespace platform::controls
