// MessageBeep: the alert a program sounds for input it refuses.
//
// The platform has no sound device: a beep is counted, and tests read the
// count to see that one was sounded. Any thread.
#pragma once

#include "platform/base/Types.h"

// type is a message-box icon type (MB_OK, MB_ICONERROR, ...) or 0xFFFFFFFF
// for the simple beep; every type is the same alert here. Returns TRUE.
BOOL MessageBeep(UINT type);

namespace platform {
// Beeps sounded since the process started.
long BeepCount();
} // namespace platform
