// What the SDL2 backend exposes to its tests.
#pragma once

#include "platform/base/Types.h"

#include <SDL.h>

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
} // namespace internal

} // namespace platform::sdl
