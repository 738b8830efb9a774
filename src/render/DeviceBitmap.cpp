#include "render/DeviceBitmap.h"

#include "platform/core/Window.h"

#include <cstdlib>

namespace {

bool ValidBuffer(const DibPixel* pixels, int width, int height) {
    return pixels != nullptr && width > 0 && height > 0;
}

[[noreturn]] void FatalUnsupportedDepth() {
    MessageBox(nullptr,
               "This program cannot support the currentdisplay settings. Please change the color "
               "depth to 8, 15, 16, 24, or 32 bitsand try again.",
               "Fatal Error", MB_OK | MB_ICONERROR);
    std::exit(1);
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

HBITMAP CreateDeviceBitmap(DibPixel* pixels, int width, int height, HDC hdc) {
    const int bitsPerPixel = ConvertForDisplay(pixels, width, height, hdc);
    if (bitsPerPixel == 0)
        return nullptr;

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
    HPALETTE halftone = CreateHalftonePalette(hdc);
    HPALETTE previous = nullptr;
    if (halftone) {
        previous = SelectPalette(hdc, halftone, FALSE);
        RealizePalette(hdc);
    }

    HBITMAP bitmap = CreateDIBitmap(hdc, &header, CBM_INIT, pixels, &info, DIB_RGB_COLORS);

    if (halftone) {
        // The previous palette goes back in (the default one when none was
        // reported), so that the halftone palette is free to be deleted.
        SelectPalette(hdc,
                      previous ? previous : static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)),
                      TRUE);
        DeleteObject(halftone);
    }
    return bitmap;
}
