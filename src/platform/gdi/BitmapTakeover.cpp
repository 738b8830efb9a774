/*
 * Makes device bitmaps from pixels that already have the display's own layout, so no conversion
 * pass follows. Each creator checks its arguments, takes the table lock briefly to validate the
 * context and note the display format, and allocates the bitmap outside it. At 24 and 32 bits the
 * caller's finished buffer is swapped in once the handle exists; at 8, 15 and 16 bits a callback
 * fills the bitmap before it gets one. A wrong depth, or bad_alloc while the bitmap is made, gives
 * a null handle.
 */
#include "platform/gdi/BitmapTakeover.h"

#include "platform/gdi/GdiInternal.h"

#include <new>

namespace platform::gdi {

struct OwnedPixels::Store {
    PixelBuffer bits;
};

// Defaulted here, not in the header, because unique_ptr can only delete a Store where that type is
// complete.
OwnedPixels::OwnedPixels() = default;
OwnedPixels::~OwnedPixels() = default;
OwnedPixels::OwnedPixels(OwnedPixels&&) noexcept = default;
OwnedPixels& OwnedPixels::operator=(OwnedPixels&&) noexcept = default;

bool OwnedPixels::Resize(std::size_t count) {
    try {
        if (!store_)
            store_ = std::make_unique<Store>();
        const std::size_t bytes = count * sizeof(std::uint32_t);
        if (bytes > store_->bits.capacity()) {
            // A new block in place of the old one; nothing to carry over.
            PixelBuffer fresh;
            fresh.resize(bytes);
            store_->bits.swap(fresh);
        } else {
            store_->bits.resize(bytes);
        }
        return true;
    } catch (const std::bad_alloc&) {
        // Swapping with an empty temporary gives up the block itself, so size() is 0 after a
        // failure.
        if (store_)
            PixelBuffer().swap(store_->bits);
        return false;
    }
}

// Null until Resize has made a store. A pointer taken earlier no longer belongs to this buffer
// once Resize replaces the block or a bitmap takes it over.
std::uint32_t* OwnedPixels::data() {
    return store_ ? reinterpret_cast<std::uint32_t*>(store_->bits.data()) : nullptr;
}

std::size_t OwnedPixels::size() const {
    return store_ ? store_->bits.size() / sizeof(std::uint32_t) : 0;
}

// Takes no lock here, so the answer can go out of date; CreateBitmapFromOwnedPixels tests the
// depth again under the lock.
bool BitmapsTakeOverImages() {
    const int depth = display::Depth();
    return depth == 24 || depth == 32;
}

namespace {

HBITMAP InsertBitmapObject(std::unique_ptr<BitmapObj> b) {
    Object o;
    o.kind = Kind::Bitmap;
    o.bitmap = std::move(b);
    auto lock = Lock();
    return static_cast<HBITMAP>(Insert(std::move(o)));
}

// At 65536 pixels a side, a stride of 4 bytes a pixel is 262144, well inside an int.
bool ValidSide(int n) {
    return n > 0 && n <= (1 << 16);
}

} // namespace

HBITMAP CreateBitmapFromOwnedPixels(HDC hdc, int width, int height, OwnedPixels& pixels) {
    // A valid size is at least one pixel, so a match also proves that store_ exists before it is
    // dereferenced below.
    if (!ValidSide(width) || !ValidSide(height) ||
        pixels.size() != std::size_t(width) * std::size_t(height))
        return nullptr;
    PixelFormat format;
    {
        auto lock = Lock();
        if (hdc && !FindOfKind(hdc, Kind::DC))
            return nullptr;
        const int depth = display::Depth();
        if (depth != 24 && depth != 32)
            return nullptr;
        format = display::FormatForDepth(depth);
    }
    try {
        auto b = NewBitmapObject();
        b->width = width;
        b->height = height;
        b->format = format;
        b->stride = width * 4;
        // The pixels move only once the bitmap has its handle: a full handle
        // table leaves the caller's buffer as it was, for its fallback.
        Object o;
        o.kind = Kind::Bitmap;
        o.bitmap = std::move(b);
        auto lock = Lock();
        auto handle = static_cast<HBITMAP>(Insert(std::move(o)));
        // The lock is still held, so no other holder of it finds the bitmap without its pixels.
        // The caller's buffer gets the new bitmap's empty one in exchange.
        if (handle)
            FindOfKind(handle, Kind::Bitmap)->bitmap->bits.swap(pixels.store_->bits);
        return handle;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

HBITMAP CreateCubeIndexedBitmap(HDC hdc, int width, int height, CubeIndexFill fill, void* context) {
    if (!fill || !ValidSide(width) || !ValidSide(height))
        return nullptr;
    // The same preparation as CreateDIBitmap at 8 bits: what the context
    // matches against, taken under the lock.
    PaletteRef palette;
    std::vector<IndexMatcher::Candidate> candidates;
    {
        auto lock = Lock();
        Object* dc = hdc ? FindOfKind(hdc, Kind::DC) : nullptr;
        if (hdc && !dc)
            return nullptr;
        if (display::FormatForDepth(display::Depth()) != PixelFormat::Indexed8)
            return nullptr;
        palette = display::internal::CurrentPalette();
        if (dc) {
            candidates = MatchCandidates(*dc->dc, *palette);
        } else {
            DcObj screen;
            screen.st.palette = DefaultPalette();
            candidates = MatchCandidates(screen, *palette);
        }
    }
    try {
        auto b = NewBitmapObject();
        b->width = width;
        b->height = height;
        b->format = PixelFormat::Indexed8;
        b->stride = width;
        b->bits.resize(std::size_t(width) * std::size_t(height));
        b->palette = palette;
        std::uint8_t cube[216];
        CachedCubeTable(candidates, cube);
        // Runs without the lock, so a slow fill does not hold up other users of the table. On
        // false, b frees the bitmap; no handle exists yet.
        if (!fill(context, b->bits.data(), std::size_t(b->stride), cube))
            return nullptr;
        return InsertBitmapObject(std::move(b));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

HBITMAP CreateDirect16Bitmap(HDC hdc, int width, int height, Direct16Fill fill, void* context) {
    if (!fill || !ValidSide(width) || !ValidSide(height))
        return nullptr;
    PixelFormat format;
    {
        auto lock = Lock();
        if (hdc && !FindOfKind(hdc, Kind::DC))
            return nullptr;
        format = display::FormatForDepth(display::Depth());
        if (format != PixelFormat::Rgb555 && format != PixelFormat::Rgb565)
            return nullptr;
    }
    try {
        auto b = NewBitmapObject();
        b->width = width;
        b->height = height;
        b->format = format;
        // Rows are packed: 5 pixels give a stride of 10, without the padding to 4 bytes that DIB
        // rows have.
        b->stride = width * 2;
        b->bits.resize(std::size_t(width) * std::size_t(height) * 2);
        if (!fill(context, b->bits.data(), std::size_t(b->stride), format == PixelFormat::Rgb565))
            return nullptr;
        return InsertBitmapObject(std::move(b));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace platform::gdi
