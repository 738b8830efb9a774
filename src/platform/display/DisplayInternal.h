// What the display tells GDI and the window side about pixels and the system
// palette, and what the window side tells the display about windows. Not for
// application code.
//
// Lock order inside the platform layer: the GDI table lock, then the window
// side's lock, then the display's lock (a held surface). The window side
// never calls GDI or the display while holding its own lock, and the display
// never calls the window side while holding its own.
#pragma once

#include "platform/display/Display.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::display::internal {

// --- What the display needs of the window side -----------------------------------

// Where a window's client area (or, for a whole-window placement, its
// window rectangle with the non-client area) lies on the surface of its
// top-level window. The surface holds the top-level window's whole window
// rectangle: surface (0, 0) is the window's upper-left corner.
struct ClientPlacement {
    HWND root = nullptr;     // the top-level window whose surface holds it
    bool foreground = false; // root is the active (foreground) window
    POINT origin;            // client (0, 0) (whole: the window's corner) on the surface
    RECT client;             // the client (whole: window) rectangle, origin 0, 0
    RECT clip;               // visible part of it in surface coordinates: cut by
                             // every ancestor's client rectangle (empty when hidden)
};

// A visible top-level window and its window rectangle on the screen.
struct ScreenWindow {
    HWND root = nullptr;
    RECT rect;
};

// The window side registers itself here when its state is made (before the
// first window exists); until then there are no windows to ask about or tell.
class WindowSide {
public:
    virtual ~WindowSide() = default;
    // Any thread. False for a stale handle.
    // whole: the window rectangle, non-client area included.
    virtual bool Placement(HWND hwnd, ClientPlacement* out, bool whole) = 0;
    // After SetDepth: invalidate every window, send WM_DISPLAYCHANGE.
    // User-interface thread.
    virtual void DepthChanged(int bitsPerPixel, SIZE screen) = 0;
    // After a foreground realisation changed the system palette: tell every
    // top-level window (WM_PALETTECHANGED, wParam = cause). Any thread.
    virtual void SystemPaletteChanged(HWND cause) = 0;
    // The visible top-level windows, the bottom of the z-order first, and
    // the colour of the desktop beneath them. Any thread.
    virtual std::vector<ScreenWindow> ScreenWindows() { return {}; }
    virtual COLORREF DesktopColor() { return RGB(0, 128, 128); }
};
void ConnectWindowSide(WindowSide* side);
// The registered window side's answer; false when none is registered.
bool PlacementOf(HWND hwnd, ClientPlacement* out, bool whole = false);
// Passes a palette change on to the window side. Call with no lock held.
void NotifySystemPaletteChanged(HWND cause);

// An immutable picture of the system palette at one moment. Every change of
// the system palette makes a new one with a higher version; a reset (depth
// change) also starts a new epoch, which invalidates earlier realisations.
struct PaletteColors {
    std::uint64_t version = 0;
    std::uint64_t epoch = 0;
    COLORREF entry[256] = {};
    bool used[256] = {};     // static, or taken by a realised palette
    bool reserved[256] = {}; // the 20 static colours
};
using PaletteRef = std::shared_ptr<const PaletteColors>;

PaletteRef CurrentPalette();

// Index of the used entry of p nearest to c (squared RGB distance, lowest
// index on ties).
int NearestIn(const PaletteColors& p, COLORREF c);

// The 20 static colours, with their system-palette indices.
struct StaticColour {
    int index;
    COLORREF colour;
};
const StaticColour* StaticColours(); // 20 entries, in index order

// Maps logical palette colours into the system palette (8-bit displays).
// Foreground: any non-static entry may be taken; background: only free ones.
// Colours already in the system palette keep their entries, except that a
// palette of 256 entries holding the static colours in their own places (an
// identity palette, like the halftone one) maps entry i to system entry i:
// in the foreground whatever other palettes left there, in the background
// when that entry is free (or holds the colour). Returns how many system
// entries changed, for each colour the system index it maps to, and the
// system palette's version afterwards.
struct Realisation {
    unsigned changed = 0;
    std::uint64_t epoch = 0;
    std::uint64_t version = 0;
    std::vector<std::uint8_t> mapping;
};
Realisation RealizeColors(const std::vector<COLORREF>& colours, bool foreground);

// The palette the pixels of a top-level surface were last drawn with (8-bit
// surfaces store system indices, so UpdateColors needs to know what they
// meant). Null for an unknown window.
PaletteRef SurfacePalette(HWND root);
void SetSurfacePalette(HWND root, PaletteRef palette);

// Tells the backend that part of a surface changed (root client coordinates).
void NotifySurfaceUpdated(HWND root, const RECT& dirty);

// --- Pixel coding ------------------------------------------------------------

// Bits that carry colour in a stored pixel of the format.
constexpr std::uint32_t PixelMask(PixelFormat f) {
    switch (f) {
    case PixelFormat::Indexed8:
        return 0xFFu;
    case PixelFormat::Rgb555:
        return 0x7FFFu;
    case PixelFormat::Rgb565:
        return 0xFFFFu;
    default:
        return 0xFFFFFFu;
    }
}

constexpr std::uint32_t Expand5(std::uint32_t v) {
    return (v << 3) | (v >> 2);
}
constexpr std::uint32_t Expand6(std::uint32_t v) {
    return (v << 2) | (v >> 4);
}

// 0x00RRGGBB <-> direct-colour pixels (no palette involved).
constexpr std::uint32_t RgbToDirect(PixelFormat f, std::uint32_t rgb) {
    std::uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    switch (f) {
    case PixelFormat::Rgb555:
        return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    case PixelFormat::Rgb565:
        return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    default:
        return rgb & 0xFFFFFFu;
    }
}
constexpr std::uint32_t DirectToRgb(PixelFormat f, std::uint32_t p) {
    switch (f) {
    case PixelFormat::Rgb555:
        return (Expand5((p >> 10) & 31) << 16) | (Expand5((p >> 5) & 31) << 8) | Expand5(p & 31);
    case PixelFormat::Rgb565:
        return (Expand5((p >> 11) & 31) << 16) | (Expand6((p >> 5) & 63) << 8) | Expand5(p & 31);
    default:
        return p & 0xFFFFFFu;
    }
}
constexpr std::uint32_t ColorRefToRgb(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr COLORREF RgbToColorRef(std::uint32_t rgb) {
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

inline std::uint32_t LoadPixel(PixelFormat f, const std::uint8_t* p) {
    switch (BytesPerPixel(f)) {
    case 1:
        return *p;
    case 2: {
        std::uint16_t v;
        __builtin_memcpy(&v, p, 2);
        return v;
    }
    default: {
        std::uint32_t v;
        __builtin_memcpy(&v, p, 4);
        return v;
    }
    }
}
inline void StorePixel(PixelFormat f, std::uint8_t* p, std::uint32_t v) {
    switch (BytesPerPixel(f)) {
    case 1:
        *p = std::uint8_t(v);
        break;
    case 2: {
        std::uint16_t w = std::uint16_t(v);
        __builtin_memcpy(p, &w, 2);
        break;
    }
    default:
        __builtin_memcpy(p, &v, 4);
        break;
    }
}

} // namespace platform::display::internal
