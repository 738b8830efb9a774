// Device-dependent bitmaps: made from device-independent images, blank, and
// read back.
#include "platform/gdi/GdiInternal.h"

#include "platform/base/FailureInjection.h"

#include <array>
#include <climits>
#include <cstring>
#include <new>

namespace platform::gdi {

namespace di = display::internal;

namespace {
InjectedFailures g_failingBitmaps;
} // namespace

// The creators here and in BitmapTakeover.cpp get their object through this call, so an armed
// failure reaches them as the same bad_alloc that a real memory shortage throws, and they turn it
// into a null handle.
std::unique_ptr<BitmapObj> NewBitmapObject() {
    if (g_failingBitmaps.Take())
        throw std::bad_alloc();
    return std::make_unique<BitmapObj>();
}

namespace {

// Large enough for any image the program makes, small enough that the sizes
// below cannot overflow.
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;

// Callers pass ints widened to 64 bits, so w * h cannot overflow before the comparison. At the
// limit of 2^28 pixels a 4-byte format needs 2^30 bytes, so the int stride in NewBitmap fits too.
bool ValidSize(std::int64_t w, std::int64_t h) {
    return w > 0 && h > 0 && w * h <= kMaxPixels;
}

inline std::uint32_t Load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline std::uint16_t Load16(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Runs op(src, dst, x) for x in [0, w): in blocks of eight (which the
// compiler turns into vector code) and then one at a time.
template <class Op>
inline void Row(const std::uint8_t* __restrict src, std::uint8_t* __restrict dst, int w, Op op) {
    // For w = 19 the blocks cover 0..15 and the last loop 16, 17 and 18; below 8 only the last
    // loop runs.
    int x = 0;
    for (; x + 8 <= w; x += 8)
#if !defined(__clang__)
#pragma GCC ivdep
#endif
        for (int i = 0; i < 8; ++i)
            op(src, dst, x + i);
    for (; x < w; ++x)
        op(src, dst, x);
}

// A channel's share of a cube colour's table index (r * 36 + g * 6 + b by
// level); channels off the cube push the sum past the table.
constexpr std::array<std::uint16_t, 256> CubeTerm(int weight) {
    std::array<std::uint16_t, 256> t{};
    // Cube levels are the multiples of 51: at weight 36, 102 gives 2 * 36 = 72, while 100 gives
    // 1000. A cube colour sums to at most 180 + 30 + 5 = 215, so a single 1000 marks the whole
    // colour as off the cube.
    for (int c = 0; c < 256; ++c)
        t[std::size_t(c)] = std::uint16_t(c % 51 == 0 ? c / 51 * weight : 1000);
    return t;
}
constexpr auto kCubeR = CubeTerm(36), kCubeG = CubeTerm(6), kCubeB = CubeTerm(1);

// One source row of a DIB (16 bits x-5-5-5, 24 or 32 bits) into one row of
// the bitmap's format. Source and destination never overlap.
void ConvertRow(const std::uint8_t* __restrict src, int bpp, std::uint8_t* __restrict dst,
                PixelFormat f, int w, IndexMatcher* m, const std::uint8_t* __restrict cube) {
    // Both formats store 4 bytes a pixel, so the row is copied whole, bits 24..31 included.
    if (bpp == 32 && (f == PixelFormat::Xrgb8888 || f == PixelFormat::Rgb888)) {
        std::memcpy(dst, src, std::size_t(w) * 4);
        return;
    }
    if (bpp == 32 && f == PixelFormat::Rgb555) {
        Row(src, dst, w, [](const std::uint8_t* src, std::uint8_t* dst, int x) {
            // Keeps the top five bits of each channel: 0x00FF8040 becomes 0x7C00 | 0x200 | 0x08 =
            // 0x7E08.
            std::uint32_t p = Load32(src + 4 * x);
            std::uint16_t q =
                std::uint16_t(((p >> 9) & 0x7C00) | ((p >> 6) & 0x3E0) | ((p >> 3) & 0x1F));
            std::memcpy(dst + 2 * x, &q, 2);
        });
        return;
    }
    if (bpp == 32 && f == PixelFormat::Rgb565) {
        Row(src, dst, w, [](const std::uint8_t* src, std::uint8_t* dst, int x) {
            // Green keeps six bits here: 0x00FF8040 becomes 0xF800 | 0x400 | 0x08 = 0xFC08.
            std::uint32_t p = Load32(src + 4 * x);
            std::uint16_t q =
                std::uint16_t(((p >> 8) & 0xF800) | ((p >> 5) & 0x7E0) | ((p >> 3) & 0x1F));
            std::memcpy(dst + 2 * x, &q, 2);
        });
        return;
    }
    if (bpp == 16 && f == PixelFormat::Rgb555) {
        Row(src, dst, w, [](const std::uint8_t* src, std::uint8_t* dst, int x) {
            // The layouts agree except for bit 15, which carries no colour and is cleared.
            std::uint16_t q = Load16(src + 2 * x) & 0x7FFF;
            std::memcpy(dst + 2 * x, &q, 2);
        });
        return;
    }
    if (bpp == 16 && f == PixelFormat::Rgb565) {
        Row(src, dst, w, [](const std::uint8_t* src, std::uint8_t* dst, int x) {
            // Green widens from 5 to 6 bits by repeating its top bit.
            std::uint32_t v = Load16(src + 2 * x);
            // Full green 31 becomes 62 | 1 = 63, so white stays white; 15 becomes 30 | 0 = 30.
            std::uint32_t g5 = (v >> 5) & 31;
            std::uint16_t q =
                std::uint16_t(((v & 0x7C00) << 1) | (((g5 << 1) | (g5 >> 4)) << 5) | (v & 31));
            std::memcpy(dst + 2 * x, &q, 2);
        });
        return;
    }
    if (bpp == 32 && f == PixelFormat::Indexed8 && cube) {
        // Cube colours by arithmetic through the table, others matched.
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = Load32(src + 4 * x);
            // 0x00FF3300 gives 180 + 6 + 0 = 186 and is looked up; 0x00FF3301 gives 1186 and goes
            // to the matcher.
            unsigned k = kCubeR[p >> 16 & 0xFF] + kCubeG[p >> 8 & 0xFF] + kCubeB[p & 0xFF];
            dst[x] = k < 216 ? cube[k] : m->Match(p);
        }
        return;
    }
    // Everything else through 0x00RRGGBB.
    for (int x = 0; x < w; ++x) {
        std::uint32_t rgb;
        // A 24-bit DIB pixel is stored blue, green, red, so its third byte is the red one.
        if (bpp == 32)
            rgb = Load32(src + 4 * x) & 0xFFFFFF;
        else if (bpp == 16)
            rgb = di::DirectToRgb(PixelFormat::Rgb555, Load16(src + 2 * x));
        else
            rgb = (std::uint32_t(src[3 * x + 2]) << 16) | (std::uint32_t(src[3 * x + 1]) << 8) |
                  src[3 * x];
        if (f == PixelFormat::Indexed8)
            dst[x] = m->Match(rgb);
        else
            di::StorePixel(f, dst + std::size_t(x) * display::BytesPerPixel(f),
                           di::RgbToDirect(f, rgb));
    }
}

// The caller must hold the lock, unlike with InsertBitmapObject in BitmapTakeover.cpp, which takes
// it itself.
HBITMAP InsertBitmap(std::unique_ptr<BitmapObj> b) {
    Object o;
    o.kind = Kind::Bitmap;
    o.bitmap = std::move(b);
    return static_cast<HBITMAP>(Insert(std::move(o)));
}

// A bitmap whose pixels are uninitialised unless zero is asked for.
std::unique_ptr<BitmapObj> NewBitmap(int w, int h, PixelFormat f, bool zero) {
    auto b = NewBitmapObject();
    b->width = w;
    b->height = h;
    b->format = f;
    b->stride = w * display::BytesPerPixel(f);
    b->bits.resize(std::size_t(b->stride) * std::size_t(h));
    if (zero)
        std::memset(b->bits.data(), 0, b->bits.size());
    return b;
}

} // namespace

} // namespace platform::gdi

using namespace platform;
using namespace platform::gdi;

// Arms the counter that NewBitmapObject consults; creations refused earlier by their argument or
// context checks do not reach it.
void platform::FailNextBitmapCreations(int count) {
    g_failingBitmaps.Arm(count);
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
    // INT_MIN is refused because negating it below would overflow.
    if (!header || header->biSize < sizeof(BITMAPINFOHEADER) || header->biHeight == INT_MIN)
        return nullptr;
    const int width = header->biWidth;
    const int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    if (!ValidSize(width, height))
        return nullptr;
    const bool initialise = (init & CBM_INIT) != 0;
    int bpp = 0;
    bool bottomUp = true;
    if (initialise) {
        if (!bits || !info || usage != DIB_RGB_COLORS)
            return nullptr;
        // header sizes the bitmap and info describes the bits; they must agree on width and
        // absolute height, as nothing is scaled. Only the sign in info sets the row order, so the
        // sign in header has no effect.
        const BITMAPINFOHEADER& src = info->bmiHeader;
        bpp = src.biBitCount;
        if (src.biSize < sizeof(BITMAPINFOHEADER) || src.biPlanes != 1 ||
            src.biCompression != BI_RGB || (bpp != 16 && bpp != 24 && bpp != 32) ||
            src.biWidth != width || src.biHeight == INT_MIN ||
            (src.biHeight < 0 ? -src.biHeight : src.biHeight) != height)
            return nullptr;
        bottomUp = src.biHeight > 0;
    }

    // What the bitmap is made for, taken under the lock; the pixels are
    // converted outside it so that workers do not wait on each other.
    PixelFormat format;
    PaletteRef palette;
    std::vector<IndexMatcher::Candidate> candidates;
    {
        auto lock = Lock();
        Object* dc = hdc ? FindOfKind(hdc, Kind::DC) : nullptr;
        if (hdc && !dc)
            return nullptr;
        format = display::FormatForDepth(display::Depth());
        if (format == PixelFormat::Indexed8) {
            // Palette and candidates are taken under one lock, so the indices matched later belong
            // to the palette stored in the bitmap.
            palette = display::internal::CurrentPalette();
            if (dc) {
                candidates = MatchCandidates(*dc->dc, *palette);
            } else {
                // Without a context, colours are matched as for one that holds the default
                // palette.
                DcObj screen;
                screen.st.palette = DefaultPalette();
                candidates = MatchCandidates(screen, *palette);
            }
        }
    }

    std::unique_ptr<BitmapObj> b;
    try {
        // Zeroing is skipped for an initialised bitmap, since the loop below writes every row in
        // full.
        b = NewBitmap(width, height, format, !initialise);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    b->palette = palette;
    if (initialise) {
        // Filled in only for Indexed8, the one format for which ConvertRow reads matcher or cube.
        IndexMatcher* matcher = nullptr;
        std::uint8_t cube[216];
        if (format == PixelFormat::Indexed8) {
            matcher = &CachedMatcher(std::move(candidates));
            matcher->CubeTable(cube);
        }
        const auto* src = static_cast<const std::uint8_t*>(bits);
        // DIB rows are padded to 4 bytes: 3 pixels at 24 bits are 72 bits, and (72 + 31) / 32 * 4
        // = 12 bytes. The 64-bit product keeps wide rows from overflowing an int.
        const std::size_t srcStride = std::size_t((std::int64_t(width) * bpp + 31) / 32 * 4);
        for (int y = 0; y < height; ++y) {
            // Bottom-up images keep their first row at the bottom.
            const std::uint8_t* row = src + srcStride * std::size_t(bottomUp ? height - 1 - y : y);
            ConvertRow(row, bpp, b->bits.data() + std::size_t(y) * b->stride, format, width,
                       matcher, cube);
        }
    }
    auto lock = Lock();
    return InsertBitmap(std::move(b));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    if (!ValidSize(cx, cy))
        return nullptr;
    PixelFormat format;
    {
        auto lock = Lock();
        // A null hdc does not stand for the screen here as it does in CreateDIBitmap: the handle
        // is looked up as given, and a failed lookup ends the call.
        Object* dc = FindOfKind(hdc, Kind::DC);
        if (!dc)
            return nullptr;
        format = display::FormatForDepth(display::Depth());
        if (dc->dc->type == DcType::Memory) {
            // A memory context passes on the format of the bitmap selected into it, which can
            // differ from the display's. With a stock bitmap there, or none found, its
            // defaultFormat is used.
            Object* bm = FindOfKind(dc->dc->st.bitmap, Kind::Bitmap);
            format = bm && !bm->stock ? bm->bitmap->format : dc->dc->defaultFormat;
        }
    }
    std::unique_ptr<BitmapObj> b;
    try {
        b = NewBitmap(cx, cy, format, true);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (format == PixelFormat::Indexed8)
        b->palette = display::internal::CurrentPalette();
    auto lock = Lock();
    return InsertBitmap(std::move(b));
}

// Copies a bitmap out, top row first and without row padding. A call with null pixels reports only
// the size, so a caller can allocate width * height words and call again. On false nothing has
// been written. The lock is held throughout because b refers to the object in the table.
bool ReadBitmapPixels(HBITMAP bitmap, int* width, int* height, std::uint32_t* pixels) {
    auto lock = Lock();
    Object* o = FindOfKind(bitmap, Kind::Bitmap);
    if (!o || o->stock)
        return false;
    const BitmapObj& b = *o->bitmap;
    if (width)
        *width = b.width;
    if (height)
        *height = b.height;
    if (!pixels)
        return true;
    const int bytes = display::BytesPerPixel(b.format);
    for (int y = 0; y < b.height; ++y) {
        const std::uint8_t* row = b.bits.data() + std::size_t(y) * b.stride;
        std::uint32_t* out = pixels + std::size_t(y) * b.width;
        for (int x = 0; x < b.width; ++x) {
            // At 8 bits p is an index, looked up in the palette recorded when the bitmap was made,
            // not in the current one.
            std::uint32_t p = display::internal::LoadPixel(b.format, row + std::size_t(x) * bytes);
            out[x] = b.format == PixelFormat::Indexed8
                         ? display::internal::ColorRefToRgb(b.palette->entry[p])
                         : display::internal::DirectToRgb(b.format, p);
        }
    }
    return true;
}
