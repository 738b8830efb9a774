// What SDL2 leaves to the window system itself: transient windows, the
// state of the pointer's buttons, cancelling a window manager's move, and
// noticing that the connection to the display is gone.
//
// SdlInternal.h declares these functions; it is not included here because
// its Windows-style types clash with Xlib's.

#include <SDL.h>
#include <SDL_syswm.h>

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#ifdef TINTARA_SDL_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace platform::sdl::internal {

void SetTransientFor(SDL_Window* window, SDL_Window* owner);
int LeftButtonState(SDL_Window* window);
void RingBell();
void CancelWindowMove(SDL_Window* window);
bool DisplayLost(SDL_Window* window);
void ExitOnDisplayLoss();
[[noreturn]] void DisplayLostExit();

namespace {

bool InfoOf(SDL_Window* window, SDL_SysWMinfo* info) {
    if (!window)
        return false;
    SDL_VERSION(&info->version);
    return SDL_GetWindowWMInfo(window, info) == SDL_TRUE;
}

#ifdef TINTARA_SDL_X11
int OnXIOError(::Display*) {
    DisplayLostExit();
}
#endif

} // namespace

[[noreturn]] void DisplayLostExit() {
    std::fprintf(stderr, "%s: the connection to the display was lost\n",
                 program_invocation_short_name);
    std::fflush(stderr);
    // Nothing of the window system may be touched any more: no exit
    // handlers, no destructors.
    std::_Exit(1);
}

void SetTransientFor(SDL_Window* window, SDL_Window* owner) {
    SDL_SysWMinfo info;
#ifdef TINTARA_SDL_X11
    if (InfoOf(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        SDL_SysWMinfo ownerInfo;
        if (!InfoOf(owner, &ownerInfo))
            return;
        XSetTransientForHint(info.info.x11.display, info.info.x11.window,
                             ownerInfo.info.x11.window);
        XFlush(info.info.x11.display);
        return;
    }
#else
    (void)info;
#endif
    // Wayland: xdg_toplevel.set_parent, once both windows are shown.
    SDL_SetWindowModalFor(window, owner);
}

int LeftButtonState(SDL_Window* window) {
    SDL_SysWMinfo info;
#ifdef TINTARA_SDL_X11
    if (InfoOf(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        // Asked of the server: the button may have been released before the
        // press was read.
        ::Window root, child;
        int rx, ry, wx, wy;
        unsigned int mask = 0;
        if (!XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &rx, &ry,
                           &wx, &wy, &mask))
            return -1;
        return (mask & Button1Mask) != 0 ? 1 : 0;
    }
#else
    (void)info;
    (void)window;
#endif
    return -1;
}

// The bell of the display the focused window (or any window) is on; Wayland
// has none.
void RingBell() {
#ifdef TINTARA_SDL_X11
    SDL_Window* window = SDL_GetKeyboardFocus();
    if (!window)
        window = SDL_GetMouseFocus();
    SDL_SysWMinfo info;
    if (InfoOf(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        XBell(info.info.x11.display, 0);
        XFlush(info.info.x11.display);
    }
#endif
}

void CancelWindowMove(SDL_Window* window) {
#ifdef TINTARA_SDL_X11
    SDL_SysWMinfo info;
    if (!InfoOf(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    ::Display* d = info.info.x11.display;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = info.info.x11.window;
    e.xclient.message_type = XInternAtom(d, "_NET_WM_MOVERESIZE", False);
    e.xclient.format = 32;
    e.xclient.data.l[2] = 11; // _NET_WM_MOVERESIZE_CANCEL
    e.xclient.data.l[3] = Button1;
    e.xclient.data.l[4] = 1; // from a normal application
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &e);
    XFlush(d);
#else
    (void)window;
#endif
}

bool DisplayLost(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!InfoOf(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND)
        return false;
    // SDL loads the Wayland client library itself; it is only looked up here.
    static int (*getError)(struct wl_display*) = [] {
        void* lib = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
        return lib ? reinterpret_cast<int (*)(struct wl_display*)>(
                         dlsym(lib, "wl_display_get_error"))
                   : nullptr;
    }();
    return getError && info.info.wl.display && getError(info.info.wl.display) != 0;
}

void ExitOnDisplayLoss() {
#ifdef TINTARA_SDL_X11
    XSetIOErrorHandler(OnXIOError);
#endif
}

} // namespace platform::sdl::internal
