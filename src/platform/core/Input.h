// The input path: what a backend (the SDL2 window system, or a test driving
// the off-screen display) feeds into the platform. Every event takes the
// route a real one does: hit testing, WM_MOUSEACTIVATE, capture, focus, the
// message queue.
#pragma once

#include "platform/core/Types.h"

namespace platform {

enum class MouseButton { Left, Right };

// Screen coordinates. Each call queues the resulting messages; they are
// handled when the queue is pumped (GetMessage / PeekMessage, or PumpUntilIdle).
void InjectMouseMove(POINT screenPt);
void InjectMouseButton(POINT screenPt, MouseButton button, bool down);
// A second down within the double-click time and distance of the first, on a
// window whose class has CS_DBLCLKS, becomes a double-click message.
void InjectKey(UINT virtualKey, bool down, bool alt = false);
void InjectChar(unsigned int ch);

// Test support: dispatches messages until the queue is empty, no window needs
// painting and no worker thread runs (waiting for workers as needed), or until
// timeoutMs passes. Returns true when idle was reached.
bool PumpUntilIdle(int timeoutMs = 10000);

} // namespace platform
