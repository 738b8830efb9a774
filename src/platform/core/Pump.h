// The message pump: the one loop behind every message loop of the program,
// the application's (RunMessageLoop), modal windows' (RunModalLoop) and the
// tests' (PumpUntilIdle). Each turn retrieves a message (GetMessage's order),
// offers it to the pre-translate hook, and unless the hook handled it,
// translates and dispatches it. When nothing is queued the idle hook runs;
// then the loop sleeps until a post, input or a due timer wakes it (the test
// pump returns instead). User-interface thread.
#pragma once

#include "platform/core/Window.h"

#include <functional>

namespace platform {

// Sees every message a loop retrieves before it is translated and
// dispatched; true means it was handled there (the dialog manager's
// IsDialogMessage, the framework's PreTranslateMessage) and goes no further.
using PreTranslateHook = std::function<bool(MSG& msg)>;
// Runs when a loop finds nothing queued, before it sleeps: count is 0 on the
// first call after a message and grows by one on each further call; true asks
// for another call before sleeping (more idle work to do).
using IdleHook = std::function<bool(long count)>;

// Installs a hook for every loop (an empty one removes it) and returns the
// one it replaces. A hook may run loops itself (a modal dialog).
PreTranslateHook SetPreTranslateHook(PreTranslateHook hook);
IdleHook SetIdleHook(IdleHook hook);

// Shows a message box as a window of the program (the controls layer
// installs one: a modal dialog). MessageBox calls it on the user-interface
// thread when one is installed, also for boxes that workers hand over (see
// MessageBox in platform/core/Window.h); without one the backend shows the
// box. Returns the previous handler.
using MessageBoxHandler =
    std::function<int(HWND owner, const char* text, const char* caption, UINT type)>;
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The application's loop: pumps until WM_QUIT and returns its exit code.
int RunMessageLoop();

// Ends the process with std::exit(status) (exit handlers and static
// destructors run) on the user-interface thread, so that they never run
// under that thread's feet. On a worker: hands the exit to the next turn of
// the user-interface thread's pump and waits; when no pump will serve it
// (none runs, or that thread is blocked), exits on the calling thread.
[[noreturn]] void ExitOnUiThread(int status);

} // namespace platform
