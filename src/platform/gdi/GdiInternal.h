// The GDI handle table and the objects it holds. Private to src/platform/gdi.
#pragma once

#include "platform/base/Rect.h"
#include "platform/display/DisplayInternal.h"
#include "platform/gdi/FontEngine.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/PixelRecycler.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::gdi {

using display::PixelFormat;
using display::internal::PaletteColors;
using display::internal::PaletteRef;

enum class Kind : std::uint8_t { Free, Pen, Brush, Region, Bitmap, Palette, Font, DC };

struct PenObj {
    int style = PS_SOLID;
    int width = 0;
    COLORREF color = 0;
};

struct BrushObj {
    bool hollow = false;
    COLORREF color = 0;
};

struct RegionObj {
    RECT rc; // normalised; empty when right <= left or bottom <= top
};

// An allocator that leaves new elements uninitialised, for pixel buffers
// that are written in full right after they are made; large blocks are
// recycled (PixelRecycler.h).
template <class T> struct UninitAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = UninitAllocator<U>; };
    UninitAllocator() = default;
    template <class U> UninitAllocator(const UninitAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocatePixelBlock(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreePixelBlock(p, n * sizeof(T)); }
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... A> void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};
using PixelBuffer = std::vector<std::uint8_t, UninitAllocator<std::uint8_t>>;

// Pixels in one of the display formats, row 0 at the top.
struct BitmapObj {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::Xrgb8888;
    int stride = 0;
    PixelBuffer bits;
    PaletteRef palette;       // Indexed8: the system palette its indices refer to
    HDC selectedIn = nullptr; // the memory context holding it, if any
};

// A new, empty bitmap object: the one point every bitmap constructor passes.
// Throws std::bad_alloc, as when memory runs out, while
// FailNextBitmapCreations is in force; each constructor turns that into a
// null handle before it has taken anything from its caller.
std::unique_ptr<BitmapObj> NewBitmapObject();

struct PaletteObj {
    std::vector<PALETTEENTRY> entries;
    // Where each entry went in the system palette at the last realisation,
    // valid while the system palette stays in the same epoch.
    std::vector<std::uint8_t> mapping;
    std::uint64_t epoch = 0;
    // The system palette's version right after that realisation, and whether
    // it was in the foreground: realising again against the same version in
    // the same way would change nothing.
    std::uint64_t version = 0;
    bool foreground = false;
};

// A logical font and, once used, the face it resolved to.
struct FontObj {
    LOGFONT lf;
    std::shared_ptr<fonts::Font> realized;
};

enum class DcType { Memory, Window, Paint, Screen };

// What SaveDC keeps and RestoreDC brings back.
struct DcState {
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HPALETTE palette = nullptr;
    bool paletteBackground = false;
    HBITMAP bitmap = nullptr; // memory contexts
    bool hasClip = false;
    RECT clip; // context coordinates
    int rop2 = R2_COPYPEN;
    POINT pos;
    HFONT font = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
};

struct DcObj {
    DcType type = DcType::Memory;
    HWND hwnd = nullptr;
    RECT paintRect;     // paint contexts: the update region's bounds, client coordinates
    bool whole = false; // window context of the whole window (GetWindowDC)
    DcState st;
    std::vector<DcState> saved;
    std::uint32_t defaultPixel = 0; // the pixel of the default 1 x 1 bitmap
    PixelFormat defaultFormat = PixelFormat::Xrgb8888;
};

struct Object {
    Kind kind = Kind::Free;
    bool stock = false;
    int selectCount = 0; // contexts (and saved states) that hold it
    PenObj pen;
    BrushObj brush;
    RegionObj region;
    std::unique_ptr<BitmapObj> bitmap;
    std::unique_ptr<PaletteObj> palette;
    std::unique_ptr<DcObj> dc;
    std::unique_ptr<FontObj> font;
};

// The process-wide table. Every function below needs the lock held.
std::unique_lock<std::mutex> Lock();
Object* FindOfKind(const void* handle, Kind kind); // null when stale or of another kind
Object* FindLive(const void* handle);              // any live kind
void* Insert(Object obj);       // returns the handle (null when full); counts it unless stock
void Erase(const void* handle); // frees and uncounts

// Stock objects (made when the table is).
HGDIOBJ Stock(int index);
HBITMAP DefaultBitmap();
HPALETTE DefaultPalette();
HBRUSH SysColorBrush(int index);

// Selection bookkeeping.
void AddRef(const void* handle);
void Release(const void* handle);

// --- Drawing targets ----------------------------------------------------------

// Where a context's drawing lands: a pixel buffer, where the context's (0, 0)
// lies in it and the clip (buffer coordinates, inside the buffer).
struct Target {
    std::uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    PixelFormat format = PixelFormat::Xrgb8888;
    POINT origin;
    RECT clip;
    HWND root = nullptr;                    // window surfaces: the top-level window
    const PaletteColors* palette = nullptr; // Indexed8: what the indices mean
    PaletteRef paletteRef;
    display::LockedSurface surface; // window surfaces: held while drawing

    std::uint8_t* At(int x, int y) const {
        return bits + std::size_t(y) * stride + std::size_t(x) * display::BytesPerPixel(format);
    }
};

// Resolves a context's target. False for a context whose window is gone.
// forWrite: the pixels are about to change (8-bit buffers are brought to the
// current system palette first).
bool ResolveTarget(Object& dc, Target* out, bool forWrite);

// Nearest-colour matching into system-palette indices: against the palette
// realised in a context, or against the static colours.
class IndexMatcher {
public:
    struct Candidate {
        std::uint32_t rgb; // 0x00RRGGBB
        std::uint8_t index;
        bool operator==(const Candidate&) const = default;
    };
    explicit IndexMatcher(std::vector<Candidate> candidates);
    // Cube colours (channels multiples of 51) are found by arithmetic, the
    // rest through a small direct-mapped cache in front of the search.
    std::uint8_t Match(std::uint32_t rgb) {
        rgb &= 0xFFFFFF;
        int lr = kLevel[rgb >> 16], lg = kLevel[(rgb >> 8) & 0xFF], lb = kLevel[rgb & 0xFF];
        if ((lr | lg | lb) >= 0) {
            std::int16_t& slot = cube_[std::size_t(lr * 36 + lg * 6 + lb)];
            if (slot < 0)
                slot = Search(rgb);
            return std::uint8_t(slot);
        }
        std::uint64_t& slot = cache_[(rgb * 2654435761u) >> 20];
        if ((slot >> 8) == std::uint64_t(rgb) + 1)
            return std::uint8_t(slot);
        std::uint8_t index = Search(rgb);
        slot = ((std::uint64_t(rgb) + 1) << 8) | index;
        return index;
    }

    // The index of each of the 216 cube colours, in the order r * 36 + g * 6 + b
    // of their levels.
    void CubeTable(std::uint8_t* out);

    // Channel value -> cube level 0..5, or -1 when not a multiple of 51.
    static constexpr std::array<std::int8_t, 256> kLevel = [] {
        std::array<std::int8_t, 256> t{};
        for (int c = 0; c < 256; ++c)
            t[std::size_t(c)] = std::int8_t(c % 51 == 0 ? c / 51 : -1);
        return t;
    }();

private:
    std::uint8_t Search(std::uint32_t rgb) const;
    std::vector<Candidate> candidates_;
    std::array<std::int16_t, 216> cube_;
    std::vector<std::uint64_t> cache_; // (rgb + 1) << 8 | index, direct-mapped
};

// The candidates a context matches against at 8 bits.
std::vector<IndexMatcher::Candidate> MatchCandidates(const DcObj& dc, const PaletteColors& current);
// This thread's matcher for these candidates, rebuilt only when they differ
// from the last call's (a palette realised or changed since).
IndexMatcher& CachedMatcher(std::vector<IndexMatcher::Candidate> candidates);
// The index of each cube colour for these candidates, as
// IndexMatcher::CubeTable gives it; one table shared by all threads and
// rebuilt only when the candidates differ from those it was built for.
void CachedCubeTable(const std::vector<IndexMatcher::Candidate>& candidates, std::uint8_t* out);

// Encodes a colour for a target of the context (the matcher is only used at
// 8 bits).
std::uint32_t EncodeFor(const Target& t, const DcObj& dc, COLORREF c);

// --- Text (Fonts.cpp, Text.cpp) ----------------------------------------------

// A stock font object (SYSTEM_FONT, DEFAULT_GUI_FONT) for the table.
Object StockFont(int index);
// The face a font object resolves to (opened on first use); null when no
// face can be found.
fonts::Font* RealizeFont(Object& font);
// The face of the font selected into a context (and its logical font);
// null when it cannot be opened.
fonts::Font* SelectedFont(const DcObj& dc, const LOGFONT** lf);
// The sum of the advances of count bytes of UTF-8 text.
int TextWidth(fonts::Font& font, const char* text, std::size_t count);
// DrawState for DST_TEXT and DST_PREFIXTEXT.
BOOL DrawStateText(HDC hdc, LPARAM lData, WPARAM wData, int x, int y, int cx, int cy, UINT flags);

} // namespace platform::gdi
