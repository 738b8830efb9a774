#include "ui/ExplorerApp.h"

#include "ui/ExplorerDlg.h"

BEGIN_MESSAGE_MAP(CExplorerApp, CWinApp)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

// No name: the framework takes the executable's.
CExplorerApp::CExplorerApp() : CWinApp(nullptr) {}

CExplorerApp::~CExplorerApp() = default;

BOOL CExplorerApp::InitInstance() {
    Enable3dControlsStatic();
    CExplorerDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    // The dialog object clears m_pMainWnd as it goes.
    return FALSE;
}
