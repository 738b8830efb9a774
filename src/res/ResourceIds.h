// Identifiers of the program's resources, controls and menu commands.
#pragma once

// Resources.
enum : int {
    IDD_ABOUTBOX = 100,        // dialog: the About box
    IDS_ABOUTBOX = 101,        // string: the system-menu item that opens it
    IDD_EXPLORER_DIALOG = 102, // dialog: the main dialog
    IDR_MAINFRAME = 128,       // icon: the program's icon
    IDD_SPHERE_DIALOG = 132,   // dialog: the sphere dialog
};

// System-menu command that opens the About box.
enum : unsigned { IDM_ABOUTBOX = 0x0010 };

// Commands of the main dialog's keys: Ctrl+C copies the colour code,
// Ctrl+V pastes a colour.
enum : unsigned { ID_EDIT_COPY = 0xE122, ID_EDIT_PASTE = 0xE125 };

// Controls that the program never addresses.
enum : int { IDC_STATIC = -1 };

// Controls of the main dialog.
enum : int {
    IDC_PLANE = 1010,
    IDC_STRIP = 1011,
    IDC_VERTICAL_CAPTION = 1012,
    IDC_STRIP_CAPTION = 1013,
    IDC_HORIZONTAL_CAPTION = 1014,
    IDC_CHANNEL0 = 1015,
    IDC_CHANNEL1 = 1016,
    IDC_CHANNEL2 = 1017,
    IDC_LABEL3 = 1018,
    IDC_VALUE0 = 1019,
    IDC_VALUE1 = 1020,
    IDC_VALUE2 = 1021,
    IDC_VALUE3 = 1022,
    IDC_ABSOLUTE = 1023,
    IDC_DIGITAL = 1024,
    IDC_PERCENT = 1025,
    IDC_NORMALIZED = 1026,
    IDC_DEGREES = 1027,
    IDC_RADIANS = 1028,
    IDC_MODEL_TABS = 1029,
    IDC_SHOW_SPHERE = 1030,
    IDC_SWATCH = 1031,
    IDC_ANGLES_GROUP = 1033,
    // The colour row.
    IDC_CODE = 1040,        // edit: the current colour as #RRGGBB; a typed code applies
    IDC_COPY_CODE = 1041,   // button "Copy": the code to the clipboard
    IDC_PICK = 1042,        // button: pick a colour from the screen
    IDC_GAMUT = 1043,       // check box: mark colours outside the RGB gamut
    IDC_VALUE_EDIT = 1044,  // edit over a read-out while a value is typed
    IDC_CODE_LABEL = 1045,  // static "Code"
};

// Controls of the sphere dialog.
enum : int {
    IDC_SPHERE_VIEW = 1030,
    IDC_SPHERE_SLIDER = 1034,
    IDC_SPHERE_PROPERTY = 1035,
};
