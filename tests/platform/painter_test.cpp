// The classic painter, checked pixel by pixel on small memory bitmaps.
#include "platform/controls/ClassicPainter.h"
#include "support/GdiTest.h"

#include <climits>
#include <set>

using namespace gdisupport;
using platform::controls::ClassicPainter;
using platform::controls::PaintState;
using platform::controls::ThumbShape;

namespace {

// The fixture adds nothing to GdiTest; it gives the tests below their suite name. Each test paints
// on a MemCanvas of its own and reads the pixels back with At.
class Painter : public GdiTest {};

// A system colour as MemCanvas::At reports it (0x00RRGGBB).
std::uint32_t Sys(int index) {
    // A COLORREF keeps red in its low byte, while At reports blue there, so the two ends have to
    // be swapped before comparing. RGB(0, 0, 255) is 0x00FF0000 as a COLORREF and comes out as
    // 0x0000FF.
    COLORREF c = GetSysColor(index);
    return std::uint32_t(GetRValue(c)) << 16 | std::uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

// Not a system colour, so untouched pixels are told apart (also at 8 bits,
// where it is one of the static colours).
constexpr COLORREF kBackground = RGB(0, 0, 255);
// The same blue as kBackground in the byte order of At. The two constants must change together, or
// every check for an unpainted pixel goes wrong.
constexpr std::uint32_t kBg = 0x0000FF;

// Pins which colour wins where the two lines of a ring meet. The canvas is exactly as large as the
// bevel, so column 9 and row 7 are its last column and row.
TEST_F(Painter, BevelCornersBelongToTheirRings) {
    struct Case {
        bool raised;
        std::uint32_t outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;
    };
    // Sinking a bevel is more than swapping light and dark: the outer ring takes the shadow and
    // highlight colours, the inner one the dark shadow and the 3D light. The expected values are
    // read from the system, so the test holds for any colour scheme.
    const Case cases[] = {
        {true, Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DLIGHT),
         Sys(COLOR_BTNSHADOW)},
        {false, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_3DDKSHADOW),
         Sys(COLOR_3DLIGHT)},
    };
    for (const Case& c : cases) {
        MemCanvas m(10, 8, kBackground);
        if (c.raised)
            ClassicPainter::RaisedBevel(m.dc, RECT{0, 0, 10, 8});
        else
            ClassicPainter::SunkenBevel(m.dc, RECT{0, 0, 10, 8});
        // The bottom-right colour owns the top-right and bottom-left corners.
        EXPECT_EQ(m.At(0, 0), c.outerTopLeft);
        // Together with the next check this fixes the length of the top line: it covers columns 0
        // to 8 and leaves column 9 to the right edge.
        EXPECT_EQ(m.At(8, 0), c.outerTopLeft);
        EXPECT_EQ(m.At(9, 0), c.outerBottomRight);
        EXPECT_EQ(m.At(0, 7), c.outerBottomRight);
        EXPECT_EQ(m.At(9, 7), c.outerBottomRight);
        // The inner ring runs from (1, 1) to (8, 6) and follows the same corner rule one pixel
        // further in.
        EXPECT_EQ(m.At(1, 1), c.innerTopLeft);
        EXPECT_EQ(m.At(8, 1), c.innerBottomRight);
        EXPECT_EQ(m.At(1, 6), c.innerBottomRight);
        EXPECT_EQ(m.At(8, 6), c.innerBottomRight);
        // (2, 2) and (7, 5) are opposite corners of the 6 x 4 area within both rings, so a third
        // ring or a fill would show here.
        EXPECT_EQ(m.At(2, 2), kBg) << "the inside is not painted";
        EXPECT_EQ(m.At(7, 5), kBg);
    }
}

// The focus rectangle is removed by drawing it a second time, so the first call must change
// exactly the dotted outline and the second must undo it, whatever colours lie beneath. The call
// must also leave the context's pen, brush, drawing mode and position as it found them.
TEST_F(Painter, FocusRectangleDrawnTwiceRestoresEveryPixelAtEveryDepth) {
    // An ordinary rectangle, then one row, one column, one pixel and an empty one. In the thin
    // ones opposite edges fall on the same pixels; inverting such a pixel once per edge would
    // cancel the dot, and the first comparison below would fail.
    const RECT rects[] = {{2, 3, 17, 11}, {1, 5, 12, 6}, {4, 1, 5, 9}, {6, 6, 7, 7}, {0, 0, 0, 5}};
    for (int depth : {32, 16, 8}) {
        platform::display::SetDepth(depth);
        MemCanvas m(20, 14);
        for (int y = 0; y < 14; ++y) // a picture of many colours
            for (int x = 0; x < 20; ++x)
                SetPixel(m.dc, x, y, RGB(x * 13, y * 19, (x * y) % 256));
        // The reference is read back from the canvas instead of being computed, because at 16 and
        // 8 bits the stored colours differ from those passed to SetPixel.
        std::vector<std::uint32_t> before;
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 20; ++x)
                before.push_back(m.At(x, y));
        for (const RECT& r : rects) {
            HPEN pen = CreatePen(PS_NULL, 0, 0); // the painter must not rely on the pen
            HGDIOBJ oldPen = SelectObject(m.dc, pen);
            HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
            HGDIOBJ oldBrush = SelectObject(m.dc, brush);
            // Drawing mode and current position get known values here so that the checks after the
            // second call can tell whether they were restored.
            SetROP2(m.dc, R2_COPYPEN);
            MoveToEx(m.dc, 3, 4, nullptr);

            ClassicPainter::FocusRect(m.dc, r);
            for (int y = 0; y < 14; ++y)
                for (int x = 0; x < 20; ++x) {
                    // Right and bottom are exclusive, so the last outlined column is right - 1.
                    // For {0, 0, 0, 5} no x satisfies the range and no pixel may change.
                    bool outline =
                        x >= r.left && x < r.right && y >= r.top && y < r.bottom &&
                        (x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1);
                    // The dot pattern is tied to the canvas, not to the rectangle's corner. For
                    // {2, 3, 17, 11} the corner (2, 3) has the odd sum 5 and stays as it was,
                    // while (3, 3) with sum 6 is a dot.
                    bool dot = outline && (x + y) % 2 == 0;
                    // Tests that a pixel changed, not what it became, since the inverted colour
                    // depends on the depth.
                    EXPECT_EQ(m.At(x, y) != before[std::size_t(y * 20 + x)], dot)
                        << "depth " << depth << " rect " << r.left << "," << r.top << " at " << x
                        << "," << y;
                }
            // The second call has to run in the same state as the first, with the null pen and the
            // odd brush still selected.
            ClassicPainter::FocusRect(m.dc, r);
            for (int y = 0; y < 14; ++y)
                for (int x = 0; x < 20; ++x)
                    ASSERT_EQ(m.At(x, y), before[std::size_t(y * 20 + x)])
                        << "depth " << depth << " at " << x << "," << y;

            // MoveToEx hands back the previous position, which is the way to read it here; the
            // target (0, 0) does not matter.
            POINT pos;
            MoveToEx(m.dc, 0, 0, &pos);
            EXPECT_EQ(pos.x, 3);
            EXPECT_EQ(pos.y, 4);
            EXPECT_EQ(GetROP2(m.dc), R2_COPYPEN);
            // SelectObject returns the object it replaces, so this line both checks the pen and
            // puts the old one back. Both objects must be out of the context before they are
            // deleted below.
            EXPECT_EQ(SelectObject(m.dc, oldPen), pen) << "the context's pen was changed";
            EXPECT_EQ(SelectObject(m.dc, oldBrush), brush) << "the context's brush was changed";
            DeleteObject(pen);
            DeleteObject(brush);
        }
    }
}

// Checks the outermost three pixels on the diagonal, which identify the rings, and the rectangle
// returned for the button's content.
TEST_F(Painter, PushButtonFramesAndPressedLook) {
    struct Case {
        const char* name;
        PaintState state;
        std::uint32_t corner, second, third; // (0,0), (1,1), (2,2)
        RECT content;
    };
    // The pressed state is also the default one, so it shows how the black frame combines with the
    // pressed look.
    PaintState plain, def, pressed;
    def.isDefault = true;
    pressed.pressed = true;
    pressed.isDefault = true;
    // On a 20 x 12 button the plain bevel takes two pixels per side, giving {2, 2, 18, 10}. The
    // default frame takes one more, giving {3, 3, 17, 9}. Pressed, the content keeps the plain
    // size of 16 x 8 and moves one pixel right and down, giving {3, 3, 19, 11}.
    const Case cases[] = {
        {"plain",
         plain,
         Sys(COLOR_BTNHIGHLIGHT),
         Sys(COLOR_3DLIGHT),
         Sys(COLOR_BTNFACE),
         {2, 2, 18, 10}},
        {"default", def, 0x000000, Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_3DLIGHT), {3, 3, 17, 9}},
        {"pressed", pressed, 0x000000, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNFACE), {3, 3, 19, 11}},
    };
    for (const Case& c : cases) {
        MemCanvas m(20, 12, kBackground);
        RECT content = ClassicPainter::PushButton(m.dc, RECT{0, 0, 20, 12}, c.state);
        EXPECT_EQ(m.At(0, 0), c.corner) << c.name;
        EXPECT_EQ(m.At(1, 1), c.second) << c.name;
        EXPECT_EQ(m.At(2, 2), c.third) << c.name;
        EXPECT_EQ(content.left, c.content.left) << c.name;
        EXPECT_EQ(content.top, c.content.top) << c.name;
        EXPECT_EQ(content.right, c.content.right) << c.name;
        EXPECT_EQ(content.bottom, c.content.bottom) << c.name;
        // The default frame is a closed ring in the frame colour.
        if (c.state.isDefault)
            for (int x = 0; x < 20; ++x) {
                EXPECT_EQ(m.At(x, 0), 0u) << c.name;
                EXPECT_EQ(m.At(x, 11), 0u) << c.name;
            }
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_NE(m.At(x, y), kBg) << c.name << ": the whole rectangle is painted";
    }
}

// The glyph as a grid of colours, for symmetry checks.
std::vector<std::vector<std::uint32_t>> Glyph(bool radio, const PaintState& s) {
    // The canvas has the size of the glyph, which is drawn at the origin, so canvas and glyph
    // coordinates agree.
    MemCanvas m(13, 13, kBackground);
    if (radio)
        ClassicPainter::RadioButton(m.dc, 0, 0, s);
    else
        ClassicPainter::CheckBox(m.dc, 0, 0, s);
    // Rows come first: g[y][x]. A later g[6][3] is therefore column 3 of the middle row.
    std::vector<std::vector<std::uint32_t>> g(13, std::vector<std::uint32_t>(13));
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x)
            g[std::size_t(y)][std::size_t(x)] = m.At(x, y);
    return g;
}

TEST_F(Painter, RadioGlyphIsSymmetricInEveryStateAndDepth) {
    // The low three bits choose the state and bit 3 the depth. For example 11 = 8 + 2 + 1 is a
    // checked, disabled button at 8 bits.
    for (int bits = 0; bits < 16; ++bits) {
        // The depth has to be set before Glyph creates its canvas.
        platform::display::SetDepth(bits & 8 ? 8 : 32);
        PaintState s;
        s.checked = bits & 1;
        s.disabled = bits & 2;
        s.pressed = bits & 4;
        auto g = Glyph(true, s);
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 13; ++x) {
                // Takes the column first and swaps the pair for the row-first grid, so that the
                // symmetry checks read as coordinates.
                auto at = [&](int px, int py) { return g[std::size_t(py)][std::size_t(px)]; };
                // The outline is a circle: mirrored left-right and top-bottom
                // it covers the same pixels.
                EXPECT_EQ(at(x, y) == kBg, at(12 - x, y) == kBg) << bits << ": " << x << "," << y;
                EXPECT_EQ(at(x, y) == kBg, at(x, 12 - y) == kBg) << bits << ": " << x << "," << y;
                // Light from the upper left: the colours mirror about the
                // main diagonal.
                EXPECT_EQ(at(x, y), at(y, x)) << bits << ": " << x << "," << y;
            }
        // Disabled and pressed both turn the inside to the button face, but the mark's colour
        // depends on disabled alone.
        std::uint32_t inside = s.disabled || s.pressed ? Sys(COLOR_BTNFACE) : Sys(COLOR_WINDOW);
        std::uint32_t mark = s.disabled ? Sys(COLOR_GRAYTEXT) : Sys(COLOR_WINDOWTEXT);
        EXPECT_EQ(g[6][6], s.checked ? mark : inside) << bits;
        // Column 3 of the middle row lies inside the ring but beside the mark, so it keeps the
        // inside colour even when the button is checked.
        EXPECT_EQ(g[6][3], inside) << bits;
        EXPECT_EQ(g[0][0], kBg) << bits << ": the corners stay transparent";
        // The ring looks sunken: shadow at the top centre, highlight at the bottom centre.
        EXPECT_EQ(g[0][6], Sys(COLOR_BTNSHADOW)) << bits;
        EXPECT_EQ(g[12][6], Sys(COLOR_BTNHIGHLIGHT)) << bits;
    }
}

// Compares an unchecked, a checked and a checked but disabled box pixel by pixel, so the shape of
// the mark need not be written down here.
TEST_F(Painter, CheckMarkOnlyWhenCheckedAndGreyWhenDisabled) {
    PaintState off, on, greyed;
    on.checked = true;
    greyed.checked = greyed.disabled = true;
    auto a = Glyph(false, off), b = Glyph(false, on), c = Glyph(false, greyed);
    int marked = 0;
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x) {
            std::uint32_t pa = a[std::size_t(y)][std::size_t(x)];
            std::uint32_t pb = b[std::size_t(y)][std::size_t(x)];
            std::uint32_t pc = c[std::size_t(y)][std::size_t(x)];
            // The border is two pixels wide, which leaves columns and rows 2 to 10 of the 13 as
            // the inside.
            bool inside = x >= 2 && x <= 10 && y >= 2 && y <= 10;
            if (!inside) {
                EXPECT_EQ(pa, pb) << "the box does not depend on the check";
                continue;
            }
            EXPECT_EQ(pa, Sys(COLOR_WINDOW));
            // A pixel that differs between the unchecked and the checked box belongs to the mark.
            // The disabled box must be grey at the same place and show the button face where there
            // is no mark.
            if (pb != pa) {
                ++marked;
                EXPECT_EQ(pb, Sys(COLOR_WINDOWTEXT));
                EXPECT_EQ(pc, Sys(COLOR_GRAYTEXT));
            } else {
                EXPECT_EQ(pc, Sys(COLOR_BTNFACE));
            }
        }
    // Without this a box that ignored the checked flag would pass, since the loop would then find
    // no mark to examine.
    EXPECT_GT(marked, 10);
}

TEST_F(Painter, OnlySystemColoursAreUsed) {
    std::set<std::uint32_t> system;
    for (int i = 0; i < 25; ++i)
        system.insert(Sys(i));
    MemCanvas m(120, 60, kBackground);
    // Six bits give every combination of the six flags, so the order of PaintState's fields does
    // not matter to the loop. A further flag would need another bit and 128 rounds.
    for (int bits = 0; bits < 64; ++bits) {
        PaintState s{bool(bits & 1), bool(bits & 2),  bool(bits & 4),
                     bool(bits & 8), bool(bits & 16), bool(bits & 32)};
        ClassicPainter::PushButton(m.dc, RECT{0, 0, 30, 20}, s);
        ClassicPainter::CheckBox(m.dc, 32, 0, s);
        ClassicPainter::RadioButton(m.dc, 46, 0, s);
        ClassicPainter::DropButton(m.dc, RECT{60, 0, 76, 20}, s);
        ClassicPainter::TrackbarThumb(m.dc, RECT{78, 0, 99, 11}, ThumbShape::PointingRight, s);
        ClassicPainter::TrackbarThumb(m.dc, RECT{78, 12, 99, 23}, ThumbShape::PointingLeft, s);
        ClassicPainter::TrackbarThumb(m.dc, RECT{100, 0, 111, 21}, ThumbShape::Rectangle, s);
        // The pane comes before the tab because a selected tab paints over part of the pane's top
        // edge.
        ClassicPainter::TabPane(m.dc, RECT{0, 40, 60, 58});
        ClassicPainter::Tab(m.dc, RECT{4, 26, 28, 40}, s);
        ClassicPainter::GroupFrame(m.dc, RECT{62, 30, 118, 58}, 70, 90);
        ClassicPainter::TrackbarChannel(m.dc, RECT{112, 24, 116, 58});
        ClassicPainter::TrackbarTick(m.dc, RECT{117, 30, 120, 31});
        ClassicPainter::RaisedBevel(m.dc, RECT{30, 22, 40, 30});
        ClassicPainter::SunkenBevel(m.dc, RECT{42, 22, 52, 30});
    }
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x) {
            std::uint32_t p = m.At(x, y);
            // The canvas has gaps between the controls, so the background colour is accepted as
            // well.
            EXPECT_TRUE(p == kBg || system.count(p)) << x << "," << y << ": " << std::hex << p;
        }
}

TEST_F(Painter, SelectedTabOpensIntoThePage) {
    MemCanvas m(60, 30, kBackground);
    // The tab slots end at row 12, which is exclusive, so row 12 is the page's own top edge and
    // the place where tab and page meet.
    RECT page{0, 12, 60, 30};
    ClassicPainter::TabPane(m.dc, page);
    PaintState selected;
    selected.checked = true;
    // The unselected tab goes first: the selected one, with slot 10 to 30, grows over columns 8 to
    // 31 and so covers the first two columns of its neighbour.
    ClassicPainter::Tab(m.dc, RECT{30, 0, 50, 12}, PaintState{});
    ClassicPainter::Tab(m.dc, RECT{10, 0, 30, 12}, selected);
    // The unselected tab starts two pixels below its slot; the selected one
    // reaches the slot's top and grows two pixels to each side.
    EXPECT_EQ(m.At(40, 0), kBg);
    EXPECT_EQ(m.At(40, 2), Sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(m.At(20, 0), Sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(m.At(8, 5), Sys(COLOR_BTNHIGHLIGHT));
    // Under the selected tab the page's top edge gives way to the face;
    // beside it the edge stays.
    EXPECT_EQ(m.At(20, 12), Sys(COLOR_BTNFACE));
    EXPECT_EQ(m.At(8, 12), Sys(COLOR_BTNHIGHLIGHT)) << "the tab's left edge joins the page's";
    EXPECT_EQ(m.At(40, 12), Sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(m.At(4, 12), Sys(COLOR_BTNHIGHLIGHT));
    // The corner rule of the bevel holds for the page too: its top-right pixel belongs to the dark
    // right edge.
    EXPECT_EQ(m.At(59, 12), Sys(COLOR_3DDKSHADOW));
    EXPECT_EQ(m.At(30, 20), kBg) << "the page's inside is not painted";
}

TEST_F(Painter, ThumbShapesPointWhereAsked) {
    // 9 x 7: the point is 3 pixels deep, its tip on row 3.
    const std::vector<std::string> right = {"######...", "#######..", "########.", "#########",
                                            "########.", "#######..", "######..."};
    const std::vector<std::string> left = {"...######", "..#######", ".########", "#########",
                                           ".########", "..#######", "...######"};
    // Seven equal rows: the rectangle has no point and fills its whole area.
    const std::vector<std::string> box(7, "#########");
    const std::pair<ThumbShape, const std::vector<std::string>*> cases[] = {
        {ThumbShape::PointingRight, &right},
        {ThumbShape::PointingLeft, &left},
        {ThumbShape::Rectangle, &box},
    };
    for (auto [shape, want] : cases) {
        MemCanvas m(9, 7, kBackground);
        ClassicPainter::TrackbarThumb(m.dc, RECT{0, 0, 9, 7}, shape, PaintState{});
        EXPECT_EQ(m.Picture(kBg), *want) << int(shape);
        // Column 3 is painted in the first and last rows of all three pictures, so one pair of
        // checks serves every shape.
        EXPECT_EQ(m.At(3, 0), Sys(COLOR_BTNHIGHLIGHT)) << int(shape);
        EXPECT_EQ(m.At(3, 6), Sys(COLOR_3DDKSHADOW)) << int(shape);
    }
    // Pressed or disabled, the face is dithered with the highlight colour;
    // the edges stay as they are.
    MemCanvas plain(21, 11);
    ClassicPainter::TrackbarThumb(plain.dc, RECT{0, 0, 21, 11}, ThumbShape::Rectangle, {});
    // Two neighbouring face pixels show that the normal thumb is not dithered; the same pair is
    // read again below.
    EXPECT_EQ(plain.At(5, 4), Sys(COLOR_BTNFACE));
    EXPECT_EQ(plain.At(6, 4), Sys(COLOR_BTNFACE));
    PaintState down, off;
    down.pressed = true;
    off.disabled = true;
    for (const PaintState& st : {down, off}) {
        MemCanvas m(21, 11);
        ClassicPainter::TrackbarThumb(m.dc, RECT{0, 0, 21, 11}, ThumbShape::Rectangle, st);
        // A dither alternates from pixel to pixel, so the neighbours must differ. Which of them
        // has the highlight colour is left open: the next check looks for the face colour in the
        // other one.
        EXPECT_NE(m.At(5, 4), m.At(6, 4)) << st.pressed;
        EXPECT_EQ(m.At(5, 4) == Sys(COLOR_BTNHIGHLIGHT) ? m.At(6, 4) : m.At(5, 4),
                  Sys(COLOR_BTNFACE));
        EXPECT_EQ(m.At(10, 0), plain.At(10, 0));
        EXPECT_EQ(m.At(10, 10), plain.At(10, 10));
    }
}

// The frame is an etched line: a shadow line with a highlight line one pixel to its right and
// below. The caption gap interrupts the top edge alone.
TEST_F(Painter, GroupFrameLeavesTheCaptionGap) {
    MemCanvas m(30, 12, kBackground);
    ClassicPainter::GroupFrame(m.dc, RECT{0, 0, 30, 12}, 5, 20);
    for (int x = 0; x < 30; ++x) {
        // The gap includes its left end and excludes its right one: 5 to 19 stay free and column
        // 20 is painted again.
        bool gap = x >= 5 && x < 20;
        EXPECT_EQ(m.At(x, 0) == kBg, gap) << x;
        EXPECT_EQ(m.At(x, 11), Sys(COLOR_BTNHIGHLIGHT)) << x;
    }
    EXPECT_EQ(m.At(0, 0), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(m.At(1, 1), Sys(COLOR_BTNHIGHLIGHT));
    // At the right edge the order is shadow in column 28 and highlight in column 29, as on the
    // left in columns 0 and 1.
    EXPECT_EQ(m.At(28, 5), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(m.At(29, 5), Sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(m.At(10, 5), kBg);
}

TEST_F(Painter, DropArrowMovesWhenPressed) {
    MemCanvas up(16, 20, kBackground), down(16, 20, kBackground);
    PaintState pressed;
    pressed.pressed = true;
    ClassicPainter::DropButton(up.dc, RECT{0, 0, 16, 20}, {});
    ClassicPainter::DropButton(down.dc, RECT{0, 0, 16, 20}, pressed);
    // The arrow: 7, 5, 3, 1 pixels from (4, 8); pressed one pixel lower right.
    for (int row = 0; row < 4; ++row)
        for (int x = 2; x < 14; ++x) { // the face
            // Each row loses one pixel at both ends: row 0 covers columns 4 to 10, row 3 column 7
            // alone.
            bool arrow = x >= 4 + row && x < 11 - row;
            EXPECT_EQ(up.At(x, 8 + row) == Sys(COLOR_BTNTEXT), arrow) << x << "," << row;
            // Pressed, both bounds grow by one and the row is read one lower, so the tip moves
            // from (7, 11) to (8, 12).
            bool moved = x >= 5 + row && x < 12 - row;
            EXPECT_EQ(down.At(x, 9 + row) == Sys(COLOR_BTNTEXT), moved) << x << "," << row;
        }
    // Opposite corners share the shadow colour, so the pressed button has a flat border instead of
    // a bevel.
    EXPECT_EQ(down.At(0, 0), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(down.At(15, 19), Sys(COLOR_BTNSHADOW));
}

// There is nothing to compare here: the test passes if every call returns.
TEST_F(Painter, DegenerateRectanglesAndDeadContextsDoNoHarm) {
    MemCanvas m(8, 8, kBackground);
    // Reversed, empty and single-pixel rectangles, then ones far larger than the canvas. With
    // INT_MIN and INT_MAX as edges, right - left does not fit in an int, and with left at INT_MAX
    // - 1 even a two-pixel inset runs over.
    const RECT bad[] = {{5, 5, 2, 2},
                        {0, 0, 0, 0},
                        {0, 0, 1, 1},
                        {-100, -100, 100000, 3},
                        {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                        {INT_MAX - 1, 0, INT_MAX, 5}};
    PaintState s;
    s.isDefault = s.pressed = true;
    for (const RECT& r : bad) {
        ClassicPainter::PushButton(m.dc, r, s);
        ClassicPainter::Tab(m.dc, r, s);
        ClassicPainter::TrackbarThumb(m.dc, r, ThumbShape::PointingLeft, s);
        ClassicPainter::GroupFrame(m.dc, r, 0, 0);
        ClassicPainter::FocusRect(m.dc, r);
        ClassicPainter::DropButton(m.dc, r, s);
        // The glyphs take a point instead of a rectangle, so the corners serve as origins. They
        // reach INT_MIN and INT_MAX, where adding the glyph's 13 pixels would overflow.
        ClassicPainter::RadioButton(m.dc, r.left, r.top, s);
        ClassicPainter::CheckBox(m.dc, r.right, r.bottom, s);
    }
    HDC dead = reinterpret_cast<HDC>(std::uintptr_t(0xDEAD));
    ClassicPainter::PushButton(dead, RECT{0, 0, 10, 10}, s);
    ClassicPainter::FocusRect(dead, RECT{0, 0, 10, 10});
    ClassicPainter::RadioButton(dead, 0, 0, s);
}

} // namespace
