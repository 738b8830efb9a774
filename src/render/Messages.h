// Private window messages of the program.
#pragma once

#include "platform/core/Types.h"

enum : UINT {
    // Posted by a strip render job: wParam is the strip's HBITMAP (may be
    // null), owned by the receiver from then on; lParam 0.
    UM_STRIPREADY = WM_USER + 2,
    // Posted by a plane render job: wParam is the plane's HBITMAP (may be
    // null), owned by the receiver; lParam 0.
    UM_PLANEREADY = WM_USER + 3,
};
