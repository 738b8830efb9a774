/*
 * Builds a test dialog and its modal About box from in-memory templates, then runs them with two
 * dialog procedures. CreateAbuseDialog creates the main dialog without blocking, and MainProc
 * fills its tabs, sliders and list on WM_INITDIALOG. Its About button runs a second, modal dialog
 * under AboutProc. Because the main dialog is modeless, the caller must pump messages, and a
 * pre-translate hook hands them to IsDialogMessage so that Tab, Enter, arrows and mnemonics work.
 */
#include "AbuseDialog.h"

#include "platform/controls/Controls.h"
#include "platform/controls/Dialog.h"
#include "platform/core/Pump.h"
#include "platform/res/Resources.h"

#include <cstring>

using platform::res::DialogItem;
using platform::res::DialogTemplate;

namespace monkey {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// ORs kChild into the given style, so an item built here is a visible child whatever the caller
// passes. A control that must start hidden needs its style replaced afterwards, as MainTemplate
// does.
DialogItem Item(int id, const char* cls, const char* text, short x, short y, short cx, short cy,
                DWORD style) {
    return DialogItem{id, cls, text, x, y, cx, cy, kChild | style, 0};
}

DialogTemplate MainTemplate() {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT | DS_MODALFRAME |
              WS_VISIBLE;
    t.caption = kAbuseCaption;
    t.fontName = "MS Sans Serif";
    t.pointSize = 8;
    t.x = 20;
    t.y = 20;
    t.cx = 260;
    t.cy = 170;
    // Order matters here: it sets the tab order, and WS_GROUP starts a new arrow-key group. Red
    // carries WS_GROUP and Green does not, so the two radio buttons exclude each other; the
    // WS_GROUP on Check ends their group.
    t.items = {
        Item(IDOK, "Button", "OK", 200, 6, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP),
        Item(IDCANCEL, "Button", "Cancel", 200, 24, 50, 14, BS_PUSHBUTTON | WS_TABSTOP),
        Item(ID_ABUSE_LABEL, "Static", "&Level:", 200, 42, 50, 8, SS_LEFT | WS_GROUP),
        Item(ID_ABUSE_ABOUT, "Button", "&About...", 200, 52, 50, 14, BS_PUSHBUTTON | WS_TABSTOP),
        Item(ID_ABUSE_RED, "Button", "&Red", 16, 18, 60, 10,
             BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP),
        Item(ID_ABUSE_GREEN, "Button", "&Green", 16, 32, 60, 10, BS_AUTORADIOBUTTON),
        Item(ID_ABUSE_CHECK, "Button", "&Check", 16, 50, 60, 10,
             BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP),
        Item(ID_ABUSE_DISABLED, "Button", "&Off", 200, 70, 50, 14,
             BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED),
        Item(ID_ABUSE_HIDDEN, "Button", "&Hidden", 200, 88, 50, 14, 0),
        Item(ID_ABUSE_GROUP, "Button", "Colour", 8, 6, 90, 60, BS_GROUPBOX | WS_GROUP),
        Item(ID_ABUSE_TABS, "SysTabControl32", "", 8, 70, 180, 30, WS_TABSTOP | WS_GROUP),
        Item(ID_ABUSE_SLIDER, "msctls_trackbar32", "", 8, 110, 180, 20,
             TBS_HORZ | TBS_AUTOTICKS | WS_TABSTOP | WS_GROUP),
        Item(ID_ABUSE_VSLIDER, "msctls_trackbar32", "", 104, 6, 20, 60,
             TBS_VERT | TBS_BOTH | WS_TABSTOP | WS_GROUP),
        Item(ID_ABUSE_LIST, "ComboBox", "", 8, 136, 120, 60,
             CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP),
        Item(ID_ABUSE_FIELD, "Edit", "field", 136, 136, 60, 14,
             ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP),
        Item(ID_ABUSE_READONLY, "Edit", "read-only text", 200, 106, 52, 14,
             ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_TABSTOP),
    };
    // Index 8 counts from OK at 0 and is the ID_ABUSE_HIDDEN button. The whole style is assigned
    // because Item has already added WS_VISIBLE. Inserting an item before it shifts the index and
    // would hide a different control.
    t.items[8].style = WS_CHILD | BS_PUSHBUTTON | WS_TABSTOP; // not visible
    return t;
}

DialogTemplate AboutTemplate() {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME | WS_VISIBLE;
    t.caption = kAbuseAboutCaption;
    t.fontName = "MS Sans Serif";
    t.pointSize = 8;
    t.x = 60;
    t.y = 60;
    t.cx = 120;
    t.cy = 50;
    t.items = {
        Item(-1, "Static", "Abuse 1.0", 8, 8, 100, 8, SS_LEFT),
        Item(IDOK, "Button", "OK", 35, 28, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP),
    };
    return t;
}

// Ends the modal loop with EndDialog, which DestroyWindow would not do properly. Escape and the
// close box arrive as IDCANCEL, so they take the same path as OK, and the id becomes the dialog's
// result.
INT_PTR AboutProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG)
        return TRUE;
    if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dlg, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

INT_PTR MainProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG: {
        static const char* const kTabs[] = {"One", "Two", "Three"};
        HWND tabs = GetDlgItem(dlg, ID_ABUSE_TABS);
        for (int i = 0; i < 3; ++i) {
            TCITEM item;
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<char*>(kTabs[i]);
            SendMessage(tabs, TCM_INSERTITEM, WPARAM(i), LPARAM(&item));
        }
        for (HWND slider : {GetDlgItem(dlg, ID_ABUSE_SLIDER), GetDlgItem(dlg, ID_ABUSE_VSLIDER)}) {
            // MAKELPARAM packs the minimum 0 in the low word and the maximum 40 in the high word.
            // With a page of 8, five page steps cross the whole range.
            SendMessage(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 40));
            SendMessage(slider, TBM_SETPAGESIZE, 0, 8);
        }
        HWND list = GetDlgItem(dlg, ID_ABUSE_LIST);
        for (const char* s : {"Red", "Green", "Blue", "Cyan", "Magenta", "Yellow"})
            SendMessage(list, CB_ADDSTRING, 0, LPARAM(s));
        SendMessage(list, CB_SETCURSEL, 0, 0);
        SendDlgItemMessage(dlg, ID_ABUSE_FIELD, EM_LIMITTEXT, 12, 0);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
            // A modeless dialog is destroyed directly; EndDialog belongs to modal ones such as the
            // About box.
            DestroyWindow(dlg);
            return TRUE;
        case ID_ABUSE_ABOUT: {
            static const DialogTemplate about = AboutTemplate();
            DialogBoxIndirectParam(nullptr, &about, dlg, AboutProc, 0);
            return TRUE;
        }
        default:
            return FALSE;
        }
    case WM_CLOSE:
        DestroyWindow(dlg);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

HWND CreateAbuseDialog() {
    // Built on the first call and kept for later ones.
    static const DialogTemplate main = MainTemplate();
    HWND dlg = CreateDialogIndirectParam(nullptr, &main, nullptr, MainProc, 0);
    // The hook looks up the active window for each message instead of capturing dlg, so it also
    // serves the About box and survives the main dialog being destroyed and created again. Windows
    // of another class than WC_DIALOG return false and their messages go on to normal dispatch.
    platform::SetPreTranslateHook([](MSG& m) {
        HWND active = GetActiveWindow();
        char cls[16] = {};
        if (!active || GetClassName(active, cls, int(sizeof cls)) == 0 ||
            std::strcmp(cls, WC_DIALOG) != 0)
            return false;
        return IsDialogMessage(active, &m) != FALSE;
    });
    return dlg;
}

} // namespace monkey
