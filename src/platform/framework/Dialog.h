// CDialog: a dialog box made from a template, as a C++ object.
//
//   class CNameDlg : public CDialog {
//   public:
//       CNameDlg() : CDialog(IDD_NAME) {}
//       CString m_name;
//   protected:
//       void DoDataExchange(CDataExchange* pDX) override {
//           CDialog::DoDataExchange(pDX);
//           DDX_Text(pDX, IDC_NAME, m_name);
//       }
//   };
//
//   CNameDlg dlg;
//   dlg.m_name = "Ada";
//   if (dlg.DoModal() == IDOK) use(dlg.m_name);
//
// The dialog's window is made by the platform's dialog functions with the
// framework's dialog procedure. At WM_INITDIALOG that procedure subclasses
// the window for the object (messages go to the object's message map first;
// the dialog's own procedure, with the dialog manager and the default
// button, does the default processing) and calls OnInitDialog. The IDOK and
// IDCANCEL commands (the OK and Cancel buttons, Enter and Escape) reach the
// virtual OnOK and OnCancel through CDialog's message map.
//
// Owner: the parent given to the constructor, DoModal or Create (its
// top-level window); with none, the application's main window, unless the
// dialog is the main window itself.
#pragma once

#include "platform/controls/Dialog.h"
#include "platform/core/Accelerators.h"
#include "platform/framework/DataExchange.h"
#include "platform/framework/Wnd.h"

class CDialog : public CWnd {
public:
    // nIDTemplate names a registered dialog template (platform/res).
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

    // Runs the dialog modally: makes it, disables the owner, pumps messages
    // (offering them to PreTranslateMessage, and so to the dialog manager)
    // until EndDialog, re-enables the owner and destroys the window. Returns
    // the result given to EndDialog, or -1 when the window cannot be made or
    // the object already has a window.
    virtual INT_PTR DoModal();
    // Makes a modeless dialog (the template decides whether it is visible).
    // FALSE when the template is missing, the window cannot be made or the
    // object already has a window.
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

    // Ends a modal dialog's run with nResult; hides a modeless dialog (its
    // window and controls stay).
    void EndDialog(int nResult);

    // bSaveAndValidate TRUE: controls to members; FALSE: members to controls.
    // FALSE when the exchange failed (see DataExchange.h) or there is no
    // window.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // Keyboard messages for the dialog or its controls go first to the
    // accelerator table, if one is set (TranslateAccelerator, commands to the
    // dialog), then to the dialog manager (IsDialogMessage); true when one of
    // them took the message.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The accelerator table PreTranslateMessage uses; null for none. The
    // dialog does not own it: the caller destroys it after the dialog.
    void SetAccelerators(HACCEL table) { m_hAccelTable = table; }
    HACCEL GetAccelerators() const { return m_hAccelTable; }

    // WM_INITDIALOG: the first exchange, UpdateData(FALSE); returns TRUE so
    // the dialog manager puts the focus on the first tab stop.
    virtual BOOL OnInitDialog();

protected:
    // Lists the dialog's bindings (DDX_ calls); the base binds nothing.
    virtual void DoDataExchange(CDataExchange* pDX);

    // IDOK: saves the data, UpdateData(TRUE), and ends the dialog with IDOK
    // only when that succeeded.
    afx_msg virtual void OnOK();
    // IDCANCEL: ends the dialog with IDCANCEL.
    afx_msg virtual void OnCancel();

    UINT m_nIDHelp = 0; // the template id, also the dialog's help context
    CWnd* m_pParentWnd = nullptr;
    HACCEL m_hAccelTable = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    friend INT_PTR AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
    HWND OwnerWindow(CWnd* pParentWnd) const;
};

// The dialog procedure of CDialog windows (see above). initParam (the
// WM_INITDIALOG lParam) is the CDialog object.
INT_PTR AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
