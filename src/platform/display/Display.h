// The emulated display: its depth, its system palette, the surfaces of
// top-level windows and the backend that shows them.
#pragma once

#include "platform/core/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::display {

// --- Depth -------------------------------------------------------------------

// Bits per pixel of the display: 8, 15, 16, 24 or 32; any other value may be
// set to exercise the unsupported-depth path. Any thread may read it.
int Depth();
// Changes the depth while the program runs: every top-level surface is
// re-made in the new format, the system palette is reset, WM_DISPLAYCHANGE
// (wParam = depth, lParam = MAKELPARAM(width, height) of the screen) is sent
// to every top-level window and every window is invalidated.
void SetDepth(int bitsPerPixel);
SIZE ScreenSize();

// --- Pixel formats -------------------------------------------------------------

// How pixels of a surface or device-dependent bitmap are stored.
enum class PixelFormat {
    Indexed8, // index into the system palette
    Rgb555,   // 16 bits, x-5-5-5
    Rgb565,   // 16 bits, 5-6-5
    Rgb888,   // 24 bits stored in 32-bit words (blue in bits 0..7)
    Xrgb8888, // 32 bits (blue in bits 0..7)
};
// The format that goes with a depth: 8 -> Indexed8, 15 -> Rgb555, 16 -> Rgb565,
// 24 -> Rgb888, 32 -> Xrgb8888; other depths store Xrgb8888.
PixelFormat FormatForDepth(int depth);
int BytesPerPixel(PixelFormat f); // 1, 2, 2, 4, 4

// --- System palette (meaningful at 8 bits) -------------------------------------

// 256 entries; the first 10 and last 10 are the static colours, the rest are
// free until a palette is realised in the foreground.
struct SystemPalette {
    COLORREF entry[256];
    bool reserved[256]; // static entries, never replaced
};
SystemPalette CurrentSystemPalette();
// Index of the system palette entry nearest to c (squared RGB distance; the
// lowest index wins ties).
int NearestSystemIndex(COLORREF c);

// Encodes a colour for a format (at Indexed8: the nearest system entry) and
// decodes a stored pixel back to a colour.
std::uint32_t EncodePixel(PixelFormat f, COLORREF c);
COLORREF DecodePixel(PixelFormat f, std::uint32_t pixel);

// --- Surfaces ------------------------------------------------------------------

// The pixels of one top-level window's client area, in the display's format
// at the time it was made. Row 0 is the top row.
struct Surface {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::Xrgb8888;
    int stride = 0; // bytes per row
    std::vector<std::uint8_t> bits;
    std::uint32_t Get(int x, int y) const;
    void Set(int x, int y, std::uint32_t pixel);
};

// The surface of a top-level window (null for a stale handle or a child
// window). User-interface thread only.
Surface* SurfaceOf(HWND root);

// Called by the core when a top-level window is created, resized or destroyed.
void OnTopLevelCreated(HWND root, int width, int height);
void OnTopLevelResized(HWND root, int width, int height);
void OnTopLevelDestroyed(HWND root);

// --- Read-back -------------------------------------------------------------------

// A 32-bit image, row 0 at the top, pixels as COLORREF-free 0x00RRGGBB.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};
// The client area of any window as shown (after painting), as 0x00RRGGBB.
bool CaptureClient(HWND hwnd, Image* out);
// Writes an image as a PNG file. False (and errno-style message in *error)
// when the file cannot be written.
bool WritePng(const std::string& path, const Image& image, std::string* error = nullptr);

// --- Backends ------------------------------------------------------------------

// Shows windows to a user. The off-screen backend (the default) shows nothing
// and records message boxes; the SDL2 backend opens real windows.
class Backend {
public:
    virtual ~Backend() = default;
    virtual void TopLevelCreated(HWND) {}
    virtual void TopLevelDestroyed(HWND) {}
    virtual void TopLevelChanged(HWND) {} // moved, resized, shown, hidden or retitled
    virtual void SurfaceUpdated(HWND /*root*/, const RECT& /*dirty*/) {}
    virtual void CursorChanged(HCURSOR) {}
    // Shows a modal message box and returns the button chosen.
    virtual int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                               UINT type) = 0;
    // Waits up to timeoutMs for outside events and feeds them into the input
    // path; returns whether any arrived. The off-screen backend just waits.
    virtual bool WaitForEvents(int timeoutMs) = 0;
    // Wakes a WaitForEvents in progress (a message was posted from a worker).
    virtual void Wake() {}
};

// The active backend; the off-screen one until another is installed.
Backend& ActiveBackend();
void InstallBackend(std::unique_ptr<Backend> backend);

// The off-screen backend's record of message boxes, oldest first.
struct MessageBoxRecord {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT type = 0;
};
std::vector<MessageBoxRecord> RecordedMessageBoxes();
void ClearRecordedMessageBoxes();

} // namespace platform::display
