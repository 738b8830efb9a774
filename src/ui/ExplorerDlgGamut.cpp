// The main dialog's "Gamut" check box: marks the RGB gamut on the device
// models' plane and strip (the perceptual models always mark it).
#include "ui/ExplorerDlg.h"

#include "platform/controls/Dialog.h"
#include "res/ResourceIds.h"

void CExplorerDlg::OnGamut() {
    m_explorer.SetGamutMarking(::IsDlgButtonChecked(m_hWnd, IDC_GAMUT) == BST_CHECKED);
}
