// Device-dependent bitmaps from device-independent images, at every depth.
#include "support/GdiTest.h"

#include <climits>

using namespace gdisupport;

namespace {

// These tests describe small images in memory, turn them into bitmaps with CreateDIBitmap and read
// them back through Pixels, top row first as 0x00RRGGBB. Header and Make prepare the call, while
// P555, Expand5 and Rgb work out source and expected values. A bitmap takes its format, and at 8
// bits its colours, when it is made, so the depth and the realised palette must be set before
// that. Later depth changes must leave its colours alone.
class GdiBitmap : public GdiTest {};

// Fields not set here, biSize among them, are left as BITMAPINFO's own construction leaves them. A
// negative height marks an image whose first row is the top one.
BITMAPINFO Header(int w, int h, int bits) {
    BITMAPINFO bi;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = WORD(bits);
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

// The same header serves twice, as the size of the bitmap wanted and as the description of the
// bits. The mismatch checks further down call CreateDIBitmap directly for that reason.
HBITMAP Make(HDC dc, const BITMAPINFO& bi, const void* bits) {
    return CreateDIBitmap(dc, &bi.bmiHeader, CBM_INIT, bits, &bi, DIB_RGB_COLORS);
}

// Values must be 0 to 31, as nothing is masked and a larger one would spill into the next channel.
// P555(1, 2, 3) is 1024 + 64 + 3 = 1091.
constexpr std::uint16_t P555(int r, int g, int b) {
    return std::uint16_t((r << 10) | (g << 5) | b);
}
// Repeating the top three bits at the bottom makes the range reach both ends: 31 becomes 248 + 7 =
// 255, and 16 becomes 128 + 4 = 132.
constexpr std::uint32_t Expand5(int v) {
    return std::uint32_t((v << 3) | (v >> 2));
}
constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (r << 16) | (g << 8) | b;
}

TEST_F(GdiBitmap, BottomUpImagesPutTheirFirstRowAtTheBottom) {
    // Buffer rows: row 0 = {1, 2, 3}, row 1 = {4, 5, 6} (blue values).
    const std::uint32_t buffer[6] = {1, 2, 3, 4, 5, 6};
    HDC screen = GetDC(nullptr);
    HBITMAP up = Make(screen, Header(3, 2, 32), buffer);
    HBITMAP down = Make(screen, Header(3, -2, 32), buffer);
    ReleaseDC(nullptr, screen);
    int w, h;
    EXPECT_EQ(Pixels(up, &w, &h), (std::vector<std::uint32_t>{4, 5, 6, 1, 2, 3}));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(Pixels(down), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
    BITMAP bm;
    GetObject(down, sizeof bm, &bm);
    EXPECT_EQ(bm.bmHeight, 2) << "a top-down image makes an ordinary bitmap";
    DeleteObject(up);
    DeleteObject(down);
}

TEST_F(GdiBitmap, SixteenBitImagesWithOddWidthsUsePaddedRows) {
    // Width 3: each row holds 3 pixels and one spare slot (8 bytes).
    const std::uint16_t rows[2][4] = {
        {P555(31, 0, 0), P555(0, 31, 0), P555(0, 0, 31), 0xFFFF /* padding */},
        {P555(1, 2, 3), P555(16, 8, 4), 0x8000 | P555(5, 5, 5) /* bit 15 ignored */, 0xFFFF},
    };
    struct Case {
        int depth;
        std::vector<std::uint32_t> expect; // top row first: buffer row 1 first
    };
    // Green 8 shows the difference between the depths. In five bits it widens to 64 + 2 = 66, but
    // 5-6-5 first stores it as 16 and then widens that to 64 + 1 = 65.
    const Case cases[] = {
        {32,
         {Rgb(Expand5(1), Expand5(2), Expand5(3)), Rgb(Expand5(16), Expand5(8), Expand5(4)),
          Rgb(Expand5(5), Expand5(5), Expand5(5)), 0xFF0000, 0x00FF00, 0x0000FF}},
        {15,
         {Rgb(Expand5(1), Expand5(2), Expand5(3)), Rgb(Expand5(16), Expand5(8), Expand5(4)),
          Rgb(Expand5(5), Expand5(5), Expand5(5)), 0xFF0000, 0x00FF00, 0x0000FF}},
        // 5-6-5 widens green by repeating its top bit.
        {16,
         {Rgb(Expand5(1), (4u << 2) | 0, Expand5(3)), Rgb(Expand5(16), (16u << 2) | 1, Expand5(4)),
          Rgb(Expand5(5), (10u << 2) | 0, Expand5(5)), 0xFF0000, 0x00FF00, 0x0000FF}},
    };
    for (const Case& c : cases) {
        platform::display::SetDepth(c.depth);
        HDC screen = GetDC(nullptr);
        HBITMAP bm = Make(screen, Header(3, 2, 16), rows);
        ReleaseDC(nullptr, screen);
        ASSERT_NE(bm, nullptr);
        EXPECT_EQ(Pixels(bm), c.expect) << "depth " << c.depth;
        DeleteObject(bm);
    }
}

TEST_F(GdiBitmap, StoredInTheDisplaysFormatAndReadCorrectlyAfterADepthChange) {
    const std::uint32_t buffer[4] = {0x123456, 0xFFFFFF, 0x000000, 0x80FF08};
    struct Case {
        int depth, bitsPixel;
    };
    // Depth 15 reports 16 bits because that is its storage size, and depth 4 falls back to 32.
    for (Case c :
         {Case{8, 8}, Case{15, 16}, Case{16, 16}, Case{24, 24}, Case{32, 32}, Case{4, 32}}) {
        platform::display::SetDepth(c.depth);
        HDC screen = GetDC(nullptr);
        HBITMAP bm = Make(screen, Header(2, 2, 32), buffer);
        ReleaseDC(nullptr, screen);
        ASSERT_NE(bm, nullptr) << c.depth;
        BITMAP info;
        ASSERT_EQ(GetObject(bm, sizeof info, &info), int(sizeof info));
        EXPECT_EQ(info.bmBitsPixel, c.bitsPixel) << c.depth;
        auto before = Pixels(bm);
        // The new depth differs from the old one in each case, so there is a real change every
        // time. Loss from the conversion happened when the bitmap was made, which is why "before"
        // is the reference and not the buffer.
        platform::display::SetDepth(c.depth == 32 ? 16 : 32);
        EXPECT_EQ(Pixels(bm), before) << "depth " << c.depth << " bitmap after a change";
        DeleteObject(bm);
    }
}

TEST_F(GdiBitmap, BadHeadersAndArgumentsMakeNoBitmap) {
    const std::uint32_t px[4] = {};
    HDC screen = GetDC(nullptr);
    HDC stale = CreateCompatibleDC(screen);
    // Deleted on purpose: the dead handle is the argument of the "stale context" case.
    DeleteDC(stale);
    int before = GdiLiveTotal();
    // The defaults describe a valid call, so a row needs to name just what is wrong with it.
    struct Case {
        const char* what;
        BITMAPINFO bi;
        DWORD init = CBM_INIT;
        bool noBits = false;
        UINT usage = DIB_RGB_COLORS;
        HDC dc = nullptr;
        bool noInfo = false;
    };
    auto with = [](BITMAPINFO bi, auto f) {
        f(bi.bmiHeader);
        return bi;
    };
    // INT_MIN has no positive counterpart in an int, so it cannot simply be negated as a top-down
    // height. The "too large" image needs 2^15 * 2^15 * 4 = 2^32 bytes, which wraps to 0 in 32
    // bits. The pixel buffer holds four values, so these headers must be refused before any pixel
    // is read.
    std::vector<Case> cases = {
        {"zero width", Header(0, 2, 32)},
        {"negative width", Header(-2, 2, 32)},
        {"zero height", Header(2, 0, 32)},
        {"INT_MIN height", Header(2, INT_MIN, 32)},
        {"too large", Header(1 << 15, 1 << 15, 32)},
        {"8 bits without a colour table", Header(2, 2, 8)},
        {"bit fields", with(Header(2, 2, 32), [](BITMAPINFOHEADER& h) { h.biCompression = 3; })},
        {"two planes", with(Header(2, 2, 32), [](BITMAPINFOHEADER& h) { h.biPlanes = 2; })},
        {"short header", with(Header(2, 2, 32), [](BITMAPINFOHEADER& h) { h.biSize = 12; })},
        {"no bits", Header(2, 2, 32), CBM_INIT, true},
        {"palette indices", Header(2, 2, 32), CBM_INIT, false, 1},
        {"stale context", Header(2, 2, 32), CBM_INIT, false, DIB_RGB_COLORS, stale},
        {"no info", Header(2, 2, 32), CBM_INIT, false, DIB_RGB_COLORS, nullptr, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CreateDIBitmap(c.dc ? c.dc : screen, &c.bi.bmiHeader, c.init,
                                 c.noBits ? nullptr : px, c.noInfo ? nullptr : &c.bi, c.usage),
                  nullptr)
            << c.what;
    // The image described by info must match the bitmap asked for.
    BITMAPINFO small = Header(1, 1, 32), big = Header(2, 2, 32);
    EXPECT_EQ(CreateDIBitmap(screen, &big.bmiHeader, CBM_INIT, px, &small, DIB_RGB_COLORS),
              nullptr);
    EXPECT_EQ(CreateDIBitmap(screen, nullptr, CBM_INIT, px, &small, DIB_RGB_COLORS), nullptr);
    // Each refused call must also have released whatever it had begun to create.
    EXPECT_EQ(GdiLiveTotal(), before);

    // Without CBM_INIT only the size counts: a black bitmap.
    HBITMAP blank = CreateDIBitmap(screen, &big.bmiHeader, 0, nullptr, nullptr, 0);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(Pixels(blank), std::vector<std::uint32_t>(4, 0));
    DeleteObject(blank);
    ReleaseDC(nullptr, screen);
}

// Six levels a channel in steps of 51 give 216 colours, with blue changing fastest.
std::vector<std::uint32_t> CubeColours() {
    std::vector<std::uint32_t> v;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                v.push_back(Rgb(r * 51, g * 51, b * 51));
    return v;
}

TEST_F(GdiBitmap, AtEightBitsCubeColoursMatchExactlyThroughTheHalftonePalette) {
    platform::display::SetDepth(8);
    const auto cube = CubeColours();
    HDC screen = GetDC(nullptr);
    HPALETTE pal = CreateHalftonePalette(screen);
    // The palette has to be selected and realised before Make, since that is when colours are
    // matched. It is deselected and deleted before the pixels are read, so the bitmaps cannot
    // depend on it afterwards.
    HPALETTE old = SelectPalette(screen, pal, FALSE);
    EXPECT_GT(RealizePalette(screen), 0u);
    HBITMAP bm = Make(screen, Header(216, 1, 32), cube.data());
    // A colour off the cube goes to the nearest palette colour.
    const std::uint32_t off[2] = {Rgb(50, 100, 160), Rgb(130, 130, 130)};
    HBITMAP near = Make(screen, Header(2, 1, 32), off);
    SelectPalette(screen, old, TRUE);
    DeleteObject(pal);
    EXPECT_EQ(Pixels(bm), cube);
    EXPECT_EQ(Pixels(near), (std::vector<std::uint32_t>{Rgb(51, 102, 153), Rgb(128, 128, 128)}));
    DeleteObject(bm);
    DeleteObject(near);

    // Without a realised palette only the static colours are there.
    const std::uint32_t grey[2] = {Rgb(51, 51, 51), Rgb(204, 0, 0)};
    HBITMAP statics = Make(screen, Header(2, 1, 32), grey);
    EXPECT_EQ(Pixels(statics), (std::vector<std::uint32_t>{0, Rgb(255, 0, 0)}));
    DeleteObject(statics);
    ReleaseDC(nullptr, screen);
}

TEST_F(GdiBitmap, EightBitBitmapsKeepTheirColoursAcrossADepthChangeAndBlitConverted) {
    platform::display::SetDepth(8);
    HWND top = MakeTop(0, 0, 4, 2);
    HDC dc = GetDC(top);
    HPALETTE pal = CreateHalftonePalette(dc);
    HPALETTE old = SelectPalette(dc, pal, FALSE);
    RealizePalette(dc);
    // Both are cube colours, so they are exact at 8 bits and any later difference comes from the
    // depth change or the blit.
    const std::uint32_t px[2] = {Rgb(0, 153, 255), Rgb(102, 51, 0)};
    HBITMAP bm = Make(dc, Header(2, 1, 32), px);
    SelectPalette(dc, old, TRUE);
    DeleteObject(pal);
    ReleaseDC(top, dc);
    platform::display::SetDepth(16);
    EXPECT_EQ(Pixels(bm), (std::vector<std::uint32_t>{px[0], px[1]}));
    // Copied onto the 16-bit window it is converted to 5-6-5.
    dc = GetDC(top);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ prev = SelectObject(mem, bm);
    ASSERT_TRUE(BitBlt(dc, 0, 0, 2, 1, mem, 0, 0, SRCCOPY));
    SelectObject(mem, prev);
    DeleteDC(mem);
    ReleaseDC(top, dc);
    DeleteObject(bm);
    EXPECT_EQ(Shown(top, 0, 0), Rgb(0, (38u << 2) | 2, 255)); // 153 -> 6 bits 38 -> 154
    // Red 102 keeps 12 in five bits and shows as 99; green 51 keeps 12 in six bits and shows as
    // 48.
    EXPECT_EQ(Shown(top, 1, 0), Rgb(Expand5(12), (12u << 2) | 0, 0));
}

TEST_F(GdiBitmap, CompatibleBitmapsTakeTheFormatOfTheContext) {
    HDC screen = GetDC(nullptr);
    HBITMAP at32 = CreateCompatibleBitmap(screen, 2, 2);
    platform::display::SetDepth(16);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, at32);
    HBITMAP fromMem = CreateCompatibleBitmap(mem, 2, 2);
    // The screen context was obtained before the depth change, yet the new bitmap follows the
    // depth at the time of this call.
    HBITMAP fromScreen = CreateCompatibleBitmap(screen, 2, 2);
    BITMAP a, b;
    GetObject(fromMem, sizeof a, &a);
    GetObject(fromScreen, sizeof b, &b);
    EXPECT_EQ(a.bmBitsPixel, 32) << "like the bitmap selected into the memory context";
    EXPECT_EQ(b.bmBitsPixel, 16);
    SelectObject(mem, old);
    DeleteDC(mem);
    for (HBITMAP h : {at32, fromMem, fromScreen})
        DeleteObject(h);
    ReleaseDC(nullptr, screen);
}

} // namespace
