// What SDL2 leaves to the window system itself: transient windows, the
// state of the pointer's buttons, cancelling a window manager's move,
// reading the screen's pixels, and noticing that the connection to the
// display is gone.
//
// SdlInternal.h declares these functions; it is not included here because
// its Windows-style types clash with Xlib's.

#include <SDL.h>
#include <SDL_syswm.h>

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#ifdef TINTARA_SDL_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#endif

namespace platform::sdl::internal {

// These must agree with the header by hand: a parameter type that differs declares another
// overload, and callers of the header's version fail to link.
void SetTransientFor(SDL_Window* window, SDL_Window* owner);
int LeftButtonState(SDL_Window* window);
void RingBell();
void CancelWindowMove(SDL_Window* window);
bool DisplayLost(SDL_Window* window);
bool ReadRootPixels(SDL_Window* window, int x, int y, int columns, int rows, int step,
                    std::uint32_t* out);
bool GrabPointer(SDL_Window* window, bool crosshair);
void UngrabPointer(SDL_Window* window);
bool PointerOnScreen(SDL_Window* window, int* x, int* y);
int PointerButtonOf(const SDL_SysWMmsg* msg, int* x, int* y);
void ExitOnDisplayLoss();
[[noreturn]] void DisplayLostExit();

namespace {

// False for a null window or when SDL has no answer; info is then not to be read, which is why
// callers test this before the subsystem.
bool InfoOf(SDL_Window* window, SDL_SysWMinfo* info) {
    if (!window)
        return false;
    // SDL reads the version to learn which layout of the struct the caller was built with, so it
    // has to be filled in before the call.
    SDL_VERSION(&info->version);
    return SDL_GetWindowWMInfo(window, info) == SDL_TRUE;
}

#ifdef TINTARA_SDL_X11
// Xlib calls this when its connection breaks and would itself end the process if the handler
// returned. DisplayLostExit does not return, so Xlib's own exit is not reached.
int OnXIOError(::Display*) {
    DisplayLostExit();
}
#endif

} // namespace

[[noreturn]] void DisplayLostExit() {
    std::fprintf(stderr, "%s: the connection to the display was lost\n",
                 program_invocation_short_name);
    // _Exit need not flush stdio buffers, so the message is pushed out first.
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
        // Without an owner's native window there is nothing to point the hint at, and the window
        // stays as it is.
        if (!InfoOf(owner, &ownerInfo))
            return;
        XSetTransientForHint(info.info.x11.display, info.info.x11.window,
                             ownerInfo.info.x11.window);
        // Xlib buffers requests; the flush sends the hint now instead of with some later call.
        XFlush(info.info.x11.display);
        return;
    }
#else
    (void)info;
#endif
    // Wayland: xdg_toplevel.set_parent, once both windows are shown.
    SDL_SetWindowModalFor(window, owner);
}

// Gives 1 for down, 0 for up and -1 for unknown. StartsMove lets a move begin on -1 but does not
// watch it, and WatchMove cancels on 0 alone, so unknown must stay apart from up.
int LeftButtonState(SDL_Window* window) {
    SDL_SysWMinfo info;
#ifdef TINTARA_SDL_X11
    if (InfoOf(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        // Asked of the server: the button may have been released before the
        // press was read.
        ::Window root, child;
        int rx, ry, wx, wy;
        unsigned int mask = 0;
        // XQueryPointer returns False when the pointer is on another screen than the window.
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
    // With no focused window at all the pointer is null here and InfoOf turns it down, so no bell
    // rings.
    SDL_SysWMinfo info;
    if (InfoOf(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        // Zero percent is not silence: it rings at the keyboard's base volume.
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
    // Zeroed because the message's first two values, the pointer position, are not set below.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = info.info.x11.window;
    e.xclient.message_type = XInternAtom(d, "_NET_WM_MOVERESIZE", False);
    e.xclient.format = 32;
    e.xclient.data.l[2] = 11; // _NET_WM_MOVERESIZE_CANCEL
    e.xclient.data.l[3] = Button1;
    e.xclient.data.l[4] = 1; // from a normal application
    // Window managers listen on the root window with these two masks; sent to the window itself,
    // the request would not reach them.
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &e);
    XFlush(d);
#else
    (void)window;
#endif
}

bool DisplayLost(SDL_Window* window) {
    SDL_SysWMinfo info;
    // This check covers Wayland alone; on X11 the handler set by ExitOnDisplayLoss notices the
    // loss.
    if (!InfoOf(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND)
        return false;
    // SDL loads the Wayland client library itself; it is only looked up here.
    static int (*getError)(struct wl_display*) = [] {
        // RTLD_NOLOAD finds the library just when it is already loaded. The handle is not closed,
        // so the function pointer kept in the static stays valid. The lookup runs once, after a
        // Wayland window has been seen.
        void* lib = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
        return lib ? reinterpret_cast<int (*)(struct wl_display*)>(
                         dlsym(lib, "wl_display_get_error"))
                   : nullptr;
    }();
    return getError && info.info.wl.display && getError(info.info.wl.display) != 0;
}

#ifdef TINTARA_SDL_X11
namespace {

// Where a colour mask's lowest bit lies and how many bits it has.
void MaskShape(unsigned long mask, int* shift, int* bits) {
    *shift = 0;
    *bits = 0;
    // A zero mask has no lowest bit, and the loop below would not end.
    if (!mask)
        return;
    while (!(mask & 1)) {
        mask >>= 1;
        ++*shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++*bits;
    }
}

// Takes one colour out of a pixel and stretches it to 0 .. 255, rounding to nearest. With mask
// 0xF800 the shift is 11 and max is 31; a value of 16 gives (4080 + 15) / 31 = 132.
std::uint32_t Channel(unsigned long pixel, unsigned long mask) {
    int shift, bits;
    MaskShape(mask, &shift, &bits);
    if (bits == 0)
        return 0;
    unsigned long v = (pixel & mask) >> shift;
    unsigned long max = (1ul << bits) - 1;
    return std::uint32_t((v * 255 + max / 2) / max);
}

} // namespace
#endif

// Fills out with columns x rows samples as 0xRRGGBB, taken step pixels apart from (x, y) in real
// screen pixels. The caller provides room for all of them.
bool ReadRootPixels(SDL_Window* window, int x, int y, int columns, int rows, int step,
                    std::uint32_t* out) {
#ifdef TINTARA_SDL_X11
    SDL_SysWMinfo info;
    if (!InfoOf(window, &info) || info.subsystem != SDL_SYSWM_X11 || columns <= 0 || rows <= 0 ||
        step <= 0)
        return false;
    ::Display* d = info.info.x11.display;
    ::Window root = DefaultRootWindow(d);
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(d, root, &attrs))
        return false;
    // The samples' bounding box, cut to the root window (a request beyond it
    // is an error of the server).
    long left = std::max(0L, long(x)), top = std::max(0L, long(y));
    // Right and bottom are exclusive, hence the + 1 after the last sample. With x = -2, three
    // columns and step 2, the samples lie at -2, 0 and 2 and the request covers 0 up to 3.
    long right = std::min(long(attrs.width), long(x) + long(columns - 1) * step + 1);
    long bottom = std::min(long(attrs.height), long(y) + long(rows - 1) * step + 1);
    // Done before cutting anything away, so samples off the screen read as black; an area wholly
    // outside still counts as a success.
    std::fill(out, out + std::size_t(columns) * rows, 0u);
    if (right <= left || bottom <= top)
        return true;
    // The root window's contents include every window shown on it.
    XImage* image = XGetImage(d, root, int(left), int(top), unsigned(right - left),
                              unsigned(bottom - top), AllPlanes, ZPixmap);
    if (!image)
        return false;
    Visual* visual = attrs.visual;
    // The visual's masks are used when all three are set, otherwise those that came with the
    // image.
    bool masks = visual && visual->red_mask && visual->green_mask && visual->blue_mask;
    unsigned long rm = masks ? visual->red_mask : image->red_mask;
    unsigned long gm = masks ? visual->green_mask : image->green_mask;
    unsigned long bm = masks ? visual->blue_mask : image->blue_mask;
    for (int r = 0; r < rows; ++r) {
        long sy = long(y) + long(r) * step;
        if (sy < top || sy >= bottom)
            continue;
        for (int c = 0; c < columns; ++c) {
            long sx = long(x) + long(c) * step;
            if (sx < left || sx >= right)
                continue;
            // The image starts at (left, top), so screen positions are shifted back by that
            // corner.
            unsigned long p = XGetPixel(image, int(sx - left), int(sy - top));
            out[std::size_t(r) * columns + c] =
                (Channel(p, rm) << 16) | (Channel(p, gm) << 8) | Channel(p, bm);
        }
    }
    XDestroyImage(image);
    return true;
#else
    (void)window, (void)x, (void)y, (void)columns, (void)rows, (void)step, (void)out;
    return false;
#endif
}

// With owner_events False, pointer events are reported to this window wherever they happen, other
// programs' windows included. Both modes are asynchronous, so events keep flowing during the grab.
// False means that no grab was made, for example because another client holds one.
bool GrabPointer(SDL_Window* window, bool crosshair) {
#ifdef TINTARA_SDL_X11
    SDL_SysWMinfo info;
    if (!InfoOf(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    ::Display* d = info.info.x11.display;
    static Cursor cross = XCreateFontCursor(d, XC_crosshair); // one display per process
    int result = XGrabPointer(d, info.info.x11.window, False,
                              ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                              GrabModeAsync, GrabModeAsync, None, crosshair ? cross : None,
                              CurrentTime);
    XFlush(d);
    return result == GrabSuccess;
#else
    (void)window, (void)crosshair;
    return false;
#endif
}

bool PointerOnScreen(SDL_Window* window, int* x, int* y) {
#ifdef TINTARA_SDL_X11
    SDL_SysWMinfo info;
    if (!InfoOf(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    ::Display* d = info.info.x11.display;
    ::Window root, child;
    int wx, wy;
    unsigned int mask = 0;
    // Asked relative to the root window, so x and y are real screen pixels, which the caller
    // divides by its scale. On false GlobalPointer asks SDL instead.
    return XQueryPointer(d, DefaultRootWindow(d), &root, &child, x, y, &wx, &wy, &mask);
#else
    (void)window, (void)x, (void)y;
    return false;
#endif
}

// Packs button and direction into one number: 1 and 2 for left press and release, 3 and 4 for
// right, 0 for anything else. SdlBackend::Handle unpacks it, so both must change together. On 0, x
// and y are left untouched.
int PointerButtonOf(const SDL_SysWMmsg* msg, int* x, int* y) {
#ifdef TINTARA_SDL_X11
    if (!msg || msg->subsystem != SDL_SYSWM_X11)
        return 0;
    const XEvent& e = msg->msg.x11.event;
    // Wheel steps arrive in X11 as buttons 4 and 5, so the button number has to be tested too.
    if ((e.type != ButtonPress && e.type != ButtonRelease) ||
        (e.xbutton.button != Button1 && e.xbutton.button != Button3))
        return 0;
    *x = e.xbutton.x_root;
    *y = e.xbutton.y_root;
    return (e.xbutton.button == Button1 ? 1 : 3) + (e.type == ButtonRelease ? 1 : 0);
#else
    (void)msg, (void)x, (void)y;
    return 0;
#endif
}

void UngrabPointer(SDL_Window* window) {
#ifdef TINTARA_SDL_X11
    SDL_SysWMinfo info;
    if (!InfoOf(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    XUngrabPointer(info.info.x11.display, CurrentTime);
    // The release is sent at once; left in the buffer, it would keep the pointer from other
    // programs until the next flush.
    XFlush(info.info.x11.display);
#else
    (void)window;
#endif
}

void ExitOnDisplayLoss() {
#ifdef TINTARA_SDL_X11
    // The handler is set for the whole process, so one call serves all X connections.
    XSetIOErrorHandler(OnXIOError);
#endif
}

} // namespace platform::sdl::internal
