// Xlib's default error handler ends the process on any error the server
// reports. One error is expected here: a wake posted by a worker is sent by
// SDL as an X event to one of the program's windows, and when that window is
// being destroyed on the user-interface thread at the same moment the server
// answers BadWindow. Nothing is lost (destroying the window wakes the loop
// anyway), so that error is ignored; every other goes to the handler that
// was installed before.
//
// SdlInternal.h declares the function; it is not included here because its
// Windows-style types clash with Xlib's.

#ifdef TINTARA_SDL_X11
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace platform::sdl::internal {

void IgnoreLateWakeErrors();

#ifdef TINTARA_SDL_X11
namespace {

XErrorHandler g_previous = nullptr;

int OnXError(::Display* display, XErrorEvent* event) {
    if (event->error_code == BadWindow && event->request_code == X_SendEvent)
        return 0;
    return g_previous ? g_previous(display, event) : 0;
}

} // namespace

void IgnoreLateWakeErrors() {
    if (!g_previous)
        g_previous = XSetErrorHandler(OnXError);
}
#else
void IgnoreLateWakeErrors() {}
#endif

} // namespace platform::sdl::internal
