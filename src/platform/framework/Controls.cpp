/*
 * Turns member calls on control objects into synchronous window messages. Arguments are packed
 * into WPARAM and LPARAM, Send passes them to the window in m_hWnd, and the LRESULT is cast to the
 * member's return type. Getters therefore ask the control afresh on each call. A few members build
 * on others: the CString form of GetLBText measures before it copies, GetRange asks for its two
 * ends separately, and the text form of InsertItem fills in a TCITEM first.
 */
#include "platform/framework/Controls.h"

#include <vector>

namespace {

// SendMessage returns only after the control has handled the message, so a pointer to a local
// variable or a caller's buffer can travel in lParam. wnd is dereferenced and must not be null.
LRESULT Send(const CWnd* wnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendMessage(wnd->m_hWnd, message, wParam, lParam);
}

LPARAM TextParam(const char* text) {
    return reinterpret_cast<LPARAM>(text);
}

} // namespace

// --- CButton ------------------------------------------------------------------------

int CButton::GetCheck() const {
    return int(Send(this, BM_GETCHECK));
}
void CButton::SetCheck(int nCheck) {
    Send(this, BM_SETCHECK, WPARAM(nCheck));
}
UINT CButton::GetState() const {
    return UINT(Send(this, BM_GETSTATE));
}
void CButton::SetState(BOOL bHighlight) {
    Send(this, BM_SETSTATE, WPARAM(bHighlight));
}
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) {
    // The redraw flag goes in lParam here, whereas the slider's range messages carry it in wParam.
    Send(this, BM_SETSTYLE, WPARAM(nStyle), LPARAM(bRedraw));
}

// --- CStatic ------------------------------------------------------------------------

HICON CStatic::SetIcon(HICON hIcon) {
    return reinterpret_cast<HICON>(Send(this, STM_SETICON, reinterpret_cast<WPARAM>(hIcon)));
}
HICON CStatic::GetIcon() const {
    return reinterpret_cast<HICON>(Send(this, STM_GETICON));
}

// --- CComboBox ----------------------------------------------------------------------

int CComboBox::AddString(const char* lpszString) {
    return int(Send(this, CB_ADDSTRING, 0, TextParam(lpszString)));
}
int CComboBox::InsertString(int nIndex, const char* lpszString) {
    // An nIndex of -1 becomes a WPARAM with all bits set, which stands for the end of the list.
    return int(Send(this, CB_INSERTSTRING, WPARAM(nIndex), TextParam(lpszString)));
}
int CComboBox::DeleteString(UINT nIndex) {
    return int(Send(this, CB_DELETESTRING, WPARAM(nIndex)));
}
void CComboBox::ResetContent() {
    Send(this, CB_RESETCONTENT);
}
int CComboBox::GetCount() const {
    return int(Send(this, CB_GETCOUNT));
}
int CComboBox::GetCurSel() const {
    return int(Send(this, CB_GETCURSEL));
}
int CComboBox::SetCurSel(int nSelect) {
    // Passing -1 clears the selection and still answers CB_ERR, so that result alone does not
    // prove that something went wrong.
    return int(Send(this, CB_SETCURSEL, WPARAM(nSelect)));
}
int CComboBox::GetLBTextLen(int nIndex) const {
    return int(Send(this, CB_GETLBTEXTLEN, WPARAM(nIndex)));
}
// The message carries no buffer size, so the control cannot limit the copy. The caller must size
// lpszText from GetLBTextLen for the same item first.
int CComboBox::GetLBText(int nIndex, char* lpszText) const {
    return int(Send(this, CB_GETLBTEXT, WPARAM(nIndex), reinterpret_cast<LPARAM>(lpszText)));
}
void CComboBox::GetLBText(int nIndex, CString& rString) const {
    // Emptied before anything can fail, so that both failure paths below leave an empty string
    // instead of the caller's old text.
    rString.Empty();
    int length = GetLBTextLen(nIndex);
    // CB_ERR is -1, and std::size_t(-1) + 1 wraps to 0, so without this test the copy would be
    // given a buffer with no room.
    if (length < 0)
        return;
    // One char more than the length for the terminating zero: an item of 5 chars needs 6.
    std::vector<char> buffer(std::size_t(length) + 1, '\0');
    // Zero is a valid answer, the length of an empty item, so only negative results count as
    // failure.
    if (GetLBText(nIndex, buffer.data()) >= 0)
        rString = buffer.data();
}
int CComboBox::FindString(int nStartAfter, const char* lpszString) const {
    return int(Send(this, CB_FINDSTRING, WPARAM(nStartAfter), TextParam(lpszString)));
}
// Searches as FindString does, but also makes the item it finds the current selection.
int CComboBox::SelectString(int nStartAfter, const char* lpszString) {
    return int(Send(this, CB_SELECTSTRING, WPARAM(nStartAfter), TextParam(lpszString)));
}
DWORD_PTR CComboBox::GetItemData(int nIndex) const {
    // A failure arrives as CB_ERR converted to DWORD_PTR, all bits set, so an item that stores -1
    // as its data cannot be told from a bad index.
    return DWORD_PTR(Send(this, CB_GETITEMDATA, WPARAM(nIndex)));
}
int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return int(Send(this, CB_SETITEMDATA, WPARAM(nIndex), LPARAM(dwItemData)));
}
void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll) {
    Send(this, EM_SETSEL, WPARAM(nStartChar), LPARAM(nEndChar));
    // EM_SETSEL does not scroll by itself, so bringing the caret into view takes a second message,
    // sent after the selection is in place.
    if (!bNoScroll)
        Send(this, EM_SCROLLCARET);
}
void CEdit::SetSel(DWORD dwSelection, BOOL bNoScroll) {
    // Each word passes through short so that 0xFFFF becomes -1 and not 65535: 0xFFFF0000 turns
    // into SetSel(0, -1), which selects all the text. Offsets above 32767 need the form with two
    // ints.
    SetSel(int(short(LOWORD(dwSelection))), int(short(HIWORD(dwSelection))), bNoScroll);
}
void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
    // EM_GETSEL writes through pointers to DWORD, hence the locals in place of the caller's ints.
    // This form is not bound by the 16 bits per offset of the packed answer.
    DWORD start = 0, end = 0;
    Send(this, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    nStartChar = int(start);
    nEndChar = int(end);
}
DWORD CEdit::GetSel() const {
    // Both offsets share one value, start in the low word and end in the high word, the layout
    // that SetSel(DWORD) takes apart again.
    return DWORD(Send(this, EM_GETSEL));
}
void CEdit::ReplaceSel(const char* lpszNewText, BOOL bCanUndo) {
    Send(this, EM_REPLACESEL, WPARAM(bCanUndo), TextParam(lpszNewText));
}
void CEdit::LimitText(int nChars) {
    // A limit of 0, the default argument, asks for the control's largest limit and does not forbid
    // text.
    Send(this, EM_LIMITTEXT, WPARAM(nChars));
}
UINT CEdit::GetLimitText() const {
    return UINT(Send(this, EM_GETLIMITTEXT));
}
BOOL CEdit::SetReadOnly(BOOL bReadOnly) {
    return BOOL(Send(this, EM_SETREADONLY, WPARAM(bReadOnly)));
}
BOOL CEdit::GetModify() const {
    return BOOL(Send(this, EM_GETMODIFY));
}
void CEdit::SetModify(BOOL bModified) {
    Send(this, EM_SETMODIFY, WPARAM(bModified));
}
BOOL CEdit::CanUndo() const {
    return BOOL(Send(this, EM_CANUNDO));
}
BOOL CEdit::Undo() {
    return BOOL(Send(this, EM_UNDO));
}
void CEdit::EmptyUndoBuffer() {
    Send(this, EM_EMPTYUNDOBUFFER);
}
void CEdit::Copy() {
    Send(this, WM_COPY);
}
void CEdit::Cut() {
    Send(this, WM_CUT);
}
void CEdit::Paste() {
    Send(this, WM_PASTE);
}
// Deletes the selection without touching the clipboard, whereas Cut copies it there first.
void CEdit::Clear() {
    Send(this, WM_CLEAR);
}

void CComboBox::ShowDropDown(BOOL bShowIt) {
    Send(this, CB_SHOWDROPDOWN, WPARAM(bShowIt));
}
BOOL CComboBox::GetDroppedState() const {
    return BOOL(Send(this, CB_GETDROPPEDSTATE));
}

// --- CSliderCtrl --------------------------------------------------------------------

int CSliderCtrl::GetPos() const {
    return int(Send(this, TBM_GETPOS));
}
void CSliderCtrl::SetPos(int nPos) {
    // TRUE is the redraw flag; the position itself travels in lParam.
    Send(this, TBM_SETPOS, TRUE, nPos);
}
void CSliderCtrl::SetRangeMin(int nMin, BOOL bRedraw) {
    Send(this, TBM_SETRANGEMIN, WPARAM(bRedraw), nMin);
}
void CSliderCtrl::SetRangeMax(int nMax, BOOL bRedraw) {
    Send(this, TBM_SETRANGEMAX, WPARAM(bRedraw), nMax);
}
void CSliderCtrl::SetRange(int nMin, int nMax, BOOL bRedraw) {
    // The minimum goes in the low word and the maximum in the high word: SetRange(0, 100) sends
    // 0x00640000. Ends that do not fit 16 bits need SetRangeMin and SetRangeMax, which pass each
    // value whole.
    Send(this, TBM_SETRANGE, WPARAM(bRedraw), MAKELPARAM(nMin, nMax));
}
int CSliderCtrl::GetRangeMin() const {
    return int(Send(this, TBM_GETRANGEMIN));
}
int CSliderCtrl::GetRangeMax() const {
    return int(Send(this, TBM_GETRANGEMAX));
}
void CSliderCtrl::GetRange(int& nMin, int& nMax) const {
    nMin = GetRangeMin();
    nMax = GetRangeMax();
}
void CSliderCtrl::SetTicFreq(int nFreq) {
    Send(this, TBM_SETTICFREQ, WPARAM(nFreq));
}
int CSliderCtrl::SetPageSize(int nSize) {
    return int(Send(this, TBM_SETPAGESIZE, 0, nSize));
}
int CSliderCtrl::GetPageSize() const {
    return int(Send(this, TBM_GETPAGESIZE));
}
int CSliderCtrl::SetLineSize(int nSize) {
    return int(Send(this, TBM_SETLINESIZE, 0, nSize));
}
int CSliderCtrl::GetLineSize() const {
    return int(Send(this, TBM_GETLINESIZE));
}
void CSliderCtrl::ClearTics(BOOL bRedraw) {
    Send(this, TBM_CLEARTICS, WPARAM(bRedraw));
}

// --- CTabCtrl -----------------------------------------------------------------------

LONG CTabCtrl::InsertItem(int nItem, TCITEM* pTabCtrlItem) {
    return LONG(Send(this, TCM_INSERTITEM, WPARAM(nItem), reinterpret_cast<LPARAM>(pTabCtrlItem)));
}
LONG CTabCtrl::InsertItem(int nItem, const char* lpszItem) {
    TCITEM item;
    // The mask tells the control which fields to read, so only pszText has to be filled in. A
    // field added here needs its TCIF_ flag as well.
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(lpszItem); // read only by TCM_INSERTITEM
    return InsertItem(nItem, &item);
}
BOOL CTabCtrl::GetItem(int nItem, TCITEM* pTabCtrlItem) const {
    // pTabCtrlItem is both input and output: mask must be set before the call, and to fetch text
    // the caller must also supply pszText and its capacity in cchTextMax.
    return BOOL(Send(this, TCM_GETITEM, WPARAM(nItem), reinterpret_cast<LPARAM>(pTabCtrlItem)));
}
BOOL CTabCtrl::SetItem(int nItem, TCITEM* pTabCtrlItem) {
    return BOOL(Send(this, TCM_SETITEM, WPARAM(nItem), reinterpret_cast<LPARAM>(pTabCtrlItem)));
}
BOOL CTabCtrl::DeleteItem(int nItem) {
    return BOOL(Send(this, TCM_DELETEITEM, WPARAM(nItem)));
}
BOOL CTabCtrl::DeleteAllItems() {
    return BOOL(Send(this, TCM_DELETEALLITEMS));
}
int CTabCtrl::GetItemCount() const {
    return int(Send(this, TCM_GETITEMCOUNT));
}
int CTabCtrl::GetCurSel() const {
    return int(Send(this, TCM_GETCURSEL));
}
int CTabCtrl::SetCurSel(int nItem) {
    return int(Send(this, TCM_SETCURSEL, WPARAM(nItem)));
}
BOOL CTabCtrl::GetItemRect(int nItem, RECT* lpRect) const {
    return BOOL(Send(this, TCM_GETITEMRECT, WPARAM(nItem), reinterpret_cast<LPARAM>(lpRect)));
}
void CTabCtrl::AdjustRect(BOOL bLarger, RECT* lpRect) {
    // The rectangle is rewritten in place, so a caller that still needs the original must copy it
    // first.
    Send(this, TCM_ADJUSTRECT, WPARAM(bLarger), reinterpret_cast<LPARAM>(lpRect));
}
