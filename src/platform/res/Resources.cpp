// The registered resource table, string and icon loading, and icon drawing.
#include "platform/res/Resources.h"

#include "platform/gdi/Gdi.h"
#include "platform/res/StockIcons.h"

#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

namespace platform::res {

const std::array<COLORREF, 16> kVgaColors = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};

namespace {

// Icon handles carry a tag in bits 24..31 and a slot number + 1 below, so a
// handle of another kind or a made-up value is recognised and refused.
constexpr std::uintptr_t kIconTag = 0x49;
constexpr std::uintptr_t kSlotMask = 0xFFFFFF;

struct Registry {
    std::mutex mu;
    // Every table ever registered; the last is current. Never freed, so
    // template pointers handed out stay valid.
    std::deque<std::unique_ptr<const ResourceTable>> tables;
    // Every icon ever loaded, in handle order; never freed (icons are shared).
    std::deque<Icon> icons;
    // Slot of each loaded application icon, per table (index in `tables`).
    std::map<std::pair<std::size_t, int>, std::size_t> appSlots;
    // Slots of the stock icons, in the order of kStockIconIds.
    std::array<std::size_t, kStockIconCount> stockSlots{};
};

// Made on first use and never destroyed: loaders may run on workers until the
// process is gone.
Registry& R() {
    static Registry* registry = [] {
        auto* r = new Registry;
        for (int i = 0; i < kStockIconCount; ++i) {
            r->stockSlots[std::size_t(i)] = r->icons.size();
            r->icons.push_back(StockIcon(i));
        }
        return r;
    }();
    return *registry;
}

HICON HandleOfSlot(std::size_t slot) {
    return reinterpret_cast<HICON>((kIconTag << 24) | (slot + 1));
}

// The icon behind a handle, or null. Caller holds the lock.
const Icon* Lookup(Registry& r, HICON icon) {
    auto v = reinterpret_cast<std::uintptr_t>(icon);
    if ((v >> 24) != kIconTag)
        return nullptr;
    std::uintptr_t n = v & kSlotMask;
    if (n == 0 || n > r.icons.size())
        return nullptr;
    return &r.icons[n - 1];
}

bool IsAppInstance(HINSTANCE instance) {
    return instance == nullptr || instance == AppInstance();
}

} // namespace

void SetResources(const ResourceTable& table) {
    Registry& r = R();
    auto copy = std::make_unique<const ResourceTable>(table);
    std::lock_guard lock(r.mu);
    r.tables.push_back(std::move(copy));
}

HINSTANCE AppInstance() {
    // A fixed non-null value that no other handle kind uses.
    return reinterpret_cast<HINSTANCE>(std::uintptr_t(0x400000));
}

const DialogTemplate* FindDialogTemplate(int id) {
    Registry& r = R();
    std::lock_guard lock(r.mu);
    if (r.tables.empty())
        return nullptr;
    const auto& dialogs = r.tables.back()->dialogs;
    auto it = dialogs.find(id);
    return it == dialogs.end() ? nullptr : &it->second;
}

} // namespace platform::res

using namespace platform::res;

int LoadString(HINSTANCE instance, UINT id, char* buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = '\0';
    if (!IsAppInstance(instance))
        return 0;
    Registry& r = R();
    std::lock_guard lock(r.mu);
    if (r.tables.empty() || id > 0xFFFF)
        return 0;
    const auto& strings = r.tables.back()->strings;
    auto it = strings.find(int(id));
    if (it == strings.end())
        return 0;
    // Stops at an embedded zero as a C string would.
    std::size_t length = std::strlen(it->second.c_str());
    std::size_t n = std::min(length, std::size_t(size - 1));
    std::memcpy(buffer, it->second.data(), n);
    buffer[n] = '\0';
    return int(n);
}

HICON LoadIcon(HINSTANCE instance, const char* name) {
    if (!name || !IS_INTRESOURCE(name))
        return nullptr;
    int id = int(reinterpret_cast<std::uintptr_t>(name));
    Registry& r = R();
    std::lock_guard lock(r.mu);
    if (!instance) {
        for (int i = 0; i < kStockIconCount; ++i)
            if (kStockIconIds[std::size_t(i)] == id)
                return HandleOfSlot(r.stockSlots[std::size_t(i)]);
        return nullptr;
    }
    if (instance != AppInstance() || r.tables.empty())
        return nullptr;
    std::size_t table = r.tables.size() - 1;
    auto known = r.appSlots.find({table, id});
    if (known != r.appSlots.end())
        return HandleOfSlot(known->second);
    const auto& icons = r.tables.back()->icons;
    auto it = icons.find(id);
    if (it == icons.end())
        return nullptr;
    std::size_t slot = r.icons.size();
    if (slot >= kSlotMask)
        return nullptr;
    r.icons.push_back(it->second);
    r.appSlots[{table, id}] = slot;
    return HandleOfSlot(slot);
}

bool GetIconPicture(HICON icon, Icon* out) {
    Registry& r = R();
    std::lock_guard lock(r.mu);
    const Icon* found = Lookup(r, icon);
    if (!found)
        return false;
    if (out)
        *out = *found;
    return true;
}

BOOL DestroyIcon(HICON icon) {
    // Every icon there is comes from LoadIcon, and those are shared.
    return GetIconPicture(icon, nullptr) ? TRUE : FALSE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
    Icon picture;
    if (!GetIconPicture(icon, &picture) || GetDeviceCaps(hdc, BITSPIXEL) == 0)
        return FALSE;
    // So far outside any surface that nothing can show (and x + 31 stays in
    // range).
    constexpr int kFar = 1 << 24;
    if (x <= -kFar || x >= kFar || y <= -kFar || y >= kFar)
        return TRUE;
    // The picture becomes a bitmap in the context's format (matched to its
    // palette at 8 bits), then each row's runs of opaque pixels are copied.
    std::array<std::uint32_t, kIconSize * kIconSize> bits{};
    for (int py = 0; py < kIconSize; ++py)
        for (int px = 0; px < kIconSize; ++px) {
            COLORREF c = kVgaColors[picture.color[std::size_t(py)][std::size_t(px)] & 15];
            bits[std::size_t(py * kIconSize + px)] =
                std::uint32_t(GetRValue(c)) << 16 | std::uint32_t(GetGValue(c)) << 8 | GetBValue(c);
        }
    BITMAPINFO info;
    info.bmiHeader.biWidth = kIconSize;
    info.bmiHeader.biHeight = -kIconSize; // top-down
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HBITMAP bitmap =
        CreateDIBitmap(hdc, &info.bmiHeader, CBM_INIT, bits.data(), &info, DIB_RGB_COLORS);
    if (!bitmap)
        return FALSE;
    BOOL ok = FALSE;
    HDC mem = CreateCompatibleDC(hdc);
    if (mem) {
        HGDIOBJ old = SelectObject(mem, bitmap);
        ok = old != nullptr;
        for (int py = 0; ok && py < kIconSize; ++py) {
            int px = 0;
            while (ok && px < kIconSize) {
                while (px < kIconSize && picture.Transparent(px, py))
                    ++px;
                int start = px;
                while (px < kIconSize && !picture.Transparent(px, py))
                    ++px;
                if (px > start)
                    ok = BitBlt(hdc, x + start, y + py, px - start, 1, mem, start, py, SRCCOPY);
            }
        }
        if (old)
            SelectObject(mem, old);
        DeleteDC(mem);
    }
    DeleteObject(bitmap);
    return ok;
}
