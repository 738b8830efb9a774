// System metrics.
#include "platform/core/Metrics.h"

#include "platform/display/Display.h"

// Answers from one switch: the two screen sizes are asked from the display on each call, while the
// other listed indices give constants shared by cases of equal size.
int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
        return platform::display::ScreenSize().cx;
    case SM_CYSCREEN:
        return platform::display::ScreenSize().cy;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
        return 16;
    // Must stay equal to kCaption in NonClient.cpp, which draws from its own constants: an
    // 18-pixel bar plus a one-pixel line.
    case SM_CYCAPTION:
    case SM_CYMENU:
        return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 18;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYSMCAPTION:
        return 15;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
        return 13;
    // Callers cannot tell an unknown index from a metric of zero.
    default:
        return 0;
    }
}
