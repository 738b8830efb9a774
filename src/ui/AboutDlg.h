// The About box: the program's icon, maker, name with version and copyright,
// closed by OK or its close box.
#pragma once

#include "platform/framework/Afx.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
