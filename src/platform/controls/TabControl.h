// The tab control (class WC_TABCONTROL, "SysTabControl32"): one row of tabs
// above a raised page frame.
//
// Messages (structures and codes in platform/controls/Controls.h):
// - TCM_INSERTITEM (wParam index, lParam TCITEM* with TCIF_TEXT / TCIF_PARAM):
//   the new index, or -1. An index past the end appends. The first tab
//   inserted becomes the selection.
// - TCM_GETITEM / TCM_SETITEM (wParam index, lParam TCITEM*): TRUE, or FALSE
//   for a bad index or a null item. TCM_GETITEM copies at most cchTextMax - 1
//   characters and a terminating zero.
// - TCM_DELETEITEM (wParam index) / TCM_DELETEALLITEMS: TRUE or FALSE.
//   Deleting the selected tab leaves no selection (-1); deleting one before
//   it keeps the same tab selected.
// - TCM_GETITEMCOUNT, TCM_GETCURSEL (-1 for none).
// - TCM_SETCURSEL (wParam index): the previous selection, or -1 for a bad
//   index (nothing changes). Sends no notification.
// - TCM_GETCURFOCUS / TCM_SETCURFOCUS: the focus tab is the selected tab;
//   TCM_SETCURFOCUS selects as the user does, notifications included.
// - TCM_GETITEMRECT (wParam index, lParam RECT*): the tab's slot in client
//   coordinates (the selected tab is drawn 2 pixels wider on each side).
// - TCM_HITTEST (lParam TCHITTESTINFO*, pt in client coordinates): the tab
//   index with flags TCHT_ONITEMLABEL, or -1 with TCHT_NOWHERE.
// - TCM_ADJUSTRECT (wParam FALSE: a window rectangle becomes the display
//   area of the page; TRUE: the reverse; lParam RECT* in place).
// - WM_SETFONT / WM_GETFONT (the dialog font until set); WM_GETDLGCODE
//   answers DLGC_WANTARROWS.
//
// Input: a click on a tab, or Left / Right while it has the focus, selects
// the tab: TCN_SELCHANGING to the parent through WM_NOTIFY (a non-zero answer
// keeps the old tab), then the change, then TCN_SELCHANGE. A click takes the
// focus unless TCS_FOCUSNEVER.
//
// Tabs are sized to their texts (6 pixels of padding a side) and laid out in
// one row. A row wider than the control gets a pair of scroll arrows at its
// right end (kScrollArrowWidth each): they scroll the row one tab at a time
// without changing the selection, and a tab selected from the keyboard is
// scrolled into view. Outside the row the control answers WM_NCHITTEST with HTTRANSPARENT
// and paints only the page's frame, so sibling controls laid over the page
// get the mouse and stay visible.
#pragma once

namespace platform::controls {

namespace tabcontrol {
inline constexpr int kScrollArrowWidth = 16;
} // namespace tabcontrol

// Registers the class (once; later calls do nothing). Returns false when the
// class cannot be registered.
bool RegisterTabControlClass();

} // namespace platform::controls
