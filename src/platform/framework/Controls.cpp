#include "platform/framework/Controls.h"

namespace {

// The controls' documented message numbers.
enum : UINT {
    kBmGetCheck = 0x00F0,
    kBmSetCheck = 0x00F1,
    kBmGetState = 0x00F2,
    kBmSetState = 0x00F3,
    kBmSetStyle = 0x00F4,
    kStmSetIcon = 0x0170,
    kStmGetIcon = 0x0171,
    kCbAddString = 0x0143,
    kCbGetCount = 0x0146,
    kCbGetCurSel = 0x0147,
    kCbSetCurSel = 0x014E,
    kTbmGetPos = WM_USER,
    kTbmGetRangeMin = WM_USER + 1,
    kTbmGetRangeMax = WM_USER + 2,
    kTbmSetPos = WM_USER + 5,
    kTbmSetRangeMin = WM_USER + 7,
    kTbmSetRangeMax = WM_USER + 8,
    kTbmSetTicFreq = WM_USER + 20,
    kTbmSetPageSize = WM_USER + 21,
    kTcmGetItemCount = 0x1300 + 4,
    kTcmGetCurSel = 0x1300 + 11,
    kTcmSetCurSel = 0x1300 + 12,
};

LRESULT Send(const CWnd* wnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendMessage(wnd->m_hWnd, message, wParam, lParam);
}

} // namespace

int CButton::GetCheck() const {
    return int(Send(this, kBmGetCheck));
}
void CButton::SetCheck(int nCheck) {
    Send(this, kBmSetCheck, WPARAM(nCheck));
}
UINT CButton::GetState() const {
    return UINT(Send(this, kBmGetState));
}
void CButton::SetState(BOOL bHighlight) {
    Send(this, kBmSetState, WPARAM(bHighlight));
}
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) {
    Send(this, kBmSetStyle, WPARAM(nStyle), LPARAM(bRedraw));
}

HICON CStatic::SetIcon(HICON hIcon) {
    return reinterpret_cast<HICON>(Send(this, kStmSetIcon, reinterpret_cast<WPARAM>(hIcon)));
}
HICON CStatic::GetIcon() const {
    return reinterpret_cast<HICON>(Send(this, kStmGetIcon));
}

int CComboBox::AddString(const char* lpszString) {
    return int(Send(this, kCbAddString, 0, reinterpret_cast<LPARAM>(lpszString)));
}
int CComboBox::GetCurSel() const {
    return int(Send(this, kCbGetCurSel));
}
int CComboBox::SetCurSel(int nSelect) {
    return int(Send(this, kCbSetCurSel, WPARAM(nSelect)));
}
int CComboBox::GetCount() const {
    return int(Send(this, kCbGetCount));
}

int CSliderCtrl::GetPos() const {
    return int(Send(this, kTbmGetPos));
}
void CSliderCtrl::SetPos(int nPos) {
    Send(this, kTbmSetPos, TRUE, nPos);
}
void CSliderCtrl::SetRangeMin(int nMin, BOOL bRedraw) {
    Send(this, kTbmSetRangeMin, WPARAM(bRedraw), nMin);
}
void CSliderCtrl::SetRangeMax(int nMax, BOOL bRedraw) {
    Send(this, kTbmSetRangeMax, WPARAM(bRedraw), nMax);
}
int CSliderCtrl::GetRangeMin() const {
    return int(Send(this, kTbmGetRangeMin));
}
int CSliderCtrl::GetRangeMax() const {
    return int(Send(this, kTbmGetRangeMax));
}
void CSliderCtrl::SetTicFreq(int nFreq) {
    Send(this, kTbmSetTicFreq, WPARAM(nFreq));
}
int CSliderCtrl::SetPageSize(int nSize) {
    return int(Send(this, kTbmSetPageSize, 0, nSize));
}

int CTabCtrl::GetCurSel() const {
    return int(Send(this, kTcmGetCurSel));
}
int CTabCtrl::SetCurSel(int nItem) {
    return int(Send(this, kTcmSetCurSel, WPARAM(nItem)));
}
int CTabCtrl::GetItemCount() const {
    return int(Send(this, kTcmGetItemCount));
}
