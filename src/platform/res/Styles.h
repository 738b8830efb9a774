// Style bits that dialog templates and the standard controls use, with their
// documented values. The window styles that the core already knows (WS_CHILD,
// WS_TABSTOP, WS_GROUP, ...) come from platform/core/Window.h.
#pragma once

#include "platform/core/Window.h"

// Window styles beyond the core's. WS_MINIMIZEBOX and WS_MAXIMIZEBOX share
// their bits with WS_GROUP and WS_TABSTOP: they mean the box on a window with
// a caption and the dialog flag on a control.
enum : DWORD {
    WS_MAXIMIZEBOX = 0x00010000,
    WS_MINIMIZEBOX = 0x00020000,
    WS_THICKFRAME = 0x00040000,
    WS_HSCROLL = 0x00100000,
    WS_VSCROLL = 0x00200000,
    WS_DLGFRAME = 0x00400000,
    WS_MAXIMIZE = 0x01000000,
    WS_MINIMIZE = 0x20000000,
};
enum : DWORD {
    WS_EX_DLGMODALFRAME = 0x00000001,
    WS_EX_TOPMOST = 0x00000008,
    WS_EX_WINDOWEDGE = 0x00000100,
    WS_EX_CLIENTEDGE = 0x00000200,
    WS_EX_CONTROLPARENT = 0x00010000,
    WS_EX_STATICEDGE = 0x00020000,
    WS_EX_APPWINDOW = 0x00040000,
};

// Dialog styles (the low bits of a dialog template's style).
enum : DWORD {
    DS_ABSALIGN = 0x0001,
    DS_SYSMODAL = 0x0002,
    DS_3DLOOK = 0x0004,
    DS_FIXEDSYS = 0x0008,
    DS_NOFAILCREATE = 0x0010,
    DS_LOCALEDIT = 0x0020,
    DS_SETFONT = 0x0040,
    DS_MODALFRAME = 0x0080,
    DS_NOIDLEMSG = 0x0100,
    DS_SETFOREGROUND = 0x0200,
    DS_CONTROL = 0x0400,
    DS_CENTER = 0x0800,
};

// Button styles: the type in the low four bits, flags above.
enum : DWORD {
    BS_PUSHBUTTON = 0x0000,
    BS_DEFPUSHBUTTON = 0x0001,
    BS_CHECKBOX = 0x0002,
    BS_AUTOCHECKBOX = 0x0003,
    BS_RADIOBUTTON = 0x0004,
    BS_3STATE = 0x0005,
    BS_AUTO3STATE = 0x0006,
    BS_GROUPBOX = 0x0007,
    BS_USERBUTTON = 0x0008,
    BS_AUTORADIOBUTTON = 0x0009,
    BS_OWNERDRAW = 0x000B,
    BS_TYPEMASK = 0x000F,
    BS_LEFTTEXT = 0x0020,
    BS_NOTIFY = 0x4000,
};

// Static styles: the type in the low five bits, flags above.
enum : DWORD {
    SS_LEFT = 0x0000,
    SS_CENTER = 0x0001,
    SS_RIGHT = 0x0002,
    SS_ICON = 0x0003,
    SS_BLACKRECT = 0x0004,
    SS_GRAYRECT = 0x0005,
    SS_WHITERECT = 0x0006,
    SS_SIMPLE = 0x000B,
    SS_LEFTNOWORDWRAP = 0x000C,
    SS_TYPEMASK = 0x001F,
    SS_NOPREFIX = 0x0080,
    SS_NOTIFY = 0x0100,
    SS_CENTERIMAGE = 0x0200,
    SS_SUNKEN = 0x1000,
};

// Trackbar styles.
enum : DWORD {
    TBS_AUTOTICKS = 0x0001,
    TBS_VERT = 0x0002,
    TBS_HORZ = 0x0000,
    TBS_TOP = 0x0004,
    TBS_BOTTOM = 0x0000,
    TBS_LEFT = 0x0004,
    TBS_RIGHT = 0x0000,
    TBS_BOTH = 0x0008,
    TBS_NOTICKS = 0x0010,
    TBS_ENABLESELRANGE = 0x0020,
    TBS_FIXEDLENGTH = 0x0040,
    TBS_NOTHUMB = 0x0080,
};

// Combobox styles.
enum : DWORD {
    CBS_SIMPLE = 0x0001,
    CBS_DROPDOWN = 0x0002,
    CBS_DROPDOWNLIST = 0x0003,
    CBS_OWNERDRAWFIXED = 0x0010,
    CBS_AUTOHSCROLL = 0x0040,
    CBS_SORT = 0x0100,
    CBS_HASSTRINGS = 0x0200,
    CBS_NOINTEGRALHEIGHT = 0x0400,
};

// Tab control styles.
enum : DWORD {
    TCS_TABS = 0x0000,
    TCS_MULTILINE = 0x0200,
    TCS_BUTTONS = 0x0100,
    TCS_FOCUSNEVER = 0x8000,
};
