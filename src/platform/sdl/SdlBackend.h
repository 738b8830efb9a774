// The SDL2 backend: every visible top-level window of the platform becomes a
// borderless SDL window showing the window's surface (the platform draws the
// frame and caption itself), and the window system's input enters through the
// platform's input path (platform/core/Input.h).
//
// - Windows: one SDL window per visible top-level window, at its screen
//   position times the scale. The title and the icon (WM_SETICON) go to the
//   window manager; an owned window is transient for its owner; a WS_POPUP
//   window without a caption (popup menus, a combobox's list) is a popup-menu
//   window that the window manager leaves alone. The caption is a drag area
//   for the window manager: SDL's hit test asks the window's WM_NCHITTEST
//   (and a press whose button is already up again is left to the platform,
//   so that a quick click never leaves the window manager moving the
//   window). On Wayland, where SDL2 cannot place a popup, menus and lists
//   are drawn inside the window they open over.
// - Stacking and activation follow the window manager (see Display.h).
// - A lost connection to the display ends the process with status 1.
//   A window made iconic is minimised through the window manager, and the
//   window manager's minimise, restore and close become WM_SYSCOMMAND
//   SC_MINIMIZE, SC_RESTORE and SC_CLOSE.
// - Pixels: only the part a SurfaceUpdated named is converted (any depth; at
//   8 bits through the system palette), scaled by an integer factor
//   (nearest neighbour) and uploaded.
// - Input: buttons, moves, the wheel, keys (mapped to virtual keys, with
//   Alt as WM_SYSKEY*), typed characters from SDL's text input (printable
//   keys pressed without Ctrl or Alt type nothing themselves, so every
//   character arrives once, as the keyboard layout made it), focus
//   changes as activations; mouse coordinates are divided by the scale. While
//   the platform's capture is set the mouse is captured (SDL_CaptureMouse).
//   A screen-wide capture (SetScreenCapture) grabs the X11 pointer with the
//   crosshair cursor; while it holds, the pointer's place is asked of the
//   server and presses come from the grab's own events, wherever they are.
// - The screen is read from the X11 root window (one real pixel per
//   platform pixel at any scale); under Wayland it cannot be read.
//   SetCursorPos moves the real pointer where the window system lets a
//   program do so (SDL_WarpMouseGlobal).
// - The arrow, wait and cross cursors are SDL's system cursors.
// - WaitForEvents sleeps in SDL_WaitEventTimeout; Wake pushes a user event,
//   which SDL allows from any thread.
// - Message boxes asked for off the user-interface thread are handed to it
//   and shown as SDL message boxes; the asking thread waits for the answer.
//
// All SDL video calls are made on the thread that installed the backend (the
// user-interface thread).
#pragma once

#include "platform/base/Types.h"

#include <string>

namespace platform::sdl {

struct Options {
    // Integer scale factor for high-density screens; 0 chooses one from the
    // display's density (96 dpi per step).
    int scale = 0;
    // The window class the desktop matches windows to their launcher by
    // (X11 WM_CLASS, Wayland app id); empty: SDL's default.
    std::string windowClass;
    // Menus and dropped lists are drawn inside the window they open over, as
    // under Wayland (where they always are, as SDL2 cannot place them).
    bool popupsInside = false;
};

// Opens SDL's video subsystem and installs the backend for the rest of the
// process. False (with a one-line reason in *error) when no display can be
// opened; the off-screen backend then stays active. Call once, on the
// user-interface thread, before the first window is made.
bool InstallSdlBackend(const Options& options, std::string* error = nullptr);

// The scale in use (after InstallSdlBackend), or 0 before.
int ActiveScale();

// The scale that suits a display of this horizontal density: 96 dpi per step,
// rounded, at least 1 and at most 4.
int ScaleForDpi(float dpi);

// The platform's virtual key for an SDL key code (SDL_Keycode), or 0 when it
// has none.
UINT VirtualKeyFor(int sdlKeycode);

// Whether typed character ch is one that the message translation makes
// from a key of its own (letters, digits, space, Enter, Backspace, Tab,
// Escape).
bool CharComesFromKey(unsigned ch);

} // namespace platform::sdl
