// A modeless dialog with every kind of control the platform offers, for the
// monkey and the driver's fuzzer: push buttons (one default, one disabled,
// one hidden), a label with a mnemonic, radio buttons, a check box, a group
// box, a tab control, two trackbars, a drop-down list and two edit fields
// (one limited, one read-only). "&About..." opens a
// modal box; OK and Cancel close the dialog.
#pragma once

#include "platform/core/Window.h"

namespace monkey {

inline constexpr const char* kAbuseCaption = "Abuse";
inline constexpr const char* kAbuseAboutCaption = "About Abuse";

enum : int {
    ID_ABUSE_ABOUT = 10,
    ID_ABUSE_LABEL = 11,
    ID_ABUSE_RED = 20,
    ID_ABUSE_GREEN = 21,
    ID_ABUSE_CHECK = 30,
    ID_ABUSE_DISABLED = 31,
    ID_ABUSE_HIDDEN = 32,
    ID_ABUSE_GROUP = 40,
    ID_ABUSE_TABS = 50,
    ID_ABUSE_SLIDER = 60,
    ID_ABUSE_VSLIDER = 61,
    ID_ABUSE_LIST = 70,
    ID_ABUSE_FIELD = 80,    // an edit field limited to 12 characters
    ID_ABUSE_READONLY = 81, // a read-only field
};

// Creates the dialog (visible, active) and installs a pre-translate hook
// that gives the active dialog its keyboard interface. Null on failure.
HWND CreateAbuseDialog();

} // namespace monkey
