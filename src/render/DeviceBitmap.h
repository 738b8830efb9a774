// Turning buffers of 32-bit pixels into device-dependent bitmaps for the
// display's depth, with ordered dithering on 8- and 15/16-bit displays.
#pragma once

#include "models/ColorModels.h"
#include "platform/gdi/Gdi.h"

#include <cstdint>

// The 8 x 8 Bayer ordered-dither matrix, indexed [y mod 8][x mod 8] with y the
// buffer row (row 0 first in memory, shown at the bottom) and x the column.
extern const std::uint8_t BayerMatrix[8][8];

// In place: every channel reduced to the six levels 0, 51, ..., 255.
void DitherToCube(DibPixel* pixels, int width, int height);
// In place: 32-bit pixels become x-5-5-5 16-bit pixels, rows padded to an
// even number of pixels, written from the start of the same buffer.
void DitherTo555(DibPixel* pixels, int width, int height);

// Converts the buffer in place for the depth of hdc and returns the bits per
// pixel of the image to hand to the device (32 or 16). On an unsupported depth
// shows the fatal message box and ends the process with status 1. A context
// that is not live (stale, released or null) or a buffer without pixels
// converts nothing and gives 0.
int ConvertForDisplay(DibPixel* pixels, int width, int height, HDC hdc);

// Converts the buffer (bottom-up, row 0 at the bottom) and makes a device
// bitmap from it while a halftone palette is realised in hdc. The buffer stays
// the caller's; its contents are no longer the pixels given. Null when the
// bitmap cannot be made (and at once, converting nothing, for a context that
// is not live or a buffer without pixels).
HBITMAP CreateDeviceBitmap(DibPixel* pixels, int width, int height, HDC hdc);
