// MessageBeep: the sound of an input the program refuses.
//
// Every beep is counted (tests read the count); the sound itself is the
// backend's, and the off-screen display makes none.
#pragma once

#include "platform/base/Types.h"

// type is 0xFFFFFFFF (a simple beep) or an MB_ICON* value; any value beeps.
// TRUE. Any thread.
BOOL MessageBeep(UINT type);

namespace platform {
// The number of beeps since the process started. Any thread.
long BeepCount();
} // namespace platform
