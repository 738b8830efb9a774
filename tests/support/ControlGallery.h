// A dialog of about 760 x 460 client pixels with 30 controls of every kind
// the platform has (push, default and disabled buttons, radio buttons, check
// boxes, group boxes, left, centred, multi-line and icon statics, a tab
// control with ten tabs, vertical trackbars with ticks, a drop-down list),
// for screenshots and for timing whole-dialog repaints.
#pragma once

#include "platform/controls/Controls.h"
#include "platform/controls/Dialog.h"
#include "platform/controls/Register.h"
#include "platform/res/Resources.h"
#include "platform/res/Styles.h"

namespace testsupport {

// Builds a test dialog in three stages. The template lists the controls with their ids, positions
// and styles, the dialog is created from it, and messages then supply the content a template has
// no place for. The stages are tied together by literal control ids, so an id changed in the
// template must also change in the filling code. Filling needs an existing dialog, so it is
// skipped when creation fails and the caller gets null.
inline platform::res::DialogTemplate GalleryTemplate() {
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
    platform::res::DialogTemplate t;
    // DS_SETFONT makes the font name and size below take effect. WS_VISIBLE shows the dialog on
    // creation, so no ShowWindow call is needed.
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT |
              WS_VISIBLE;
    t.caption = "Control Gallery";
    t.fontName = "MS Sans Serif";
    t.pointSize = 8;
    t.x = 4;
    t.y = 4;
    // Sizes are in dialog units, a quarter of the font's base width and an eighth of its height.
    // With a base of 6 by 13 pixels, 507 * 6 / 4 is about 760 and 283 * 13 / 8 about 460.
    t.cx = 507; // 760 pixels
    t.cy = 283; // 460 pixels
    auto item = [](int id, const char* cls, const char* text, short x, short y, short cx, short cy,
                   DWORD style) {
        return platform::res::DialogItem{id, cls, text, x, y, cx, cy, kChild | style, 0};
    };
    const DWORD radio = BS_AUTORADIOBUTTON;
    // The order matters: it is the tab order, and a radio group runs from one WS_GROUP control to
    // the next. Thus 101 to 106 form one group, ended by 110, and 111 to 114 another, ended by
    // 120.
    t.items = {
        item(100, "Button", "&Model", 7, 7, 110, 118, BS_GROUPBOX),
        item(101, "Button", "&RGB", 15, 20, 60, 10, radio | WS_GROUP | WS_TABSTOP),
        item(102, "Button", "C&MY", 15, 36, 60, 10, radio),
        item(103, "Button", "CM&YK", 15, 52, 60, 10, radio),
        item(104, "Button", "&HSI", 15, 68, 60, 10, radio),
        item(105, "Button", "H&LS", 15, 84, 60, 10, radio),
        item(106, "Button", "YU&V (disabled)", 15, 100, 90, 10, radio | WS_DISABLED),
        item(110, "Button", "&Units", 125, 7, 130, 80, BS_GROUPBOX | WS_GROUP),
        item(111, "Button", "&Absolute", 133, 20, 90, 10, radio | WS_GROUP | WS_TABSTOP),
        item(112, "Button", "&Digital 0-255", 133, 36, 90, 10, radio),
        item(113, "Button", "&Percent", 133, 52, 90, 10, radio),
        item(114, "Button", "&Normalised", 133, 68, 90, 10, radio),
        item(120, "Button", "D&egrees", 125, 95, 80, 10, BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP),
        item(121, "Button", "Ra&dians (off)", 125, 110, 80, 10, BS_AUTOCHECKBOX | WS_DISABLED),
        item(130, "SysTabControl32", "", 7, 132, 330, 144, WS_TABSTOP | WS_GROUP),
        item(131, "Static", "Hue:", 17, 160, 60, 8, SS_LEFT),
        item(132, "Static", "Saturation:", 17, 176, 60, 8, SS_LEFT),
        item(133, "Static", "Intensity && more:", 17, 192, 80, 8, SS_LEFT),
        item(134, "Static", "A longer text that wraps onto a second line inside its static.", 100,
             160, 120, 20, SS_LEFT),
        item(135, "Static", "Centred", 100, 192, 120, 8, SS_CENTER),
        item(140, "msctls_trackbar32", "", 265, 7, 24, 118,
             TBS_VERT | TBS_AUTOTICKS | WS_TABSTOP | WS_GROUP),
        item(141, "msctls_trackbar32", "", 295, 7, 24, 118, TBS_VERT | TBS_AUTOTICKS | WS_DISABLED),
        item(142, "Static", "R\nG\nB", 325, 20, 10, 40, SS_CENTER),
        item(150, "Static", "", 350, 7, 21, 20, SS_ICON),
        item(151, "Static", "&Property:", 350, 40, 60, 8, SS_LEFT),
        item(152, "ComboBox", "", 350, 52, 100, 80, CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP),
        item(IDOK, "Button", "OK", 450, 7, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP),
        item(IDCANCEL, "Button", "Cancel", 450, 25, 50, 14, BS_PUSHBUTTON | WS_TABSTOP),
        item(160, "Button", "&Apply", 450, 43, 50, 14, BS_PUSHBUTTON | WS_TABSTOP),
        item(161, "Button", "&Off", 450, 61, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED),
    };
    return t;
}

// Fills the controls the template cannot: tabs, trackbar ranges, combobox
// items, the icon; checks a radio button in each group and one check box.
inline void FillGallery(HWND dlg) {
    // The loop below has a fixed bound of 10, which must match this list.
    static const char* const kModels[] = {"RGB", "CMY",   "CMYK", "HSI", "HLS",
                                          "YUV", "YCbCr", "YIQ",  "RTP", "HRT"};
    HWND tabs = GetDlgItem(dlg, 130);
    for (int i = 0; i < 10; ++i) {
        TCITEM ti;
        ti.mask = TCIF_TEXT;
        ti.pszText = const_cast<char*>(kModels[i]);
        SendMessage(tabs, TCM_INSERTITEM, WPARAM(i), LPARAM(&ti));
    }
    // Indexes start at 0, so 3 selects "HSI".
    SendMessage(tabs, TCM_SETCURSEL, 3, 0);
    for (int id : {140, 141}) {
        HWND tb = GetDlgItem(dlg, id);
        // The range is set before the position because a trackbar clamps its position to the
        // range, and 200 lies beyond the default maximum of 100.
        SendMessage(tb, TBM_SETRANGE, FALSE, MAKELPARAM(0, 255));
        SendMessage(tb, TBM_SETTICFREQ, 32, 0);
        SendMessage(tb, TBM_SETPOS, TRUE, id == 140 ? 64 : 200);
    }
    HWND combo = GetDlgItem(dlg, 152);
    for (const char* s : {"Hue", "Saturation", "Lightness"})
        SendMessage(combo, CB_ADDSTRING, 0, LPARAM(s));
    // The list has no CBS_SORT, so items keep the order they were added and index 1 is
    // "Saturation".
    SendMessage(combo, CB_SETCURSEL, 1, 0);
    // A system icon loaded with a null instance is shared, so nothing has to destroy it.
    SendMessage(GetDlgItem(dlg, 150), STM_SETICON, WPARAM(LoadIcon(nullptr, IDI_INFORMATION)), 0);
    // Checks 103 and clears the rest of the range 101 to 106, so the ids of a group must stay
    // consecutive.
    CheckRadioButton(dlg, 101, 106, 103);
    CheckRadioButton(dlg, 111, 114, 112);
    CheckDlgButton(dlg, 120, BST_CHECKED);
    // Disabling blocks user input only, so this gives a checked box in the disabled state.
    CheckDlgButton(dlg, 121, BST_CHECKED);
}

// Makes the gallery as a modeless dialog (controls registered), filled.
inline HWND MakeGallery() {
    // Must come first: dialog creation fails if a control's window class is not registered.
    platform::controls::RegisterControlClasses();
    platform::res::DialogTemplate t = GalleryTemplate();
    HWND dlg = CreateDialogIndirectParam(nullptr, &t, nullptr, nullptr, 0);
    if (dlg)
        FillGallery(dlg);
    return dlg;
}

} // namespace testsupport
