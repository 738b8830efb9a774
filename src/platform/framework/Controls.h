// Thin wrappers of the standard controls: each member sends the control's
// documented message and returns its answer. They add no state, so a
// control object can take over a dialog's control by SubclassDlgItem (or
// data exchange) and classes derived from them keep the control's own
// behaviour for default processing.
#pragma once

#include "platform/controls/Controls.h"
#include "platform/framework/CString.h"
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

// A combobox. Item indices count from 0; CB_ERR (-1) reports a failure (a
// bad index) and CB_ERRSPACE (-2) a full list.
class CComboBox : public CWnd {
public:
    // CB_ADDSTRING: the new item's index (the end of an unsorted list).
    int AddString(const char* lpszString);
    // CB_INSERTSTRING at nIndex (-1: the end); the index it took.
    int InsertString(int nIndex, const char* lpszString);
    // CB_DELETESTRING: the number of items left.
    int DeleteString(UINT nIndex);
    // CB_RESETCONTENT: removes every item.
    void ResetContent();
    // CB_GETCOUNT.
    int GetCount() const;
    // CB_GETCURSEL / CB_SETCURSEL: -1 for no selection; SetCurSel returns
    // the index selected, or CB_ERR (which also clears the selection).
    int GetCurSel() const;
    int SetCurSel(int nSelect);
    // CB_GETLBTEXTLEN: the item's length without the terminating zero.
    int GetLBTextLen(int nIndex) const;
    // CB_GETLBTEXT into a buffer of GetLBTextLen + 1 characters; the length
    // copied. The CString form leaves rString empty for a bad index.
    int GetLBText(int nIndex, char* lpszText) const;
    void GetLBText(int nIndex, CString& rString) const;
    // CB_FINDSTRING / CB_SELECTSTRING: the first item after nStartAfter (-1:
    // from the start) that begins with the text, case-insensitively.
    int FindString(int nStartAfter, const char* lpszString) const;
    int SelectString(int nStartAfter, const char* lpszString);
    // CB_GETITEMDATA / CB_SETITEMDATA: a value kept with each item.
    DWORD_PTR GetItemData(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    // CB_SHOWDROPDOWN / CB_GETDROPPEDSTATE: the drop-down list.
    void ShowDropDown(BOOL bShowIt = TRUE);
    BOOL GetDroppedState() const;
};

// The single-line edit control. Offsets count characters.
class CEdit : public CWnd {
public:
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE); // EM_SETSEL
    void SetSel(DWORD dwSelection,
                BOOL bNoScroll = FALSE);               // start in the low word, end in the high
    void GetSel(int& nStartChar, int& nEndChar) const; // EM_GETSEL
    DWORD GetSel() const;
    void ReplaceSel(const char* lpszNewText, BOOL bCanUndo = FALSE); // EM_REPLACESEL
    void LimitText(int nChars = 0);                                  // EM_LIMITTEXT
    UINT GetLimitText() const;                                       // EM_GETLIMITTEXT
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);                         // EM_SETREADONLY
    BOOL GetModify() const;                                          // EM_GETMODIFY
    void SetModify(BOOL bModified = TRUE);                           // EM_SETMODIFY
    BOOL CanUndo() const;                                            // EM_CANUNDO
    BOOL Undo();                                                     // EM_UNDO
    void EmptyUndoBuffer();                                          // EM_EMPTYUNDOBUFFER
    void Copy();                                                     // WM_COPY
    void Cut();                                                      // WM_CUT
    void Paste();                                                    // WM_PASTE
    void Clear();                                                    // WM_CLEAR
};

// The trackbar.
class CSliderCtrl : public CWnd {
public:
    int GetPos() const;                               // TBM_GETPOS
    void SetPos(int nPos);                            // TBM_SETPOS, redrawn
    void SetRangeMin(int nMin, BOOL bRedraw = FALSE); // TBM_SETRANGEMIN
    void SetRangeMax(int nMax, BOOL bRedraw = FALSE); // TBM_SETRANGEMAX
    // TBM_SETRANGE: both ends at once (each within 16 bits).
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
    int GetRangeMin() const; // TBM_GETRANGEMIN
    int GetRangeMax() const; // TBM_GETRANGEMAX
    void GetRange(int& nMin, int& nMax) const;
    void SetTicFreq(int nFreq);           // TBM_SETTICFREQ
    int SetPageSize(int nSize);           // TBM_SETPAGESIZE: the old size
    int GetPageSize() const;              // TBM_GETPAGESIZE
    int SetLineSize(int nSize);           // TBM_SETLINESIZE: the old size
    int GetLineSize() const;              // TBM_GETLINESIZE
    void ClearTics(BOOL bRedraw = FALSE); // TBM_CLEARTICS
};

// The tab control.
class CTabCtrl : public CWnd {
public:
    // TCM_INSERTITEM: inserts before nItem (nItem past the end appends);
    // the new tab's index, or -1. The text form inserts a text-only tab.
    LONG InsertItem(int nItem, TCITEM* pTabCtrlItem);
    LONG InsertItem(int nItem, const char* lpszItem);
    // TCM_GETITEM / TCM_SETITEM with the fields that pTabCtrlItem->mask names.
    BOOL GetItem(int nItem, TCITEM* pTabCtrlItem) const;
    BOOL SetItem(int nItem, TCITEM* pTabCtrlItem);
    BOOL DeleteItem(int nItem); // TCM_DELETEITEM
    BOOL DeleteAllItems();      // TCM_DELETEALLITEMS
    int GetItemCount() const;   // TCM_GETITEMCOUNT
    int GetCurSel() const;      // TCM_GETCURSEL: -1 for none
    int SetCurSel(int nItem);   // TCM_SETCURSEL: the previous selection, or -1
    // TCM_GETITEMRECT: the tab's rectangle in the control's client area.
    BOOL GetItemRect(int nItem, RECT* lpRect) const;
    // TCM_ADJUSTRECT: a window rectangle to its page area (bLarger FALSE) or
    // a page area to the window rectangle that holds it (bLarger TRUE).
    void AdjustRect(BOOL bLarger, RECT* lpRect);
};
