// The GDI handle table, drawing objects, selection and the device contexts.
#include "platform/display/Display.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/WindowContexts.h"

#include <deque>

namespace platform::gdi {

namespace {

// A handle is tag (bits 52..63) | generation (bits 20..51) | slot index + 1
// (bits 0..19); the tag keeps integers and other handle kinds from being
// mistaken for GDI objects. Freed slots are reused oldest first and each
// reuse moves the slot's generation on, so a stale handle would match again
// only after its slot had been reused 2^32 - 1 times: after about 2^52
// create/delete pairs when the table holds its usual thousands of slots.
constexpr std::uint64_t kTag = 0x6D1;
// The slot field is 20 bits wide and holds index + 1, so indices run from 0 to 2^20 - 2. The field
// value 0 is left over to mean no slot, which DecodeHandle rejects.
constexpr std::uint32_t kMaxSlots = (1u << 20) - 1;

// Slot 0 in generation 1 becomes 0x6D10000000100001. The tag sits in the top 12 bits, so this
// layout needs 64-bit pointers.
void* EncodeHandle(std::uint32_t index, std::uint32_t gen) {
    std::uint64_t v = (kTag << 52) | (std::uint64_t(gen) << 20) | std::uint64_t(index + 1);
    return reinterpret_cast<void*>(std::uintptr_t(v));
}

// Checks the form of a handle only. Whether the slot exists and the generation is current is for
// FindLive to decide. The outputs are written only on success.
bool DecodeHandle(const void* h, std::uint32_t* index, std::uint32_t* gen) {
    std::uint64_t v = std::uint64_t(reinterpret_cast<std::uintptr_t>(h));
    if ((v >> 52) != kTag)
        return false;
    std::uint32_t slot = std::uint32_t(v & 0xFFFFF);
    if (slot == 0)
        return false;
    *index = slot - 1;
    *gen = std::uint32_t(v >> 20);
    return true;
}

// The generation after gen: never 0, so that no handle has generation 0.
std::uint32_t NextGeneration(std::uint32_t gen, std::uint32_t steps = 1) {
    // Generations run 1 .. 2^32 - 1 in a cycle.
    constexpr std::uint64_t kCycle = 0xFFFFFFFFull;
    // The sum is done in 64 bits so that it cannot wrap before the modulo. Generation 0xFFFFFFFF
    // with one step gives (0xFFFFFFFE + 1) % 0xFFFFFFFF + 1 = 1, which skips 0.
    return std::uint32_t((std::uint64_t(gen) - 1 + steps) % kCycle + 1);
}

constexpr int kSysColorCount = 25;
// Makes DEFAULT_GUI_FONT the last valid index. Indices that HandleTable does not fill stay null,
// and Stock returns them as such.
constexpr int kStockCount = DEFAULT_GUI_FONT + 1;
// Indexed by the system colour number. HandleTable makes one stock brush for each entry, so
// GetSysColor and GetSysColorBrush agree as long as both read this array.
constexpr COLORREF kSysColors[kSysColorCount] = {
    RGB(192, 192, 192), // 0 scroll bar
    RGB(0, 128, 128),   // 1 desktop
    RGB(0, 0, 128),     // 2 active caption
    RGB(128, 128, 128), // 3 inactive caption
    RGB(192, 192, 192), // 4 menu
    RGB(255, 255, 255), // 5 window
    RGB(0, 0, 0),       // 6 window frame
    RGB(0, 0, 0),       // 7 menu text
    RGB(0, 0, 0),       // 8 window text
    RGB(255, 255, 255), // 9 caption text
    RGB(192, 192, 192), // 10 active border
    RGB(192, 192, 192), // 11 inactive border
    RGB(128, 128, 128), // 12 application workspace
    RGB(0, 0, 128),     // 13 highlight
    RGB(255, 255, 255), // 14 highlighted text
    RGB(192, 192, 192), // 15 button face
    RGB(128, 128, 128), // 16 button shadow
    RGB(128, 128, 128), // 17 grey text
    RGB(0, 0, 0),       // 18 button text
    RGB(192, 192, 192), // 19 inactive caption text
    RGB(255, 255, 255), // 20 button highlight
    RGB(0, 0, 0),       // 21 3-D dark shadow
    RGB(223, 223, 223), // 22 3-D light
    RGB(0, 0, 0),       // 23 tooltip text
    RGB(255, 255, 225), // 24 tooltip background
};

// The generation belongs to the slot and outlives its objects: Erase empties obj but only moves
// gen on. That is how a handle to an earlier object is told from one to the present object.
struct Slot {
    std::uint32_t gen = 1;
    Object obj;
};

// Reached from worker threads until the process is gone: made on first use,
// never destroyed.
struct Table {
    // Guards everything below once the table is built. It is not recursive, so code that holds it
    // must call the internal functions (Stock, Insert, SetClip) and not the public ones that lock
    // for themselves.
    std::mutex mu;
    std::deque<Slot> slots;             // a deque keeps Object references stable as it grows
    std::deque<std::uint32_t> freeList; // oldest first
    // Live objects that are not stock, by CountIndex: pens at 0 up to contexts at 6.
    int counts[7] = {};
    HGDIOBJ stock[kStockCount] = {};
    HBITMAP defaultBitmap = nullptr;
    HBRUSH sysBrushes[kSysColorCount] = {};
};

Table& HandleTable();

// Free would give -1, so the kind must be that of a live object.
int CountIndex(Kind k) {
    return int(k) - 1;
}

// Takes the table as a parameter because the initialiser in HandleTable calls it while the table
// is still being built; calling HandleTable from here would re-enter that initialisation. Returns
// null when no slot is free and the table is at its limit, and obj is then destroyed with whatever
// it owns.
void* InsertLocked(Table& t, Object obj) {
    std::uint32_t index;
    if (!t.freeList.empty()) {
        index = t.freeList.front();
        t.freeList.pop_front();
    } else {
        if (t.slots.size() >= kMaxSlots)
            return nullptr;
        index = std::uint32_t(t.slots.size());
        t.slots.emplace_back();
    }
    Slot& s = t.slots[index];
    if (!obj.stock)
        ++t.counts[CountIndex(obj.kind)];
    s.obj = std::move(obj);
    // Erase has already moved a reused slot's generation on, so this handle differs from the one
    // its last occupant had.
    return EncodeHandle(index, s.gen);
}

Object StockBrush(bool hollow, COLORREF c) {
    Object o;
    o.kind = Kind::Brush;
    o.stock = true;
    o.brush = BrushObj{hollow, c};
    return o;
}

Object StockPen(int style, COLORREF c) {
    Object o;
    o.kind = Kind::Pen;
    o.stock = true;
    o.pen = PenObj{style, 0, c};
    return o;
}

// The language runs a static local's initialiser once, even when several threads arrive together,
// so building needs no lock. Nothing called inside the initialiser may come back to HandleTable.
// The stock objects go in first and are never erased by DeleteObject, so their handles can be kept
// here for good.
Table& HandleTable() {
    static Table* table = [] {
        auto* t = new Table;
        t->stock[WHITE_BRUSH] = InsertLocked(*t, StockBrush(false, RGB(255, 255, 255)));
        t->stock[LTGRAY_BRUSH] = InsertLocked(*t, StockBrush(false, RGB(192, 192, 192)));
        t->stock[GRAY_BRUSH] = InsertLocked(*t, StockBrush(false, RGB(128, 128, 128)));
        t->stock[DKGRAY_BRUSH] = InsertLocked(*t, StockBrush(false, RGB(64, 64, 64)));
        t->stock[BLACK_BRUSH] = InsertLocked(*t, StockBrush(false, RGB(0, 0, 0)));
        t->stock[NULL_BRUSH] = InsertLocked(*t, StockBrush(true, 0));
        t->stock[WHITE_PEN] = InsertLocked(*t, StockPen(PS_SOLID, RGB(255, 255, 255)));
        t->stock[BLACK_PEN] = InsertLocked(*t, StockPen(PS_SOLID, RGB(0, 0, 0)));
        t->stock[NULL_PEN] = InsertLocked(*t, StockPen(PS_NULL, 0));
        Object pal;
        pal.kind = Kind::Palette;
        pal.stock = true;
        pal.palette = std::make_unique<PaletteObj>();
        const auto* statics = display::internal::StaticColours();
        for (int i = 0; i < 20; ++i) {
            COLORREF c = statics[i].colour;
            pal.palette->entries.push_back(
                PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0});
        }
        t->stock[DEFAULT_PALETTE] = InsertLocked(*t, std::move(pal));
        t->stock[SYSTEM_FONT] = InsertLocked(*t, StockFont(SYSTEM_FONT));
        t->stock[DEFAULT_GUI_FONT] = InsertLocked(*t, StockFont(DEFAULT_GUI_FONT));
        Object bm;
        bm.kind = Kind::Bitmap;
        bm.stock = true;
        bm.bitmap = std::make_unique<BitmapObj>();
        // No pixel buffer is allocated. This one bitmap is shared by the memory contexts, while
        // its single pixel is kept per context in DcObj::defaultPixel.
        bm.bitmap->width = bm.bitmap->height = 1;
        t->defaultBitmap = static_cast<HBITMAP>(InsertLocked(*t, std::move(bm)));
        // Being stock, these brushes are left out of the counts, and DeleteObject reports success
        // on them without freeing anything.
        for (int i = 0; i < kSysColorCount; ++i)
            t->sysBrushes[i] =
                static_cast<HBRUSH>(InsertLocked(*t, StockBrush(false, kSysColors[i])));
        return t;
    }();
    return *table;
}

// The rectangle (context coordinates) that drawing can reach, before the
// context's own clip region.
bool DeviceBounds(Object& dc, RECT* out) {
    DcObj& d = *dc.dc;
    switch (d.type) {
    case DcType::Screen: {
        SIZE s = display::ScreenSize();
        *out = RECT{0, 0, s.cx, s.cy};
        return true;
    }
    case DcType::Memory: {
        // A bitmap handle that no longer resolves is treated like the 1 x 1 default, so a memory
        // context has bounds in either case.
        Object* bm = FindOfKind(d.st.bitmap, Kind::Bitmap);
        *out = bm ? RECT{0, 0, bm->bitmap->width, bm->bitmap->height} : RECT{0, 0, 1, 1};
        return true;
    }
    default: {
        display::internal::ClientPlacement pl;
        // Fails when the window has no placement; SetClip and GetClipBox then return RGN_ERROR.
        if (!display::internal::PlacementOf(d.hwnd, &pl, d.whole))
            return false;
        // Moves the visible part so that the context's origin becomes (0, 0). With an origin of
        // (100, 50), a clip of (110, 60)-(300, 200) becomes (10, 10)-(200, 150). A paint context
        // is then cut down to its update bounds, and a result without area is returned as RECT{}.
        RECT r = Offset(pl.clip, -pl.origin.x, -pl.origin.y);
        if (d.type == DcType::Paint)
            r = Intersect(r, d.paintRect);
        *out = IsEmpty(r) ? RECT{} : r;
        return true;
    }
    }
}

// Needs the lock held. Each handle put into the state gets a reference, stock objects included,
// because FreeDc later releases every one of them through ReleaseState.
void* NewDc(DcType type, HWND hwnd) {
    Object o;
    o.kind = Kind::DC;
    o.dc = std::make_unique<DcObj>();
    DcObj& d = *o.dc;
    d.type = type;
    d.hwnd = hwnd;
    d.st.pen = static_cast<HPEN>(Stock(BLACK_PEN));
    d.st.brush = static_cast<HBRUSH>(Stock(WHITE_BRUSH));
    d.st.palette = DefaultPalette();
    d.st.font = static_cast<HFONT>(Stock(DEFAULT_GUI_FONT));
    d.defaultFormat = display::FormatForDepth(display::Depth());
    // Other contexts keep a null bitmap, which AddRef and Release ignore.
    if (type == DcType::Memory) {
        d.st.bitmap = DefaultBitmap();
        AddRef(d.st.bitmap);
    }
    AddRef(d.st.pen);
    AddRef(d.st.brush);
    AddRef(d.st.palette);
    AddRef(d.st.font);
    return Insert(std::move(o));
}

// Gives up one reference for each handle in the state. It must balance either the AddRef calls in
// NewDc and SelectObject or an AddRefState; an extra call would let DeleteObject free an object
// that is still selected.
void ReleaseState(const DcState& s) {
    Release(s.pen);
    Release(s.brush);
    Release(s.palette);
    Release(s.bitmap);
    Release(s.font);
}

void AddRefState(const DcState& s) {
    AddRef(s.pen);
    AddRef(s.brush);
    AddRef(s.palette);
    AddRef(s.bitmap);
    AddRef(s.font);
}

// Saved states hold references of their own, so they are released along with the current one. This
// has to come before Erase, which destroys the states and with them the handles to release.
void FreeDc(const void* hdc) {
    Object* o = FindOfKind(hdc, Kind::DC);
    if (!o)
        return;
    ReleaseState(o->dc->st);
    for (const DcState& s : o->dc->saved)
        ReleaseState(s);
    Erase(hdc);
}

// A region here is a single rectangle, so there is no complex case to report.
int RegionComplexity(const RECT& r) {
    return IsEmpty(r) ? NULLREGION : SIMPLEREGION;
}

// Sets (or with null removes) a context's clip; returns the complexity.
int SetClip(HDC hdc, const RECT* rc) {
    Object* dc = FindOfKind(hdc, Kind::DC);
    if (!dc)
        return RGN_ERROR;
    RECT bounds;
    if (!DeviceBounds(*dc, &bounds))
        return RGN_ERROR;
    DcState& st = dc->dc->st;
    st.hasClip = rc != nullptr;
    if (rc) {
        st.clip = *rc;
        bounds = Intersect(bounds, *rc);
    }
    return RegionComplexity(bounds);
}

} // namespace

// --- Table -----------------------------------------------------------------------

std::unique_lock<std::mutex> Lock() {
    // The caller holds the table until the returned lock is destroyed. The first call also builds
    // the table.
    return std::unique_lock(HandleTable().mu);
}

// The pointer is good only while the lock is held and until the handle is erased. Growth of the
// table does not move it.
Object* FindLive(const void* handle) {
    std::uint32_t index, gen;
    if (!handle || !DecodeHandle(handle, &index, &gen))
        return nullptr;
    Table& t = HandleTable();
    if (index >= t.slots.size())
        return nullptr;
    Slot& s = t.slots[index];
    // The generation rejects handles to earlier objects in this slot. The kind check covers a free
    // slot, whose current generation has not been handed out yet.
    if (s.gen != gen || s.obj.kind == Kind::Free)
        return nullptr;
    return &s.obj;
}

Object* FindOfKind(const void* handle, Kind kind) {
    Object* o = FindLive(handle);
    return o && o->kind == kind ? o : nullptr;
}

void* Insert(Object obj) {
    return InsertLocked(HandleTable(), std::move(obj));
}

// Only the form of the handle is checked here, so a caller must have found it live under the same
// lock. The selection count is not looked at either; DeleteObject does that.
void Erase(const void* handle) {
    std::uint32_t index, gen;
    if (!DecodeHandle(handle, &index, &gen))
        return;
    Table& t = HandleTable();
    Slot& s = t.slots[index];
    // Has to come before the reset below, after which the kind would be Free and CountIndex would
    // give -1.
    if (!s.obj.stock)
        --t.counts[CountIndex(s.obj.kind)];
    // Assigning an empty object destroys the bitmap, palette, context or font the slot owned.
    s.obj = Object{};
    s.gen = NextGeneration(s.gen);
    t.freeList.push_back(index);
}

HGDIOBJ Stock(int index) {
    if (index < 0 || index >= kStockCount)
        return nullptr;
    return HandleTable().stock[index];
}
HBITMAP DefaultBitmap() {
    return HandleTable().defaultBitmap;
}
HPALETTE DefaultPalette() {
    return static_cast<HPALETTE>(HandleTable().stock[DEFAULT_PALETTE]);
}
HBRUSH SysColorBrush(int index) {
    if (index < 0 || index >= kSysColorCount)
        return nullptr;
    return HandleTable().sysBrushes[index];
}

void AddRef(const void* handle) {
    if (Object* o = FindLive(handle))
        ++o->selectCount;
}

// When the last reference goes, the bitmap is no longer tied to a context and SelectObject will
// accept it elsewhere. Saved states count too: after SaveDC and the selection of another bitmap,
// the first one drops from 2 to 1 and stays tied.
void Release(const void* handle) {
    Object* o = FindLive(handle);
    if (!o || o->selectCount == 0)
        return;
    if (--o->selectCount == 0 && o->kind == Kind::Bitmap)
        o->bitmap->selectedIn = nullptr;
}

// A null window gives a screen context even when a paint rectangle is passed. The whole-window
// flag is kept for plain window contexts only.
HDC NewWindowContext(HWND hwnd, const RECT* paintRect, bool whole) {
    auto lock = Lock();
    DcType type = !hwnd ? DcType::Screen : paintRect ? DcType::Paint : DcType::Window;
    HDC hdc = static_cast<HDC>(NewDc(type, hwnd));
    // The lookup fails when the table was full and hdc is null; null is then returned.
    if (Object* dc = FindOfKind(hdc, Kind::DC)) {
        if (paintRect)
            dc->dc->paintRect = *paintRect;
        dc->dc->whole = whole && type == DcType::Window;
    }
    return hdc;
}

// The context must belong to this window and have been made the matching way: paint contexts with
// paint set, window and screen contexts without. Memory contexts also have a null window, and it
// is the type test that keeps them out.
bool FreeWindowContext(HWND hwnd, HDC hdc, bool paint) {
    auto lock = Lock();
    Object* dc = FindOfKind(hdc, Kind::DC);
    if (!dc || dc->dc->hwnd != hwnd)
        return false;
    DcType type = dc->dc->type;
    if (paint ? type != DcType::Paint : (type != DcType::Window && type != DcType::Screen))
        return false;
    FreeDc(hdc);
    return true;
}

} // namespace platform::gdi

// Moves each free slot on by the given number of generations, as that many create/delete pairs on
// it would: generation 5 with 10 pairs becomes 15. Slots in use are not touched, so live handles
// stay valid.
void platform::AgeFreeGdiSlots(std::uint32_t pairs) {
    using namespace platform::gdi;
    auto lock = Lock();
    Table& t = HandleTable();
    for (std::uint32_t index : t.freeList)
        t.slots[index].gen = NextGeneration(t.slots[index].gen, pairs);
}

using namespace platform;
using namespace platform::gdi;

// --- Objects -------------------------------------------------------------------

HPEN CreatePen(int style, int width, COLORREF color) {
    if ((style != PS_SOLID && style != PS_NULL) || width < 0)
        return nullptr;
    auto lock = Lock();
    Object o;
    o.kind = Kind::Pen;
    // Keeps the three colour bytes and drops the top one.
    o.pen = PenObj{style, width, color & 0xFFFFFF};
    return static_cast<HPEN>(Insert(std::move(o)));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto lock = Lock();
    Object o;
    o.kind = Kind::Brush;
    o.brush = BrushObj{false, color & 0xFFFFFF};
    return static_cast<HBRUSH>(Insert(std::move(o)));
}

HGDIOBJ GetStockObject(int object) {
    auto lock = Lock();
    return Stock(object);
}

// Corners may come in either order: (10, 20, 4, 5) is stored as (4, 5, 10, 20). A rectangle
// without area is stored as RECT{}.
HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right),
           std::max(top, bottom)};
    if (IsEmpty(r))
        r = RECT{};
    auto lock = Lock();
    Object o;
    o.kind = Kind::Region;
    o.region.rc = r;
    return static_cast<HRGN>(Insert(std::move(o)));
}

HRGN CreateRectRgnIndirect(const RECT* rc) {
    if (!rc)
        return nullptr;
    // No lock is taken here, since CreateRectRgn takes it and the mutex is not recursive.
    return CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom);
}

// Returns the object that was selected before, except for a region, where the result is the clip's
// complexity cast to a handle. Null means failure, and the selection is then unchanged.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
    auto lock = Lock();
    Object* dc = FindOfKind(hdc, Kind::DC);
    Object* o = FindLive(obj);
    if (!dc || !o)
        return nullptr;
    DcState& st = dc->dc->st;
    // Exchanges one handle of the state and keeps the counts in step: the new object gains a
    // reference and the previous one loses its own. Selecting what is already there changes no
    // count.
    auto swap = [&](auto& slot) -> HGDIOBJ {
        using H = std::remove_reference_t<decltype(slot)>;
        H prev = slot;
        if (prev != obj) {
            AddRef(obj);
            slot = static_cast<H>(obj);
            Release(prev);
        }
        return prev;
    };
    switch (o->kind) {
    case Kind::Pen:
        return swap(st.pen);
    case Kind::Brush:
        return swap(st.brush);
    case Kind::Font:
        return swap(st.font);
    case Kind::Bitmap: {
        if (dc->dc->type != DcType::Memory)
            return nullptr;
        // The stock default bitmap can be in many memory contexts at once, so no owner is recorded
        // for it.
        if (!o->stock) {
            if (o->bitmap->selectedIn && o->bitmap->selectedIn != hdc)
                return nullptr; // a bitmap lives in one memory context at a time
            o->bitmap->selectedIn = hdc;
        }
        return swap(st.bitmap);
    }
    case Kind::Region: {
        // The rectangle is copied and the region gains no reference, so the region can be deleted
        // straight after being selected.
        RECT rc = o->region.rc;
        int result = SetClip(hdc, &rc);
        return result == RGN_ERROR ? nullptr : reinterpret_cast<HGDIOBJ>(std::intptr_t(result));
    }
    default:
        return nullptr; // palettes go through SelectPalette; contexts are not selectable
    }
}

BOOL DeleteObject(HGDIOBJ obj) {
    auto lock = Lock();
    Object* o = FindLive(obj);
    if (!o || o->kind == Kind::DC)
        return FALSE;
    if (o->stock)
        return TRUE; // deleting a stock object is harmless and does nothing
    // Covers objects held only by a saved state, which RestoreDC could still bring back.
    if (o->selectCount > 0)
        return FALSE;
    Erase(obj);
    return TRUE;
}

int SelectClipRgn(HDC hdc, HRGN rgn) {
    auto lock = Lock();
    if (!rgn)
        return SetClip(hdc, nullptr);
    Object* r = FindOfKind(rgn, Kind::Region);
    if (!r)
        return RGN_ERROR;
    RECT rc = r->region.rc; // a copy: the region may be deleted at once
    return SetClip(hdc, &rc);
}

// Writes the box only on success. For a 640 x 480 bitmap and a clip of (600, 400)-(700, 500) it is
// (600, 400)-(640, 480).
int GetClipBox(HDC hdc, RECT* rc) {
    if (!rc)
        return RGN_ERROR;
    auto lock = Lock();
    Object* dc = FindOfKind(hdc, Kind::DC);
    RECT bounds;
    if (!dc || !DeviceBounds(*dc, &bounds))
        return RGN_ERROR;
    if (dc->dc->st.hasClip)
        bounds = Intersect(bounds, dc->dc->st.clip);
    *rc = bounds;
    return RegionComplexity(bounds);
}

// The kind's value is used directly as an index into counts, so its numbering has to follow
// CountIndex.
int GdiLiveCount(GdiKind kind) {
    int i = int(kind);
    if (i < 0 || i >= 7)
        return 0;
    auto lock = Lock();
    return HandleTable().counts[i];
}

int GdiLiveTotal() {
    auto lock = Lock();
    int total = 0;
    for (int c : HandleTable().counts)
        total += c;
    return total;
}

// Returns the number of bytes written, or the number needed when out is null. A buffer that is too
// small gets 0 and is left untouched, as do pens, brushes, regions and contexts.
int GetObject(HGDIOBJ obj, int size, void* out) {
    auto lock = Lock();
    Object* o = FindLive(obj);
    if (!o)
        return 0;
    switch (o->kind) {
    case Kind::Bitmap: {
        if (!out)
            return int(sizeof(BITMAP));
        if (size < int(sizeof(BITMAP)))
            return 0;
        BITMAP bm;
        const BitmapObj& b = *o->bitmap;
        // The default bitmap has no real format of its own and reports the display's current
        // depth.
        PixelFormat f = o->stock ? display::FormatForDepth(display::Depth()) : b.format;
        bm.bmWidth = b.width;
        bm.bmHeight = b.height;
        // Gives storage bits, so Rgb555 counts as 16.
        bm.bmBitsPixel = f == PixelFormat::Indexed8                             ? 8
                         : f == PixelFormat::Rgb555 || f == PixelFormat::Rgb565 ? 16
                         : f == PixelFormat::Rgb888                             ? 24
                                                                                : 32;
        *static_cast<BITMAP*>(out) = bm;
        return int(sizeof(BITMAP));
    }
    case Kind::Palette: {
        if (!out)
            return int(sizeof(WORD));
        if (size < int(sizeof(WORD)))
            return 0;
        *static_cast<WORD*>(out) = WORD(o->palette->entries.size());
        return int(sizeof(WORD));
    }
    case Kind::Font: {
        if (!out)
            return int(sizeof(LOGFONT));
        if (size < int(sizeof(LOGFONT)))
            return 0;
        *static_cast<LOGFONT*>(out) = o->font->lf;
        return int(sizeof(LOGFONT));
    }
    default:
        return 0;
    }
}

// Reads a constant array, so no lock is needed. An index out of range gives 0, which is also the
// value of black.
COLORREF GetSysColor(int index) {
    if (index < 0 || index >= kSysColorCount)
        return 0;
    return kSysColors[index];
}

HBRUSH GetSysColorBrush(int index) {
    auto lock = Lock();
    return SysColorBrush(index);
}

// --- Device contexts -----------------------------------------------------------

HDC CreateCompatibleDC(HDC hdc) {
    // The context passed in is only checked for being live; nothing is copied from it. The new one
    // starts with the default objects and the display's current format.
    auto lock = Lock();
    if (hdc && !FindOfKind(hdc, Kind::DC))
        return nullptr;
    return static_cast<HDC>(NewDc(DcType::Memory, nullptr));
}

BOOL DeleteDC(HDC hdc) {
    auto lock = Lock();
    Object* dc = FindOfKind(hdc, Kind::DC);
    // Window and paint contexts go back through ReleaseDC and EndPaint.
    if (!dc || dc->dc->type != DcType::Memory)
        return FALSE;
    FreeDc(hdc);
    return TRUE;
}

// Null for memory and screen contexts as well as for a handle that is not a live context.
HWND WindowFromDC(HDC hdc) {
    auto lock = Lock();
    Object* dc = FindOfKind(hdc, Kind::DC);
    return dc ? dc->dc->hwnd : nullptr;
}

int GetDeviceCaps(HDC hdc, int index) {
    {
        // Capabilities belong to the device, so a context whose window has
        // gone still answers: a worker measuring the depth must not read 0.
        auto lock = Lock();
        if (!FindOfKind(hdc, Kind::DC))
            return 0;
    }
    // Read once, so that the palette answers below agree with the depth used in this call.
    int depth = display::Depth();
    bool palette = depth == 8;
    SIZE screen = display::ScreenSize();
    switch (index) {
    case BITSPIXEL:
        return depth;
    case PLANES:
        return 1;
    case HORZRES:
        return screen.cx;
    case VERTRES:
        return screen.cy;
    case NUMCOLORS:
        return palette ? 20 : -1;
    case RASTERCAPS:
        return RC_BITBLT | (palette ? RC_PALETTE : 0);
    case SIZEPALETTE:
        return palette ? 256 : 0;
    case NUMRESERVED:
        return palette ? 20 : 0;
    default:
        return 0;
    }
}

// Returns the new level, counted from 1, for use with RestoreDC; 0 means failure. The saved copy
// takes its own references, so its objects cannot be deleted even after others are selected.
int SaveDC(HDC hdc) {
    auto lock = Lock();
    Object* dc = FindOfKind(hdc, Kind::DC);
    if (!dc)
        return 0;
    AddRefState(dc->dc->st);
    dc->dc->saved.push_back(dc->dc->st);
    return int(dc->dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved) {
    auto lock = Lock();
    Object* dc = FindOfKind(hdc, Kind::DC);
    if (!dc)
        return FALSE;
    auto& stack = dc->dc->saved;
    // A negative value counts back from the newest level: with 3 saved, -1 is level 3 and -3 is
    // level 1. Both 0 and -4 come out as 0 and are rejected.
    int level = saved < 0 ? int(stack.size()) + 1 + saved : saved;
    if (level < 1 || level > int(stack.size()))
        return FALSE;
    // The saved state's references move to the current state; the replaced
    // state and the newer saved ones give theirs up.
    ReleaseState(dc->dc->st);
    // Copied without AddRef, because the entry's references pass to the current state when the
    // entry is removed below.
    dc->dc->st = stack[std::size_t(level - 1)];
    // Starts just above the restored level. Restoring level 1 of 3 releases entries 1 and 2 but
    // not entry 0, whose references are now in use.
    for (std::size_t i = std::size_t(level); i < stack.size(); ++i)
        ReleaseState(stack[i]);
    // Removes the restored level as well, so the same level cannot be restored twice without
    // another SaveDC.
    stack.resize(std::size_t(level - 1));
    // A memory context's restored bitmap is its own again.
    if (Object* bm = FindOfKind(dc->dc->st.bitmap, Kind::Bitmap); bm && !bm->stock)
        bm->bitmap->selectedIn = hdc;
    return TRUE;
}
