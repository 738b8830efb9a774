// The static class (WC_STATIC): text (SS_LEFT word-wrapped, SS_CENTER with
// each line centred, so a caption of one letter and a line feed each reads
// downwards) and icons (SS_ICON: the window text names the icon, "#128" for
// MAKEINTRESOURCE(128), and the window takes the icon's 32 x 32 size;
// STM_SETICON / STM_GETICON change and read it).
//
// The parent is asked with WM_CTLCOLORSTATIC for the background brush and
// text colour. Disabled text is embossed. A static without SS_NOTIFY is
// transparent to the mouse (HTTRANSPARENT). An application may subclass a
// static and paint it itself: the class keeps nothing that painting must
// update.
#pragma once

#include "platform/controls/Controls.h"
