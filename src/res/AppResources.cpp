// The program's resource table.
#include "res/AppResources.h"

#include "res/AppIcon.h"

using platform::res::DialogItem;
using platform::res::DialogTemplate;
using platform::res::ResourceTable;

namespace {

// Item can only add to these bits, so a control that should start hidden needs WS_VISIBLE cleared
// after Item returns.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// One control: id, class, text, position and size (dialog units), styles
// beyond WS_CHILD | WS_VISIBLE, extended styles.
DialogItem Item(int id, const char* className, const char* text, short x, short y, short cx,
                short cy, DWORD style, DWORD exStyle = 0) {
    // Values go in by position, and x, y, cx and cy share one type, so swapping two of them still
    // compiles.
    return DialogItem{id, className, text, x, y, cx, cy, kChild | style, exStyle};
}

DialogTemplate MainDialog() {
    DialogTemplate t;
    // DS_SETFONT makes the font name and size below count. Dialog units derive from that font, a
    // quarter of its average character width across and an eighth of its height down, so another
    // font rescales the whole layout, and equal cx and cy need not look square.
    t.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME |
              DS_SETFONT;
    t.exStyle = WS_EX_APPWINDOW;
    t.caption = "Tintara";
    t.fontName = "MS Sans Serif";
    t.pointSize = 8;
    // Room for the outermost controls: IDC_VERTICAL_CAPTION ends at 485 + 11 = 496 across, and the
    // buttons of the colour row at 281 + 14 = 295 down.
    t.cx = 504;
    t.cy = 300;
    const DWORD radio = BS_AUTORADIOBUTTON;
    // The order matters: it is the tab order, and a WS_GROUP control opens a group that runs to
    // the next one. That makes three independent radio sets, channels, units and angles, the last
    // closed by the WS_GROUP on IDC_SHOW_SPHERE. IDC_CODE must directly follow IDC_CODE_LABEL,
    // because a label's mnemonic moves the focus to the control after it.
    t.items = {
        Item(IDC_MODEL_TABS, "SysTabControl32", "Tab4", 7, 6, 171, 245, WS_GROUP | WS_TABSTOP),
        Item(IDC_CHANNEL0, "Button", "C -  Cyan", 23, 39, 104, 8, radio | WS_GROUP),
        Item(IDC_CHANNEL1, "Button", "M -  Magenta", 23, 55, 104, 8, radio),
        Item(IDC_CHANNEL2, "Button", "Y -  Yellow", 23, 71, 104, 8, radio),
        Item(IDC_ABSOLUTE, "Button", "Absolute", 113, 123, 48, 8, radio | WS_GROUP),
        Item(IDC_DIGITAL, "Button", "Digital", 113, 139, 48, 8, radio),
        Item(IDC_PERCENT, "Button", "Percent", 113, 155, 48, 8, radio),
        Item(IDC_NORMALIZED, "Button", "Normalized", 113, 171, 48, 8, radio),
        Item(IDC_DEGREES, "Button", "Degrees", 113, 207, 48, 8, radio | WS_GROUP),
        Item(IDC_RADIANS, "Button", "Radians", 113, 225, 48, 8, radio),
        Item(IDC_SHOW_SPHERE, "Button", "Show &Sphere", 8, 255, 83, 20,
             BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP),
        Item(IDOK, "Button", "E&xit", 95, 255, 83, 20, BS_PUSHBUTTON | WS_TABSTOP),
        Item(IDC_VERTICAL_CAPTION, "Static", "M\na\ng\ne\nn\nt\na", 485, 39, 11, 236,
             SS_CENTER | WS_GROUP),
        Item(IDC_HORIZONTAL_CAPTION, "Static", "Y e l l o w", 245, 6, 237, 11, SS_LEFT),
        Item(IDC_PLANE, "Button", "", 226, 19, 256, 256, BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP,
             WS_EX_NOPARENTNOTIFY),
        Item(IDC_STRIP_CAPTION, "Static", "C\ny\na\nn", 183, 39, 11, 236, SS_CENTER),
        Item(IDC_STRIP, "Button", "", 195, 19, 27, 256, BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP,
             WS_EX_NOPARENTNOTIFY),
        Item(IDC_STATIC, "Button", "Values", 16, 23, 154, 82, BS_GROUPBOX),
        Item(IDC_LABEL3, "Static", "K -  Black", 36, 87, 92, 8, SS_LEFT | WS_GROUP),
        Item(IDC_VALUE0, "Static", "0.0", 130, 39, 36, 8, SS_LEFT | WS_GROUP),
        Item(IDC_VALUE1, "Static", "0.0", 130, 55, 36, 8, SS_LEFT | WS_GROUP),
        Item(IDC_VALUE2, "Static", "0.0", 130, 71, 36, 8, SS_LEFT | WS_GROUP),
        Item(IDC_VALUE3, "Static", "0.0", 130, 87, 36, 8, SS_LEFT | WS_GROUP),
        Item(IDC_STATIC, "Button", "Color View", 16, 110, 78, 132, BS_GROUPBOX),
        Item(IDC_SWATCH, "Static", "", 22, 120, 65, 117, SS_CENTER | WS_GROUP),
        Item(IDC_STATIC, "Button", "Units", 103, 110, 67, 77, BS_GROUPBOX),
        Item(IDC_ANGLES_GROUP, "Button", "Angles", 103, 193, 67, 49, BS_GROUPBOX),
        // The colour row below the rest: the colour code, copying it, the
        // screen picker and the gamut marking. Their mnemonics are letters
        // that no other control of the dialog uses in any model.
        Item(IDC_CODE_LABEL, "Static", "Co&de", 8, 284, 20, 8, SS_LEFT | WS_GROUP),
        Item(IDC_CODE, "Edit", "", 30, 282, 80, 12,
             ES_AUTOHSCROLL | WS_BORDER | WS_GROUP | WS_TABSTOP),
        Item(IDC_COPY_CODE, "Button", "C&opy", 114, 281, 40, 14, BS_PUSHBUTTON | WS_TABSTOP),
        Item(IDC_PICK, "Button", "&Eyedropper", 158, 281, 50, 14, BS_PUSHBUTTON | WS_TABSTOP),
        Item(IDC_GAMUT, "Button", "Gam&ut", 214, 284, 40, 8, BS_AUTOCHECKBOX | WS_TABSTOP),
    };
    return t;
}

DialogTemplate AboutBox() {
    DialogTemplate t;
    // Without WS_VISIBLE, unlike the main dialog: a modal dialog is shown by the dialog manager,
    // but a modeless one would have to be shown by its creator.
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.caption = "About Pigmenta";
    t.fontName = "MS Sans Serif";
    t.pointSize = 8;
    t.cx = 190;
    t.cy = 60;
    // The icon's "#128" is IDR_MAINFRAME written out as text, so renumbering that identifier means
    // editing this string too.
    t.items = {
        Item(IDOK, "Button", "OK", 147, 17, 36, 19, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP),
        // An icon static names its icon "#<id>".
        Item(IDC_STATIC, "Static", "#128", 7, 17, 20, 20, SS_ICON),
        Item(IDC_STATIC, "Static", "Prism Works", 42, 7, 60, 10, SS_LEFT),
        Item(IDC_STATIC, "Static", "Tintara Version 1.0", 42, 20, 91, 11, SS_LEFT),
        Item(IDC_STATIC, "Static", "Copyright (c) 2026\nPrism Works", 42, 34, 74, 18, SS_LEFT),
    };
    return t;
}

DialogTemplate SphereDialog() {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.caption = "ViverEverar";
    t.fontName = "MS Sans Serif";
    t.pointSize = 8;
    t.cx = 247;
    t.cy = 172;
    // The three labels are spaced to match the slider, with Neutral at (33 + 127) / 2 = 80, so
    // they have to move with it. A vertical trackbar has its minimum at the top, which puts
    // Brightest at the low end. The combo box's height of 46 includes its dropped list, hence the
    // apparent overlap with the slider below. IDC_SPHERE_VIEW has the same number as
    // IDC_SHOW_SPHERE, which works because control identifiers are looked up per dialog.
    t.items = {
        Item(IDC_SPHERE_SLIDER, "msctls_trackbar32", "Slider1", 24, 28, 23, 112,
             TBS_VERT | TBS_AUTOTICKS | WS_TABSTOP),
        Item(IDC_STATIC, "Button", "Adjust Properties", 4, 3, 96, 141, BS_GROUPBOX),
        Item(IDC_STATIC, "Button", "Sphere View", 105, 3, 138, 141, BS_GROUPBOX),
        Item(IDC_STATIC, "Static", "Brightest", 50, 33, 32, 10, SS_LEFT | WS_GROUP),
        Item(IDC_STATIC, "Static", "Darkest", 50, 127, 32, 10, SS_LEFT | WS_GROUP),
        Item(IDC_STATIC, "Static", "Neutral", 50, 80, 32, 10, SS_LEFT | WS_GROUP),
        Item(IDC_SPHERE_VIEW, "Static", "", 114, 16, 120, 120, SS_LEFT | WS_GROUP),
        Item(IDOK, "Button", "&Close", 79, 149, 88, 19, BS_DEFPUSHBUTTON | WS_TABSTOP),
        Item(IDC_SPHERE_PROPERTY, "ComboBox", "", 10, 14, 84, 46,
             CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    };
    return t;
}

ResourceTable Build() {
    ResourceTable table;
    table.dialogs[IDD_EXPLORER_DIALOG] = MainDialog();
    table.dialogs[IDD_ABOUTBOX] = AboutBox();
    table.dialogs[IDD_SPHERE_DIALOG] = SphereDialog();
    table.strings[IDS_ABOUTBOX] = "&About Tintara...";
    table.icons[IDR_MAINFRAME] = AppIcon();
    return table;
}

} // namespace

const ResourceTable& AppResources() {
    // Built on the first call rather than during static initialisation, so it does not depend on
    // the order in which other files' globals are set up. The reference stays valid until the
    // program exits.
    static const ResourceTable table = Build();
    return table;
}

void RegisterAppResources() {
    platform::res::SetResources(AppResources());
}
