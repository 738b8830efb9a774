// The trackbar (class TRACKBAR_CLASS, "msctls_trackbar32"): a thumb on a
// channel over a range of integer positions, vertical with TBS_VERT (the
// minimum at the top) or horizontal (the minimum at the left).
//
// Messages (codes in platform/controls/Controls.h, styles in
// platform/res/Styles.h):
// - TBM_SETRANGEMIN / TBM_SETRANGEMAX (wParam redraw, lParam the value),
//   TBM_SETRANGE (wParam redraw, lParam low word minimum, high word
//   maximum): the position is clamped into the new range. Until
//   TBM_SETPAGESIZE is used, the page size follows the range (a fifth of it,
//   at least 1).
// - TBM_SETPOS (wParam redraw, lParam position, clamped), TBM_GETPOS,
//   TBM_GETRANGEMIN / MAX.
// - TBM_SETTICFREQ (wParam frequency; with TBS_AUTOTICKS a tick every that
//   many positions from the minimum; the ends always have one unless
//   TBS_NOTICKS).
// - TBM_SETPAGESIZE / TBM_SETLINESIZE (lParam size): the old size.
//   TBM_GETPAGESIZE / TBM_GETLINESIZE. Defaults: line 1, page a fifth of the
//   range.
// - TBM_GETTHUMBRECT / TBM_GETCHANNELRECT (lParam RECT*, client coordinates).
// - WM_GETDLGCODE answers DLGC_WANTARROWS.
//
// To the parent: WM_VSCROLL (WM_HSCROLL when horizontal) with the scroll code
// in the low word of wParam (the position in the high word for TB_THUMBTRACK
// and TB_THUMBPOSITION) and the trackbar in lParam; NM_CUSTOMDRAW through
// WM_NOTIFY at every paint (CDDS_PREPAINT with the paint context; item stages
// TBCD_TICS, TBCD_CHANNEL, TBCD_THUMB when the answer asks for them with
// CDRF_NOTIFYITEMDRAW; CDRF_SKIPDEFAULT draws nothing), and
// NM_RELEASEDCAPTURE when it lets go of the mouse after a drag or a channel
// press. Every change of the position invalidates the control (unless
// TBM_SETPOS / TBM_SETRANGE* said not to redraw), so a repaint, and with it
// NM_CUSTOMDRAW, follows it.
//
// Mouse: a press on the thumb drags it (TB_THUMBTRACK at each change; on
// release TB_THUMBPOSITION, TB_ENDTRACK, NM_RELEASEDCAPTURE). A press
// elsewhere pages toward the press point (TB_PAGEUP / TB_PAGEDOWN), again
// after kFirstRepeatMs and then every kRepeatMs while held, until the thumb
// reaches the mouse; on release TB_ENDTRACK, NM_RELEASEDCAPTURE. A press
// takes the focus. Losing the capture to another window ends a drag or
// paging with TB_ENDTRACK only.
//
// Keys: Up / Left one line toward the minimum (TB_LINEUP), Down / Right
// toward the maximum (TB_LINEDOWN), Page Up / Page Down a page (TB_PAGEUP /
// TB_PAGEDOWN), Home / End the ends (TB_TOP / TB_BOTTOM); the key's release
// sends TB_ENDTRACK.
#pragma once

namespace platform::controls {

namespace trackbar {
inline constexpr unsigned kFirstRepeatMs = 500; // channel press: delay before repeating
inline constexpr unsigned kRepeatMs = 100;      // then one page step this often
} // namespace trackbar

// Registers the class (once; later calls do nothing). Returns false when the
// class cannot be registered.
bool RegisterTrackbarClass();

} // namespace platform::controls
