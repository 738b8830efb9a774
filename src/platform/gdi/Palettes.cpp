// Logical palettes and their realisation into the system palette.
#include "platform/gdi/BitmapTakeover.h"
#include "platform/gdi/GdiInternal.h"

namespace platform::gdi {

namespace {

// The halftone palette: the 20 static colours in their places, the 216
// colours of the 6 x 6 x 6 cube (channels multiples of 51) and 20 greys
// between the cube's grey levels.
std::vector<PALETTEENTRY> HalftoneEntries() {
    std::vector<PALETTEENTRY> e(256);
    const auto* statics = display::internal::StaticColours();
    for (int i = 0; i < 20; ++i) {
        COLORREF c = statics[i].colour;
        e[std::size_t(statics[i].index)] =
            PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0};
    }
    int i = 10;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                e[std::size_t(i++)] = PALETTEENTRY{BYTE(r * 51), BYTE(g * 51), BYTE(b * 51), 0};
    for (int k = 1; k <= 20; ++k) {
        BYTE v = BYTE((k * 255 + 10) / 21);
        e[std::size_t(i++)] = PALETTEENTRY{v, v, v, 0};
    }
    return e;
}

HPALETTE InsertPalette(std::vector<PALETTEENTRY> entries, bool stock = false) {
    Object o;
    o.kind = Kind::Palette;
    o.stock = stock;
    o.palette = std::make_unique<PaletteObj>();
    o.palette->entries = std::move(entries);
    return static_cast<HPALETTE>(Insert(std::move(o)));
}

} // namespace

} // namespace platform::gdi

using namespace platform;
using namespace platform::gdi;
namespace di = platform::display::internal;

HPALETTE CreateHalftonePalette(HDC hdc) {
    auto lock = Lock();
    if (hdc && !FindOfKind(hdc, Kind::DC))
        return nullptr;
    return InsertPalette(HalftoneEntries());
}

HPALETTE platform::gdi::SharedHalftonePalette() {
    // Made on first use and kept like a stock object: not counted among the
    // live objects, and DeleteObject leaves it alone.
    static const HPALETTE shared = [] {
        auto lock = Lock();
        return InsertPalette(HalftoneEntries(), true);
    }();
    return shared;
}

HPALETTE CreatePalette(const LOGPALETTE* lp) {
    if (!lp || lp->palVersion != 0x300 || lp->palNumEntries == 0 || lp->palNumEntries > 256)
        return nullptr;
    std::vector<PALETTEENTRY> entries(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    auto lock = Lock();
    return InsertPalette(std::move(entries));
}

UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* out) {
    auto lock = Lock();
    Object* p = FindOfKind(pal, Kind::Palette);
    if (!p)
        return 0;
    const auto& e = p->palette->entries;
    if (!out)
        return UINT(e.size());
    if (start >= e.size())
        return 0;
    UINT n = std::min<UINT>(count, UINT(e.size()) - start);
    for (UINT i = 0; i < n; ++i)
        out[i] = e[start + i];
    return n;
}

HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL forceBackground) {
    auto lock = Lock();
    Object* dc = FindOfKind(hdc, Kind::DC);
    if (!dc || !FindOfKind(pal, Kind::Palette))
        return nullptr;
    DcState& st = dc->dc->st;
    HPALETTE prev = st.palette;
    if (prev != pal) {
        AddRef(pal);
        st.palette = pal;
        Release(prev);
    }
    st.paletteBackground = forceBackground != FALSE;
    return prev;
}

UINT RealizePalette(HDC hdc) {
    UINT changed = 0;
    bool notify = false;
    HWND cause = nullptr;
    {
        auto lock = Lock();
        Object* dc = FindOfKind(hdc, Kind::DC);
        if (!dc)
            return GDI_ERROR;
        if (display::Depth() != 8)
            return 0;
        Object* pal = FindOfKind(dc->dc->st.palette, Kind::Palette);
        if (!pal || dc->dc->st.palette == DefaultPalette())
            return 0; // the default palette is the static colours, always in place
        PaletteObj& lp = *pal->palette;
        // Foreground only in a context of the active window's tree.
        bool foreground = false;
        if (!dc->dc->st.paletteBackground &&
            (dc->dc->type == DcType::Window || dc->dc->type == DcType::Paint)) {
            di::ClientPlacement pl;
            foreground = di::PlacementOf(dc->dc->hwnd, &pl) && pl.foreground;
        }
        // Realised the same way against this very system palette before: the
        // outcome is the same, and changes nothing.
        const PaletteRef current = di::CurrentPalette();
        if (lp.mapping.size() == lp.entries.size() && lp.epoch == current->epoch &&
            lp.version == current->version && lp.foreground == foreground)
            return 0;
        std::vector<COLORREF> colours;
        colours.reserve(lp.entries.size());
        for (const PALETTEENTRY& e : lp.entries)
            colours.push_back(RGB(e.peRed, e.peGreen, e.peBlue));
        di::Realisation r = di::RealizeColors(colours, foreground);
        lp.mapping = std::move(r.mapping);
        lp.epoch = r.epoch;
        lp.version = r.version;
        lp.foreground = foreground;
        changed = r.changed;
        notify = foreground && changed > 0;
        cause = dc->dc->hwnd;
    }
    // The window side posts WM_PALETTECHANGED (see Gdi.h).
    if (notify)
        di::NotifySystemPaletteChanged(cause);
    return changed;
}

BOOL UpdateColors(HDC hdc) {
    HWND root = nullptr;
    RECT dirty{};
    {
        auto lock = Lock();
        Object* dc = FindOfKind(hdc, Kind::DC);
        if (!dc)
            return FALSE;
        if (dc->dc->type == DcType::Memory)
            return FALSE; // only what a window shows can be remapped
        Target t;
        if (!ResolveTarget(*dc, &t, false))
            return FALSE;
        if (t.format != PixelFormat::Indexed8 || !t.root)
            return TRUE;
        PaletteRef old = di::SurfacePalette(t.root);
        PaletteRef now = di::CurrentPalette();
        if (!old || old->version == now->version)
            return TRUE;
        // Each pixel keeps the colour it had under the palette it was drawn
        // with, matched to the system palette as it is now.
        std::uint8_t table[256];
        for (int i = 0; i < 256; ++i)
            table[i] = std::uint8_t(di::NearestIn(*now, old->entry[i]));
        for (int y = t.clip.top; y < t.clip.bottom; ++y)
            for (int x = t.clip.left; x < t.clip.right; ++x) {
                std::uint8_t* p = t.At(x, y);
                *p = table[*p];
            }
        if (t.clip.left == 0 && t.clip.top == 0 && t.clip.right == t.width &&
            t.clip.bottom == t.height)
            di::SetSurfacePalette(t.root, now);
        root = t.root;
        dirty = t.clip;
    }
    if (!IsEmpty(dirty))
        di::NotifySurfaceUpdated(root, dirty);
    return TRUE;
}
