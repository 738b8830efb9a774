// The main dialog's Eyedropper: a colour picked from the screen becomes
// current as an applied colour code does.
#include "res/ResourceIds.h"
#include "ui/ExplorerDlg.h"
#include "ui/ScreenPicker.h"

void CExplorerDlg::InitPicker() {
    if (CWnd* pick = GetDlgItem(IDC_PICK))
        pick->EnableWindow(CScreenPicker::Available());
}

void CExplorerDlg::OnPick() {
    CScreenPicker picker;
    COLORREF picked = 0;
    if (picker.Pick(m_hWnd, &picked))
        m_explorer.SetColor(PackedColor(picked));
}
