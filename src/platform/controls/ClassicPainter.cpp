// The classic painter: bevels, buttons, glyphs, frames, tabs, trackbar parts,
// the drop button and the focus rectangle.
#include "platform/controls/ClassicPainter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace platform::controls {

namespace {

// Window frame colour (the default button's frame); Gdi.h does not name it.
constexpr int kColorWindowFrame = 6;

// Coordinates beyond any surface draw nothing; the limit keeps the
// arithmetic on them (insets, growing a selected tab) in range.
constexpr int kCoordLimit = 1 << 24;
bool InRange(int x, int y) {
    return x > -kCoordLimit && x < kCoordLimit && y > -kCoordLimit && y < kCoordLimit;
}
bool InRange(const RECT& rc) {
    return InRange(rc.left, rc.top) && InRange(rc.right, rc.bottom);
}

void Fill(HDC hdc, int left, int top, int right, int bottom, int sysColor) {
    if (right <= left || bottom <= top)
        return;
    RECT r{left, top, right, bottom};
    FillSolidRect(hdc, &r, GetSysColor(sysColor));
}

void HLine(HDC hdc, int x0, int x1, int y, int sysColor) {
    Fill(hdc, x0, y, x1, y + 1, sysColor);
}

void VLine(HDC hdc, int x, int y0, int y1, int sysColor) {
    Fill(hdc, x, y0, x + 1, y1, sysColor);
}

// One rectangular ring: top and left in `light`, then bottom and right in
// `dark`, which owns the top-right and bottom-left corners. Returns rc inset
// by one.
RECT Ring(HDC hdc, const RECT& rc, int light, int dark) {
    if (rc.right <= rc.left || rc.bottom <= rc.top)
        return rc;
    HLine(hdc, rc.left, rc.right, rc.top, light);
    VLine(hdc, rc.left, rc.top, rc.bottom, light);
    HLine(hdc, rc.left, rc.right, rc.bottom - 1, dark);
    VLine(hdc, rc.right - 1, rc.top, rc.bottom, dark);
    return RECT{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
}

// A small picture given as rows of characters, each naming a system colour
// (see ColorOf) or '.' for a pixel left alone. It becomes one bitmap in the
// context's format (one colour match for the lot at 8 bits), and each row's
// runs of painted pixels are copied from it.
using ColorOf = int (*)(char c, const PaintState& s);

void PaintPicture(HDC hdc, int x, int y, const std::vector<std::string>& rows, ColorOf colorOf,
                  const PaintState& s) {
    int h = int(rows.size()), w = 0;
    for (const std::string& row : rows)
        w = std::max(w, int(row.size()));
    if (w == 0 || h == 0)
        return;
    std::vector<std::uint32_t> bits(std::size_t(w) * std::size_t(h), 0);
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < int(rows[std::size_t(py)].size()); ++px) {
            int color = colorOf(rows[std::size_t(py)][std::size_t(px)], s);
            if (color < 0)
                continue;
            COLORREF c = GetSysColor(color);
            bits[std::size_t(py * w + px)] =
                std::uint32_t(GetRValue(c)) << 16 | std::uint32_t(GetGValue(c)) << 8 | GetBValue(c);
        }
    BITMAPINFO info;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h; // top-down
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HBITMAP bitmap =
        CreateDIBitmap(hdc, &info.bmiHeader, CBM_INIT, bits.data(), &info, DIB_RGB_COLORS);
    if (!bitmap)
        return;
    if (HDC mem = CreateCompatibleDC(hdc)) {
        if (HGDIOBJ old = SelectObject(mem, bitmap)) {
            for (int py = 0; py < h; ++py) {
                const std::string& row = rows[std::size_t(py)];
                int px = 0, n = int(row.size());
                while (px < n) {
                    while (px < n && colorOf(row[std::size_t(px)], s) < 0)
                        ++px;
                    int start = px;
                    while (px < n && colorOf(row[std::size_t(px)], s) >= 0)
                        ++px;
                    if (px > start)
                        BitBlt(hdc, x + start, y + py, px - start, 1, mem, start, py, SRCCOPY);
                }
            }
            SelectObject(mem, old);
        }
        DeleteDC(mem);
    }
    DeleteObject(bitmap);
}

// A glyph's rows with the mark's painted pixels laid over them.
std::vector<std::string> Glyph(const std::string_view* base, const std::string_view* mark,
                               bool withMark) {
    std::vector<std::string> rows(base, base + ClassicPainter::kGlyphSize);
    if (withMark)
        for (std::size_t y = 0; y < rows.size(); ++y)
            for (std::size_t x = 0; x < rows[y].size(); ++x)
                if (mark[y][x] != '.')
                    rows[y][x] = mark[y][x];
    return rows;
}

// Glyph colours: s shadow, h highlight, d dark shadow, l 3-D light, w the
// inside, k the mark.
int GlyphColor(char c, const PaintState& s) {
    switch (c) {
    case 's':
        return COLOR_BTNSHADOW;
    case 'h':
        return COLOR_BTNHIGHLIGHT;
    case 'd':
        return COLOR_3DDKSHADOW;
    case 'l':
        return COLOR_3DLIGHT;
    case 'w':
        return s.disabled || s.pressed ? COLOR_BTNFACE : COLOR_WINDOW;
    case 'k':
        return s.disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT;
    default:
        return -1;
    }
}

// The check box: a sunken square, and the mark drawn over it when checked.
constexpr std::string_view kCheckBox[ClassicPainter::kGlyphSize] = {
    "ssssssssssssh", "sddddddddddlh", "sdwwwwwwwwwlh", "sdwwwwwwwwwlh", "sdwwwwwwwwwlh",
    "sdwwwwwwwwwlh", "sdwwwwwwwwwlh", "sdwwwwwwwwwlh", "sdwwwwwwwwwlh", "sdwwwwwwwwwlh",
    "sdwwwwwwwwwlh", "slllllllllllh", "hhhhhhhhhhhhh",
};
constexpr std::string_view kCheckMark[ClassicPainter::kGlyphSize] = {
    ".............", ".............", ".............", ".........k...", "........kk...",
    "...k...kkk...", "...kk.kkk....", "...kkkkk.....", "....kkk......", ".....k.......",
    ".............", ".............", ".............",
};

// The radio button: a sunken circle, shadow and dark shadow on the upper-left
// half, highlight and light on the lower-right one (split along the
// anti-diagonal, so the picture is symmetric about the main diagonal), and
// the dot drawn over it when checked.
constexpr std::string_view kRadio[ClassicPainter::kGlyphSize] = {
    "....sssss....", "..ssdddddss..", ".sddwwwwwddh.", ".sdwwwwwwwlh.", "sdwwwwwwwwwlh",
    "sdwwwwwwwwwlh", "sdwwwwwwwwwlh", "sdwwwwwwwwwlh", "sdwwwwwwwwwlh", ".sdwwwwwwwlh.",
    ".sdlwwwwwllh.", "..hhlllllhh..", "....hhhhh....",
};
constexpr std::string_view kRadioDot[ClassicPainter::kGlyphSize] = {
    ".............", ".............", ".............", ".............", ".....kkk.....",
    "....kkkkk....", "....kkkkk....", "....kkkkk....", ".....kkk.....", ".............",
    ".............", ".............", ".............",
};

constexpr bool AllRows13(const std::string_view (&rows)[ClassicPainter::kGlyphSize]) {
    for (std::string_view r : rows)
        if (r.size() != std::size_t(ClassicPainter::kGlyphSize))
            return false;
    return true;
}
static_assert(AllRows13(kCheckBox) && AllRows13(kCheckMark) && AllRows13(kRadio) &&
              AllRows13(kRadioDot));

// Thumb colours: h highlight, l 3-D light, d dark shadow, s shadow, f face,
// p the pressed face's highlight dots.
int ThumbColor(char c, const PaintState&) {
    switch (c) {
    case 'h':
        return COLOR_BTNHIGHLIGHT;
    case 'l':
        return COLOR_3DLIGHT;
    case 'd':
        return COLOR_3DDKSHADOW;
    case 's':
        return COLOR_BTNSHADOW;
    case 'f':
        return COLOR_BTNFACE;
    case 'p':
        return COLOR_BTNHIGHLIGHT;
    default:
        return -1;
    }
}

// The two raised rings of buttons and thumbs; returns the face inside them.
RECT RaisedRings(HDC hdc, const RECT& rc) {
    RECT r = Ring(hdc, rc, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW);
    return Ring(hdc, r, COLOR_3DLIGHT, COLOR_BTNSHADOW);
}

// A down arrow 7 pixels wide and 4 high with its top-left corner at (x, y).
void DownArrow(HDC hdc, int x, int y, int sysColor) {
    for (int row = 0; row < 4; ++row)
        HLine(hdc, x + row, x + 7 - row, y + row, sysColor);
}

// A horizontal line with the pixels in [gapLeft, gapRight) left out.
void HLineGap(HDC hdc, int x0, int x1, int y, int sysColor, int gapLeft, int gapRight) {
    if (gapRight <= gapLeft) {
        HLine(hdc, x0, x1, y, sysColor);
        return;
    }
    HLine(hdc, x0, std::min(x1, gapLeft), y, sysColor);
    HLine(hdc, std::max(x0, gapRight), x1, y, sysColor);
}

} // namespace

void ClassicPainter::RaisedBevel(HDC hdc, const RECT& rc) {
    if (!InRange(rc))
        return;
    RaisedRings(hdc, rc);
}

void ClassicPainter::SunkenBevel(HDC hdc, const RECT& rc) {
    if (!InRange(rc))
        return;
    RECT r = Ring(hdc, rc, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    Ring(hdc, r, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
}

RECT ClassicPainter::PushButton(HDC hdc, const RECT& rc, const PaintState& state) {
    if (!InRange(rc))
        return RECT{};
    RECT r = rc;
    if (state.isDefault || state.pressed)
        r = Ring(hdc, r, kColorWindowFrame, kColorWindowFrame);
    if (state.pressed)
        r = Ring(hdc, r, COLOR_BTNSHADOW, COLOR_BTNSHADOW);
    else
        r = RaisedRings(hdc, r);
    Fill(hdc, r.left, r.top, r.right, r.bottom, COLOR_BTNFACE);
    if (state.pressed)
        r = RECT{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
    return r;
}

RECT ClassicPainter::PushButtonFocusRect(const RECT& rc) {
    return RECT{rc.left + 4, rc.top + 4, rc.right - 4, rc.bottom - 4};
}

void ClassicPainter::FocusRect(HDC hdc, const RECT& rc) {
    if (InRange(rc) && rc.right > rc.left && rc.bottom > rc.top)
        DrawFocusRect(hdc, &rc);
}

void ClassicPainter::CheckBox(HDC hdc, int x, int y, const PaintState& state) {
    if (!InRange(x, y))
        return;
    PaintPicture(hdc, x, y, Glyph(kCheckBox, kCheckMark, state.checked), GlyphColor, state);
}

void ClassicPainter::RadioButton(HDC hdc, int x, int y, const PaintState& state) {
    if (!InRange(x, y))
        return;
    PaintPicture(hdc, x, y, Glyph(kRadio, kRadioDot, state.checked), GlyphColor, state);
}

void ClassicPainter::GroupFrame(HDC hdc, const RECT& rc, int gapLeft, int gapRight) {
    if (!InRange(rc))
        return;
    int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    if (r - l < 2 || b - t < 2)
        return;
    // Etched: a shadow ring with a highlight ring one pixel lower right.
    HLineGap(hdc, l, r - 1, t, COLOR_BTNSHADOW, gapLeft, gapRight);
    VLine(hdc, l, t, b - 1, COLOR_BTNSHADOW);
    HLine(hdc, l, r, b - 1, COLOR_BTNHIGHLIGHT);
    VLine(hdc, r - 1, t, b, COLOR_BTNHIGHLIGHT);
    HLineGap(hdc, l + 1, r - 2, t + 1, COLOR_BTNHIGHLIGHT, gapLeft, gapRight);
    VLine(hdc, l + 1, t + 1, b - 2, COLOR_BTNHIGHLIGHT);
    HLine(hdc, l + 1, r - 1, b - 2, COLOR_BTNSHADOW);
    VLine(hdc, r - 2, t + 1, b - 1, COLOR_BTNSHADOW);
}

void ClassicPainter::TabPane(HDC hdc, const RECT& rc) {
    if (!InRange(rc))
        return;
    RECT inner = Ring(hdc, rc, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW);
    HLine(hdc, inner.left, inner.right, inner.bottom - 1, COLOR_BTNSHADOW);
    VLine(hdc, inner.right - 1, inner.top, inner.bottom, COLOR_BTNSHADOW);
}

RECT ClassicPainter::Tab(HDC hdc, const RECT& rc, const PaintState& state) {
    if (!InRange(rc))
        return RECT{};
    bool selected = state.checked;
    int l = selected ? rc.left - 2 : rc.left;
    int r = selected ? rc.right + 2 : rc.right;
    int t = selected ? rc.top : rc.top + 2;
    int edgeBottom = rc.bottom; // the side edges stop above the page's edge
    int faceBottom = selected ? rc.bottom + 1 : rc.bottom;
    if (r - l < 4 || edgeBottom - t < 2)
        return RECT{l, t, l, t};
    // Face first, then the rounded outline: top, two corner pixels, sides.
    Fill(hdc, l + 2, t + 1, r - 2, t + 2, COLOR_BTNFACE);
    Fill(hdc, l + 1, t + 2, r - 2, faceBottom, COLOR_BTNFACE);
    HLine(hdc, l + 2, r - 2, t, COLOR_BTNHIGHLIGHT);
    HLine(hdc, l + 1, l + 2, t + 1, COLOR_BTNHIGHLIGHT);
    VLine(hdc, l, t + 2, faceBottom, COLOR_BTNHIGHLIGHT);
    HLine(hdc, r - 2, r - 1, t + 1, COLOR_3DDKSHADOW);
    VLine(hdc, r - 2, t + 2, edgeBottom, COLOR_BTNSHADOW);
    VLine(hdc, r - 1, t + 2, edgeBottom, COLOR_3DDKSHADOW);
    return RECT{l + 2, t + 2, r - 3, edgeBottom};
}

void ClassicPainter::TrackbarChannel(HDC hdc, const RECT& rc) {
    if (!InRange(rc))
        return;
    SunkenBevel(hdc, rc);
    Fill(hdc, rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2, COLOR_BTNFACE);
}

void ClassicPainter::TrackbarThumb(HDC hdc, const RECT& rc, ThumbShape shape,
                                   const PaintState& state) {
    if (!InRange(rc))
        return;
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096)
        return;
    int half = (h - 1) / 2;
    bool left = shape == ThumbShape::PointingLeft, right = shape == ThumbShape::PointingRight;
    // The first and last pixel of each row; the pointed side loses one
    // pixel per row away from the tip row.
    auto first = [&](int y) { return left ? std::abs(y - half) : 0; };
    auto last = [&](int y) { return right ? w - 1 - std::abs(y - half) : w - 1; };
    std::vector<std::string> rows(std::size_t(h), std::string(std::size_t(w), '.'));
    for (int y = 0; y < h; ++y) {
        int x0 = first(y), x1 = last(y);
        std::string& row = rows[std::size_t(y)];
        for (int x = x0; x <= x1; ++x) {
            // The lit sides: the top, the straight left edge, the upper half
            // of a point. The dark ones: the bottom, the straight right
            // edge, the lower half of a point.
            bool leftLit = !left || y <= half;
            bool rightLit = right && y < half;
            // A held or disabled thumb's face is dithered with the highlight.
            char c = (x + y) % 2 && (state.pressed || state.disabled) ? 'p' : 'f';
            if (y == 1 || (x == x0 + 1 && leftLit) || (x == x1 - 1 && rightLit))
                c = 'l';
            if (y == h - 2 || (x == x0 + 1 && !leftLit) || (x == x1 - 1 && !rightLit))
                c = 's';
            if (y == 0 || (x == x0 && leftLit) || (x == x1 && rightLit))
                c = 'h';
            if (y == h - 1 || (x == x0 && !leftLit) || (x == x1 && !rightLit))
                c = 'd';
            row[std::size_t(x)] = c;
        }
    }
    PaintPicture(hdc, rc.left, rc.top, rows, ThumbColor, state);
}

void ClassicPainter::TrackbarTick(HDC hdc, const RECT& rc) {
    if (!InRange(rc))
        return;
    Fill(hdc, rc.left, rc.top, rc.right, rc.bottom, COLOR_BTNTEXT);
}

void ClassicPainter::DropButton(HDC hdc, const RECT& rc, const PaintState& state) {
    if (!InRange(rc))
        return;
    RECT face;
    if (state.pressed)
        face = Ring(hdc, rc, COLOR_BTNSHADOW, COLOR_BTNSHADOW);
    else
        face = RaisedRings(hdc, rc);
    Fill(hdc, face.left, face.top, face.right, face.bottom, COLOR_BTNFACE);
    int x = rc.left + (rc.right - rc.left - 7) / 2;
    int y = rc.top + (rc.bottom - rc.top - 4) / 2;
    if (state.pressed) {
        ++x;
        ++y;
    }
    if (state.disabled) {
        DownArrow(hdc, x + 1, y + 1, COLOR_BTNHIGHLIGHT);
        DownArrow(hdc, x, y, COLOR_BTNSHADOW);
    } else {
        DownArrow(hdc, x, y, COLOR_BTNTEXT);
    }
}

} // namespace platform::controls
