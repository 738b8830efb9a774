// Dialog data exchange: moving values between a dialog's members and its
// controls, in one direction per exchange.
//
// A dialog lists its bindings in DoDataExchange, one DDX_ call each:
//
//   void CMyDlg::DoDataExchange(CDataExchange* pDX) {
//       CDialog::DoDataExchange(pDX);
//       DDX_Control(pDX, IDC_PREVIEW, m_preview);
//       DDX_Text(pDX, IDC_NAME, m_name);
//       DDX_Radio(pDX, IDC_SMALL, m_size);
//   }
//
// UpdateData(FALSE) loads the controls from the members (the first exchange,
// from OnInitDialog); UpdateData(TRUE) saves the controls into the members
// (from OnOK). A binding that cannot be carried out (a missing control, a
// control that already belongs to another object) calls Fail: the exchange
// stops there and UpdateData returns FALSE; when saving, the focus goes to
// the control that failed.
#pragma once

#include "platform/framework/CString.h"
#include "platform/framework/Wnd.h"

// Thrown by CDataExchange::Fail and caught by UpdateData; a DoDataExchange
// that catches exceptions must let this one through.
class CUserException {};

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

    BOOL m_bSaveAndValidate; // TRUE: controls -> members; FALSE: members -> controls
    CWnd* m_pDlgWnd;         // the dialog whose controls are exchanged

    // The dialog's control nIDC, remembered as the one being exchanged;
    // Fail()s when the dialog has no such control.
    HWND PrepareCtrl(int nIDC);
    // Ends the exchange unsuccessfully (throws CUserException). When saving,
    // the control being exchanged gets the focus so the user can correct it.
    [[noreturn]] void Fail();

private:
    HWND m_hWndLastControl = nullptr;
};

// Makes rControl the object of control nIDC (SubclassWindow) on the first
// exchange of either direction; later exchanges leave the binding alone.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// The control's window text and value.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// A group of radio buttons and the index of the checked one. The group runs
// from control nIDC, which must start a group (WS_GROUP), up to the next
// control that starts one; only radio buttons are counted. Saving sets value
// to the checked button's index, -1 when none is checked; loading checks the
// button at index value and clears the others (none for an index outside the
// group).
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
