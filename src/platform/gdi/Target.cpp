// Resolving a device context to the pixels it draws into, and matching
// colours to system-palette indices on 8-bit displays.
#include "platform/gdi/GdiInternal.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::gdi {

namespace di = display::internal;

namespace {

// Brings an 8-bit bitmap's indices to the current system palette, so that
// new drawing (matched against the current palette) and old pixels agree.
void Reindex(BitmapObj& b, const PaletteRef& current) {
    if (!b.palette || b.palette->version == current->version)
        return;
    std::uint8_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = std::uint8_t(di::NearestIn(*current, b.palette->entry[i]));
    for (std::uint8_t& p : b.bits)
        p = table[p];
    b.palette = current;
}

} // namespace

bool ResolveTarget(Object& dcObj, Target* t, bool forWrite) {
    DcObj& dc = *dcObj.dc;
    *t = Target{};
    switch (dc.type) {
    case DcType::Screen:
        return true; // the screen has no pixels of its own here: nothing to draw
    case DcType::Memory: {
        Object* bm = FindOfKind(dc.st.bitmap, Kind::Bitmap);
        if (!bm || bm->stock) {
            t->bits = reinterpret_cast<std::uint8_t*>(&dc.defaultPixel);
            t->width = t->height = 1;
            t->format = dc.defaultFormat;
            t->stride = display::BytesPerPixel(t->format);
            if (t->format == PixelFormat::Indexed8) {
                t->paletteRef = di::CurrentPalette();
                t->palette = t->paletteRef.get();
            }
        } else {
            BitmapObj& b = *bm->bitmap;
            if (b.format == PixelFormat::Indexed8) {
                if (forWrite)
                    Reindex(b, di::CurrentPalette());
                t->paletteRef = b.palette;
                t->palette = b.palette.get();
            }
            t->bits = b.bits.data();
            t->width = b.width;
            t->height = b.height;
            t->format = b.format;
            t->stride = b.stride;
        }
        t->clip = RECT{0, 0, t->width, t->height};
        if (dc.st.hasClip)
            t->clip = Intersect(t->clip, dc.st.clip);
        return true;
    }
    default: {
        di::ClientPlacement pl;
        if (!di::PlacementOf(dc.hwnd, &pl, dc.whole))
            return false;
        // Held until the drawing is done: a depth change or resize on another
        // thread cannot replace the pixels under it.
        t->surface = display::LockSurface(pl.root);
        display::Surface* s = t->surface.operator->();
        if (!s)
            return false;
        t->bits = s->bits.data();
        t->width = s->width;
        t->height = s->height;
        t->stride = s->stride;
        t->format = s->format;
        t->origin = pl.origin;
        t->root = pl.root;
        t->clip = Intersect(pl.clip, RECT{0, 0, s->width, s->height});
        if (dc.type == DcType::Paint)
            t->clip = Intersect(t->clip, Offset(dc.paintRect, pl.origin.x, pl.origin.y));
        if (dc.st.hasClip)
            t->clip = Intersect(t->clip, Offset(dc.st.clip, pl.origin.x, pl.origin.y));
        if (t->format == PixelFormat::Indexed8) {
            // The screen shows indices through the current system palette.
            t->paletteRef = di::CurrentPalette();
            t->palette = t->paletteRef.get();
            if (forWrite)
                di::SetSurfacePalette(pl.root, t->paletteRef);
        }
        return true;
    }
    }
}

std::vector<IndexMatcher::Candidate> MatchCandidates(const DcObj& dc,
                                                     const PaletteColors& current) {
    std::vector<IndexMatcher::Candidate> out;
    Object* pal = FindOfKind(dc.st.palette, Kind::Palette);
    if (pal && dc.st.palette != DefaultPalette() && pal->palette->epoch == current.epoch &&
        pal->palette->mapping.size() == pal->palette->entries.size()) {
        const PaletteObj& p = *pal->palette;
        out.reserve(p.entries.size());
        for (std::size_t i = 0; i < p.entries.size(); ++i) {
            const PALETTEENTRY& e = p.entries[i];
            COLORREF c = RGB(e.peRed, e.peGreen, e.peBlue);
            int index = p.mapping[i];
            if (current.entry[index] != c) // taken over since by another palette
                index = di::NearestIn(current, c);
            out.push_back({di::ColorRefToRgb(c), std::uint8_t(index)});
        }
        return out;
    }
    // Not realised: the static colours.
    const di::StaticColour* statics = di::StaticColours();
    for (int i = 0; i < 20; ++i)
        out.push_back({di::ColorRefToRgb(statics[i].colour), std::uint8_t(statics[i].index)});
    return out;
}

std::uint32_t EncodeFor(const Target& t, const DcObj& dc, COLORREF c) {
    if (t.format != PixelFormat::Indexed8)
        return di::RgbToDirect(t.format, di::ColorRefToRgb(c));
    PaletteRef current = di::CurrentPalette();
    return CachedMatcher(MatchCandidates(dc, *current)).Match(di::ColorRefToRgb(c));
}

IndexMatcher& CachedMatcher(std::vector<IndexMatcher::Candidate> candidates) {
    // Building a matcher clears its caches (tens of kilobytes); the
    // candidates stay the same until a palette is realised or changed.
    thread_local std::vector<IndexMatcher::Candidate> key;
    thread_local std::unique_ptr<IndexMatcher> matcher;
    if (!matcher || candidates != key) {
        key = candidates;
        matcher = std::make_unique<IndexMatcher>(std::move(candidates));
    }
    return *matcher;
}

IndexMatcher::IndexMatcher(std::vector<Candidate> candidates)
    : candidates_(std::move(candidates)), cache_(4096, 0) {
    cube_.fill(-1);
    // Cube colours the candidates hold exactly need no search (the first
    // candidate of a colour wins, as in the search).
    for (const Candidate& c : candidates_) {
        int lr = kLevel[c.rgb >> 16 & 0xFF], lg = kLevel[c.rgb >> 8 & 0xFF],
            lb = kLevel[c.rgb & 0xFF];
        if ((lr | lg | lb) >= 0 && cube_[std::size_t(lr * 36 + lg * 6 + lb)] < 0)
            cube_[std::size_t(lr * 36 + lg * 6 + lb)] = c.index;
    }
}

void IndexMatcher::CubeTable(std::uint8_t* out) {
    for (int i = 0; i < 216; ++i)
        out[i] = Match(std::uint32_t((i / 36) * 51) << 16 | std::uint32_t((i / 6 % 6) * 51) << 8 |
                       std::uint32_t(i % 6 * 51));
}

namespace {

// The first of the candidates nearest to rgb (squared distance).
std::uint8_t Nearest(const std::vector<IndexMatcher::Candidate>& candidates, std::uint32_t rgb) {
    int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
    std::uint8_t best = 0;
    long bestDist = -1;
    for (const IndexMatcher::Candidate& c : candidates) {
        int dr = r - int(c.rgb >> 16 & 0xFF), dg = g - int(c.rgb >> 8 & 0xFF),
            db = b - int(c.rgb & 0xFF);
        long d = long(dr) * dr + long(dg) * dg + long(db) * db;
        if (bestDist < 0 || d < bestDist) {
            bestDist = d;
            best = c.index;
            if (d == 0)
                break;
        }
    }
    return best;
}

} // namespace

std::uint8_t IndexMatcher::Search(std::uint32_t rgb) const {
    return Nearest(candidates_, rgb);
}

void CachedCubeTable(const std::vector<IndexMatcher::Candidate>& candidates, std::uint8_t* out) {
    // One table for the whole process: every render job runs on a thread of
    // its own, so a per-thread cache would be rebuilt for each of them. It
    // is never destroyed, so that workers still running while the process
    // exits find it in place.
    struct Shared {
        std::mutex mutex;
        bool valid = false;
        std::vector<IndexMatcher::Candidate> key;
        std::uint8_t table[216];
    };
    static Shared* const shared = new Shared;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (shared->valid && shared->key == candidates) {
            std::memcpy(out, shared->table, 216);
            return;
        }
    }
    // Built outside the lock: as IndexMatcher matches a cube colour (an exact
    // candidate, the first of its colour, or else the nearest).
    std::uint8_t table[216];
    std::int16_t exact[216];
    std::fill(exact, exact + 216, std::int16_t(-1));
    for (const IndexMatcher::Candidate& c : candidates) {
        int lr = IndexMatcher::kLevel[c.rgb >> 16 & 0xFF],
            lg = IndexMatcher::kLevel[c.rgb >> 8 & 0xFF], lb = IndexMatcher::kLevel[c.rgb & 0xFF];
        if ((lr | lg | lb) >= 0 && exact[lr * 36 + lg * 6 + lb] < 0)
            exact[lr * 36 + lg * 6 + lb] = c.index;
    }
    for (int i = 0; i < 216; ++i)
        table[i] = exact[i] >= 0 ? std::uint8_t(exact[i])
                                 : Nearest(candidates, std::uint32_t((i / 36) * 51) << 16 |
                                                           std::uint32_t((i / 6 % 6) * 51) << 8 |
                                                           std::uint32_t(i % 6 * 51));
    std::memcpy(out, table, 216);
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->key = candidates;
    std::memcpy(shared->table, table, 216);
    shared->valid = true;
}

} // namespace platform::gdi
