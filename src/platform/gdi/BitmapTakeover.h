// Device bitmaps made without a second pass over the image. Internal to the
// platform layer and the render jobs; CreateDIBitmap stays the documented
// way for every other caller.
//
// - At 24 and 32 bits a device bitmap stores its pixels exactly as a 32-bit
//   image top row first, so it can take over a finished image instead of
//   copying it.
// - At 8 bits a caller that reduces its image to the 216 cube colours can
//   write the bitmap's palette indices directly, given the index of each
//   cube colour, instead of writing cube colours that are then matched.
#pragma once

#include "platform/base/Types.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::gdi {

// A buffer of 32-bit pixels that a device bitmap can take over. Its memory
// comes from the pixel block recycler (PixelRecycler.h).
class OwnedPixels {
public:
    OwnedPixels();
    ~OwnedPixels();
    OwnedPixels(OwnedPixels&&) noexcept;
    OwnedPixels& operator=(OwnedPixels&&) noexcept;
    OwnedPixels(const OwnedPixels&) = delete;
    OwnedPixels& operator=(const OwnedPixels&) = delete;

    // Makes the buffer hold count pixels, keeping its block when that
    // is large enough. The contents are unspecified afterwards. False (and
    // an empty buffer) when the memory cannot be had.
    bool Resize(std::size_t count);
    std::uint32_t* data();
    std::size_t size() const;

private:
    friend HBITMAP CreateBitmapFromOwnedPixels(HDC, int, int, OwnedPixels&);
    struct Store;
    std::unique_ptr<Store> store_;
};

// Whether the display stores device bitmaps as 32-bit words that a
// finished 32-bit image can become unchanged (depths 24 and 32).
bool BitmapsTakeOverImages();

// A device-dependent bitmap that takes over pixels, width x height 32-bit
// pixels top row first (0x00RRGGBB, bits 24..31 kept as given, as
// CreateDIBitmap keeps them). The buffer is left empty on success. Null, and
// the buffer left as it was, when the display is not at 24 or 32 bits, hdc
// is given but not a live context, or the size does not match the buffer.
HBITMAP CreateBitmapFromOwnedPixels(HDC hdc, int width, int height, OwnedPixels& pixels);

// At 8 bits: a device-dependent bitmap of width x height palette indices
// for hdc (null: the screen), matched as CreateDIBitmap matches colours in
// that context. fill(context, rows, stride, cube) writes every index, rows
// top row first and stride bytes apart; cube[36 * r + 6 * g + b] is the
// index of the cube colour whose channels are r, g and b times 51. Null,
// without calling fill, when the display is not at 8 bits, hdc is given but
// not a live context, or the memory cannot be had; null too when fill
// returns false (it gave up: the bitmap is discarded).
using CubeIndexFill = bool (*)(void* context, std::uint8_t* rows, std::size_t stride,
                               const std::uint8_t (&cube)[216]);
HBITMAP CreateCubeIndexedBitmap(HDC hdc, int width, int height, CubeIndexFill fill, void* context);

// At 15 and 16 bits: a device-dependent bitmap of width x height 16-bit
// pixels for hdc (null: the screen), whose pixels fill writes directly in
// the display's format: rows top row first, stride bytes apart, each pixel
// x-5-5-5 (red in bits 10..14) or, when rgb565, 5-6-5 (red in bits 11..15,
// green in 5..10). Null, without calling fill, when the display is not at
// 15 or 16 bits, hdc is given but not a live context, or the memory cannot
// be had; null too when fill returns false (the bitmap is discarded).
using Direct16Fill = bool (*)(void* context, std::uint8_t* rows, std::size_t stride, bool rgb565);
HBITMAP CreateDirect16Bitmap(HDC hdc, int width, int height, Direct16Fill fill, void* context);

// One halftone palette for the whole process (what CreateHalftonePalette
// makes), for callers that would otherwise make and delete one for every
// bitmap. Made on first use and never freed; like a stock object it is not
// counted in GdiLiveCount / GdiLiveTotal (so counts taken before and after
// its first use agree) and DeleteObject on it succeeds and does nothing.
// Realising it again changes nothing and costs next to nothing while the
// system palette stays as that realisation left it.
HPALETTE SharedHalftonePalette();

} // namespace platform::gdi
