// Message boxes as modal dialogs of the program: a caption, an optional stock
// icon (MB_ICONERROR, MB_ICONWARNING, MB_ICONINFORMATION), the text word-
// wrapped, and OK, OK / Cancel or Yes / No buttons, the first one the default
// (Enter). Escape answers IDCANCEL where there is a Cancel button and IDOK
// for a box with OK alone; a Yes / No box ignores it. The owner is disabled
// while the box runs its own modal loop. Every box shown is added to the
// display's record (platform::display::RecordedMessageBoxes).
//
// RegisterControlClasses installs MessageBoxDialog as the platform's message
// box handler, so MessageBox on the user-interface thread shows one.
// User-interface thread.
#pragma once

#include "platform/core/Window.h"

namespace platform::controls {

int MessageBoxDialog(HWND owner, const char* text, const char* caption, UINT type);

// Whether a box answers itself with its default button as soon as its modal
// loop runs (the window is made, shown and recorded all the same). By default
// it does exactly while the off-screen backend is active, where no user can
// answer; tests that answer boxes with keys turn it Off.
enum class AutoAnswer { WhenOffscreen, On, Off };
AutoAnswer SetMessageBoxAutoAnswer(AutoAnswer mode);

} // namespace platform::controls
