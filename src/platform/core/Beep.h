// MessageBeep: the alert a program sounds for input it refuses.
//
// A beep is counted, and tests read the count to see that one was sounded;
// the sound itself is the backend's: the off-screen display makes none, real
// windows ring the desktop's bell where the window system has one. Any
// thread.
#pragma once

#include "platform/base/Types.h"

// type is a message-box icon type (MB_OK, MB_ICONERROR, ...) or 0xFFFFFFFF
// for the simple beep; every type is the same alert here. Returns TRUE.
BOOL MessageBeep(UINT type);

namespace platform {
// Beeps sounded since the process started.
long BeepCount();
// The backend's sound for a beep (null: none), called on the beeping
// thread. Set by a backend when it is installed.
void SetBeepSound(void (*sound)());
} // namespace platform
