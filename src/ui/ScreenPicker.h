// Picking a colour from anywhere on the screen.
//
// While picking, the mouse is captured over the whole screen and the cursor
// is a crosshair. A magnifier follows the pointer: a borderless, topmost
// popup beside it (on the screen, never over the pixels it shows) with the
// 11 x 11 screen pixels around the pointer at 8x, the centre pixel framed,
// and that pixel's #RRGGBB under them. The arrow keys move the pointer one
// screen pixel; a left click picks the pixel under the pointer; Escape, a
// right click or losing the capture cancels. Other keys do nothing.
// User-interface thread.
#pragma once

#include "platform/framework/Afx.h"

#include <cstdint>

class CScreenPicker {
public:
    // The magnifier's grid: kGridCells x kGridCells screen pixels, each
    // shown as kCellSize x kCellSize.
    static constexpr int kGridCells = 11;
    static constexpr int kCellSize = 8;
    // The magnifier's control that shows the centre pixel's code.
    static constexpr int kCodeId = 1;
    // Distance between the pointer and the magnifier's nearer corner.
    static constexpr int kPointerGap = 16;

    // Whether the screen can be read at all (not on a Wayland desktop).
    static bool Available();

    // Runs the picking loop until a pick or a cancel. True with *picked (as
    // 0x00BBGGRR) for a pick; false when cancelled, when the screen cannot
    // be read, when owner goes (the magnifier is owned by it), or when the
    // program is ending (WM_QUIT stays queued).
    bool Pick(HWND owner, COLORREF* picked);

    // The magnifier of the running loop, or null.
    static HWND Magnifier();

    // "#RRGGBB" of a 0x00RRGGBB pixel.
    static void FormatCode(std::uint32_t rgb, char (&text)[8]);
};
