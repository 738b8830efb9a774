/*
 * Registers the standard control classes and installs the message box handler.
 * RegisterControlClasses may be called repeatedly: RegisterOnce skips a name that GetClassInfo
 * already finds, and a static flag guards the handler.
 */
#include "platform/controls/Register.h"

#include "platform/controls/ComboBox.h"
#include "platform/controls/Dialog.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Menu.h"
#include "platform/controls/MessageBox.h"
#include "platform/controls/TabControl.h"
#include "platform/controls/Trackbar.h"
#include "platform/core/Pump.h"

namespace platform::controls {
namespace {

void RegisterOnce(const char* name, WNDPROC proc, int extraBytes, UINT style = 0) {
    WNDCLASS existing;
    // A class already registered under this name stays as it is, with its own procedure and extra
    // bytes.
    if (GetClassInfo(name, &existing))
        return;
    WNDCLASS wc;
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    wc.cbWndExtra = extraBytes;
    RegisterClass(&wc);
}

} // namespace

void RegisterControlClasses() {
    RegisterOnce(WC_BUTTON, ButtonProc, sizeof(void*));
    RegisterOnce(WC_STATIC, StaticProc, sizeof(void*));
    // DWLP_MSGRESULT, DWLP_DLGPROC, DWLP_USER and the dialog's own state.
    RegisterOnce(WC_DIALOG, DefDlgProc, DWLP_USER + 16);
    RegisterTabControlClass();
    RegisterTrackbarClass();
    RegisterComboBoxClass();
    RegisterEditClass();
    // The popup menu class, and the system menu's opener in the core.
    RegisterMenuClass();
    // Only the first call sets the handler, so a later call does not replace one installed since.
    static bool handlerInstalled = false;
    if (!handlerInstalled) {
        handlerInstalled = true;
        platform::SetMessageBoxHandler(MessageBoxDialog);
    }
}

} // namespace platform::controls
