// The emulated display: its depth, its system palette, the surfaces of
// top-level windows and the backend that shows them.
//
// The display is the lowest layer above platform/base: it includes nothing
// of GDI or of the window side. What it needs from the window side (where a
// window's client area lies, and who to tell about a depth or palette
// change) the window side hands it through display::internal::WindowSide.
#pragma once

#include "platform/base/Types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform::display {

// --- Depth -------------------------------------------------------------------

// Bits per pixel of the display: 8, 15, 16, 24 or 32; any other value may be
// set to exercise the unsupported-depth path. Any thread may read it.
int Depth();
// Changes the depth while the program runs: every top-level surface is
// re-made in the new format and the system palette is reset; then the window
// side invalidates every window and sends WM_DISPLAYCHANGE (wParam = depth,
// lParam = MAKELPARAM(width, height) of the screen) to every top-level
// window. User-interface thread.
void SetDepth(int bitsPerPixel);
// The screen the platform places windows on: 1280 x 1024 off-screen.
SIZE ScreenSize();
// A window-system backend sets the size of the desktop (in the platform's
// pixels) once, before the first window is made. Sizes below 1 are ignored.
void SetScreenSize(SIZE size);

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
// 1, 2, 2, 4, 4 (inline: every pixel access asks).
inline int BytesPerPixel(PixelFormat f) {
    switch (f) {
    case PixelFormat::Indexed8:
        return 1;
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565:
        return 2;
    default:
        return 4;
    }
}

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

// The pixels of one top-level window's whole window rectangle (frame and
// caption included), in the display's format
// at the time it was made. Row 0 is the top row. A side is at most
// kMaxSurfaceSide pixels (a window may be larger: what lies beyond is never
// shown), so that a huge window cannot exhaust memory.
constexpr int kMaxSurfaceSide = 4096;
// The largest side surfaces made from now on get: kMaxSurfaceSide unless
// lowered (1 .. kMaxSurfaceSide; other values are refused and return false).
// A fuzzer lowers it so that a huge window costs what a screen-sized one
// does, while the clamp works just as it does at the full limit.
bool SetSurfaceSideLimit(int side);
int SurfaceSideLimit();

// A zero-filled block of bytes for a surface. Freed blocks of at least
// kKeptSurfaceBlockMin bytes are kept (at most kKeptSurfaceBlocks of them,
// kKeptSurfaceBytesMax bytes in all, the oldest freed first) and cleared for
// the next block of the same size: a window opened again then writes to
// pages it already has instead of faulting in fresh ones, one per 4 KB.
// One block only, so that what a process keeps stays the size of one
// window.
// Other blocks come from the system as zero pages, touched only when
// written. Throws std::bad_alloc when the memory cannot be had.
constexpr std::size_t kKeptSurfaceBlockMin = std::size_t(64) << 10;
constexpr std::size_t kKeptSurfaceBlocks = 1;
constexpr std::size_t kKeptSurfaceBytesMax = std::size_t(16) << 20;
class ZeroedBytes {
public:
    ZeroedBytes() = default;
    explicit ZeroedBytes(std::size_t size);
    ZeroedBytes(ZeroedBytes&& o) noexcept
        : data_(std::move(o.data_)), size_(std::exchange(o.size_, 0)) {}
    ZeroedBytes& operator=(ZeroedBytes&& o) noexcept {
        data_ = std::move(o.data_);
        size_ = std::exchange(o.size_, 0);
        return *this;
    }
    std::uint8_t* data() { return data_.get(); }
    const std::uint8_t* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    std::uint8_t* begin() { return data(); }
    std::uint8_t* end() { return data() + size_; }
    const std::uint8_t* begin() const { return data(); }
    const std::uint8_t* end() const { return data() + size_; }

private:
    struct Free {
        constexpr Free() noexcept : size(0) {}
        constexpr explicit Free(std::size_t bytes) noexcept : size(bytes) {}
        void operator()(std::uint8_t* p) const;
        std::size_t size;
    };
    std::unique_ptr<std::uint8_t[], Free> data_;
    std::size_t size_ = 0;
};
// Bytes and blocks kept for reuse right now (for tests).
std::size_t KeptSurfaceBytes();
std::size_t KeptSurfaceBlocks();

struct Surface {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::Xrgb8888;
    int stride = 0; // bytes per row
    ZeroedBytes bits;
    std::uint32_t Get(int x, int y) const;
    void Set(int x, int y, std::uint32_t pixel);
};

// A surface held under the display's lock: while the holder lives, no depth
// change, resize or destruction can replace or free the surface, so any
// thread (a backend's presenting thread, a test) may read it. Empty (false)
// for a stale handle or a child window. Hold it briefly, and take no lock of
// the window side while holding it (the display's lock comes after the GDI
// table's and after nothing else).
class LockedSurface {
public:
    LockedSurface() = default;
    LockedSurface(std::unique_lock<std::recursive_mutex> lock, Surface* surface)
        : lock_(std::move(lock)), surface_(surface) {}
    explicit operator bool() const { return surface_ != nullptr; }
    Surface* operator->() const { return surface_; }
    Surface& operator*() const { return *surface_; }

private:
    std::unique_lock<std::recursive_mutex> lock_;
    Surface* surface_ = nullptr;
};
LockedSurface LockSurface(HWND root);

// Called by the window side when a top-level window is created, resized or
// destroyed. User-interface thread.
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
// Any thread.
bool CaptureClient(HWND hwnd, Image* out);
// The whole window as shown, non-client area (frame, caption) included.
bool CaptureWindow(HWND hwnd, Image* out);
// --- The screen ----------------------------------------------------------------

// Whether the active backend can read the screen's pixels at all (a
// Wayland compositor shows a program nothing outside its own windows).
bool ScreenReadable();
// The screen's pixels in a rectangle of screen coordinates (the platform's
// pixels), as 0x00RRGGBB, row 0 at the top: what the screen shows, other
// programs' windows included where a window system shows them. Pixels off
// the screen are black. False, with *out left empty, when the screen cannot
// be read or the rectangle is empty or larger than kMaxScreenRead pixels.
// User-interface thread.
constexpr int kMaxScreenRead = 1 << 22;
bool ReadScreen(const RECT& area, Image* out);
// The emulated screen: every visible top-level window in z-order, the
// desktop colour where no window is, each pixel as the display shows it
// (at 8 bits through the system palette, at 15 and 16 bits in the reduced
// colour). What the off-screen backend reads; a window-system backend may
// use it where it cannot read its window system's screen. Any thread.
bool ComposeScreen(const RECT& area, Image* out);

// Writes an image as a PNG file. False (and errno-style message in *error)
// when the file cannot be written.
bool WritePng(const std::string& path, const Image& image, std::string* error = nullptr);

// --- Backends ------------------------------------------------------------------

// Shows windows to a user. The off-screen backend (the default) shows nothing
// and records message boxes; a window-system backend opens real windows.
//
// The contract between the platform and a backend:
// - Threads. Every call below comes from the user-interface thread except
//   Wake and ShowMessageBox, which may come from any thread (a worker reports
//   a fatal error with a message box; PostMessage from a worker wakes the
//   queue). A backend whose window system belongs to one thread (SDL's video
//   calls do) makes its windows on the user-interface thread and hands
//   message boxes from other threads over to it, or shows them in a way the
//   window system allows from any thread.
// - Pixels. A backend reads a window's pixels only through LockSurface, from
//   any thread, after SurfaceUpdated or TopLevelChanged told it what changed;
//   at 8 bits the indices mean the entries of CurrentSystemPalette().
// - Input. Outside events enter through platform/core/Input.h (InjectMouse*,
//   InjectKey, InjectChar, and InjectActivation when the window system
//   activates or deactivates one of our windows, which also decides the
//   focus). A backend calls them from WaitForEvents or from its own thread;
//   they only queue, and the user-interface thread routes them.
// - Stacking and activation. On a desktop the window manager is the
//   authority for which top-level window lies above and which is active, and
//   the platform follows it both ways:
//   - a mouse event the window system delivers for one of our windows is
//     injected with that top-level window as its root, so that it is
//     hit-tested inside that window (and the menus and lists shown over it)
//     only, never in a window the platform's z-order keeps above it that the
//     desktop shows beneath;
//   - when the window manager activates one of our windows the backend calls
//     InjectActivation, whatever the platform thinks is active (of a run of
//     activations read at once, the last, before any input that follows
//     it); the platform activates the window and raises it in its own
//     z-order (a window disabled by a modal one it owns hands the activation
//     on to it);
//   - when the platform activates or shows a window, TopLevelActivated tells
//     the backend, which raises it and asks the window manager to activate
//     it; an activation the window manager made is not told back (it may be
//     over by the time it is routed, and asking for it again would start a
//     chase between two windows), unless it was handed on to a modal window;
//   - an owned top-level window is shown transient for its owner (X11
//     WM_TRANSIENT_FOR; a child toplevel on Wayland), so the window manager
//     keeps it above its owner, and it is hidden while its owner is
//     minimised.
//   So the caption drawn active, the keyboard focus and the dialog manager
//   always follow the window the desktop shows as active. Off-screen the
//   platform is its own window manager and behaves the same way.
// - Losing the display. When the connection to the window system is lost
//   the backend ends the process with a message and status 1; it never
//   keeps running without a display.
// - Capture. CaptureChanged says which window holds the mouse capture (null:
//   none), so that the window system keeps sending mouse events while a drag
//   leaves the window.
// - Icons. IconChanged says a top-level window's icon changed (WM_SETICON);
//   the icon handle is the one the application gave.
class Backend {
public:
    virtual ~Backend() = default;
    virtual void TopLevelCreated(HWND) {}
    virtual void TopLevelDestroyed(HWND) {}
    virtual void TopLevelChanged(HWND) {} // moved, resized, shown, hidden or retitled
    // The platform activated a top-level window (and raised it in its own
    // z-order), not at the window manager's word. User-interface thread.
    virtual void TopLevelActivated(HWND) {}
    virtual void SurfaceUpdated(HWND /*root*/, const RECT& /*dirty*/) {}
    virtual void CursorChanged(HCURSOR) {}
    virtual void CaptureChanged(HWND /*capture*/) {}
    // SetScreenCapture began (on: after CaptureChanged, with the cursor to
    // show everywhere) or that capture ended (before CaptureChanged): while
    // it holds, the window system's pointer is grabbed for the whole screen
    // and every move and click is sent in, wherever the pointer is.
    virtual void ScreenCaptureChanged(bool /*on*/, HCURSOR /*cursor*/) {}
    virtual void IconChanged(HWND /*root*/, HICON /*big*/, HICON /*small*/) {}
    // Shows a modal message box and returns the button chosen. Any thread.
    virtual int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                               UINT type) = 0;
    // Waits up to timeoutMs (negative: without limit) for outside events or a
    // Wake, feeds the events into the input path and returns whether anything
    // arrived. The message queue sleeps here while it has nothing to do.
    virtual bool WaitForEvents(int timeoutMs) = 0;
    // Ends a WaitForEvents in progress, or the next one if none is: a message
    // was posted, input was injected or the message clock was moved. Any
    // thread.
    virtual void Wake() {}
    // The desktop's clipboard as UTF-8 text (user-interface thread). The
    // default keeps it in the process, as the off-screen display does.
    // GetClipboardText is false when the clipboard holds no text.
    virtual void SetClipboardText(const std::string& text);
    virtual bool GetClipboardText(std::string* text);
    // The screen's pixels (see ReadScreen above; area is not empty and
    // within kMaxScreenRead). The default reads the emulated screen
    // (ComposeScreen), as the off-screen display does.
    virtual bool CanReadScreen() { return true; }
    virtual bool ReadScreen(const RECT& area, Image* out) { return ComposeScreen(area, out); }
    // SetCursorPos moved the platform's cursor: the window system's pointer
    // follows (user-interface thread). Off-screen there is no other pointer.
    virtual void MovePointer(POINT /*screenPt*/) {}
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
// Whether the off-screen backend is the active one (no user to answer boxes).
bool OffscreenBackendActive();
// Adds a box shown as a window of the program to the record (any thread).
void RecordMessageBox(const MessageBoxRecord& box);
std::vector<MessageBoxRecord> RecordedMessageBoxes();
void ClearRecordedMessageBoxes();

} // namespace platform::display
