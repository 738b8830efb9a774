// Turning buffers of 32-bit pixels into device-dependent bitmaps for the
// display's depth, with ordered dithering on 8- and 15/16-bit displays.
#pragma once

#include "models/ColorModels.h"
#include "platform/gdi/Gdi.h"

#include <cstddef>
#include <cstdint>

namespace platform::gdi {
class OwnedPixels;
using CubeIndexFill = bool (*)(void* context, std::uint8_t* rows, std::size_t stride,
                               const std::uint8_t (&cube)[216]);
using Direct16Fill = bool (*)(void* context, std::uint8_t* rows, std::size_t stride, bool rgb565);
} // namespace platform::gdi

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

// --- For render jobs ----------------------------------------------------------

// In one pass, what DitherToCube and the device's colour matching do in two:
// rows[y * stride + x] becomes cube[36 * r + 6 * g + b] with r, g, b the
// levels 0..5 DitherToCube gives the pixel in column x of the bitmap's row y
// (row 0 at the top, so buffer row height - 1 - y). The pixels are stored
// bottom row first, or top row first when topDown; the dither stays
// anchored at the bottom row either way.
void DitherToCubeIndices(const DibPixel* pixels, int width, int height, bool topDown,
                         std::uint8_t* rows, std::size_t stride, const std::uint8_t (&cube)[216]);

// In one pass, what DitherTo555 and the device's conversion to its 16-bit
// format do in two: rows[y * stride + 2 * x] holds, as a 16-bit word, the
// pixel DitherTo555 gives column x of the bitmap's row y (row 0 at the top,
// so buffer row height - 1 - y), stored x-5-5-5, or 5-6-5 when rgb565 (green
// widened by repeating its top bit). Pixels are stored bottom row first, or
// top row first when topDown; the dither stays anchored at the bottom row.
void DitherTo16BitRows(const DibPixel* pixels, int width, int height, bool topDown,
                       std::uint8_t* rows, std::size_t stride, bool rgb565);

// The same as DitherTo16BitRows (topDown false) on a strip's image: every
// buffer row y is column[y] repeated width times. A row of one colour is
// eight pixels repeated, so each row costs about as much as eight pixels.
void StripTo16BitRows(const DibPixel* column, int width, int height, std::uint8_t* rows,
                      std::size_t stride, bool rgb565);

// At 15 and 16 bits: the device bitmap whose pixels fill writes in the
// display's format (see platform::gdi::CreateDirect16Bitmap), made while the
// halftone palette is realised in hdc, as CreateDeviceBitmap makes its
// bitmaps. Null, calling nothing, when hdc is not live or its display is not
// at 15 or 16 bits; null too when fill returns false or the bitmap cannot be
// made.
HBITMAP CreateDirect16DeviceBitmap(HDC hdc, int width, int height, platform::gdi::Direct16Fill fill,
                                   void* context);

// At 8 bits: the device bitmap whose palette indices fill writes (see
// platform::gdi::CreateCubeIndexedBitmap), made while the halftone palette
// is realised in hdc, as CreateDeviceBitmap makes its bitmaps. Null, calling
// nothing, when hdc is not live or its display is not at 8 bits; null too
// when fill returns false or the bitmap cannot be made.
HBITMAP CreateCubeIndexedDeviceBitmap(HDC hdc, int width, int height,
                                      platform::gdi::CubeIndexFill fill, void* context);

// The device bitmap of a render job's finished image, as CreateDeviceBitmap
// makes it from the same pixels stored bottom row first. Where it can, it
// saves a pass: at 24 and 32 bits an image stored top row first (topDown)
// becomes the bitmap's pixels without a copy, leaving image empty; at 8, 15
// and 16 bits the dither writes the bitmap's pixels directly. Otherwise
// image is converted in place. Null as for CreateDeviceBitmap.
HBITMAP CreateDeviceBitmapFromImage(platform::gdi::OwnedPixels& image, int width, int height,
                                    bool topDown, HDC hdc);
