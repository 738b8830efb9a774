// GDI and the display work without the window side: this binary links the
// gdi and display libraries only, so a call from them into the window side
// would not link. Memory contexts draw, bitmaps convert, palettes realise
// (in the background: there is no active window), and what needs a window
// fails.
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

namespace display = platform::display;

namespace {

TEST(GdiAlone, DrawsIntoMemoryContextsAndRealisesWithoutTheWindowSide) {
    display::SetDepth(8);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(dc, 16, 16);
    HGDIOBJ old = SelectObject(dc, bm);
    HPALETTE pal = CreateHalftonePalette(dc);
    HPALETTE oldPal = SelectPalette(dc, pal, FALSE);
    EXPECT_GT(RealizePalette(dc), 0u);
    RECT all{0, 0, 16, 16};
    EXPECT_TRUE(FillSolidRect(dc, &all, RGB(255, 0, 0)));
    EXPECT_TRUE(MoveToEx(dc, 0, 0, nullptr));
    EXPECT_TRUE(LineTo(dc, 15, 15));
    EXPECT_TRUE(Ellipse(dc, 2, 2, 10, 10));
    EXPECT_TRUE(DrawEdge(dc, &all, EDGE_SUNKEN, BF_RECT));
    EXPECT_EQ(GetPixel(dc, 13, 4), RGB(255, 0, 0));
    BITMAPINFO info;
    info.bmiHeader.biWidth = 1;
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biBitCount = 32;
    std::uint32_t pixel = 0x00FF00;
    HBITMAP dib = CreateDIBitmap(dc, &info.bmiHeader, CBM_INIT, &pixel, &info, DIB_RGB_COLORS);
    EXPECT_NE(dib, nullptr);
    EXPECT_FALSE(UpdateColors(dc)) << "a memory context shows nothing to remap";
    display::Image img;
    EXPECT_FALSE(display::CaptureClient(reinterpret_cast<HWND>(std::uintptr_t(0x57000001)), &img));
    SelectPalette(dc, oldPal, TRUE);
    SelectObject(dc, old);
    for (HGDIOBJ o : {HGDIOBJ(bm), HGDIOBJ(pal), HGDIOBJ(dib)})
        EXPECT_TRUE(DeleteObject(o));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(GdiLiveTotal(), 0);
    display::SetDepth(32);
}

} // namespace
