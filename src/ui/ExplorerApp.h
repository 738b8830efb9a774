// The application object: runs the main dialog modally and ends the program
// when it closes. The program's one instance lives in the executable.
#pragma once

#include "platform/framework/Afx.h"

class CExplorerApp : public CWinApp {
public:
    CExplorerApp();
    ~CExplorerApp() override;

    // Shows the main dialog until it is closed; returns FALSE so that the
    // program ends without a message loop of its own.
    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};
