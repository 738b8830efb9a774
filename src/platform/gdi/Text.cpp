// Drawing text: TextOut, DrawText's line layout and DrawState's text.
#include "platform/gdi/GdiInternal.h"

#include <cstring>
#include <optional>

namespace platform::gdi {

namespace {

namespace di = display::internal;

// A rectangle from wide coordinates, kept within +-2^30 like Offset does.
RECT Box(long long l, long long t, long long r, long long b) {
    // The arguments are 64-bit so that a pen position plus a glyph's extent cannot wrap before it
    // is clamped here and narrowed to LONG.
    auto c = [](long long v) { return LONG(std::clamp<long long>(v, -(1LL << 30), 1LL << 30)); };
    return RECT{c(l), c(t), c(r), c(b)};
}

RECT Union(const RECT& a, const RECT& b) {
    // An empty rectangle must not count as a point: joined to {50, 60, 70, 80}, an initial {0, 0,
    // 0, 0} would otherwise stretch the result to {0, 0, 70, 80}.
    if (IsEmpty(a))
        return b;
    if (IsEmpty(b))
        return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Writes pixels of one colour into a target, inside a clip (buffer
// coordinates), and remembers what it touched.
class Ink {
public:
    // Cutting the caller's clip to the target's own clip here is what keeps writes inside the
    // buffer, as Span checks nothing. The target is held by reference and must outlive the Ink.
    Ink(const Target& t, const RECT& clip)
        : t_(t), clip_(Intersect(clip, t.clip)), bpp_(display::BytesPerPixel(t.format)) {}

    // The bounding box of all that was drawn, in buffer coordinates; empty while nothing has
    // passed the clip.
    const RECT& Dirty() const { return dirty_; }

    // Right and bottom are exclusive. A rectangle that is empty, or lies wholly outside the clip,
    // draws nothing and leaves the dirty box as it was.
    void Fill(long long l, long long tp, long long r, long long b, std::uint32_t pixel) {
        RECT area = Intersect(Box(l, tp, r, b), clip_);
        if (IsEmpty(area))
            return;
        for (int y = area.top; y < area.bottom; ++y)
            Span(y, area.left, area.right, pixel);
        dirty_ = Union(dirty_, area);
    }

    // The glyph picture with its pen position at (x, baseline).
    void Glyph(const fonts::Glyph& g, long long x, long long baseline, std::uint32_t pixel) {
        if (g.runs.empty())
            return;
        RECT whole = Box(x + g.left, baseline + g.top, x + g.right, baseline + g.bottom);
        RECT bounds = Intersect(whole, clip_);
        if (IsEmpty(bounds))
            return;
        // If clipping took nothing off the glyph's box, the runs need no checks of their own. This
        // relies on every run lying within the box given by left, top, right and bottom.
        if (bounds.left == whole.left && bounds.top == whole.top && bounds.right == whole.right &&
            bounds.bottom == whole.bottom) {
            // Wholly inside the clip, as most glyphs are.
            for (const fonts::Glyph::Run& run : g.runs)
                Span(int(baseline + run.y), int(x + run.x0), int(x + run.x1), pixel);
        } else {
            for (const fonts::Glyph::Run& run : g.runs) {
                long long y = baseline + run.y;
                if (y < bounds.top || y >= bounds.bottom)
                    continue;
                // A run is cut to the visible columns: 10..20 against bounds 15..18 leaves 15..18,
                // and one wholly to the left or right ends up with x0 >= x1 and is skipped.
                long long x0 = std::max<long long>(x + run.x0, bounds.left);
                long long x1 = std::min<long long>(x + run.x1, bounds.right);
                if (x0 < x1)
                    Span(int(y), int(x0), int(x1), pixel);
            }
        }
        // The visible part of the glyph's box is recorded, not the exact runs, so the dirty area
        // may be somewhat larger than the ink.
        dirty_ = Union(dirty_, bounds);
    }

private:
    // Writes pixels x0 up to but not including x1 of row y. The caller must have clipped them: a
    // negative coordinate, or x1 below x0, would become a huge unsigned value here.
    void Span(int y, int x0, int x1, std::uint32_t pixel) {
        std::uint8_t* p =
            t_.bits + std::size_t(y) * std::size_t(t_.stride) + std::size_t(x0) * bpp_;
        const std::size_t n = std::size_t(x1 - x0);
        switch (bpp_) {
        case 1: // spans are short: a loop beats a call to memset
            for (std::size_t i = 0; i < n; ++i)
                p[i] = std::uint8_t(pixel);
            break;
        case 2: {
            const std::uint16_t v = std::uint16_t(pixel);
            // Copying through memcpy needs neither an aligned address nor a buffer that really
            // holds 16-bit objects.
            for (std::size_t i = 0; i < n; ++i)
                std::memcpy(p + 2 * i, &v, 2);
            break;
        }
        // Every other pixel size is written as four bytes, so a format with pixels of another size
        // would need a case of its own.
        default:
            for (std::size_t i = 0; i < n; ++i)
                std::memcpy(p + 4 * i, &pixel, 4);
            break;
        }
    }

    const Target& t_;
    RECT clip_;
    std::size_t bpp_;
    RECT dirty_{};
};

// A colour for the target: like EncodeFor, but at 8 bits one plain search
// of the candidates, which for a single colour is cheaper than building a
// matcher's caches (and picks the same index: the first nearest).
std::uint32_t Encode(const Target& t, const DcObj& dc, COLORREF c) {
    // Only indexed targets need a search; for direct formats EncodeFor merely converts the colour.
    if (t.format != PixelFormat::Indexed8)
        return EncodeFor(t, dc, c);
    const std::uint32_t rgb = di::ColorRefToRgb(c);
    const int r = int(rgb >> 16), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    std::uint8_t best = 0;
    long bestDist = -1;
    for (const IndexMatcher::Candidate& k : MatchCandidates(dc, *di::CurrentPalette())) {
        int dr = r - int(k.rgb >> 16 & 0xFF), dg = g - int(k.rgb >> 8 & 0xFF),
            db = b - int(k.rgb & 0xFF);
        long d = long(dr) * dr + long(dg) * dg + long(db) * db;
        // The strict comparison keeps the first of equally near candidates, which is what makes
        // the index agree with IndexMatcher's. A bestDist of -1 means that none has been seen yet.
        if (bestDist < 0 || d < bestDist) {
            bestDist = d;
            best = k.index;
        }
    }
    return best;
}

// One character to show, with whether an "&" prefix underlines it.
struct Cell {
    char32_t c;
    bool underline;
};

// Decodes text into cells. With prefix set, "&File" gives four cells with F underlined, and "a&&b"
// gives a, & and b with no underline.
std::vector<Cell> Cells(const char* text, std::size_t count, bool prefix) {
    std::vector<Cell> out;
    out.reserve(count);
    const char* p = text;
    const char* end = text + count;
    while (p < end) {
        char32_t c = fonts::NextChar(&p, end);
        if (prefix && c == '&') {
            if (p >= end)
                break; // a final lone "&" shows nothing
            c = fonts::NextChar(&p, end);
            // The character after "&" is kept even if it is a control character, so a line feed
            // there still breaks the line; it just gets no underline.
            out.push_back({c, c != '&' && c >= 0x20});
            continue;
        }
        out.push_back({c, false});
    }
    return out;
}

// A half-open range of indices into Layout::cells. Width leaves out blanks dropped at a wrap and
// is capped at 2^30 by Lay.
struct Line {
    std::size_t begin = 0, end = 0; // cells
    int width = 0;
};

// The result of Lay, used both to measure and to draw. Lines refer to cells by index, so a line
// means nothing without the layout it came from.
struct Layout {
    std::vector<Cell> cells;
    std::vector<Line> lines;
    int lineHeight = 0; // distance between lines
    int cellHeight = 0; // height of one line's cell
    int width = 0;      // of the widest line
    // The last line's leading is counted too: three lines of height 16 with leading 2 make 54, not
    // 52. Text without cells has no lines and height 0.
    int Height() const { return int(lines.size()) * lineHeight; }
};

// Splits text into lines: at line feeds unless DT_SINGLELINE, and with
// DT_WORDBREAK between words where the next word would pass `width`.
Layout Lay(fonts::Font& font, const char* text, std::size_t count, UINT format, long long width) {
    Layout L;
    L.cells = Cells(text, count, !(format & DT_NOPREFIX));
    const fonts::Metrics& m = font.GetMetrics();
    L.cellHeight = m.height;
    L.lineHeight = m.height + ((format & DT_EXTERNALLEADING) ? m.externalLeading : 0);
    const std::vector<Cell>& c = L.cells;
    const std::size_t n = c.size();
    const bool single = format & DT_SINGLELINE;
    // DT_SINGLELINE overrides DT_WORDBREAK; it also turns off isBreak, so line feeds then stay in
    // the line as ordinary cells.
    const bool wrap = (format & DT_WORDBREAK) && !single;
    // Each character is measured by itself, and DrawLine likewise moves the pen by one glyph
    // advance at a time; the two must agree for backgrounds and alignment to fit the glyphs.
    auto adv = [&](std::size_t i) { return font.Advance(c[i].c); };
    auto emit = [&](std::size_t b, std::size_t e, long long w) {
        int wi = int(std::min<long long>(w, 1 << 30));
        L.lines.push_back(Line{b, e, wi});
        L.width = std::max(L.width, wi);
    };
    auto isBreak = [&](std::size_t i) { return !single && (c[i].c == '\n' || c[i].c == '\r'); };

    std::size_t i = 0;
    // Each pass takes one paragraph, up to a line break or the end. "a\n\nb" gives three lines,
    // the middle one empty, while "a\n" gives just one, as nothing follows its break.
    while (i < n) {
        std::size_t end = i;
        while (end < n && !isBreak(end))
            ++end;
        if (!wrap) {
            long long w = 0;
            for (std::size_t k = i; k < end; ++k)
                w += adv(k);
            emit(i, end, w);
        } else {
            // Greedy: words with the blanks before them, while they fit.
            std::size_t lineBegin = i, lineEnd = i, k = i;
            // With advances of 10 and a width of 60, "ab cd ef" grows to 20, then 50; adding " ef"
            // would make 80, so "ab cd" is emitted with width 50 and "ef" starts the next line
            // with width 20.
            long long lineWidth = 0;
            bool firstLine = true;
            while (k < end) {
                std::size_t blanks = k;
                long long blankWidth = 0;
                while (k < end && c[k].c == ' ')
                    blankWidth += adv(k++);
                std::size_t word = k;
                long long wordWidth = 0;
                while (k < end && c[k].c != ' ')
                    wordWidth += adv(k++);
                bool lineEmpty = lineEnd == lineBegin;
                if (word == k) { // trailing blanks of the paragraph stay on its last line
                    if (!lineEmpty || firstLine) {
                        // Trailing blanks are added without a width check, so they may carry the
                        // line past the limit but never cause a wrap. A paragraph of blanks alone
                        // becomes one line of that width.
                        lineWidth += blankWidth;
                        lineEnd = k;
                    }
                    break;
                }
                // A wrap needs something on the line already: a single word wider than the limit
                // gets a line of its own and overruns it, rather than being split.
                if (!lineEmpty && lineWidth + blankWidth + wordWidth > width) {
                    emit(lineBegin, lineEnd, lineWidth); // the blanks at the break are dropped
                    firstLine = false;
                    lineBegin = word;
                    lineEnd = k;
                    lineWidth = wordWidth;
                } else if (lineEmpty && !firstLine) {
                    lineBegin = word; // blanks that start a wrapped line are dropped
                    lineEnd = k;
                    lineWidth = wordWidth;
                } else {
                    // Blanks that open a paragraph are part of its first line and count towards
                    // its width, unlike those at a wrap.
                    if (lineEmpty)
                        lineBegin = blanks;
                    lineEnd = k;
                    lineWidth += blankWidth + wordWidth;
                }
            }
            // Emits what is left over. For an empty paragraph the loop above never ran, and this
            // yields its empty line.
            emit(lineBegin, lineEnd, lineWidth);
        }
        i = end;
        if (i < n) { // the line break: "\r\n", "\n" or "\r"
            i += (c[i].c == '\r' && i + 1 < n && c[i + 1].c == '\n') ? 2 : 1;
        }
    }
    return L;
}

// Draws the cells of one line with the pen at (x, baseline): glyphs, prefix
// underlines and the font's own underline and strike-out.
void DrawLine(Ink& ink, fonts::Font& font, const LOGFONT& lf, const Layout& L, const Line& line,
              long long x, long long baseline, std::uint32_t pixel) {
    const fonts::Metrics& m = font.GetMetrics();
    long long start = x;
    for (std::size_t i = line.begin; i < line.end; ++i) {
        const fonts::Glyph& g = font.GlyphOf(L.cells[i].c);
        ink.Glyph(g, x, baseline, pixel);
        if (L.cells[i].underline)
            ink.Fill(x, baseline + m.underlineOffset, x + g.advance,
                     baseline + m.underlineOffset + m.underlineThickness, pixel);
        x += g.advance;
    }
    // Runs from the first pen position to the last, so blanks are underlined as well and an empty
    // line gets nothing.
    if (lf.lfUnderline)
        ink.Fill(start, baseline + m.underlineOffset, x,
                 baseline + m.underlineOffset + m.underlineThickness, pixel);
    // The strike-out offset is measured upwards from the baseline, the underline's downwards; both
    // lines share the underline's thickness.
    if (lf.lfStrikeOut)
        ink.Fill(start, baseline - m.strikeoutOffset, x,
                 baseline - m.strikeoutOffset + m.underlineThickness, pixel);
}

// Runs a text drawing operation on a context with the table locked; tells
// the backend what changed on a window's surface afterwards.
template <class F> bool DrawTo(HDC hdc, F&& op) {
    HWND root = nullptr;
    RECT dirty{};
    {
        // The target is declared after the lock, so at the end of this block any surface it holds
        // is released first and the table after it. The notification below runs with neither held.
        auto lock = Lock();
        Object* dc = FindOfKind(hdc, Kind::DC);
        Target t;
        // Resolving for writing brings an 8-bit bitmap to the current system palette before op
        // matches its colours against that same palette.
        if (!dc || !ResolveTarget(*dc, &t, true))
            return false;
        // No value means failure; an empty rectangle means success with nothing visible drawn, and
        // DrawTo then returns true without notifying.
        std::optional<RECT> changed = op(*dc->dc, t);
        if (!changed)
            return false;
        if (t.root && !IsEmpty(*changed)) {
            root = t.root;
            dirty = *changed;
        }
    }
    if (root)
        di::NotifySurfaceUpdated(root, dirty);
    return true;
}

// As a clip for Ink this adds no limit of its own, leaving just the target's clip in force.
constexpr RECT kEverywhere{-(1 << 30), -(1 << 30), 1 << 30, 1 << 30};

} // namespace

BOOL DrawStateText(HDC hdc, LPARAM lData, WPARAM wData, int x, int y, int cx, int cy, UINT flags) {
    const char* text = reinterpret_cast<const char*>(lData);
    // The mask drops the low four bits, which are read below as the kind of text. The rest must
    // equal one of the two states exactly, so combined states are refused.
    UINT state = flags & 0x7FF0;
    if (!text || (state != DSS_NORMAL && state != DSS_DISABLED))
        return FALSE;
    std::size_t count = wData ? std::size_t(wData) : std::strlen(text);
    // DT_SINGLELINE is not set, so line feeds start new lines. Without DT_WORDBREAK the width of 0
    // passed to Lay is not used.
    UINT format = (flags & 0xF) == DST_PREFIXTEXT ? 0u : UINT(DT_NOPREFIX);
    return DrawTo(hdc, [&](DcObj& dc, Target& t) -> std::optional<RECT> {
        const LOGFONT* lf = nullptr;
        fonts::Font* font = SelectedFont(dc, &lf);
        if (!font)
            return std::nullopt;
        Layout L = Lay(*font, text, count, format, 0);
        // A zero cx or cy takes the measured size of the text; otherwise the given size clips the
        // text without moving or wrapping it.
        long long w = cx ? cx : L.width, h = cy ? cy : L.Height();
        RECT dirty{};
        auto pass = [&](int d, COLORREF colour) {
            long long left = (long long)x + t.origin.x + d, top = (long long)y + t.origin.y + d;
            Ink ink(t, Box(left, top, left + w, top + h));
            std::uint32_t pixel = Encode(t, dc, colour);
            for (std::size_t i = 0; i < L.lines.size(); ++i)
                DrawLine(ink, *font, *lf, L, L.lines[i], left,
                         top + (long long)i * L.lineHeight + font->GetMetrics().ascent, pixel);
            dirty = Union(dirty, ink.Dirty());
        };
        // The highlight goes first, one pixel right and down, and the shadow is drawn over it. In
        // the reverse order the highlight would cover parts of the text itself.
        if (state == DSS_DISABLED) {
            pass(1, GetSysColor(COLOR_BTNHIGHLIGHT));
            pass(0, GetSysColor(COLOR_BTNSHADOW));
        } else {
            pass(0, dc.st.textColor);
        }
        return dirty;
    });
}

} // namespace platform::gdi

using namespace platform;
using namespace platform::gdi;

BOOL TextOut(HDC hdc, int x, int y, const char* text, int count) {
    if (!text || count < 0)
        return FALSE;
    return DrawTo(hdc, [&](DcObj& dc, Target& t) -> std::optional<RECT> {
        const LOGFONT* lf = nullptr;
        fonts::Font* font = SelectedFont(dc, &lf);
        if (!font)
            return std::nullopt;
        // Forced to a single line, so there is at most one line, and "&" is shown as it stands.
        Layout L = Lay(*font, text, std::size_t(count), DT_SINGLELINE | DT_NOPREFIX, 0);
        const fonts::Metrics& m = font->GetMetrics();
        const int width = L.width;
        UINT align = dc.st.textAlign;
        long long px = x, py = y;
        // With TA_UPDATECP the context's current position replaces the x and y arguments.
        if (align & TA_UPDATECP) {
            px = dc.st.pos.x;
            py = dc.st.pos.y;
        }
        long long left = px;
        // TA_CENTER contains the bit of TA_RIGHT, so it is compared as a whole and tested first;
        // otherwise centred text would be taken for right-aligned. TA_BASELINE and TA_BOTTOM are
        // related in the same way below.
        if ((align & TA_CENTER) == TA_CENTER)
            left -= width / 2;
        else if (align & TA_RIGHT)
            left -= width;
        long long top = py;
        if ((align & TA_BASELINE) == TA_BASELINE)
            top -= m.ascent;
        else if (align & TA_BOTTOM)
            top -= m.height;
        if (align & TA_UPDATECP) {
            // The position moves on by the text's width, or back by it when right-aligned, and
            // stays put when centred. From 100 with a width of 30 it becomes 130, 70 or 100.
            // Clipping has no influence on it.
            long long nx = px;
            if ((align & TA_CENTER) != TA_CENTER)
                nx += (align & TA_RIGHT) ? -width : width;
            dc.st.pos.x = LONG(std::clamp<long long>(nx, INT32_MIN, INT32_MAX));
        }
        // From here on the coordinates are the buffer's; the current position above had to be
        // worked out in the context's own.
        left += t.origin.x;
        top += t.origin.y;
        Ink ink(t, kEverywhere);
        if (dc.st.bkMode == OPAQUE)
            ink.Fill(left, top, left + width, top + m.height, Encode(t, dc, dc.st.bkColor));
        // A count of 0 produces no line, so there is no first element to draw; the call still
        // succeeds.
        if (!L.lines.empty())
            DrawLine(ink, *font, *lf, L, L.lines[0], left, top + m.ascent,
                     Encode(t, dc, dc.st.textColor));
        return ink.Dirty();
    });
}

int DrawText(HDC hdc, const char* text, int count, RECT* rc, UINT format) {
    if (!text || !rc || count < -1)
        return 0;
    const std::size_t n = count == -1 ? std::strlen(text) : std::size_t(count);
    const RECT r = *rc;
    // Widened before subtracting, as the difference of two LONGs may not fit in 32 bits.
    const long long rectWidth = (long long)r.right - r.left;
    // Measuring needs just the context's font, so no target is resolved and nothing is drawn. Left
    // and top stay, while right and bottom are set to fit the text, even if that is wider than the
    // rectangle passed in.
    if (format & DT_CALCRECT) {
        auto lock = Lock();
        Object* dc = FindOfKind(hdc, Kind::DC);
        fonts::Font* font = dc ? SelectedFont(*dc->dc, nullptr) : nullptr;
        if (!font)
            return 0;
        Layout L = Lay(*font, text, n, format, rectWidth);
        rc->right = LONG(std::min<long long>((long long)r.left + L.width, INT32_MAX));
        rc->bottom = LONG(std::min<long long>((long long)r.top + L.Height(), INT32_MAX));
        return L.Height();
    }
    int result = 0;
    bool ok = DrawTo(hdc, [&](DcObj& dc, Target& t) -> std::optional<RECT> {
        const LOGFONT* lf = nullptr;
        fonts::Font* font = SelectedFont(dc, &lf);
        if (!font)
            return std::nullopt;
        Layout L = Lay(*font, text, n, format, rectWidth);
        const fonts::Metrics& m = font->GetMetrics();
        long long top = r.top;
        result = L.Height();
        // Vertical placement applies to DT_SINGLELINE alone, and DT_BOTTOM wins over DT_VCENTER.
        // In a rectangle 100 high, a cell of 16 is centred 42 down, and without leading the result
        // is 58: the distance from the rectangle's top to the text's bottom.
        if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))) {
            long long rectHeight = (long long)r.bottom - r.top;
            top +=
                (format & DT_BOTTOM) ? rectHeight - L.cellHeight : (rectHeight - L.cellHeight) / 2;
            result = int(std::clamp<long long>(top - r.top + L.Height(), INT32_MIN, INT32_MAX));
        }
        const long long ox = t.origin.x, oy = t.origin.y;
        Ink ink(t, (format & DT_NOCLIP) ? kEverywhere : Offset(r, int(ox), int(oy)));
        std::uint32_t textPixel = Encode(t, dc, dc.st.textColor);
        // Both colours are encoded once, ahead of the loop, since at 8 bits each encoding searches
        // the palette candidates.
        std::optional<std::uint32_t> bkPixel;
        if (dc.st.bkMode == OPAQUE)
            bkPixel = Encode(t, dc, dc.st.bkColor);
        for (std::size_t i = 0; i < L.lines.size(); ++i) {
            const Line& line = L.lines[i];
            long long x = r.left;
            // A line wider than the rectangle gives a negative offset: 130 in 100 starts 15 to the
            // left, and both ends are cut unless DT_NOCLIP is set.
            if (format & DT_CENTER)
                x += (rectWidth - line.width) / 2;
            else if (format & DT_RIGHT)
                x += rectWidth - line.width;
            long long y = top + (long long)i * L.lineHeight;
            // The background covers each line's own width and cell height, not the whole
            // rectangle, and goes down before the line's glyphs so as not to erase them.
            if (bkPixel)
                ink.Fill(x + ox, y + oy, x + ox + line.width, y + oy + L.cellHeight, *bkPixel);
            DrawLine(ink, *font, *lf, L, line, x + ox, y + oy + m.ascent, textPixel);
        }
        return ink.Dirty();
    });
    return ok ? result : 0;
}
