#include "render/DeviceBitmap.h"

#include "platform/base/Workers.h"
#include "platform/core/Pump.h"
#include "platform/core/Window.h"
#include "platform/gdi/BitmapTakeover.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

bool ValidBuffer(const DibPixel* pixels, int width, int height) {
    return pixels != nullptr && width > 0 && height > 0;
}

// Set by the first thread to meet an unsupported depth. Trivially
// destructible, so that it stays valid while the process exits.
std::atomic_flag g_fatalShown = ATOMIC_FLAG_INIT;
// Whether this thread is showing the message (its box's loop may paint and
// come back here).
thread_local bool t_showingFatal = false;

[[noreturn]] void FatalUnsupportedDepth() {
    // The message and the exit happen once: the process may end only once.
    if (t_showingFatal)
        std::exit(1); // the box is up and this thread met the depth again
    if (g_fatalShown.test_and_set()) {
        // Another thread shows the message and ends the process. This one
        // blocks: a worker's box handed to this (user-interface) thread goes
        // to the backend instead of waiting for it.
        platform::BlockedScope blocked;
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }
    t_showingFatal = true;
    MessageBox(nullptr,
               "This program cannot support the currentdisplay settings. Please change the color "
               "depth to 8, 15, 16, 24, or 32 bitsand try again.",
               "Fatal Error", MB_OK | MB_ICONERROR);
    // A worker's exit would destroy what the user-interface thread still uses.
    platform::ExitOnUiThread(1);
}

} // namespace

int ConvertForDisplay(DibPixel* pixels, int width, int height, HDC hdc) {
    // A live context always has one plane; none means the context is stale
    // or was never had, which is no statement about the display.
    const int planes = GetDeviceCaps(hdc, PLANES);
    if (planes <= 0)
        return 0;
    if (!ValidBuffer(pixels, width, height))
        return 0;
    switch (GetDeviceCaps(hdc, BITSPIXEL) * planes) {
    case 8:
        DitherToCube(pixels, width, height);
        return 32;
    case 15:
    case 16:
        DitherTo555(pixels, width, height);
        return 16;
    case 24:
    case 32:
        return 32;
    default:
        FatalUnsupportedDepth();
    }
}

namespace {

// Selects and realises the process's shared halftone palette in a context
// for the life of the object, then selects the previous palette back. The
// palette is made once and kept (see SharedHalftonePalette), so a job pays
// neither its creation nor, while the system palette stays as it was, its
// realisation.
class HalftoneSelection {
public:
    explicit HalftoneSelection(HDC hdc)
        : hdc_(hdc), previous_(SelectPalette(hdc, platform::gdi::SharedHalftonePalette(), FALSE)) {
        if (previous_)
            RealizePalette(hdc_);
    }
    ~HalftoneSelection() {
        if (previous_)
            SelectPalette(hdc_, previous_, TRUE);
    }
    HalftoneSelection(const HalftoneSelection&) = delete;
    HalftoneSelection& operator=(const HalftoneSelection&) = delete;

private:
    HDC hdc_;
    HPALETTE previous_;
};

struct CubeImage {
    const DibPixel* pixels;
    int width;
    int height;
    bool topDown;
};

bool FillCubeIndices(void* context, std::uint8_t* rows, std::size_t stride,
                     const std::uint8_t (&cube)[216]) {
    const auto* image = static_cast<const CubeImage*>(context);
    DitherToCubeIndices(image->pixels, image->width, image->height, image->topDown, rows, stride,
                        cube);
    return true;
}

struct Image16 {
    const DibPixel* pixels;
    int width;
    int height;
    bool topDown;
};

bool FillDirect16(void* context, std::uint8_t* rows, std::size_t stride, bool rgb565) {
    const auto* image = static_cast<const Image16*>(context);
    DitherTo16BitRows(image->pixels, image->width, image->height, image->topDown, rows, stride,
                      rgb565);
    return true;
}

int DepthOf(HDC hdc) {
    const int planes = GetDeviceCaps(hdc, PLANES);
    return planes <= 0 ? 0 : GetDeviceCaps(hdc, BITSPIXEL) * planes;
}

void FlipRows(DibPixel* pixels, int width, int height) {
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(pixels + std::size_t(top) * width, pixels + std::size_t(top + 1) * width,
                         pixels + std::size_t(bottom) * width);
}

} // namespace

HBITMAP CreateCubeIndexedDeviceBitmap(HDC hdc, int width, int height,
                                      platform::gdi::CubeIndexFill fill, void* context) {
    const int planes = GetDeviceCaps(hdc, PLANES);
    if (planes <= 0 || GetDeviceCaps(hdc, BITSPIXEL) * planes != 8)
        return nullptr;
    const HalftoneSelection selection(hdc);
    return platform::gdi::CreateCubeIndexedBitmap(hdc, width, height, fill, context);
}

HBITMAP CreateDirect16DeviceBitmap(HDC hdc, int width, int height, platform::gdi::Direct16Fill fill,
                                   void* context) {
    const int depth = DepthOf(hdc);
    if (depth != 15 && depth != 16)
        return nullptr;
    const HalftoneSelection selection(hdc);
    return platform::gdi::CreateDirect16Bitmap(hdc, width, height, fill, context);
}

HBITMAP CreateDeviceBitmapFromImage(platform::gdi::OwnedPixels& image, int width, int height,
                                    bool topDown, HDC hdc) {
    DibPixel* pixels = image.data();
    if (!ValidBuffer(pixels, width, height) ||
        image.size() < std::size_t(width) * std::size_t(height))
        return nullptr;
    const int planes = GetDeviceCaps(hdc, PLANES);
    if (planes <= 0)
        return nullptr;
    const int depth = GetDeviceCaps(hdc, BITSPIXEL) * planes;
    if ((depth == 24 || depth == 32) && topDown) {
        // The bitmap's own format: no palette can change a pixel of it.
        if (HBITMAP bitmap = platform::gdi::CreateBitmapFromOwnedPixels(hdc, width, height, image))
            return bitmap;
        // The display changed meanwhile: made the general way below.
    } else if (depth == 8) {
        CubeImage cube{pixels, width, height, topDown};
        if (HBITMAP bitmap =
                CreateCubeIndexedDeviceBitmap(hdc, width, height, FillCubeIndices, &cube))
            return bitmap;
    } else if (depth == 15 || depth == 16) {
        Image16 image16{pixels, width, height, topDown};
        if (HBITMAP bitmap = CreateDirect16DeviceBitmap(hdc, width, height, FillDirect16, &image16))
            return bitmap;
    }
    if (topDown)
        FlipRows(pixels, width, height);
    return CreateDeviceBitmap(pixels, width, height, hdc);
}

namespace {

// The bitmap of a converted buffer of the given bits per pixel, made while
// the halftone palette is realised in hdc.
HBITMAP MakeDIBitmap(const DibPixel* pixels, int width, int height, int bitsPerPixel, HDC hdc) {
    BITMAPINFO info;
    BITMAPINFOHEADER& header = info.bmiHeader;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height; // bottom-up
    header.biPlanes = 1;
    header.biBitCount = WORD(bitsPerPixel);
    header.biCompression = BI_RGB;
    header.biSizeImage = 0;
    header.biXPelsPerMeter = 0;
    header.biYPelsPerMeter = 0;
    header.biClrUsed = 0;
    header.biClrImportant = 0;

    // The bitmap is made while the halftone palette is realised in the
    // context, so that at 8 bits the cube colours map onto its entries.
    const HalftoneSelection selection(hdc);
    return CreateDIBitmap(hdc, &header, CBM_INIT, pixels, &info, DIB_RGB_COLORS);
}

} // namespace

HBITMAP CreateDeviceBitmap(DibPixel* pixels, int width, int height, HDC hdc) {
    if (DepthOf(hdc) == 8 && ValidBuffer(pixels, width, height)) {
        // The palette indices straight from the pixels, which are then
        // converted in place all the same.
        CubeImage cube{pixels, width, height, false};
        HBITMAP bitmap = CreateCubeIndexedDeviceBitmap(hdc, width, height, FillCubeIndices, &cube);
        DitherToCube(pixels, width, height);
        return bitmap ? bitmap : MakeDIBitmap(pixels, width, height, 32, hdc);
    }
    const int bitsPerPixel = ConvertForDisplay(pixels, width, height, hdc);
    if (bitsPerPixel == 0)
        return nullptr;
    return MakeDIBitmap(pixels, width, height, bitsPerPixel, hdc);
}
