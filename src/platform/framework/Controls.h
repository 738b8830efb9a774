// Thin wrappers of the standard controls: each member sends the control's
// documented message and returns its answer. They add no state, so a
// control object can take over a dialog's control by SubclassDlgItem (or
// data exchange) and classes derived from them keep the control's own
// behaviour for default processing.
#pragma once

#include "platform/framework/Wnd.h"

// A push button, check box, radio button or group box.
class CButton : public CWnd {
public:
    // BM_GETCHECK / BM_SETCHECK: 0 unchecked, 1 checked, 2 indeterminate.
    int GetCheck() const;
    void SetCheck(int nCheck);
    // BM_GETSTATE / BM_SETSTATE: the pushed highlight.
    UINT GetState() const;
    void SetState(BOOL bHighlight);
    // BM_SETSTYLE: the button style bits, redrawn when bRedraw.
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);
};

class CStatic : public CWnd {
public:
    // STM_SETICON / STM_GETICON; SetIcon returns the icon shown before.
    HICON SetIcon(HICON hIcon);
    HICON GetIcon() const;
};

class CComboBox : public CWnd {
public:
    // CB_ADDSTRING: the new item's index, or CB_ERR (-1).
    int AddString(const char* lpszString);
    // CB_GETCURSEL / CB_SETCURSEL: -1 for no selection; SetCurSel returns
    // the index selected, or CB_ERR.
    int GetCurSel() const;
    int SetCurSel(int nSelect);
    // CB_GETCOUNT.
    int GetCount() const;
};

// The trackbar.
class CSliderCtrl : public CWnd {
public:
    int GetPos() const;                               // TBM_GETPOS
    void SetPos(int nPos);                            // TBM_SETPOS, redrawn
    void SetRangeMin(int nMin, BOOL bRedraw = FALSE); // TBM_SETRANGEMIN
    void SetRangeMax(int nMax, BOOL bRedraw = FALSE); // TBM_SETRANGEMAX
    int GetRangeMin() const;                          // TBM_GETRANGEMIN
    int GetRangeMax() const;                          // TBM_GETRANGEMAX
    void SetTicFreq(int nFreq);                       // TBM_SETTICFREQ
    int SetPageSize(int nSize);                       // TBM_SETPAGESIZE: the old size
};

// The tab control. (InsertItem waits for the tab control's item structure.)
class CTabCtrl : public CWnd {
public:
    int GetCurSel() const;    // TCM_GETCURSEL: -1 for none
    int SetCurSel(int nItem); // TCM_SETCURSEL: the previous selection, or -1
    int GetItemCount() const; // TCM_GETITEMCOUNT
};
