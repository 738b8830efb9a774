// What the SDL2 backend exposes to its tests.
#pragma once

#include "platform/base/Types.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace platform::sdl {

// The SDL window showing a top-level window, or null (not shown, or no SDL
// backend installed). User-interface thread.
SDL_Window* WindowFor(HWND hwnd);

// The code points of a UTF-8 string; a malformed sequence gives U+FFFD.
std::vector<unsigned> DecodeUtf8(const char* s);

namespace internal {
// Keeps Xlib from ending the process on the BadWindow a late wake can meet
// (see XErrors.cpp). Call once SDL's video runs on X11.
void IgnoreLateWakeErrors();

// Native.cpp: what SDL leaves to the window system itself.
// Makes window transient for owner (X11 WM_TRANSIENT_FOR; on Wayland the
// owner's child toplevel, which needs both windows shown).
void SetTransientFor(SDL_Window* window, SDL_Window* owner);
// Whether the left button is down now, as the window system knows it: 1
// down, 0 up, -1 not known (the window system cannot be asked).
int LeftButtonState(SDL_Window* window);
// Rings the X display's bell (nothing elsewhere).
void RingBell();
// Ends a window manager's move of the window (X11; elsewhere nothing).
void CancelWindowMove(SDL_Window* window);
// Whether the connection to the display behind the window has failed
// (Wayland; on X11 the error handler below ends the process first).
bool DisplayLost(SDL_Window* window);
// Reads the screen from the X11 root window behind the window: columns x
// rows samples, the first at real pixel (x, y), step real pixels apart, as
// 0x00RRGGBB into out (row by row); samples off the screen are black. False
// when the window system is not X11 or the server gave no image.
bool ReadRootPixels(SDL_Window* window, int x, int y, int columns, int rows, int step,
                    std::uint32_t* out);
// Grabs the X11 pointer for the window: every press, release and move on
// the screen goes to it, with the crosshair cursor (or the cursor of the
// window under the pointer). False when not X11 or the server refused.
bool GrabPointer(SDL_Window* window, bool crosshair);
// Ends a grab of this program (X11).
void UngrabPointer(SDL_Window* window);
// Where the pointer is on the screen, in real pixels, asked of the X11
// server (SDL's own answer is only as fresh as the last event it read).
bool PointerOnScreen(SDL_Window* window, int* x, int* y);
// A press or release of the left or right button in a window-system event
// (SDL_SYSWMEVENT), with where it happened on the screen in real pixels:
// 1 left down, 2 left up, 3 right down, 4 right up; 0 for anything else.
// SDL drops presses outside its windows, which a pointer grab reports.
int PointerButtonOf(const SDL_SysWMmsg* msg, int* x, int* y);
// On X11, a lost connection ends the process through DisplayLostExit.
void ExitOnDisplayLoss();
// Says the connection to the display was lost and ends the process with
// status 1 at once.
[[noreturn]] void DisplayLostExit();
} // namespace internal

} // namespace platform::sdl
