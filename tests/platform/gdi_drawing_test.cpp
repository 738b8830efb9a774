// Lines, fills, shapes under mix modes, clipping, block transfers, edges and
// painting, checked pixel by pixel.
#include "support/GdiTest.h"

#include <climits>
#include <set>

using namespace gdisupport;

namespace {

// Most tests draw on a small black MemCanvas and compare single pixels, or the whole canvas
// through Picture(0), where '.' is a black pixel and '#' any other. The window tests draw through
// GetDC or BeginPaint and read the result with Shown. A context carries its pen, brush, mix mode,
// position and clip from one call to the next, so the order of selections is part of each test.
// Objects a test made are deselected before they are deleted. R2_NOT is used often because a pixel
// drawn twice turns back and gives itself away.
class GdiDrawing : public GdiTest {};

constexpr std::uint32_t kWhite = 0xFFFFFF;

TEST_F(GdiDrawing, LineToLeavesOutItsEndPoint) {
    struct Case {
        POINT from, to;
        int pixels; // drawn, end point excluded
    };
    // The longer axis sets the number of pixels: (0, 7) to (7, 4) goes 7 across and 3 up, so 7 are
    // drawn. Several lines run in both directions, because the excluded end must follow the
    // direction and not the coordinates.
    const Case cases[] = {
        {{1, 1}, {6, 1}, 5}, {{6, 1}, {1, 1}, 5}, {{2, 0}, {2, 7}, 7}, {{0, 0}, {5, 5}, 5},
        {{5, 5}, {0, 0}, 5}, {{0, 7}, {7, 4}, 7}, {{3, 3}, {3, 3}, 0}, // zero length draws nothing
    };
    for (const Case& c : cases) {
        // A fresh black canvas for each line keeps the count free of earlier lines.
        MemCanvas canvas(8, 8);
        HPEN pen = CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
        HGDIOBJ old = SelectObject(canvas.dc, pen);
        POINT prev;
        MoveToEx(canvas.dc, c.from.x, c.from.y, &prev);
        ASSERT_TRUE(LineTo(canvas.dc, c.to.x, c.to.y));
        SelectObject(canvas.dc, old);
        DeleteObject(pen);
        int drawn = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                drawn += canvas.At(x, y) == kWhite;
        EXPECT_EQ(drawn, c.pixels)
            << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
        EXPECT_NE(canvas.At(c.to.x, c.to.y), kWhite) << "end point drawn";
        if (c.pixels) {
            EXPECT_EQ(canvas.At(c.from.x, c.from.y), kWhite) << "start point missing";
        }
    }
}

// LineTo leaves the position at its end point, so the next line starts on the pixel the last one
// omitted. The closed path thus inverts each of its 12 pixels once. A corner drawn by two lines
// would turn black again and show as a gap.
TEST_F(GdiDrawing, ConnectedLinesDrawTheirSharedCornerOnceUnderNot) {
    MemCanvas c(6, 6);
    SetROP2(c.dc, R2_NOT);
    MoveToEx(c.dc, 1, 1, nullptr);
    LineTo(c.dc, 4, 1);
    LineTo(c.dc, 4, 4);
    LineTo(c.dc, 1, 4);
    LineTo(c.dc, 1, 1);
    EXPECT_EQ(c.Picture(0), (std::vector<std::string>{"......", ".####.", ".#..#.", ".#..#.",
                                                      ".####.", "......"}));
}

TEST_F(GdiDrawing, WidePensAndNullPens) {
    MemCanvas c(7, 7);
    HPEN wide = CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(c.dc, wide);
    MoveToEx(c.dc, 1, 3, nullptr);
    // The path stops before x = 5, and growing x = 1..4 by one pixel on each side gives columns 0
    // to 5 and rows 2 to 4.
    LineTo(c.dc, 5, 3);
    // A square pen centred on each pixel of the path (x = 1..4).
    EXPECT_EQ(c.Picture(0), (std::vector<std::string>{".......", ".......", "######.", "######.",
                                                      "######.", ".......", "......."}));
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    MoveToEx(c.dc, 0, 0, nullptr);
    EXPECT_TRUE(LineTo(c.dc, 6, 0));
    EXPECT_EQ(c.At(0, 0), 0u);
    POINT pos;
    // MoveToEx hands back the previous position, which is how the test reads where LineTo ended.
    MoveToEx(c.dc, 0, 0, &pos);
    EXPECT_EQ(pos.x, 6) << "the position moves even with a null pen";
    SelectObject(c.dc, old);
    DeleteObject(wide);
}

TEST_F(GdiDrawing, HugeCoordinatesAreCutToWhatCanShow) {
    MemCanvas c(8, 8);
    HPEN white = CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
    HPEN wide = CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(c.dc, white);
    MoveToEx(c.dc, -2000000000, 2, nullptr);
    ASSERT_TRUE(LineTo(c.dc, 2000000000, 2)); // must not walk four billion pixels
    SelectObject(c.dc, wide);
    MoveToEx(c.dc, 6, 5, nullptr); // right to left, wide: x = 6..2 grown by one each side
    // The end point x = 1 is left out, but the wide pen at x = 2 still covers it, so columns 1 to
    // 7 are white.
    LineTo(c.dc, 1, 5);
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    // The width of this box does not fit in an int. Its outline lies far off the canvas and the
    // hollow brush fills nothing, so neither shape may leave a mark.
    Rectangle(c.dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    Ellipse(c.dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    RECT huge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    FillRect(c.dc, &huge, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    SelectObject(c.dc, old);
    DeleteObject(white);
    DeleteObject(wide);
    EXPECT_EQ(c.Picture(0),
              (std::vector<std::string>{"........", "........", "########", "........", ".#######",
                                        ".#######", ".#######", "........"}));
}

// The distance on each axis is 2^32 - 1, too large for an int. Both axes advance equally, so x
// equals y all along the line and the visible part is the main diagonal, whichever end is the
// start.
TEST_F(GdiDrawing, LinesAcrossTheWholeCoordinateRangeKeepTheirSlope) {
    // Both ends far outside, so the visible steps lie billions of steps in.
    const std::pair<POINT, POINT> cases[] = {
        {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}},
        {{INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}},
    };
    for (const auto& [from, to] : cases) {
        MemCanvas c(4, 4);
        HPEN white = CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
        HGDIOBJ old = SelectObject(c.dc, white);
        MoveToEx(c.dc, from.x, from.y, nullptr);
        EXPECT_TRUE(LineTo(c.dc, to.x, to.y));
        SelectObject(c.dc, old);
        DeleteObject(white);
        EXPECT_EQ(c.Picture(0), (std::vector<std::string>{"#...", ".#..", "..#.", "...#"}))
            << from.x << " -> " << to.x;
    }
}

TEST_F(GdiDrawing, FillRectExcludesRightAndBottom) {
    MemCanvas c(6, 6);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    // Columns 1 to 3 and rows 2 to 4 are filled, a block of 3 x 3.
    RECT r{1, 2, 4, 5};
    ASSERT_TRUE(FillRect(c.dc, &r, white));
    EXPECT_EQ(c.Picture(0), (std::vector<std::string>{"......", "......", ".###..", ".###..",
                                                      ".###..", "......"}));
    RECT inverted{4, 4, 2, 2};
    EXPECT_TRUE(FillRect(c.dc, &inverted, white)); // nothing to fill
    EXPECT_EQ(c.At(3, 3), kWhite);
    EXPECT_EQ(c.At(2, 1), 0u);
    // Deleted here so that the same handle can serve as the stale brush below.
    DeleteObject(white);

    // A system colour index + 1 in place of a brush; the hollow brush fills
    // nothing; a stale brush fails.
    RECT all{0, 0, 6, 6};
    // The index is raised by one so that colour 0 is not mistaken for a null brush.
    EXPECT_TRUE(FillRect(c.dc, &all, reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_BTNFACE + 1))));
    EXPECT_EQ(c.At(5, 5), 0xC0C0C0u);
    EXPECT_TRUE(FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))));
    EXPECT_EQ(c.At(5, 5), 0xC0C0C0u);
    EXPECT_FALSE(FillRect(c.dc, &all, white));
    EXPECT_FALSE(FillRect(c.dc, nullptr, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
}

TEST_F(GdiDrawing, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
    MemCanvas c(7, 6);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ oldPen = SelectObject(c.dc, pen), oldBrush = SelectObject(c.dc, brush);
    // The outline covers x = 1..5 and y = 1..4, which leaves x = 2..4 and y = 2..3 for the brush.
    ASSERT_TRUE(Rectangle(c.dc, 1, 1, 6, 5));
    EXPECT_EQ(c.At(1, 1), 0xFF0000u);
    EXPECT_EQ(c.At(5, 4), 0xFF0000u);
    EXPECT_EQ(c.At(6, 5), 0u) << "right and bottom are excluded";
    EXPECT_EQ(c.At(2, 2), 0x0000FFu);
    EXPECT_EQ(c.At(4, 3), 0x0000FFu);
    // Without a pen the filled area is one pixel smaller each way.
    RECT all{0, 0, 7, 6};
    // Cleared to black first, or the old outline would still show in the picture.
    FillSolidRect(c.dc, &all, 0);
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    // With the null pen the fill covers x = 1..4 and y = 1..3: the last column and row inside the
    // box stay empty.
    Rectangle(c.dc, 1, 1, 6, 5);
    EXPECT_EQ(c.Picture(0), (std::vector<std::string>{".......", ".####..", ".####..", ".####..",
                                                      ".......", "......."}));
    SelectObject(c.dc, oldPen);
    SelectObject(c.dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST_F(GdiDrawing, TheRingMarkerStaysInsideItsBoxAndIsSymmetric) {
    MemCanvas c(32, 32);
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    // Inverting black gives white, and a ring pixel visited twice would go black again, so the
    // checks below also catch double drawing where arcs meet.
    SetROP2(c.dc, R2_NOT);
    ASSERT_TRUE(Ellipse(c.dc, 8, 8, 24, 24)); // 16 pixels across
    auto pic = c.Picture(0);
    int minX = 99, maxX = -1, minY = 99, maxY = -1;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (pic[y][x] == '#') {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
                // The box covers 8 to 23, so the mirror of x is 31 - x: 8 pairs with 23, and 15
                // with 16.
                EXPECT_EQ(pic[y][8 + 23 - x], '#') << "mirror left-right at " << x << "," << y;
                EXPECT_EQ(pic[8 + 23 - y][x], '#') << "mirror top-bottom at " << x << "," << y;
            }
    EXPECT_EQ(minX, 8);
    EXPECT_EQ(maxX, 23);
    EXPECT_EQ(minY, 8);
    EXPECT_EQ(maxY, 23);
    EXPECT_EQ(pic[16][16], '.') << "a hollow ring";
    EXPECT_EQ(pic[8][8], '.') << "corners are outside the ellipse";
    // The ring is one pixel thick: every row crosses it at most twice.
    for (int y = 9; y < 23; ++y) {
        int runs = 0;
        // Counts steps from '.' to '#', so a run is counted once whatever its length. Starting at
        // x = 1 makes the look at x - 1 valid.
        for (int x = 1; x < 32; ++x)
            runs += pic[y][x] == '#' && pic[y][x - 1] == '.';
        EXPECT_EQ(runs, 2) << "row " << y;
    }
}

TEST_F(GdiDrawing, NotDrawnTwiceRestoresEveryPixel) {
    // A patterned background, shapes overlapping each other and the edges.
    MemCanvas c(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            SetPixel(c.dc, x, y, RGB(x * 6, y * 8, (x * y) & 255));
    HBITMAP before = CreateCompatibleBitmap(c.dc, 40, 30);
    HDC copy = CreateCompatibleDC(c.dc);
    HGDIOBJ old = SelectObject(copy, before);
    BitBlt(copy, 0, 0, 40, 30, c.dc, 0, 0, SRCCOPY);
    // Deselected and its context deleted before the pixels are read as the reference.
    SelectObject(copy, old);
    DeleteDC(copy);
    auto original = Pixels(before);
    DeleteObject(before);

    HPEN wide = CreatePen(PS_SOLID, 3, RGB(9, 9, 9));
    SetROP2(c.dc, R2_NOT);
    // Inverting is its own opposite, so overlaps within a pass do no harm as long as each shape
    // covers exactly the same pixels in both passes. A shape whose coverage changed between the
    // passes would leave a trace.
    for (int pass = 0; pass < 2; ++pass) {
        HGDIOBJ oldBrush = SelectObject(c.dc, GetStockObject(NULL_BRUSH));
        Ellipse(c.dc, -3, 4, 13, 20); // crosses the left edge
        Ellipse(c.dc, 30, 20, 46, 36);
        // The brush's colour does not matter under R2_NOT; what counts is that it is not hollow,
        // so the interior is inverted as well.
        SelectObject(c.dc, GetStockObject(GRAY_BRUSH)); // interior too
        Ellipse(c.dc, 10, 5, 31, 18);
        Rectangle(c.dc, 5, 5, 20, 25);
        HGDIOBJ oldPen = SelectObject(c.dc, wide);
        Rectangle(c.dc, 22, 2, 35, 12);
        Ellipse(c.dc, 2, 2, 9, 9);
        MoveToEx(c.dc, 0, 29, nullptr);
        LineTo(c.dc, 39, 0);
        SelectObject(c.dc, oldPen);
        MoveToEx(c.dc, 0, 0, nullptr);
        LineTo(c.dc, 39, 29);
        LineTo(c.dc, 0, 15);
        // Pen and brush are put back at the end of the pass, so the second one starts from the
        // same selections as the first.
        SelectObject(c.dc, oldBrush);
        if (pass == 0) {
            // Without this check, shapes that drew nothing at all would pass the final comparison
            // too.
            EXPECT_NE(Pixels(c.bitmap), original) << "the first pass changes pixels";
        }
    }
    DeleteObject(wide);
    auto after = Pixels(c.bitmap);
    EXPECT_EQ(after, original);
}

TEST_F(GdiDrawing, NotInvertsTheStoredPixelAtEveryDepth) {
    for (int depth : {8, 15, 16, 24, 32}) {
        platform::display::SetDepth(depth);
        // The canvas is made after the depth is set, so that it gets that depth's format. At 8
        // bits white is index 255, whose inverse is index 0, black.
        MemCanvas c(2, 1, RGB(255, 255, 255));
        SetROP2(c.dc, R2_NOT);
        MoveToEx(c.dc, 0, 0, nullptr);
        // The line covers (0, 0) alone; its end point stays white and serves as the comparison.
        LineTo(c.dc, 1, 0);
        EXPECT_EQ(c.At(0, 0), 0u) << depth; // white inverts to black (static colours at 8)
        EXPECT_EQ(c.At(1, 0), kWhite) << depth;
    }
}

TEST_F(GdiDrawing, ClipRegionsLimitEveryDrawingCall) {
    MemCanvas c(8, 8);
    HRGN rgn = CreateRectRgn(2, 2, 6, 6);
    SelectClipRgn(c.dc, rgn);
    // The clip must outlast the region it was set from, so the region is deleted before anything
    // is drawn.
    DeleteObject(rgn);
    RECT all{0, 0, 8, 8};
    FillSolidRect(c.dc, &all, RGB(255, 255, 255));
    const std::vector<std::string> square{"........", "........", "..####..", "..####..",
                                          "..####..", "..####..", "........", "........"};
    SetROP2(c.dc, R2_NOT);
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    // This outline and the line along row 7 lie wholly outside the clip. The smaller rectangle
    // lies inside it and is drawn twice, so its inversions cancel and the white square is left.
    Rectangle(c.dc, 0, 0, 8, 8);
    Rectangle(c.dc, 2, 2, 6, 6);
    Rectangle(c.dc, 2, 2, 6, 6);
    MoveToEx(c.dc, 0, 7, nullptr);
    LineTo(c.dc, 8, 7);
    EXPECT_EQ(SetPixel(c.dc, 0, 0, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(c.dc, 0, 0), CLR_INVALID);
    SelectClipRgn(c.dc, nullptr);
    EXPECT_EQ(c.Picture(0), square) << "nothing outside the clip changed";
}

TEST_F(GdiDrawing, EdgesUseTheClassicColoursAndCorners) {
    const std::uint32_t hi = 0xFFFFFF, light = 0xDFDFDF, shadow = 0x808080, dark = 0,
                        face = 0xC0C0C0;
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(COLOR_3DLIGHT), RGB(223, 223, 223));
    struct Case {
        UINT edge;
        std::uint32_t outerTL, outerBR, innerTL, innerBR;
    };
    for (Case k :
         {Case{EDGE_SUNKEN, shadow, hi, dark, light}, Case{EDGE_RAISED, light, dark, hi, shadow}}) {
        MemCanvas c(6, 6, RGB(192, 192, 192));
        RECT r{0, 0, 6, 6};
        // BF_ADJUST moves the rectangle in by the two pixels the edge takes on each side, from
        // 0..6 to 2..4.
        ASSERT_TRUE(DrawEdge(c.dc, &r, k.edge, BF_RECT | BF_ADJUST));
        EXPECT_EQ(r.left, 2);
        EXPECT_EQ(r.top, 2);
        EXPECT_EQ(r.right, 4);
        EXPECT_EQ(r.bottom, 4);
        EXPECT_EQ(c.At(0, 0), k.outerTL) << k.edge;
        EXPECT_EQ(c.At(4, 0), k.outerTL) << k.edge;
        // The bottom-right colour owns the two shared corners, so the top-left colour ends one
        // pixel earlier, at (4, 0). The inner ring follows the same rule at (4, 1) and (1, 4).
        EXPECT_EQ(c.At(5, 0), k.outerBR) << k.edge << " top-right corner";
        EXPECT_EQ(c.At(0, 5), k.outerBR) << k.edge << " bottom-left corner";
        EXPECT_EQ(c.At(5, 5), k.outerBR) << k.edge;
        EXPECT_EQ(c.At(1, 1), k.innerTL) << k.edge;
        EXPECT_EQ(c.At(4, 1), k.innerBR) << k.edge;
        EXPECT_EQ(c.At(1, 4), k.innerBR) << k.edge;
        EXPECT_EQ(c.At(4, 4), k.innerBR) << k.edge;
        EXPECT_EQ(c.At(2, 2), face) << "inside untouched";
    }
    MemCanvas c(4, 4);
    RECT r{0, 0, 4, 4};
    EXPECT_TRUE(DrawEdge(c.dc, &r, EDGE_SUNKEN, BF_RECT)); // no BF_ADJUST: r unchanged
    EXPECT_EQ(r.right, 4);
    EXPECT_FALSE(DrawEdge(c.dc, nullptr, EDGE_SUNKEN, BF_RECT));
}

TEST_F(GdiDrawing, BitBltCopiesBetweenContextsAndCutsAtBothEdges) {
    MemCanvas src(4, 4), dst(6, 6);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            SetPixel(src.dc, x, y, RGB(x * 60, y * 60, 7));
    // Asks for more than the source has and runs off the destination.
    ASSERT_TRUE(BitBlt(dst.dc, 3, 3, 10, 10, src.dc, 1, 1, SRCCOPY));
    EXPECT_EQ(dst.At(3, 3), (60u << 16) | (60u << 8) | 7);
    EXPECT_EQ(dst.At(5, 5), (180u << 16) | (180u << 8) | 7);
    EXPECT_EQ(dst.At(2, 2), 0u);
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 0x00EE0086)) << "only SRCCOPY";
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));

    // Overlapping copy inside one bitmap moves the original pixels.
    ASSERT_TRUE(BitBlt(src.dc, 1, 0, 3, 4, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(src.At(1, 2), (0u << 16) | (120u << 8) | 7);
    EXPECT_EQ(src.At(3, 2), (120u << 16) | (120u << 8) | 7);
}

TEST_F(GdiDrawing, DrawStateCopiesABitmap) {
    MemCanvas c(5, 5);
    HBITMAP bm;
    {
        MemCanvas pic(3, 2, RGB(10, 20, 30));
        // The picture is copied to a bitmap of its own, because bm has to outlast the canvas,
        // which ends with this block. It is deselected again before its context is deleted.
        bm = CreateCompatibleBitmap(pic.dc, 3, 2);
        HDC mem = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(mem, bm);
        BitBlt(mem, 0, 0, 3, 2, pic.dc, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    // The width and height of 0 stand for the bitmap's own size, so its 3 x 2 pixels land at (1,
    // 1).
    ASSERT_TRUE(
        DrawState(c.dc, nullptr, nullptr, LPARAM(bm), 0, 1, 1, 0, 0, DST_BITMAP | DSS_NORMAL));
    EXPECT_EQ(c.Picture(0),
              (std::vector<std::string>{".....", ".###.", ".###.", ".....", "....."}));
    EXPECT_FALSE(DrawState(c.dc, nullptr, nullptr, LPARAM(bm), 0, 0, 0, 0, 0,
                           DST_BITMAP | DSS_DISABLED)); // bitmaps in the normal state only
    DeleteObject(bm);
    EXPECT_FALSE(DrawState(c.dc, nullptr, nullptr, LPARAM(bm), 0, 0, 0, 0, 0, DST_BITMAP));
}

TEST_F(GdiDrawing, WindowContextsDrawAtTheClientOriginClippedToTheClientArea) {
    HWND top = MakeTop(100, 100, 40, 30);
    HWND child = MakeChild(top, 10, 5, 8, 6);
    HDC dc = GetDC(child);
    // Larger than the child on every side, so the clip must do the cutting. The child covers x =
    // 10..17 and y = 5..10 of the top-level window, which makes (17, 10) its last pixel and (18,
    // 10) the first beyond.
    RECT big{-5, -5, 50, 50};
    ASSERT_TRUE(FillSolidRect(dc, &big, RGB(255, 0, 0)));
    SetPixel(dc, 0, 0, RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 255, 0));
    ReleaseDC(child, dc);
    EXPECT_EQ(Shown(top, 10, 5), 0x00FF00u);
    EXPECT_EQ(Shown(top, 17, 10), 0xFF0000u);
    EXPECT_EQ(Shown(top, 18, 10), 0u) << "nothing beyond the child";
    EXPECT_EQ(Shown(top, 9, 5), 0u);
    EXPECT_EQ(Shown(child, 7, 5), 0xFF0000u);

    ShowWindow(child, SW_HIDE);
    dc = GetDC(child);
    RECT r{0, 0, 8, 6};
    // Blue over the earlier red: had the hidden child drawn, (12, 7) would have changed.
    FillSolidRect(dc, &r, RGB(0, 0, 255));
    ReleaseDC(child, dc);
    EXPECT_EQ(Shown(top, 12, 7), 0xFF0000u) << "a hidden window draws nothing";
}

// The dots follow the logical coordinates (a child at an odd offset), only
// the outline's visible part is inverted, and a second call restores it.
TEST_F(GdiDrawing, FocusRectanglesDotTheOutlineInLogicalCoordinates) {
    HWND top = MakeTop(100, 100, 40, 30);
    HWND child = MakeChild(top, 10, 5, 8, 6);
    HDC dc = GetDC(child);
    // The three boxes are the whole client area, one that leaves it at the left and bottom, and a
    // single pixel. That last one, (2, 2), has an even sum and so must show a dot.
    for (const RECT& r : {RECT{0, 0, 8, 6}, RECT{-3, 1, 5, 9}, RECT{2, 2, 3, 3}}) {
        ASSERT_TRUE(DrawFocusRect(dc, &r));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool outline = x >= r.left && x < r.right && y >= r.top && y < r.bottom &&
                                     (x == r.left || x == r.right - 1 || y == r.top ||
                                      y == r.bottom - 1);
                // The child's offset, 10 + 5, is odd, so dots placed by the top-level window's
                // coordinates would fall on exactly the other pixels.
                EXPECT_EQ(Shown(child, x, y), outline && (x + y) % 2 == 0 ? 0xFFFFFFu : 0u)
                    << r.left << "," << r.top << " at " << x << "," << y;
            }
        EXPECT_EQ(Shown(top, 9, 5), 0u) << "nothing beyond the child";
        ASSERT_TRUE(DrawFocusRect(dc, &r));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(Shown(child, x, y), 0u);
    }
    EXPECT_FALSE(DrawFocusRect(dc, nullptr));
    ReleaseDC(child, dc);
    RECT r{0, 0, 4, 4};
    EXPECT_FALSE(DrawFocusRect(dc, &r)) << "a released context";
}

TEST_F(GdiDrawing, BeginPaintErasesClipsToTheUpdateRegionAndValidates) {
    HWND top = MakeTop(0, 0, 20, 20, /*background=*/true);
    RECT seen{};
    // Neither TRUE nor FALSE, so a handler that did not run cannot pass the check on fErase.
    BOOL fErase = -1;
    On(top, WM_PAINT, [&](HWND h, UINT, WPARAM, LPARAM) -> LRESULT {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        seen = ps.rcPaint;
        fErase = ps.fErase;
        RECT all{0, 0, 20, 20};
        FillSolidRect(dc, &all, RGB(0, 0, 255));
        EndPaint(h, &ps);
        return 0;
    });
    platform::PumpUntilIdle(2000);
    EXPECT_EQ(Shown(top, 5, 5), 0x0000FFu);
    EXPECT_EQ(fErase, FALSE) << "DefWindowProc erased with the class brush";

    RECT part{2, 3, 6, 8};
    InvalidateRect(top, &part, FALSE);
    HDC dc = GetDC(top);
    RECT all{0, 0, 20, 20};
    // GetDC is not limited to the update region, so this blackens the whole window while the small
    // part stays invalid. Blue seen afterwards can only come from the paint that follows.
    FillSolidRect(dc, &all, RGB(0, 0, 0));
    ReleaseDC(top, dc);
    platform::PumpUntilIdle(2000);
    EXPECT_EQ(seen.left, 2);
    EXPECT_EQ(seen.bottom, 8);
    EXPECT_EQ(Shown(top, 2, 3), 0x0000FFu);
    EXPECT_EQ(Shown(top, 5, 7), 0x0000FFu);
    // The region covers x = 2..5 and y = 3..7. The handler still fills the full 20 x 20, so the
    // black at (6, 7) is due to the clip of BeginPaint.
    EXPECT_EQ(Shown(top, 6, 7), 0u) << "painting stays inside the update region";
    EXPECT_EQ(Shown(top, 1, 3), 0u);

    // A handler that answers WM_ERASEBKGND with 0 leaves fErase set.
    On(top, WM_ERASEBKGND, [](HWND, UINT, WPARAM wParam, LPARAM) -> LRESULT {
        EXPECT_NE(WindowFromDC(reinterpret_cast<HDC>(wParam)), nullptr);
        return 0;
    });
    int erases = Count(top, WM_ERASEBKGND);
    // TRUE asks for erasing, unlike the partial invalidation above. The count taken just before
    // shows that the handler is asked once and not again after its refusal.
    InvalidateRect(top, nullptr, TRUE);
    platform::PumpUntilIdle(2000);
    EXPECT_EQ(fErase, TRUE);
    EXPECT_EQ(Count(top, WM_ERASEBKGND), erases + 1);
}

} // namespace
