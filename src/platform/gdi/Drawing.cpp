// Lines, fills, shapes under the mix mode, block transfers and 3-D edges.
#include "platform/gdi/GdiInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace platform::gdi {

namespace di = display::internal;

namespace {

// The binary raster operation: mode - 1 is the truth table indexed by
// (pen bit << 1) | destination bit.
inline std::uint32_t Mix(int mode, std::uint32_t pen, std::uint32_t dst, std::uint32_t mask) {
    unsigned code = unsigned(mode - 1);
    std::uint32_t r = 0;
    if (code & 1)
        r |= ~pen & ~dst;
    if (code & 2)
        r |= ~pen & dst;
    if (code & 4)
        r |= pen & ~dst;
    if (code & 8)
        r |= pen & dst;
    return r & mask;
}

inline void Plot(const Target& t, int x, int y, int mode, std::uint32_t pen) {
    if (!Contains(t.clip, x, y))
        return;
    std::uint8_t* p = t.At(x, y);
    std::uint32_t mask = di::PixelMask(t.format);
    di::StorePixel(t.format, p, Mix(mode, pen, di::LoadPixel(t.format, p), mask));
}

// Stores one pixel value (a Word's bytes) across a row of n pixels: a few
// pixels one by one, then copies of what is done, doubling each time.
template <class Word> void FillRow(std::uint8_t* row, int n, Word value) {
    const std::size_t total = std::size_t(n) * sizeof(Word);
    std::size_t done = std::min<std::size_t>(std::size_t(n), 16) * sizeof(Word);
    for (std::size_t i = 0; i < done; i += sizeof(Word))
        std::memcpy(row + i, &value, sizeof(Word));
    while (done < total) {
        std::size_t chunk = std::min(done, total - done);
        std::memcpy(row + done, row, chunk);
        done += chunk;
    }
}

void FillArea(const Target& t, RECT r, std::uint32_t pixel) {
    r = Intersect(r, t.clip);
    if (IsEmpty(r))
        return;
    // Row by row with the pixel size fixed: whole dialogs are erased this way.
    const int n = r.right - r.left;
    const int bytes = display::BytesPerPixel(t.format);
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint8_t* row = t.At(r.left, y);
        if (bytes == 1)
            std::memset(row, int(pixel & 0xFF), std::size_t(n));
        else if (bytes == 2)
            FillRow(row, n, std::uint16_t(pixel));
        else
            FillRow(row, n, pixel);
    }
}

// Which pixels of a shape the pen and the brush cover, each pixel once, so
// that mixes like R2_NOT touch every pixel exactly one time.
class Coverage {
public:
    enum : std::uint8_t { None = 0, Fill = 1, Pen = 2 };
    explicit Coverage(RECT box) : box_(box) {
        if (!IsEmpty(box_))
            cells_.assign(std::size_t(box_.right - box_.left) * (box_.bottom - box_.top), None);
    }
    const RECT& Box() const { return box_; }
    void Mark(int x, int y, std::uint8_t what) {
        if (!Contains(box_, x, y))
            return;
        std::uint8_t& c = cells_[Index(x, y)];
        c = std::max(c, what); // the pen wins over the fill
    }
    void MarkPen(int x, int y, int width) {
        if (width <= 1) {
            Mark(x, y, Pen);
            return;
        }
        // A wide pen is a square centred on the path.
        int a = width / 2, b = width - 1 - a;
        for (int yy = std::max(y - a, int(box_.top)); yy <= std::min(y + b, int(box_.bottom) - 1);
             ++yy)
            for (int xx = std::max(x - a, int(box_.left));
                 xx <= std::min(x + b, int(box_.right) - 1); ++xx)
                Mark(xx, yy, Pen);
    }
    std::uint8_t At(int x, int y) const { return cells_[Index(x, y)]; }

private:
    std::size_t Index(int x, int y) const {
        return std::size_t(y - box_.top) * std::size_t(box_.right - box_.left) +
               std::size_t(x - box_.left);
    }
    RECT box_;
    std::vector<std::uint8_t> cells_;
};

struct ShapeStyle {
    bool pen = false;
    int penWidth = 1;
    std::uint32_t penPixel = 0;
    bool brush = false;
    std::uint32_t brushPixel = 0;
    int mode = R2_COPYPEN;
};

RECT Apply(const Target& t, const Coverage& c, const ShapeStyle& s) {
    const RECT& b = c.Box();
    std::uint32_t mask = di::PixelMask(t.format);
    RECT dirty{};
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x) {
            std::uint8_t what = c.At(x, y);
            if (what == Coverage::None || (what == Coverage::Fill && !s.brush))
                continue;
            std::uint32_t src = what == Coverage::Pen ? s.penPixel : s.brushPixel;
            std::uint8_t* p = t.At(x, y);
            di::StorePixel(t.format, p, Mix(s.mode, src, di::LoadPixel(t.format, p), mask));
            dirty = Union(dirty, RECT{x, y, x + 1, y + 1});
        }
    return dirty;
}

// Pen and brush of a context, encoded for its target. False for a context
// whose pen or brush is no longer there (cannot happen while selected).
bool StyleOf(const Target& t, const DcObj& dc, ShapeStyle* s) {
    Object* pen = FindOfKind(dc.st.pen, Kind::Pen);
    Object* brush = FindOfKind(dc.st.brush, Kind::Brush);
    if (!pen || !brush)
        return false;
    s->mode = dc.st.rop2;
    s->pen = pen->pen.style != PS_NULL;
    // Wider than any surface makes no difference; the cap keeps sums in range.
    s->penWidth = std::clamp(pen->pen.width, 1, 1 << 20);
    s->penPixel = EncodeFor(t, dc, pen->pen.color);
    s->brush = !brush->brush.hollow;
    s->brushPixel = s->brush ? EncodeFor(t, dc, brush->brush.color) : 0;
    return true;
}

// Runs a drawing operation on a context with the table locked; tells the
// backend what changed on a window's surface afterwards.
template <class F> BOOL Draw(HDC hdc, F&& op, bool forWrite = true) {
    HWND root = nullptr;
    RECT dirty{};
    {
        auto lock = Lock();
        Object* dc = FindOfKind(hdc, Kind::DC);
        Target t;
        if (!dc || !ResolveTarget(*dc, &t, forWrite))
            return FALSE;
        std::optional<RECT> changed = op(*dc->dc, t);
        if (!changed)
            return FALSE;
        if (t.root && !IsEmpty(*changed)) {
            root = t.root;
            dirty = *changed;
        }
    }
    if (root)
        di::NotifySurfaceUpdated(root, dirty);
    return TRUE;
}

// The pixels of the line from (x0, y0) towards (x1, y1), end point left out:
// one pixel per step along the major axis, the minor coordinate rounded half
// up. Only steps whose major coordinate lies in [lo, hi) are visited, so a
// long line costs no more than the part of it that can show.
template <class P>
void LinePixels(long long x0, long long y0, long long x1, long long y1, const RECT& reach,
                P&& plot) {
    long long dx = x1 - x0, dy = y1 - y0;
    long long adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    bool xMajor = adx >= ady;
    long long n = xMajor ? adx : ady, minor = xMajor ? ady : adx;
    if (n == 0)
        return;
    long long start = xMajor ? x0 : y0, step = (xMajor ? dx : dy) < 0 ? -1 : 1;
    long long lo = xMajor ? reach.left : reach.top, hi = xMajor ? reach.right : reach.bottom;
    // Steps k in [0, n) with lo <= start + step * k < hi.
    long long kFirst = 0, kEnd = n;
    if (step > 0) {
        kFirst = std::max(kFirst, lo - start);
        kEnd = std::min(kEnd, hi - start);
    } else {
        kFirst = std::max(kFirst, start - (hi - 1));
        kEnd = std::min(kEnd, start - lo + 1);
    }
    long long minorStart = xMajor ? y0 : x0, minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
    for (long long k = kFirst; k < kEnd; ++k) {
        long long major = start + step * k;
        // k * minor reaches 2^64 for lines across the whole coordinate range.
        __extension__ using Wide = __int128;
        long long off = (long long)((2 * Wide(k) * minor + n) / (2 * Wide(n)));
        long long other = minorStart + minorStep * off;
        if (xMajor)
            plot(int(major), int(other));
        else
            plot(int(other), int(major));
    }
}

// The pixels an ellipse inscribed in [l, r) x [t, b) covers in row y: those
// whose centres lie inside it. Empty when first > last.
struct Span {
    int first = 0;
    int last = -1;
};
Span EllipseRow(int l, int t, int r, int b, int y) {
    if (y < t || y >= b)
        return {};
    long double w = (long double)r - l, h = (long double)b - t;
    long double dy = 2.0L * ((long double)y - t) + 1.0L - h; // doubled offset from the centre
    long double rhs = w * w * (h * h - dy * dy);
    if (rhs < 0)
        return {};
    // Largest doubled offset D with D^2 h^2 <= rhs, then the pixels whose
    // doubled offset 2(x - l) + 1 - w lies in [-D, D].
    long long d = (long long)std::floor(std::sqrt(rhs / (h * h)));
    while (d > 0 && (long double)d * d * h * h > rhs)
        --d;
    while ((long double)(d + 1) * (d + 1) * h * h <= rhs)
        ++d;
    long long wi = (long long)r - l;
    long long lo = wi - 1 - d, hi = wi - 1 + d; // 2(x - l) ranges over [lo, hi]
    long long first = l + (lo <= 0 ? -((-lo) / 2) : (lo + 1) / 2);
    long long last = l + (hi >= 0 ? hi / 2 : -((-hi + 1) / 2));
    first = std::max<long long>(first, l);
    last = std::min<long long>(last, (long long)r - 1);
    return Span{int(first), int(last)};
}

int ColorIndexOf(HBRUSH brush) {
    // FillRect also takes a system colour index + 1 in place of a brush.
    std::uintptr_t v = reinterpret_cast<std::uintptr_t>(brush);
    return v >= 1 && v <= 31 ? int(v) - 1 : -1;
}

} // namespace

} // namespace platform::gdi

using namespace platform;
using namespace platform::gdi;
namespace di = platform::display::internal;

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
    return Draw(
        hdc,
        [&](DcObj& dc, Target&) -> std::optional<RECT> {
            if (previous)
                *previous = dc.st.pos;
            dc.st.pos = POINT{x, y};
            return RECT{};
        },
        false);
}

BOOL LineTo(HDC hdc, int x, int y) {
    return Draw(hdc, [&](DcObj& dc, Target& t) -> std::optional<RECT> {
        ShapeStyle s;
        if (!StyleOf(t, dc, &s))
            return std::nullopt;
        POINT from = dc.st.pos;
        dc.st.pos = POINT{x, y};
        if (!s.pen)
            return RECT{};
        long long x0 = (long long)from.x + t.origin.x, y0 = (long long)from.y + t.origin.y;
        long long x1 = (long long)x + t.origin.x, y1 = (long long)y + t.origin.y;
        int a = s.penWidth / 2, b = s.penWidth - 1 - a;
        // What the line can touch, cut by the clip (which keeps it in range).
        RECT reach = t.clip;
        reach.left = LONG(std::max<long long>(reach.left, std::min(x0, x1) - a));
        reach.top = LONG(std::max<long long>(reach.top, std::min(y0, y1) - a));
        reach.right = LONG(std::min<long long>(reach.right, std::max(x0, x1) + b + 1));
        reach.bottom = LONG(std::min<long long>(reach.bottom, std::max(y0, y1) + b + 1));
        if (IsEmpty(reach))
            return RECT{}; // wholly outside the clip
        if (s.penWidth <= 1) {
            LinePixels(x0, y0, x1, y1, reach,
                       [&](int px, int py) { Plot(t, px, py, s.mode, s.penPixel); });
        } else {
            Coverage c(reach);
            // Pixels of the path up to a pen's half width outside the box
            // still reach into it.
            RECT path{reach.left - b, reach.top - b, reach.right + a, reach.bottom + a};
            LinePixels(x0, y0, x1, y1, path,
                       [&](int px, int py) { c.MarkPen(px, py, s.penWidth); });
            s.brush = false;
            Apply(t, c, s);
        }
        return reach;
    });
}

int FillRect(HDC hdc, const RECT* rc, HBRUSH brush) {
    if (!rc)
        return 0;
    return Draw(hdc, [&](DcObj& dc, Target& t) -> std::optional<RECT> {
        COLORREF colour;
        int sys = ColorIndexOf(brush);
        if (sys >= 0) {
            colour = GetSysColor(sys);
        } else {
            Object* b = FindOfKind(brush, Kind::Brush);
            if (!b)
                return std::nullopt;
            if (b->brush.hollow)
                return RECT{};
            colour = b->brush.color;
        }
        RECT r = Intersect(Offset(*rc, t.origin.x, t.origin.y), t.clip);
        FillArea(t, r, EncodeFor(t, dc, colour));
        return r;
    });
}

BOOL FillSolidRect(HDC hdc, const RECT* rc, COLORREF color) {
    if (!rc)
        return FALSE;
    return Draw(hdc, [&](DcObj& dc, Target& t) -> std::optional<RECT> {
        RECT r = Intersect(Offset(*rc, t.origin.x, t.origin.y), t.clip);
        FillArea(t, r, EncodeFor(t, dc, color & 0xFFFFFF));
        return r;
    });
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    return Draw(hdc, [&](DcObj& dc, Target& t) -> std::optional<RECT> {
        ShapeStyle s;
        if (!StyleOf(t, dc, &s))
            return std::nullopt;
        RECT r = Offset(Normalised(left, top, right, bottom), t.origin.x, t.origin.y);
        if (!s.pen) { // without a pen the figure is one pixel smaller each way
            --r.right;
            --r.bottom;
        }
        if (IsEmpty(r))
            return RECT{};
        int a = s.penWidth / 2, b = s.penWidth - 1 - a;
        RECT reach = s.pen ? RECT{r.left - a, r.top - a, r.right + b, r.bottom + b} : r;
        Coverage c(Intersect(reach, t.clip));
        const RECT& box = c.Box();
        for (int y = std::max(box.top, r.top); y < std::min(box.bottom, r.bottom); ++y)
            for (int x = std::max(box.left, r.left); x < std::min(box.right, r.right); ++x)
                c.Mark(x, y, Coverage::Fill);
        if (s.pen) {
            // The outline runs along the outermost rows and columns; a wide
            // pen grows around them.
            auto band = [&](int x0, int y0, int x1, int y1) { // inclusive path segment
                for (int y = std::max(y0 - a, int(box.top));
                     y <= std::min(y1 + b, int(box.bottom) - 1); ++y)
                    for (int x = std::max(x0 - a, int(box.left));
                         x <= std::min(x1 + b, int(box.right) - 1); ++x)
                        c.Mark(x, y, Coverage::Pen);
            };
            band(r.left, r.top, r.right - 1, r.top);
            band(r.left, r.bottom - 1, r.right - 1, r.bottom - 1);
            band(r.left, r.top, r.left, r.bottom - 1);
            band(r.right - 1, r.top, r.right - 1, r.bottom - 1);
        }
        return Apply(t, c, s);
    });
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    return Draw(hdc, [&](DcObj& dc, Target& t) -> std::optional<RECT> {
        ShapeStyle s;
        if (!StyleOf(t, dc, &s))
            return std::nullopt;
        RECT r = Offset(Normalised(left, top, right, bottom), t.origin.x, t.origin.y);
        if (IsEmpty(r))
            return RECT{};
        int a = s.pen ? s.penWidth / 2 : 0, b = s.pen ? s.penWidth - 1 - s.penWidth / 2 : 0;
        Coverage c(Intersect(RECT{r.left - a, r.top - a, r.right + b, r.bottom + b}, t.clip));
        const RECT& box = c.Box();
        if (IsEmpty(box))
            return RECT{};
        // Rows that can reach the box: the box's rows widened by the pen.
        int y0 = std::max(int(r.top), int(box.top) - b),
            y1 = std::min(int(r.bottom), int(box.bottom) + a);
        Span above = EllipseRow(r.left, r.top, r.right, r.bottom, y0 - 1);
        Span row = EllipseRow(r.left, r.top, r.right, r.bottom, y0);
        for (int y = y0; y < y1; ++y) {
            Span below = EllipseRow(r.left, r.top, r.right, r.bottom, y + 1);
            int xs = std::max(row.first, int(box.left) - b),
                xe = std::min(row.last, int(box.right) - 1 + a);
            for (int x = xs; x <= xe; ++x) {
                // An outline pixel has a side neighbour outside the ellipse.
                bool edge = x == row.first || x == row.last || x < above.first || x > above.last ||
                            x < below.first || x > below.last;
                if (edge && s.pen)
                    c.MarkPen(x, y, s.penWidth);
                else
                    c.Mark(x, y, Coverage::Fill);
            }
            above = row;
            row = below;
        }
        return Apply(t, c, s);
    });
}

int SetROP2(HDC hdc, int mode) {
    if (mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    auto lock = Lock();
    Object* dc = FindOfKind(hdc, Kind::DC);
    if (!dc)
        return 0;
    int prev = dc->dc->st.rop2;
    dc->dc->st.rop2 = mode;
    return prev;
}

int GetROP2(HDC hdc) {
    auto lock = Lock();
    Object* dc = FindOfKind(hdc, Kind::DC);
    return dc ? dc->dc->st.rop2 : 0;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF c) {
    COLORREF result = CLR_INVALID;
    Draw(hdc, [&](DcObj& dc, Target& t) -> std::optional<RECT> {
        int px = x + t.origin.x, py = y + t.origin.y;
        if (!Contains(t.clip, px, py))
            return std::nullopt;
        std::uint32_t pixel = EncodeFor(t, dc, c & 0xFFFFFF);
        di::StorePixel(t.format, t.At(px, py), pixel);
        result = t.format == PixelFormat::Indexed8
                     ? di::CurrentPalette()->entry[pixel]
                     : di::RgbToColorRef(di::DirectToRgb(t.format, pixel));
        return RECT{px, py, px + 1, py + 1};
    });
    return result;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    auto lock = Lock();
    Object* dc = FindOfKind(hdc, Kind::DC);
    Target t;
    if (!dc || !ResolveTarget(*dc, &t, false))
        return CLR_INVALID;
    int px = x + t.origin.x, py = y + t.origin.y;
    if (!Contains(t.clip, px, py))
        return CLR_INVALID;
    std::uint32_t p = di::LoadPixel(t.format, t.At(px, py));
    return t.format == PixelFormat::Indexed8 ? t.palette->entry[p]
                                             : di::RgbToColorRef(di::DirectToRgb(t.format, p));
}

BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, DWORD rop) {
    if (rop != SRCCOPY)
        return FALSE;
    return Draw(dst, [&](DcObj& dc, Target& d) -> std::optional<RECT> {
        Object* srcDc = FindOfKind(src, Kind::DC);
        Target s;
        if (!srcDc || !ResolveTarget(*srcDc, &s, false))
            return std::nullopt;
        if (cx <= 0 || cy <= 0)
            return RECT{};
        // Destination rectangle in buffer coordinates, cut by the destination
        // clip and by what the source has.
        long long dx0 = (long long)x + d.origin.x, dy0 = (long long)y + d.origin.y;
        long long shiftX = (long long)sx + s.origin.x - dx0,
                  shiftY = (long long)sy + s.origin.y - dy0;
        long long l = std::max<long long>(dx0, d.clip.left),
                  tp = std::max<long long>(dy0, d.clip.top);
        long long r = std::min<long long>(dx0 + cx, d.clip.right),
                  bt = std::min<long long>(dy0 + cy, d.clip.bottom);
        l = std::max<long long>(l, s.clip.left - shiftX);
        tp = std::max<long long>(tp, s.clip.top - shiftY);
        r = std::min<long long>(r, s.clip.right - shiftX);
        bt = std::min<long long>(bt, s.clip.bottom - shiftY);
        if (r <= l || bt <= tp)
            return RECT{};
        const int w = int(r - l), h = int(bt - tp);
        const int sbpp = display::BytesPerPixel(s.format), dbpp = display::BytesPerPixel(d.format);
        const std::size_t rowBytes = std::size_t(w) * sbpp;

        // Copy the source block first when it shares the buffer (overlap).
        std::vector<std::uint8_t> temp;
        auto srcRow = [&](int row) -> const std::uint8_t* {
            if (!temp.empty())
                return temp.data() + std::size_t(row) * rowBytes;
            return s.At(int(l + shiftX), int(tp + shiftY) + row);
        };
        if (s.bits == d.bits) {
            temp.resize(rowBytes * std::size_t(h));
            for (int row = 0; row < h; ++row)
                std::memcpy(temp.data() + std::size_t(row) * rowBytes,
                            s.At(int(l + shiftX), int(tp + shiftY) + row), rowBytes);
        }

        const bool sameIndexed = s.format == PixelFormat::Indexed8 &&
                                 d.format == PixelFormat::Indexed8 &&
                                 s.palette->version == d.palette->version;
        if (s.format == d.format && (s.format != PixelFormat::Indexed8 || sameIndexed)) {
            for (int row = 0; row < h; ++row)
                std::memmove(d.At(int(l), int(tp) + row), srcRow(row), rowBytes);
        } else {
            IndexMatcher* matcher = nullptr;
            if (d.format == PixelFormat::Indexed8)
                matcher = &CachedMatcher(MatchCandidates(dc, *di::CurrentPalette()));
            std::uint32_t table[256];
            if (s.format == PixelFormat::Indexed8)
                for (int i = 0; i < 256; ++i) {
                    std::uint32_t rgb = di::ColorRefToRgb(s.palette->entry[i]);
                    table[i] = matcher ? matcher->Match(rgb) : di::RgbToDirect(d.format, rgb);
                }
            for (int row = 0; row < h; ++row) {
                const std::uint8_t* in = srcRow(row);
                std::uint8_t* out = d.At(int(l), int(tp) + row);
                for (int i = 0; i < w; ++i) {
                    std::uint32_t p = di::LoadPixel(s.format, in + std::size_t(i) * sbpp), q;
                    if (s.format == PixelFormat::Indexed8)
                        q = table[p];
                    else if (matcher)
                        q = matcher->Match(di::DirectToRgb(s.format, p));
                    else
                        q = di::RgbToDirect(d.format, di::DirectToRgb(s.format, p));
                    di::StorePixel(d.format, out + std::size_t(i) * dbpp, q);
                }
            }
        }
        return RECT{LONG(l), LONG(tp), LONG(r), LONG(bt)};
    });
}

BOOL DrawEdge(HDC hdc, RECT* rc, UINT edge, UINT flags) {
    if (!rc)
        return FALSE;
    RECT r = *rc;
    BOOL ok = Draw(hdc, [&](DcObj& dc, Target& t) -> std::optional<RECT> {
        RECT area = Offset(r, t.origin.x, t.origin.y);
        RECT dirty = Intersect(area, t.clip);
        // One ring: top and left in the first colour, then bottom and right
        // in the second, which therefore owns the top-right and bottom-left
        // corners.
        auto ring = [&](int lightSys, int darkSys) {
            std::uint32_t tl = EncodeFor(t, dc, GetSysColor(lightSys));
            std::uint32_t br = EncodeFor(t, dc, GetSysColor(darkSys));
            if (IsEmpty(area))
                return;
            if (flags & BF_TOP)
                FillArea(t, RECT{area.left, area.top, area.right, area.top + 1}, tl);
            if (flags & BF_LEFT)
                FillArea(t, RECT{area.left, area.top, area.left + 1, area.bottom}, tl);
            if (flags & BF_BOTTOM)
                FillArea(t, RECT{area.left, area.bottom - 1, area.right, area.bottom}, br);
            if (flags & BF_RIGHT)
                FillArea(t, RECT{area.right - 1, area.top, area.right, area.bottom}, br);
            if (flags & BF_TOP)
                ++area.top;
            if (flags & BF_LEFT)
                ++area.left;
            if (flags & BF_BOTTOM)
                --area.bottom;
            if (flags & BF_RIGHT)
                --area.right;
        };
        if (edge & BDR_RAISEDOUTER)
            ring(COLOR_3DLIGHT, COLOR_3DDKSHADOW);
        else if (edge & BDR_SUNKENOUTER)
            ring(COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
        if (edge & BDR_RAISEDINNER)
            ring(COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
        else if (edge & BDR_SUNKENINNER)
            ring(COLOR_3DDKSHADOW, COLOR_3DLIGHT);
        if ((flags & BF_MIDDLE) && !IsEmpty(area))
            FillArea(t, area, EncodeFor(t, dc, GetSysColor(COLOR_BTNFACE)));
        r = Offset(area, -t.origin.x, -t.origin.y);
        return dirty;
    });
    if (ok && (flags & BF_ADJUST))
        *rc = r;
    return ok;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rc) {
    if (!rc)
        return FALSE;
    const RECT r = *rc;
    return Draw(hdc, [&](DcObj&, Target& t) -> std::optional<RECT> {
        const RECT area = Offset(r, t.origin.x, t.origin.y);
        const RECT reach = Intersect(area, t.clip); // empty whenever area is
        if (IsEmpty(reach))
            return RECT{};
        // The dots keep their places whatever part the clip leaves.
        const long long parity = (long long)t.origin.x + t.origin.y;
        auto dot = [&](int x, int y) {
            if ((((long long)x + y - parity) & 1) == 0)
                Plot(t, x, y, R2_NOT, 0);
        };
        for (int x = reach.left; x < reach.right; ++x) {
            dot(x, area.top);
            if (area.bottom - 1 > area.top)
                dot(x, area.bottom - 1);
        }
        const int y0 = std::max(area.top + 1, reach.top), y1 = std::min(area.bottom - 1, reach.bottom);
        for (int y = y0; y < y1; ++y) {
            dot(area.left, y);
            if (area.right - 1 > area.left)
                dot(area.right - 1, y);
        }
        return reach;
    });
}

BOOL DrawState(HDC hdc, HBRUSH, DRAWSTATEPROC, LPARAM lData, WPARAM wData, int x, int y, int cx,
               int cy, UINT flags) {
    if ((flags & 0xF) == DST_TEXT || (flags & 0xF) == DST_PREFIXTEXT)
        return DrawStateText(hdc, lData, wData, x, y, cx, cy, flags);
    // Bitmaps in the normal state only.
    if ((flags & 0xF) != DST_BITMAP || (flags & 0x7FF0) != DSS_NORMAL)
        return FALSE;
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(lData);
    BITMAP bm;
    if (!GetObject(bitmap, sizeof bm, &bm))
        return FALSE;
    if (cx == 0)
        cx = bm.bmWidth;
    if (cy == 0)
        cy = bm.bmHeight;
    // Through a memory context of its own, as the bitmap may already be
    // selected into another one: then it is read where it is.
    HDC mem = CreateCompatibleDC(hdc);
    if (!mem)
        return FALSE;
    HGDIOBJ old = SelectObject(mem, bitmap);
    BOOL ok;
    if (old) {
        ok = BitBlt(hdc, x, y, cx, cy, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
    } else {
        HDC holder;
        {
            auto lock = Lock();
            Object* b = FindOfKind(bitmap, Kind::Bitmap);
            holder = b ? b->bitmap->selectedIn : nullptr;
        }
        ok = holder ? BitBlt(hdc, x, y, cx, cy, holder, 0, 0, SRCCOPY) : FALSE;
    }
    DeleteDC(mem);
    return ok;
}
