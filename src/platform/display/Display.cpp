// The emulated display: depth, pixel formats, the system palette, the
// surfaces of top-level windows and the backends.
#include "platform/display/Display.h"

#include "platform/base/KeptBlocks.h"

#include "platform/display/DisplayInternal.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace platform::display {

using namespace internal;

namespace {

// The 20 static colours of a palette device: the first ten and the last ten
// entries of the system palette.
constexpr StaticColour kStatic[20] = {
    {0, RGB(0, 0, 0)},         {1, RGB(128, 0, 0)},       {2, RGB(0, 128, 0)},
    {3, RGB(128, 128, 0)},     {4, RGB(0, 0, 128)},       {5, RGB(128, 0, 128)},
    {6, RGB(0, 128, 128)},     {7, RGB(192, 192, 192)},   {8, RGB(192, 220, 192)},
    {9, RGB(166, 202, 240)},   {246, RGB(255, 251, 240)}, {247, RGB(160, 160, 164)},
    {248, RGB(128, 128, 128)}, {249, RGB(255, 0, 0)},     {250, RGB(0, 255, 0)},
    {251, RGB(255, 255, 0)},   {252, RGB(0, 0, 255)},     {253, RGB(255, 0, 255)},
    {254, RGB(0, 255, 255)},   {255, RGB(255, 255, 255)},
};

// SetScreenSize accepts only positive sides, so the screen rectangle used for clipping in
// ComposeScreen is not empty.
SIZE gScreen{1280, 1024}; // a window-system backend sets the desktop's size

// Shows nothing; records message boxes; waits for wakes from PostMessage.
class OffscreenBackend final : public Backend {
public:
    int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                       UINT type) override;
    // Waits until Wake has been called or the time is up; a negative timeout waits without limit.
    // The flag is tested by the wait itself, so a spurious wake-up does not end it.
    bool WaitForEvents(int timeoutMs) override {
        std::unique_lock lock(mu_);
        auto woken = [this] { return pending_; };
        if (timeoutMs < 0)
            cv_.wait(lock, woken);
        else
            cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), woken);
        bool any = pending_;
        // Taking the flag uses up all wakes so far: three calls to Wake before one wait make that
        // wait return true once.
        pending_ = false;
        return any;
    }
    void Wake() override {
        {
            std::lock_guard lock(mu_);
            pending_ = true; // kept until the next wait, so an early wake is not lost
        }
        cv_.notify_all();
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool pending_ = false;
};

// Ties a window's pixels to the palette that gives them meaning; SetDepth needs it to turn 8-bit
// indexes back into colours.
struct SurfaceRecord {
    Surface surface;
    PaletteRef palette; // what its 8-bit pixels were drawn with
};

// Everything here may be reached from worker threads until the process is
// gone, so it is made on first use and never destroyed.
struct State {
    // Recursive: a held surface (LockSurface) may read the palette.
    std::recursive_mutex mu;
    // Atomic so that Depth can read it without the lock. SetDepth still writes it under mu,
    // together with the surfaces.
    std::atomic<int> depth{32};
    PaletteRef palette;
    // Version numbers each palette that is put in place, while epoch moves only when SetDepth
    // starts over. RealizeColors returns both, so a caller can tell whether its mapping is still
    // current.
    std::uint64_t nextVersion = 1;
    std::uint64_t epoch = 1;
    std::unordered_map<HWND, std::unique_ptr<SurfaceRecord>> surfaces;

    // Guards the list of backends. The active one is an atomic pointer, so ActiveBackend takes no
    // lock.
    std::mutex backendMu;
    std::atomic<Backend*> backend{nullptr};
    std::vector<std::unique_ptr<Backend>> backends; // kept alive: callers hold references

    std::mutex boxMu;
    std::vector<MessageBoxRecord> boxes;

    // Null until ConnectWindowSide is called, so each user tests it first.
    std::atomic<WindowSide*> windowSide{nullptr};
};

// Starts a palette with only the 20 static colours, marked as used and reserved. The other 236
// entries are left for RealizeColors to fill.
std::shared_ptr<PaletteColors> ResetPalette(std::uint64_t version, std::uint64_t epoch) {
    auto p = std::make_shared<PaletteColors>();
    p->version = version;
    p->epoch = epoch;
    for (const StaticColour& s : kStatic) {
        p->entry[s.index] = s.colour;
        p->used[s.index] = true;
        p->reserved[s.index] = true;
    }
    return p;
}

State& DisplayState() {
    // The local static is set up once even when several threads arrive together. The off-screen
    // backend goes in first, which InstallBackend counts on when it returns to the front of the
    // list.
    static State* state = [] {
        auto* s = new State;
        s->palette = ResetPalette(s->nextVersion++, s->epoch);
        auto offscreen = std::make_unique<OffscreenBackend>();
        s->backend = offscreen.get();
        s->backends.push_back(std::move(offscreen));
        return s;
    }();
    return *state;
}

int OffscreenAnswer(UINT type) {
    // The default button is the first one unless MB_DEFBUTTON2/3 says otherwise.
    static const int kButtons[][3] = {
        {IDOK, IDOK, IDOK},      // MB_OK
        {IDOK, IDCANCEL, IDOK},  // MB_OKCANCEL
        {3, 4, 5},               // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL}, // MB_YESNOCANCEL
        {IDYES, IDNO, IDYES},    // MB_YESNO
        {4, IDCANCEL, 4},        // MB_RETRYCANCEL
        {IDCANCEL, 10, 11},      // MB_CANCELTRYCONTINUE
    };
    UINT kind = type & 0xF;
    UINT def = (type >> 8) & 0xF;
    if (kind > 6)
        return IDOK;
    // A default button past the third counts as the first.
    return kButtons[kind][def < 3 ? def : 0];
}

int OffscreenBackend::ShowMessageBox(HWND owner, const std::string& text,
                                     const std::string& caption, UINT type) {
    // The box is recorded and answered at once, so a caller off screen does not wait for a user.
    std::lock_guard lock(DisplayState().boxMu);
    DisplayState().boxes.push_back(MessageBoxRecord{owner, text, caption, type});
    return OffscreenAnswer(type);
}

std::atomic<int> gSurfaceSideLimit{kMaxSurfaceSide};

// A surface side: a window's size, within 0 .. the limit.
int SurfaceSide(int v) {
    // A negative size gives 0, an empty surface, rather than a huge allocation.
    return std::clamp(v, 0, SurfaceSideLimit());
}

void MakeSurface(Surface& s, int width, int height, PixelFormat format) {
    s.width = SurfaceSide(width);
    s.height = SurfaceSide(height);
    s.format = format;
    // Rows are packed without padding: 100 pixels of Rgb565 take 200 bytes.
    s.stride = s.width * BytesPerPixel(format);
    s.bits = ZeroedBytes(std::size_t(s.stride) * std::size_t(s.height));
}

// Copies the overlapping part of old into fresh, converting the format.
// Window pictures repeat few colours, mostly in runs: the previous pixel's
// result is reused along a run, and a small direct-mapped memo of source
// pixel -> converted pixel skips nearly every palette search otherwise.
// Rows are walked with pointers; both surfaces are known to cover w x h.
void CopyConverted(const Surface& old, const PaletteColors& oldPal, Surface& fresh,
                   const PaletteColors& newPal) {
    // Goes by way of plain RGB, so each pair of formats needs only one step in and one step out.
    // An 8-bit source is looked up in the palette it was drawn with, an 8-bit target searched in
    // the new one.
    auto convert = [&](std::uint32_t p) {
        std::uint32_t rgb = old.format == PixelFormat::Indexed8
                                ? ColorRefToRgb(oldPal.entry[p & 0xFF])
                                : DirectToRgb(old.format, p);
        return (fresh.format == PixelFormat::Indexed8
                    ? std::uint32_t(NearestIn(newPal, RgbToColorRef(rgb)))
                    : RgbToDirect(fresh.format, rgb)) &
               PixelMask(fresh.format);
    };
    struct Entry {
        std::uint32_t from = 0, to = 0;
        bool set = false;
    };
    constexpr int kMemoBits = 10;
    std::vector<Entry> memo(std::size_t(1) << kMemoBits);
    const int w = std::min(old.width, fresh.width), h = std::min(old.height, fresh.height);
    const int inBytes = BytesPerPixel(old.format), outBytes = BytesPerPixel(fresh.format);
    Entry last;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* in = old.bits.data() + std::size_t(y) * old.stride;
        std::uint8_t* out = fresh.bits.data() + std::size_t(y) * fresh.stride;
        for (int x = 0; x < w; ++x, in += inBytes, out += outBytes) {
            std::uint32_t p = LoadPixel(old.format, in);
            // Within a run of equal pixels the last result is used again without touching the
            // memo.
            if (!last.set || last.from != p) {
                // Multiplying spreads nearby values, and the top 10 bits choose one of 1024 slots:
                // pixel 1 lands in slot 632. Two colours may share a slot, but the stored source
                // pixel shows it, and the later one is converted and replaces the earlier.
                Entry& e = memo[(p * 2654435761u) >> (32 - kMemoBits)];
                if (!e.set || e.from != p)
                    e = Entry{p, convert(p), true};
                last = e;
            }
            StorePixel(fresh.format, out, last.to);
        }
    }
}

} // namespace

// --- Depth -------------------------------------------------------------------

int Depth() {
    return DisplayState().depth.load(std::memory_order_acquire);
}

bool SetSurfaceSideLimit(int side) {
    // Applies to surfaces made or resized from now on; existing ones keep their size.
    if (side < 1 || side > kMaxSurfaceSide)
        return false;
    gSurfaceSideLimit.store(side, std::memory_order_relaxed);
    return true;
}

int SurfaceSideLimit() {
    return gSurfaceSideLimit.load(std::memory_order_relaxed);
}

SIZE ScreenSize() {
    return gScreen;
}

void SetScreenSize(SIZE size) {
    if (size.cx > 0 && size.cy > 0)
        gScreen = size;
}

void SetDepth(int bitsPerPixel) {
    State& s = DisplayState();
    {
        std::lock_guard lock(s.mu);
        // Changed under the same lock that OnTopLevelCreated holds while it reads the depth.
        // Without that, a window made meanwhile could get a surface in the old format after the
        // loop had passed.
        s.depth.store(bitsPerPixel, std::memory_order_release);
        ++s.epoch;
        // The new palette holds just the static colours, so colours realised earlier are gone and
        // palettes have to be realised again.
        s.palette = ResetPalette(s.nextVersion++, s.epoch);
        PixelFormat f = FormatForDepth(bitsPerPixel);
        for (auto& [root, rec] : s.surfaces) {
            Surface fresh;
            MakeSurface(fresh, rec->surface.width, rec->surface.height, f);
            // The record's old palette is read here and replaced only below; the other way round,
            // old 8-bit pixels would be decoded with the wrong colours.
            CopyConverted(rec->surface, rec->palette ? *rec->palette : *s.palette, fresh,
                          *s.palette);
            rec->surface = std::move(fresh);
            rec->palette = s.palette;
        }
    }
    // Outside the lock: the window side repaints and tells its windows.
    if (WindowSide* side = s.windowSide.load(std::memory_order_acquire))
        side->DepthChanged(bitsPerPixel, gScreen);
}

// --- Pixel formats -------------------------------------------------------------

PixelFormat FormatForDepth(int depth) {
    // Depths not listed, 32 among them, use Xrgb8888.
    switch (depth) {
    case 8:
        return PixelFormat::Indexed8;
    case 15:
        return PixelFormat::Rgb555;
    case 16:
        return PixelFormat::Rgb565;
    case 24:
        return PixelFormat::Rgb888;
    default:
        return PixelFormat::Xrgb8888;
    }
}

// --- System palette ------------------------------------------------------------

namespace internal {

PaletteRef CurrentPalette() {
    // The lock covers only the copying of the reference. Palettes are replaced and not edited in
    // place, so the caller can go on reading this one after the lock is gone.
    std::lock_guard lock(DisplayState().mu);
    return DisplayState().palette;
}

int NearestIn(const PaletteColors& p, COLORREF c) {
    int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    int best = 0;
    // Negative means that no used entry has been seen yet, so the first one is taken whatever its
    // distance.
    long bestDist = -1;
    for (int i = 0; i < 256; ++i) {
        if (!p.used[i])
            continue;
        int dr = r - GetRValue(p.entry[i]), dg = g - GetGValue(p.entry[i]),
            db = b - GetBValue(p.entry[i]);
        // Squared distance over the three channels, with ties going to the lower index. With only
        // the static colours, RGB(200, 0, 0) is 72 from entry 1 and 55 from entry 249, so 5184
        // loses to 3025 and the result is 249.
        long d = long(dr) * dr + long(dg) * dg + long(db) * db;
        if (bestDist < 0 || d < bestDist) {
            best = i;
            bestDist = d;
            if (d == 0)
                break;
        }
    }
    return best;
}

const StaticColour* StaticColours() {
    return kStatic;
}

// Fits a logical palette into the system palette and returns, for each colour, the index it got.
// Colours already present are matched first, the rest take free entries, and a foreground palette
// may also take entries held by others. Whatever finds no place goes to the nearest colour.
Realisation RealizeColors(const std::vector<COLORREF>& colours, bool foreground) {
    State& s = DisplayState();
    std::lock_guard lock(s.mu);
    Realisation out;
    out.epoch = s.epoch;
    out.mapping.assign(colours.size(), 0);
    // Changes are made on a copy, because surfaces and earlier callers of CurrentPalette may still
    // hold the present one.
    auto next = std::make_shared<PaletteColors>(*s.palette);
    PaletteColors& p = *next;
    // Entries that this call has already given out. They must not be taken for another colour, or
    // a mapping returned earlier in the list would point to the wrong one.
    bool claimed[256] = {};
    // Static colours are matched first. The second pass asks for claimed entries only, so a colour
    // that occurs twice in the list shares the entry its first occurrence took.
    auto findColour = [&](COLORREF c, bool claimedOnly) {
        for (const StaticColour& st : kStatic)
            if (st.colour == c)
                return st.index;
        for (int j = 0; j < 256; ++j)
            if (p.used[j] && p.entry[j] == c && (!claimedOnly || claimed[j]))
                return j;
        return -1;
    };
    // A palette laid out like the system palette (256 entries, the static
    // colours in their own places) maps one to one: entry i takes system
    // entry i, in the foreground always, in the background when that entry
    // is free. Its layout then does not depend on what other palettes did
    // meanwhile, so pixels drawn with it show the same colours again after
    // it is realised once more.
    bool identity = colours.size() == 256;
    for (const StaticColour& st : kStatic)
        identity = identity && (colours[std::size_t(st.index)] & 0xFFFFFF) == st.colour;
    // Colours already present keep their entries (statics first, by index).
    std::vector<std::size_t> pending;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        // The top byte may carry palette flags and is cut off before comparing.
        COLORREF c = colours[i] & 0xFFFFFF;
        if (identity && !p.reserved[i] && (foreground || !p.used[i] || p.entry[i] == c)) {
            int j = -1;
            // Even in an identity palette, a static colour goes to its static entry: RGB(255, 0,
            // 0) at position 50 maps to 249, not 50.
            for (const StaticColour& st : kStatic)
                if (st.colour == c)
                    j = st.index;
            if (j < 0) {
                j = int(i);
                // Only real changes are counted. Realising the same palette a second time leaves
                // the count at 0 and the system palette as it was.
                if (!p.used[j] || p.entry[j] != c)
                    ++out.changed;
                p.entry[j] = c;
                p.used[j] = true;
            }
            claimed[j] = true;
            out.mapping[i] = std::uint8_t(j);
            continue;
        }
        int j = findColour(c, false);
        // Put off until all colours have had their chance to match, so that a new colour does not
        // take an entry that a later one would have shared.
        if (j < 0) {
            pending.push_back(i);
            continue;
        }
        claimed[j] = true;
        out.mapping[i] = std::uint8_t(j);
    }
    // The rest take free entries; a foreground palette may then take entries
    // that other palettes hold.
    for (std::size_t i : pending) {
        COLORREF c = colours[i] & 0xFFFFFF;
        int j = findColour(c, true);
        if (j < 0) {
            // Unused entries are tried first, from the lowest index up.
            for (int k = 0; k < 256 && j < 0; ++k)
                if (!p.reserved[k] && !p.used[k] && !claimed[k])
                    j = k;
            // Only a foreground palette gets here with effect. It overwrites entries of others,
            // but not the static ones or its own.
            for (int k = 0; foreground && k < 256 && j < 0; ++k)
                if (!p.reserved[k] && !claimed[k])
                    j = k;
            if (j >= 0) {
                if (!p.used[j] || p.entry[j] != c)
                    ++out.changed;
                p.entry[j] = c;
                p.used[j] = true;
            }
        }
        // With no entry left, the colour is shown by the closest one present, so each position in
        // the mapping ends up valid.
        if (j < 0)
            j = NearestIn(p, c);
        claimed[j] = true;
        out.mapping[i] = std::uint8_t(j);
    }
    if (out.changed > 0) {
        // The version moves only with a real change, so an equal version means equal colours.
        p.version = s.nextVersion++;
        s.palette = std::move(next);
    }
    out.version = s.palette->version;
    return out;
}

PaletteRef SurfacePalette(HWND root) {
    std::lock_guard lock(DisplayState().mu);
    auto it = DisplayState().surfaces.find(root);
    // Null when the window has no surface.
    return it == DisplayState().surfaces.end() ? nullptr : it->second->palette;
}

void SetSurfacePalette(HWND root, PaletteRef palette) {
    std::lock_guard lock(DisplayState().mu);
    auto it = DisplayState().surfaces.find(root);
    if (it != DisplayState().surfaces.end())
        it->second->palette = std::move(palette);
}

void NotifySurfaceUpdated(HWND root, const RECT& dirty) {
    ActiveBackend().SurfaceUpdated(root, dirty);
}

void ConnectWindowSide(WindowSide* side) {
    DisplayState().windowSide.store(side, std::memory_order_release);
}

bool PlacementOf(HWND hwnd, ClientPlacement* out, bool whole) {
    WindowSide* side = DisplayState().windowSide.load(std::memory_order_acquire);
    // Without a window side there is no placement and the answer is false. The flag whole asks for
    // the entire window instead of its client area.
    return side && side->Placement(hwnd, out, whole);
}

void NotifySystemPaletteChanged(HWND cause) {
    if (WindowSide* side = DisplayState().windowSide.load(std::memory_order_acquire))
        side->SystemPaletteChanged(cause);
}

} // namespace internal

SystemPalette CurrentSystemPalette() {
    PaletteRef p = CurrentPalette();
    SystemPalette out;
    for (int i = 0; i < 256; ++i) {
        out.entry[i] = p->entry[i];
        out.reserved[i] = p->reserved[i];
    }
    return out;
}

int NearestSystemIndex(COLORREF c) {
    return NearestIn(*CurrentPalette(), c);
}

std::uint32_t EncodePixel(PixelFormat f, COLORREF c) {
    // For an 8-bit format the result is an index into the palette as it is now, and it may stand
    // for another colour after a later realisation.
    if (f == PixelFormat::Indexed8)
        return std::uint32_t(NearestSystemIndex(c));
    return RgbToDirect(f, ColorRefToRgb(c));
}

COLORREF DecodePixel(PixelFormat f, std::uint32_t pixel) {
    if (f == PixelFormat::Indexed8)
        return CurrentPalette()->entry[pixel & 0xFF];
    return RgbToColorRef(DirectToRgb(f, pixel));
}

// --- Surfaces ------------------------------------------------------------------

namespace {

// Freed surface blocks kept for reuse. Never destroyed: a surface may be
// freed while static objects are destroyed at exit.
using SurfaceBlocks = KeptBlocks<kKeptSurfaceBlocks>;
SurfaceBlocks& Kept() {
    static SurfaceBlocks* const kept =
        new SurfaceBlocks(kKeptSurfaceBytesMax, [](void* block, std::size_t) { std::free(block); });
    return *kept;
}

} // namespace

ZeroedBytes::ZeroedBytes(std::size_t size) : size_(size) {
    if (size == 0)
        return;
    // Large blocks are taken from the kept ones when possible; small ones go straight to the C
    // allocator.
    auto* block =
        size >= kKeptSurfaceBlockMin ? static_cast<std::uint8_t*>(Kept().Take(size)) : nullptr;
    if (block) {
        // A kept block still holds an old picture and must be cleared, whereas calloc hands out
        // zeroed memory already.
        std::memset(block, 0, size);
    } else {
        block = static_cast<std::uint8_t*>(std::calloc(size, 1));
        if (!block)
            throw std::bad_alloc();
    }
    // The deleter carries the size because it decides by it, on the same limit as above, whether
    // the block is freed or kept.
    data_ = std::unique_ptr<std::uint8_t[], Free>(block, Free(size));
}

void ZeroedBytes::Free::operator()(std::uint8_t* p) const {
    if (p && size < kKeptSurfaceBlockMin)
        std::free(p);
    else
        Kept().Keep(p, size);
}

std::size_t KeptSurfaceBytes() {
    return Kept().Bytes();
}

std::size_t KeptSurfaceBlocks() {
    return Kept().Count();
}

std::uint32_t Surface::Get(int x, int y) const {
    // Reading outside the surface gives 0 and writing outside does nothing, so callers need not
    // clip first.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return LoadPixel(format, bits.data() + std::size_t(y) * stride + x * BytesPerPixel(format));
}

void Surface::Set(int x, int y, std::uint32_t pixel) {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    StorePixel(format, bits.data() + std::size_t(y) * stride + x * BytesPerPixel(format),
               pixel & PixelMask(format));
}

LockedSurface LockSurface(HWND root) {
    std::unique_lock lock(DisplayState().mu);
    auto it = DisplayState().surfaces.find(root);
    if (it == DisplayState().surfaces.end())
        return LockedSurface();
    // The lock moves into the result, so the surface can be neither replaced nor erased while the
    // caller holds it. An unknown window gives an empty result without a lock.
    return LockedSurface(std::move(lock), &it->second->surface);
}

void OnTopLevelCreated(HWND root, int width, int height) {
    State& s = DisplayState();
    {
        // The surface is entered under the lock, but the backend is told after it is released, so
        // it is not called with the display locked. Resizing and destroying follow the same
        // pattern.
        std::lock_guard lock(s.mu);
        auto rec = std::make_unique<SurfaceRecord>();
        MakeSurface(rec->surface, width, height, FormatForDepth(s.depth.load()));
        rec->palette = s.palette;
        s.surfaces[root] = std::move(rec);
    }
    ActiveBackend().TopLevelCreated(root);
}

void OnTopLevelResized(HWND root, int width, int height) {
    State& s = DisplayState();
    {
        std::lock_guard lock(s.mu);
        auto it = s.surfaces.find(root);
        if (it == s.surfaces.end())
            return;
        Surface& old = it->second->surface;
        // Compares the sizes after limiting. A window that grows beyond the limit keeps the
        // surface it has, and its picture is not copied for nothing.
        if (old.width == SurfaceSide(width) && old.height == SurfaceSide(height))
            return;
        Surface fresh;
        MakeSurface(fresh, width, height, old.format);
        // Format and palette stay the same, so rows can be copied as raw bytes. The shorter stride
        // bounds the copy, and newly exposed parts remain zero.
        int rowBytes = std::min(old.stride, fresh.stride);
        for (int y = 0; y < std::min(old.height, fresh.height); ++y)
            std::memcpy(fresh.bits.data() + std::size_t(y) * fresh.stride,
                        old.bits.data() + std::size_t(y) * old.stride, std::size_t(rowBytes));
        old = std::move(fresh);
    }
    ActiveBackend().TopLevelChanged(root);
}

void OnTopLevelDestroyed(HWND root) {
    State& s = DisplayState();
    {
        std::lock_guard lock(s.mu);
        // A window without a surface was not announced to the backend, so its end is not announced
        // either.
        if (s.surfaces.erase(root) == 0)
            return;
    }
    ActiveBackend().TopLevelDestroyed(root);
}

// --- Read-back -------------------------------------------------------------------

namespace {

bool Capture(HWND hwnd, Image* out, bool whole) {
    if (!out)
        return false;
    ClientPlacement pl;
    // The window side is asked before the display's lock is taken, in the same order as in
    // ComposeScreen.
    if (!PlacementOf(hwnd, &pl, whole))
        return false;
    const RECT& rc = pl.client;
    State& s = DisplayState();
    std::lock_guard lock(s.mu);
    auto it = s.surfaces.find(pl.root);
    if (it == s.surfaces.end())
        return false;
    const Surface& surf = it->second->surface;
    const PaletteColors& pal = *s.palette; // what the screen shows now
    int w = std::max(0, int(rc.right - rc.left)), h = std::max(0, int(rc.bottom - rc.top));
    out->width = w;
    out->height = h;
    // Starts out as zeros; pixels whose place lies outside the surface are skipped below and stay
    // that way.
    out->pixels.assign(std::size_t(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        int sy = pl.origin.y + y;
        if (sy < 0 || sy >= surf.height)
            continue;
        for (int x = 0; x < w; ++x) {
            int sx = pl.origin.x + x;
            if (sx < 0 || sx >= surf.width)
                continue;
            std::uint32_t p = surf.Get(sx, sy);
            // Indexes are shown through the system palette of this moment, not the one they were
            // drawn with, as a palette display would show them.
            out->pixels[std::size_t(y) * w + x] = surf.format == PixelFormat::Indexed8
                                                      ? ColorRefToRgb(pal.entry[p])
                                                      : DirectToRgb(surf.format, p);
        }
    }
    return true;
}

} // namespace

bool CaptureClient(HWND hwnd, Image* out) {
    return Capture(hwnd, out, false);
}

bool CaptureWindow(HWND hwnd, Image* out) {
    return Capture(hwnd, out, true);
}

// --- The screen ------------------------------------------------------------------

namespace {

bool ScreenAreaUsable(const RECT& area) {
    // The sides are subtracted in long long: from -2000000000 to 2000000000 is 4000000000, more
    // than a 32-bit int holds. Empty and inverted areas are refused as well.
    long long w = (long long)area.right - area.left, h = (long long)area.bottom - area.top;
    return w > 0 && h > 0 && w * h <= kMaxScreenRead;
}

} // namespace

bool ComposeScreen(const RECT& area, Image* out) {
    if (!out)
        return false;
    *out = Image{};
    if (!ScreenAreaUsable(area))
        return false;
    // The window side is asked before the display's lock is taken.
    std::vector<ScreenWindow> windows;
    // Used when no window side is connected, in which case no windows are drawn either.
    COLORREF desktop = RGB(0, 128, 128);
    if (WindowSide* side = DisplayState().windowSide.load(std::memory_order_acquire)) {
        windows = side->ScreenWindows();
        desktop = side->DesktopColor();
    }
    State& s = DisplayState();
    std::lock_guard lock(s.mu);
    const PaletteColors& pal = *s.palette; // what the screen shows now
    const PixelFormat format = FormatForDepth(s.depth.load());
    // The desktop in the colour the display shows for it.
    const std::uint32_t desktopRgb =
        format == PixelFormat::Indexed8
            ? ColorRefToRgb(pal.entry[NearestIn(pal, desktop)])
            : DirectToRgb(format, RgbToDirect(format, ColorRefToRgb(desktop)));
    const int w = int(area.right - area.left), h = int(area.bottom - area.top);
    out->width = w;
    out->height = h;
    // Parts of the area beyond the screen keep this zero, as only the clipped part is painted.
    out->pixels.assign(std::size_t(w) * h, 0);
    const RECT screen{0, 0, gScreen.cx, gScreen.cy};
    // Cuts a rectangle to both the requested area and the screen. If they do not meet, the result
    // has its edges crossed and the loops over it do not run.
    auto clipped = [&](const RECT& r) {
        return RECT{std::max({r.left, area.left, screen.left}),
                    std::max({r.top, area.top, screen.top}),
                    std::min({r.right, area.right, screen.right}),
                    std::min({r.bottom, area.bottom, screen.bottom})};
    };
    const RECT onScreen = clipped(area);
    for (long y = onScreen.top; y < onScreen.bottom; ++y)
        for (long x = onScreen.left; x < onScreen.right; ++x)
            out->pixels[std::size_t(y - area.top) * w + std::size_t(x - area.left)] = desktopRgb;
    // Later windows paint over earlier ones, which gives the overlap seen on the screen.
    for (const ScreenWindow& win : windows) { // the bottom one first
        auto it = s.surfaces.find(win.root);
        if (it == s.surfaces.end())
            continue;
        const Surface& surf = it->second->surface;
        const RECT part = clipped(win.rect);
        for (long y = part.top; y < part.bottom; ++y) {
            const long sy = y - win.rect.top;
            // A surface can be smaller than its window because its sides are limited. What lies
            // beneath then shows through beyond its edge.
            if (sy >= surf.height)
                break;
            for (long x = part.left; x < part.right; ++x) {
                const long sx = x - win.rect.left;
                if (sx >= surf.width)
                    break;
                std::uint32_t p = surf.Get(int(sx), int(sy));
                out->pixels[std::size_t(y - area.top) * w + std::size_t(x - area.left)] =
                    surf.format == PixelFormat::Indexed8 ? ColorRefToRgb(pal.entry[p & 0xFF])
                                                         : DirectToRgb(surf.format, p);
            }
        }
    }
    return true;
}

bool ScreenReadable() {
    return ActiveBackend().CanReadScreen();
}

bool ReadScreen(const RECT& area, Image* out) {
    if (!out)
        return false;
    *out = Image{};
    // Asks the backend first, so one that cannot read the screen is not called for it.
    if (!ScreenAreaUsable(area) || !ActiveBackend().CanReadScreen())
        return false;
    // On failure the image is cleared again below, so a half-filled picture does not reach the
    // caller.
    if (ActiveBackend().ReadScreen(area, out))
        return true;
    *out = Image{};
    return false;
}

// --- Backends ------------------------------------------------------------------

Backend& ActiveBackend() {
    // There is a backend from the first use on: DisplayState sets the off-screen one, and
    // InstallBackend stores no null pointer.
    return *DisplayState().backend.load(std::memory_order_acquire);
}

void InstallBackend(std::unique_ptr<Backend> backend) {
    State& s = DisplayState();
    std::lock_guard lock(s.backendMu);
    if (!backend) { // back to the off-screen backend made first
        s.backend.store(s.backends.front().get(), std::memory_order_release);
        return;
    }
    s.backend.store(backend.get(), std::memory_order_release);
    // Replaced backends remain in the list, so a reference that another thread got from
    // ActiveBackend stays valid after the switch.
    s.backends.push_back(std::move(backend));
}

bool OffscreenBackendActive() {
    return dynamic_cast<OffscreenBackend*>(&ActiveBackend()) != nullptr;
}

void RecordMessageBox(const MessageBoxRecord& box) {
    // Adds to the same list that the off-screen backend fills, under the same lock.
    std::lock_guard lock(DisplayState().boxMu);
    DisplayState().boxes.push_back(box);
}

std::vector<MessageBoxRecord> RecordedMessageBoxes() {
    std::lock_guard lock(DisplayState().boxMu);
    // Returns a copy, so the caller can go through it while further boxes are recorded.
    return DisplayState().boxes;
}

void ClearRecordedMessageBoxes() {
    std::lock_guard lock(DisplayState().boxMu);
    DisplayState().boxes.clear();
}

} // namespace platform::display

namespace platform::display {
namespace {
struct LocalClipboard {
    std::mutex mutex;
    // Tells an empty text that was set from no text at all.
    bool hasText = false;
    std::string text;
};
LocalClipboard& Local() {
    static auto* clipboard = new LocalClipboard; // immortal: read until the process ends
    return *clipboard;
}
} // namespace

// The text lives in one place for the whole process rather than in the backend object, so it
// survives a change between backends that use these functions.
void Backend::SetClipboardText(const std::string& text) {
    std::lock_guard<std::mutex> lock(Local().mutex);
    Local().text = text;
    Local().hasText = true;
}

bool Backend::GetClipboardText(std::string* text) {
    std::lock_guard<std::mutex> lock(Local().mutex);
    // With a null pointer the call only asks whether a text has been set.
    if (text)
        *text = Local().text;
    return Local().hasText;
}

} // namespace platform::display
