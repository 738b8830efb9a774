// MessageBeep: the sound of an input the program refuses.
//
// Every beep is counted (tests read the count); the sound itself is the
// backend's: the off-screen display makes none, real windows ring the
// desktop's bell where the window system has one.
#pragma once

#include "platform/base/Types.h"

// type is 0xFFFFFFFF (a simple beep) or an MB_ICON* value; any value beeps.
// TRUE. Any thread.
BOOL MessageBeep(UINT type);

namespace platform {
// The number of beeps since the process started. Any thread.
long BeepCount();
// The backend's sound for a beep (null: none), called on the beeping
// thread. Set by a backend when it is installed.
void SetBeepSound(void (*sound)());
} // namespace platform
