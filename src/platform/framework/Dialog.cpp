/*
 * Runs template dialogs on the platform's dialog functions and ties each window to its CDialog.
 * DoModal and Create pass the object as the creation parameter; AfxDlgProc picks it up at
 * WM_INITDIALOG, subclasses the window and calls OnInitDialog, which fills the controls through
 * UpdateData and DoDataExchange. OnOK later reads the controls back before closing. A modal loop's
 * key messages reach PreTranslateMessage through the hook that DoModal installs.
 */
#include "platform/framework/Dialog.h"

#include "platform/core/Pump.h"
#include "platform/framework/WinApp.h"
#include "platform/res/Resources.h"

#include <memory>

namespace {

// WM_KEYDOWN .. WM_SYSDEADCHAR: the messages the dialog manager looks at.
constexpr UINT kKeyFirst = WM_KEYDOWN;
constexpr UINT kKeyLast = 0x0108;

// Offers every message of the loops run while it lives to the application's
// PreTranslateMessage (and so to the windows' objects), then to the hook
// that was installed before.
class ScopedPreTranslate {
public:
    // The lambda needs the previous hook, which is known only once SetPreTranslateHook returns, so
    // it captures a shared slot that the assignment then fills.
    ScopedPreTranslate() : m_outer(std::make_shared<platform::PreTranslateHook>()) {
        *m_outer = platform::SetPreTranslateHook([outer = m_outer](MSG& msg) {
            CWinApp* app = AfxGetApp();
            if (app ? app->PreTranslateMessage(&msg) : AfxPreTranslateWindows(&msg))
                return true;
            return *outer && (*outer)(msg);
        });
    }
    ~ScopedPreTranslate() { platform::SetPreTranslateHook(*m_outer); }
    ScopedPreTranslate(const ScopedPreTranslate&) = delete;
    ScopedPreTranslate& operator=(const ScopedPreTranslate&) = delete;

private:
    std::shared_ptr<platform::PreTranslateHook> m_outer;
};

} // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

HWND CDialog::OwnerWindow(CWnd* pParentWnd) const {
    CWnd* wnd = pParentWnd ? pParentWnd : AfxGetMainWnd();
    if (!wnd || wnd == this)
        return nullptr;
    HWND hwnd = wnd->m_hWnd;
    // Climbs out of child windows to reach a top-level owner: for a panel inside a frame, the
    // result is the frame.
    while (hwnd && (::GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD))
        hwnd = ::GetParent(hwnd);
    return hwnd;
}

INT_PTR CDialog::DoModal() {
    if (m_hWnd)
        return -1;
    ScopedPreTranslate preTranslate;
    return DialogBoxParam(platform::res::AppInstance(), MAKEINTRESOURCE(m_nIDHelp),
                          OwnerWindow(m_pParentWnd), &AfxDlgProc, reinterpret_cast<LPARAM>(this));
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    // Refusing before the members change keeps a live dialog's template id and parent intact.
    if (m_hWnd)
        return FALSE;
    m_nIDHelp = nIDTemplate;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    HWND hwnd =
        CreateDialogParam(platform::res::AppInstance(), MAKEINTRESOURCE(nIDTemplate),
                          OwnerWindow(m_pParentWnd), &AfxDlgProc, reinterpret_cast<LPARAM>(this));
    // The handle alone is not enough: m_hWnd equals it only if AfxDlgProc subclassed the window
    // during creation.
    return hwnd && m_hWnd == hwnd;
}

void CDialog::EndDialog(int nResult) {
    if (m_hWnd)
        ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    if (!m_hWnd)
        return FALSE;
    CDataExchange dx(this, bSaveAndValidate);
    try {
        // A failed exchange arrives as a CUserException and becomes FALSE; other exceptions pass
        // through to the caller.
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE))
        return; // the dialog stays open; the focus is on the control that failed
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    if (!m_hWnd || !pMsg || pMsg->message < kKeyFirst || pMsg->message > kKeyLast)
        return FALSE;
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))
        return FALSE;
    // The table goes first because the dialog manager would otherwise take keys such as Tab, Enter
    // or Escape before it.
    if (m_hAccelTable && ::TranslateAccelerator(m_hWnd, m_hAccelTable, pMsg))
        return TRUE;
    return ::IsDialogMessage(m_hWnd, pMsg);
}

INT_PTR AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG)
        return FALSE; // the object's map saw the message first; the rest is default
    auto* dialog = reinterpret_cast<CDialog*>(lParam);
    // Subclassing must come before OnInitDialog, because UpdateData gives up while m_hWnd is null.
    if (!dialog || !dialog->SubclassWindow(hWnd))
        return TRUE;
    return dialog->OnInitDialog();
}
