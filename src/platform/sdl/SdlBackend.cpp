// The SDL2 backend (see SdlBackend.h).
#include "platform/sdl/SdlBackend.h"

#include "platform/base/Workers.h"
#include "platform/core/Beep.h"
#include "platform/core/Input.h"
#include "platform/core/NonClient.h"
#include "platform/core/Window.h"
#include "platform/core/WindowMessages.h"
#include "platform/display/Display.h"
#include "platform/display/DisplayInternal.h"
#include "platform/res/Resources.h"
#include "platform/sdl/SdlInternal.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

namespace platform::sdl {

namespace {

namespace di = platform::display::internal;

constexpr int kWheelDelta = 120;
constexpr int kMoveWatchMs = 20;
constexpr int kWaylandCheckMs = 250;

// Floor division, for mouse coordinates left of or above a captured window.
int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

RECT Union(const RECT& a, const RECT& b) {
    if (a.right <= a.left || a.bottom <= a.top)
        return b;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT Offset(RECT r, int dx, int dy) {
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// One shown top-level window.
struct Shown {
    SDL_Window* window = nullptr; // null for a popup drawn inside its host
    Uint32 id = 0;
    RECT rect{}; // the platform's window rectangle the SDL window was placed for
    bool popup = false;
    bool minimized = false; // as the window system shows it
    bool iconic = false;    // as the platform last said (its owned windows follow)
    std::string title;
    HICON icon = nullptr;
    // Where a window system has no popups the program can place (Wayland),
    // menus and dropped lists are drawn inside the window they open over.
    HWND host = nullptr;
    unsigned long order = 0; // popups inside one host are drawn in this order
};

// A message box asked for off the user-interface thread.
struct BoxRequest {
    HWND owner = nullptr;
    std::string text, caption;
    UINT type = 0;
    bool taken = false; // the user-interface thread is showing it
    bool done = false;
    int answer = 0;
};

// How long a worker's box waits for the user-interface thread to take it
// before the worker shows it itself.
constexpr auto kUntakenGiveUp = std::chrono::seconds(5);

class SdlBackend final : public display::Backend {
public:
    SdlBackend(int scale, Uint32 wakeType, bool wayland, bool inlaid, bool x11)
        : scale_(scale), wakeType_(wakeType), wayland_(wayland), inlaid_(inlaid), x11_(x11),
          uiThread_(std::this_thread::get_id()) {}

    // Called before the window has had its first message: it is looked at
    // once the loop comes round.
    void TopLevelCreated(HWND hwnd) override { Defer(hwnd); }
    void TopLevelDestroyed(HWND hwnd) override {
        if (!OnUi()) {
            Defer(hwnd);
            return;
        }
        Drop(hwnd);
    }
    void TopLevelChanged(HWND hwnd) override {
        if (!OnUi()) {
            Defer(hwnd);
            return;
        }
        Sync(hwnd);
    }
    void TopLevelActivated(HWND hwnd) override {
        if (!OnUi())
            return;
        auto it = shown_.find(hwnd);
        if (it != shown_.end() && it->second.window && !it->second.popup && !it->second.minimized)
            SDL_RaiseWindow(it->second.window);
    }
    void SurfaceUpdated(HWND root, const RECT& dirty) override {
        std::lock_guard lock(mu_);
        RECT& d = dirty_[root];
        d = Union(d, dirty);
    }
    void CursorChanged(HCURSOR cursor) override {
        {
            std::lock_guard lock(mu_);
            cursor_ = cursor;
            cursorDirty_ = true;
        }
        if (OnUi())
            ApplyCursor();
        else
            Wake();
    }
    void CaptureChanged(HWND capture) override {
        if (OnUi())
            SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
    }
    void ScreenCaptureChanged(bool on, HCURSOR cursor) override {
        if (!OnUi())
            return;
        if (!on) {
            if (screenGrab_ && grabWindow_)
                internal::UngrabPointer(grabWindow_);
            if (screenGrab_)
                SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
            screenGrab_ = false;
            grabWindow_ = nullptr;
            return;
        }
        // The grab is made on a shown, mapped window of ours (the active
        // one): a window just made may not be mapped yet. SDL's own capture
        // would follow the keyboard focus from window to window, so it is
        // given up for this grab.
        auto usable = [&](HWND h) {
            auto it = shown_.find(h);
            return it != shown_.end() && it->second.window && !it->second.popup &&
                           !it->second.minimized
                       ? it->second.window
                       : nullptr;
        };
        SDL_Window* window = usable(GetActiveWindow());
        for (auto it = shown_.begin(); !window && it != shown_.end(); ++it)
            window = usable(it->first);
        SDL_CaptureMouse(SDL_FALSE);
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        screenGrab_ = true;
        grabWindow_ = window;
        grabCross_ = cursor && cursor == LoadCursor(nullptr, IDC_CROSS);
        lastPointer_ = POINT{-1, -1};
        if (window && !internal::GrabPointer(window, grabCross_))
            grabWindow_ = nullptr;
    }
    // SDL lets go of every pointer grab when the keyboard focus moves
    // between windows (without a window manager a popup shown takes it):
    // the screen's grab is made again after such events.
    void Regrab() {
        if (std::exchange(regrab_, false) && screenGrab_ && grabWindow_)
            internal::GrabPointer(grabWindow_, grabCross_);
    }
    void IconChanged(HWND root, HICON big, HICON small) override {
        if (!OnUi())
            return Defer(root);
        auto it = shown_.find(root);
        if (it != shown_.end())
            ApplyIcon(it->second, big ? big : small);
    }
    int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                       UINT type) override;
    bool WaitForEvents(int timeoutMs) override;
    void Wake() override {
        if (wakePending_.exchange(true))
            return;
        SDL_Event e{};
        e.type = wakeType_;
        if (SDL_PushEvent(&e) != 1)
            wakePending_ = false;
    }

    void SetClipboardText(const std::string& text) override {
        if (OnUi())
            SDL_SetClipboardText(text.c_str());
    }
    bool GetClipboardText(std::string* text) override {
        if (!OnUi() || !SDL_HasClipboardText())
            return false;
        if (text) {
            char* got = SDL_GetClipboardText();
            *text = got ? got : "";
            SDL_free(got);
        }
        return true;
    }

    // X11: the root window's pixels, one real pixel per platform pixel (the
    // top-left one of the scale x scale pixels it covers). Wayland shows a
    // program nothing outside its own windows.
    bool CanReadScreen() override { return x11_ && OnUi(); }
    bool ReadScreen(const RECT& area, display::Image* out) override {
        SDL_Window* any = nullptr;
        for (const auto& [h, s] : shown_)
            if (s.window) {
                any = s.window;
                break;
            }
        if (!CanReadScreen() || !any)
            return false;
        out->width = int(area.right - area.left);
        out->height = int(area.bottom - area.top);
        out->pixels.assign(std::size_t(out->width) * out->height, 0);
        return internal::ReadRootPixels(any, int(area.left) * scale_, int(area.top) * scale_,
                                        out->width, out->height, scale_, out->pixels.data());
    }
    void MovePointer(POINT pt) override {
        if (OnUi())
            SDL_WarpMouseGlobal(int(pt.x) * scale_, int(pt.y) * scale_);
    }

    int Scale() const { return scale_; }
    SDL_Window* WindowOf(HWND hwnd) const {
        auto it = shown_.find(hwnd);
        return it == shown_.end() ? nullptr : it->second.window;
    }
    // Whether a press at this point of an SDL window's caption should start
    // the window manager's move: not when the button is already up again
    // (a click quicker than the window system's queue), which would leave
    // the window manager moving the window until the next click.
    bool StartsMove(SDL_Window* window) {
        int down = internal::LeftButtonState(window);
        if (down == 0)
            return false;
        if (down == 1)
            moveWatch_ = window;
        return true;
    }
    HWND HwndOf(SDL_Window* window) const {
        auto it = byId_.find(SDL_GetWindowID(window));
        return it == byId_.end() ? nullptr : it->second;
    }
    HWND RootOf(Uint32 windowId) const {
        auto it = byId_.find(windowId);
        return it == byId_.end() ? nullptr : it->second;
    }
    // Where the pointer is on the screen, in the platform's pixels.
    POINT GlobalPointer() const {
        int x = 0, y = 0;
        if (!grabWindow_ || !internal::PointerOnScreen(grabWindow_, &x, &y))
            SDL_GetGlobalMouseState(&x, &y);
        return POINT{FloorDiv(x, scale_), FloorDiv(y, scale_)};
    }
    // While the screen is captured the pointer is followed wherever it goes:
    // SDL reports no moves outside its windows.
    void FollowPointer() {
        if (!screenGrab_)
            return;
        POINT pt = GlobalPointer();
        if (pt.x == lastPointer_.x && pt.y == lastPointer_.y)
            return;
        lastPointer_ = pt;
        InjectMouseMove(pt);
    }
    // The platform's screen point for a point of an SDL window.
    bool ToScreen(Uint32 windowId, int x, int y, POINT* out) const {
        auto it = byId_.find(windowId);
        if (it == byId_.end())
            return false;
        const Shown& s = shown_.at(it->second);
        *out = POINT{s.rect.left + FloorDiv(x, scale_), s.rect.top + FloorDiv(y, scale_)};
        return true;
    }

private:
    bool OnUi() const { return std::this_thread::get_id() == uiThread_; }
    static unsigned FoldCase(unsigned ch) { return ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch; }
    void Defer(HWND hwnd) {
        {
            std::lock_guard lock(mu_);
            deferred_.push_back(hwnd);
        }
        Wake();
    }

    void Sync(HWND hwnd);
    void SyncInlaid(HWND hwnd, const RECT& r);
    HWND HostFor(HWND popup, const RECT& r) const;
    void MarkHostDirty(const Shown& popup, const RECT& windowRect);
    void SyncOwned(HWND owner);
    void WatchMove();
    void CheckDisplay();
    void Drop(HWND hwnd);
    void ApplyIcon(Shown& s, HICON icon);
    void ApplyCursor();
    void Present();
    void PresentOne(HWND hwnd, Shown& s, RECT dirty);
    void Blit(SDL_Surface* out, HWND source, RECT part, int dx, int dy, const COLORREF* palette);
    void Handle(const SDL_Event& e);
    void HandleWindowEvent(const SDL_WindowEvent& e);
    void ServeRequests();
    void Refocus();
    void FlushActivation();
    // ownerWindow false: no parent window (shown off the user-interface
    // thread, which owns the windows).
    int ShowBoxNow(const BoxRequest& r, bool ownerWindow = true);
    void MarkAllDirty(HWND hwnd) {
        std::lock_guard lock(mu_);
        dirty_[hwnd] = RECT{0, 0, display::kMaxSurfaceSide, display::kMaxSurfaceSide};
    }

    static SDL_HitTestResult HitTest(SDL_Window* window, const SDL_Point* area, void* data);

    const int scale_;
    const Uint32 wakeType_;
    const bool wayland_;
    const bool inlaid_; // menus and lists are drawn inside their host
    const bool x11_;    // the screen can be read from the root window
    const std::thread::id uiThread_;
    std::atomic<bool> wakePending_{false};

    // User-interface thread only.
    std::unordered_map<HWND, Shown> shown_;
    std::unordered_map<Uint32, HWND> byId_;
    std::map<SDL_SystemCursor, SDL_Cursor*> cursors_;
    bool focusLost_ = false;
    // The window the window manager last gave the focus to, not yet injected.
    HWND gained_ = nullptr;
    // The character a key pressed with Ctrl or Alt made itself (lower case),
    // which SDL's text input may repeat; 0 for none.
    unsigned keyEcho_ = 0;
    bool refocus_ = false;
    unsigned long nextOrder_ = 0;
    SDL_Window* moveWatch_ = nullptr; // the window manager may be moving it
    bool screenGrab_ = false;           // SetScreenCapture holds
    SDL_Window* grabWindow_ = nullptr;  // the window the pointer grab is made on
    bool grabCross_ = false;            // with the crosshair cursor
    bool regrab_ = false;               // SDL may have let go of the grab
    POINT lastPointer_{-1, -1};         // the last move sent in while it holds

    // Any thread.
    std::mutex mu_;
    std::unordered_map<HWND, RECT> dirty_;
    std::vector<HWND> deferred_;
    HCURSOR cursor_ = nullptr;
    bool cursorDirty_ = false;
    std::deque<BoxRequest*> requests_;
    std::condition_variable answered_;
};

void SdlBackend::Sync(HWND hwnd) {
    // An owned window is hidden while its owner is minimised.
    HWND owner = IsWindow(hwnd) ? GetWindow(hwnd, GW_OWNER) : nullptr;
    if (!IsWindow(hwnd) || !IsWindowVisible(hwnd) || (owner && IsIconic(owner))) {
        Drop(hwnd);
        return;
    }
    RECT r;
    GetWindowRect(hwnd, &r);
    bool iconic = IsIconic(hwnd) != FALSE;
    DWORD style = DWORD(GetWindowLong(hwnd, GWL_STYLE));
    bool popup = (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION;
    if (popup && inlaid_) {
        SyncInlaid(hwnd, r);
        return;
    }
    char title[256] = "";
    GetWindowText(hwnd, title, int(sizeof title));
    auto it = shown_.find(hwnd);
    if (it == shown_.end()) {
        Shown s;
        s.popup = (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION;
        int w = std::clamp(int(r.right - r.left), 1, display::kMaxSurfaceSide);
        int h = std::clamp(int(r.bottom - r.top), 1, display::kMaxSurfaceSide);
        Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
        if (s.popup)
            flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
        s.window = SDL_CreateWindow(title, int(r.left) * scale_, int(r.top) * scale_, w * scale_,
                                    h * scale_, flags);
        if (!s.window)
            return;
        // The surface first: SDL may make the native window again for it,
        // and what is set on the native window below must stay.
        SDL_GetWindowSurface(s.window);
        s.id = SDL_GetWindowID(s.window);
        s.rect = r;
        s.iconic = iconic;
        s.title = title;
        if (!s.popup)
            SDL_SetWindowHitTest(s.window, &SdlBackend::HitTest, this);
        HICON icon = reinterpret_cast<HICON>(SendMessage(hwnd, WM_GETICON, ICON_BIG, 0));
        if (!icon)
            icon = reinterpret_cast<HICON>(SendMessage(hwnd, WM_GETICON, ICON_SMALL, 0));
        ApplyIcon(s, icon);
        byId_[s.id] = hwnd;
        it = shown_.emplace(hwnd, s).first;
        SDL_ShowWindow(s.window);
        // Transient for the owner, so the window manager keeps it above; on
        // Wayland only a shown window can be given a parent.
        if (SDL_Window* ow = s.popup ? nullptr : WindowOf(owner))
            internal::SetTransientFor(s.window, ow);
        if (iconic) {
            SDL_MinimizeWindow(s.window);
            it->second.minimized = true;
        } else if (!s.popup && GetActiveWindow() == hwnd) {
            SDL_RaiseWindow(s.window);
        }
        MarkAllDirty(hwnd);
        return;
    }
    Shown& s = it->second;
    if (s.title != title) {
        s.title = title;
        SDL_SetWindowTitle(s.window, title);
    }
    if (iconic != s.minimized) {
        s.minimized = iconic;
        if (iconic)
            SDL_MinimizeWindow(s.window);
        else
            SDL_RestoreWindow(s.window);
    }
    if (iconic != s.iconic) {
        s.iconic = iconic;
        SyncOwned(hwnd);
    }
    if (!iconic && !SameRect(r, s.rect)) {
        int w = std::clamp(int(r.right - r.left), 1, display::kMaxSurfaceSide);
        int h = std::clamp(int(r.bottom - r.top), 1, display::kMaxSurfaceSide);
        if (r.right - r.left != s.rect.right - s.rect.left ||
            r.bottom - r.top != s.rect.bottom - s.rect.top)
            SDL_SetWindowSize(s.window, w * scale_, h * scale_);
        if (r.left != s.rect.left || r.top != s.rect.top)
            SDL_SetWindowPosition(s.window, int(r.left) * scale_, int(r.top) * scale_);
        s.rect = r;
    }
    MarkAllDirty(hwnd);
}

// The windows owned by owner follow its minimising and restoring.
void SdlBackend::SyncOwned(HWND owner) {
    for (HWND w = GetWindow(owner, GW_HWNDFIRST); w; w = GetWindow(w, GW_HWNDNEXT))
        if (w != owner && GetWindow(w, GW_OWNER) == owner)
            Sync(w);
}

// The shown window a popup is drawn inside: the active one, else the
// highest one under the popup's corner.
HWND SdlBackend::HostFor(HWND popup, const RECT& r) const {
    auto usable = [&](HWND h) {
        auto it = shown_.find(h);
        return h != popup && it != shown_.end() && it->second.window && !it->second.minimized;
    };
    if (HWND active = GetActiveWindow(); usable(active))
        return active;
    POINT corner{r.left, r.top};
    for (HWND w = GetWindow(popup, GW_HWNDFIRST); w; w = GetWindow(w, GW_HWNDNEXT)) {
        RECT wr;
        if (usable(w) && GetWindowRect(w, &wr) && corner.x >= wr.left && corner.x < wr.right &&
            corner.y >= wr.top && corner.y < wr.bottom)
            return w;
    }
    for (const auto& [h, s] : shown_)
        if (usable(h))
            return h;
    return nullptr;
}

// Marks the part of the popup's host that a window rectangle covers.
void SdlBackend::MarkHostDirty(const Shown& popup, const RECT& windowRect) {
    auto host = shown_.find(popup.host);
    if (host == shown_.end())
        return;
    RECT local = Offset(windowRect, -host->second.rect.left, -host->second.rect.top);
    std::lock_guard lock(mu_);
    RECT& d = dirty_[popup.host];
    d = Union(d, local);
}

// A popup drawn inside a host is shown only as far as the host reaches: one
// that would reach past the host is moved inside it (to its left and top
// edges when it is larger).
void SdlBackend::SyncInlaid(HWND hwnd, const RECT& r) {
    auto it = shown_.find(hwnd);
    if (it == shown_.end()) {
        Shown s;
        s.popup = true;
        s.rect = r;
        s.host = HostFor(hwnd, r);
        s.order = ++nextOrder_;
        it = shown_.emplace(hwnd, s).first;
    } else if (!SameRect(it->second.rect, r)) {
        MarkHostDirty(it->second, it->second.rect);
        it->second.rect = r;
    }
    MarkHostDirty(it->second, r);
    auto host = shown_.find(it->second.host);
    if (host == shown_.end())
        return;
    const RECT& h = host->second.rect;
    int x = std::max(std::min(int(r.left), int(h.right - (r.right - r.left))), int(h.left));
    int y = std::max(std::min(int(r.top), int(h.bottom - (r.bottom - r.top))), int(h.top));
    if (x != r.left || y != r.top)
        SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SdlBackend::Drop(HWND hwnd) {
    {
        std::lock_guard lock(mu_);
        dirty_.erase(hwnd);
    }
    auto it = shown_.find(hwnd);
    if (it == shown_.end())
        return;
    if (!it->second.window) {
        MarkHostDirty(it->second, it->second.rect);
        shown_.erase(it);
        return;
    }
    if (moveWatch_ == it->second.window)
        moveWatch_ = nullptr;
    if (grabWindow_ == it->second.window)
        grabWindow_ = nullptr; // the grab goes with the window
    byId_.erase(it->second.id);
    SDL_Window* window = it->second.window;
    shown_.erase(it);
    SDL_DestroyWindow(window);
    // The window system may leave the keyboard focus nowhere; it goes back to
    // the platform's active window once activation has settled.
    refocus_ = true;
}

void SdlBackend::Refocus() {
    if (!refocus_)
        return;
    refocus_ = false;
    auto it = shown_.find(GetActiveWindow());
    if (it == shown_.end() || !it->second.window || it->second.popup || it->second.minimized)
        return;
    if (SDL_GetKeyboardFocus() != it->second.window) {
        SDL_RaiseWindow(it->second.window);
        SDL_SetWindowInputFocus(it->second.window);
    }
}

void SdlBackend::ApplyIcon(Shown& s, HICON icon) {
    platform::res::Icon picture;
    if (!s.window || !icon || icon == s.icon || !GetIconPicture(icon, &picture))
        return;
    s.icon = icon;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(
        0, platform::res::kIconSize, platform::res::kIconSize, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return;
    for (int y = 0; y < platform::res::kIconSize; ++y) {
        auto* row =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < platform::res::kIconSize; ++x) {
            COLORREF c = platform::res::kVgaColors[picture.color[y][x] & 15];
            row[x] = picture.Transparent(x, y) ? 0 : 0xFF000000u | di::ColorRefToRgb(c);
        }
    }
    SDL_SetWindowIcon(s.window, surface);
    SDL_FreeSurface(surface);
}

void SdlBackend::ApplyCursor() {
    HCURSOR cursor;
    {
        std::lock_guard lock(mu_);
        if (!cursorDirty_)
            return;
        cursorDirty_ = false;
        cursor = cursor_;
    }
    SDL_SystemCursor kind = SDL_SYSTEM_CURSOR_ARROW;
    if (cursor && cursor == LoadCursor(nullptr, IDC_WAIT))
        kind = SDL_SYSTEM_CURSOR_WAIT;
    else if (cursor && cursor == LoadCursor(nullptr, IDC_CROSS))
        kind = SDL_SYSTEM_CURSOR_CROSSHAIR;
    SDL_Cursor*& c = cursors_[kind];
    if (!c)
        c = SDL_CreateSystemCursor(kind);
    if (c)
        SDL_SetCursor(c);
}

void SdlBackend::Present() {
    std::vector<std::pair<HWND, RECT>> work;
    {
        std::lock_guard lock(mu_);
        if (dirty_.empty())
            return;
        work.assign(dirty_.begin(), dirty_.end());
        dirty_.clear();
    }
    // What changed in a popup drawn inside a host changed in the host.
    std::map<HWND, RECT> merged;
    for (auto& [hwnd, rect] : work) {
        auto it = shown_.find(hwnd);
        if (it == shown_.end())
            continue;
        if (it->second.window) {
            merged[hwnd] = Union(merged[hwnd], rect);
            continue;
        }
        auto host = shown_.find(it->second.host);
        if (host == shown_.end())
            continue;
        RECT local = Offset(rect, it->second.rect.left - host->second.rect.left,
                            it->second.rect.top - host->second.rect.top);
        merged[it->second.host] = Union(merged[it->second.host], local);
    }
    for (auto& [hwnd, rect] : merged) {
        auto it = shown_.find(hwnd);
        if (it != shown_.end() && it->second.window && !it->second.minimized)
            PresentOne(hwnd, it->second, rect);
    }
}

void SdlBackend::PresentOne(HWND hwnd, Shown& s, RECT d) {
    SDL_Surface* out = SDL_GetWindowSurface(s.window);
    if (!out)
        return;
    // The palette is read before the surface is held (the display's lock order).
    COLORREF palette[256];
    {
        display::SystemPalette p = display::CurrentSystemPalette();
        std::copy(std::begin(p.entry), std::end(p.entry), palette);
    }
    d = Intersect(d, RECT{0, 0, out->w / scale_, out->h / scale_});
    if (Empty(d))
        return;
    if (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0)
        return;
    Blit(out, hwnd, d, 0, 0, palette);
    // Popups drawn inside this window, oldest first.
    std::vector<std::pair<unsigned long, HWND>> popups;
    for (const auto& [h, p] : shown_)
        if (!p.window && p.host == hwnd)
            popups.emplace_back(p.order, h);
    std::sort(popups.begin(), popups.end());
    for (const auto& [order, h] : popups) {
        const Shown& p = shown_.at(h);
        RECT at = Offset(p.rect, -s.rect.left, -s.rect.top);
        RECT part = Intersect(d, at);
        if (!Empty(part))
            Blit(out, h, Offset(part, -at.left, -at.top), at.left, at.top, palette);
    }
    if (SDL_MUSTLOCK(out))
        SDL_UnlockSurface(out);
    SDL_Rect up{int(d.left) * scale_, int(d.top) * scale_, int(d.right - d.left) * scale_,
                int(d.bottom - d.top) * scale_};
    SDL_UpdateWindowSurfaceRects(s.window, &up, 1);
}

// Converts part of a window's surface (in its own coordinates) into out, at
// (dx, dy) in out's unscaled coordinates. out is locked.
void SdlBackend::Blit(SDL_Surface* out, HWND source, RECT part, int dx, int dy,
                      const COLORREF* palette) {
    display::LockedSurface src = display::LockSurface(source);
    if (!src)
        return;
    part = Intersect(part, RECT{0, 0, src->width, src->height});
    part = Intersect(part, RECT{-dx, -dy, out->w / scale_ - dx, out->h / scale_ - dy});
    if (Empty(part))
        return;
    const bool indexed = src->format == display::PixelFormat::Indexed8;
    bool direct = out->format->BytesPerPixel == 4 && out->format->Rmask == 0x00FF0000 &&
                  out->format->Gmask == 0x0000FF00 && out->format->Bmask == 0x000000FF;
    const int bpp = out->format->BytesPerPixel;
    for (int y = part.top; y < part.bottom; ++y) {
        for (int x = part.left; x < part.right; ++x) {
            std::uint32_t p = src->Get(x, y);
            std::uint32_t rgb =
                indexed ? di::ColorRefToRgb(palette[p & 0xFF]) : di::DirectToRgb(src->format, p);
            Uint32 v = direct
                           ? (rgb | out->format->Amask)
                           : SDL_MapRGB(out->format, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb));
            for (int sy = 0; sy < scale_; ++sy) {
                auto* row =
                    static_cast<Uint8*>(out->pixels) + ((y + dy) * scale_ + sy) * out->pitch;
                for (int sx = 0; sx < scale_; ++sx) {
                    Uint8* q = row + ((x + dx) * scale_ + sx) * bpp;
                    switch (bpp) {
                    case 1:
                        *q = Uint8(v);
                        break;
                    case 2: {
                        Uint16 w = Uint16(v);
                        std::memcpy(q, &w, 2);
                        break;
                    }
                    case 3:
                        q[0] = Uint8(v), q[1] = Uint8(v >> 8), q[2] = Uint8(v >> 16);
                        break;
                    default:
                        std::memcpy(q, &v, 4);
                        break;
                    }
                }
            }
        }
    }
}

SDL_HitTestResult SdlBackend::HitTest(SDL_Window* window, const SDL_Point* area, void* data) {
    auto* self = static_cast<SdlBackend*>(data);
    HWND hwnd = self->HwndOf(window);
    POINT pt;
    if (!hwnd || !IsWindowEnabled(hwnd) ||
        !self->ToScreen(SDL_GetWindowID(window), area->x, area->y, &pt))
        return SDL_HITTEST_NORMAL;
    LRESULT code = SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
    return code == HTCAPTION && self->StartsMove(window) ? SDL_HITTEST_DRAGGABLE
                                                         : SDL_HITTEST_NORMAL;
}

void SdlBackend::HandleWindowEvent(const SDL_WindowEvent& e) {
    auto id = byId_.find(e.windowID);
    if (id == byId_.end())
        return;
    HWND hwnd = id->second;
    Shown& s = shown_.at(hwnd);
    switch (e.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        MarkAllDirty(hwnd);
        break;
    case SDL_WINDOWEVENT_MOVED: {
        // Moved by the window manager (a caption drag): the platform follows.
        if (s.minimized)
            break;
        int x = FloorDiv(e.data1, scale_), y = FloorDiv(e.data2, scale_);
        if (x == s.rect.left && y == s.rect.top)
            break;
        s.rect = RECT{x, y, x + (s.rect.right - s.rect.left), y + (s.rect.bottom - s.rect.top)};
        SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
        s.minimized = true;
        if (!IsIconic(hwnd))
            PostMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        s.minimized = false;
        if (IsIconic(hwnd))
            PostMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        MarkAllDirty(hwnd);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // The window manager decides which window is active: the platform
        // follows, whatever it thought before.
        focusLost_ = false;
        if (!s.popup)
            gained_ = hwnd;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        focusLost_ = true;
        break;
    default:
        break;
    }
}

// The window manager's focus changes are injected lazily: only the last of a
// run of them counts, as the ones before it are already over (a window
// shown, raised or restored passes the focus through several windows at
// once). Input that follows a change is routed after it.
void SdlBackend::FlushActivation() {
    if (gained_)
        InjectActivation(gained_);
    gained_ = nullptr;
}

void SdlBackend::Handle(const SDL_Event& e) {
    if (e.type != SDL_WINDOWEVENT && e.type != wakeType_)
        FlushActivation();
    POINT pt;

    switch (e.type) {
    // Mouse events are hit-tested inside the window they were delivered to
    // (and the popups drawn inside it).
    case SDL_MOUSEMOTION:
        if (screenGrab_) {
            FollowPointer();
            break;
        }
        if (ToScreen(e.motion.windowID, e.motion.x, e.motion.y, &pt))
            InjectMouseMove(pt, RootOf(e.motion.windowID));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (screenGrab_)
            break; // taken from the window system's own events (below)
        if ((e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT) &&
            ToScreen(e.button.windowID, e.button.x, e.button.y, &pt))
            InjectMouseButton(
                pt, e.button.button == SDL_BUTTON_LEFT ? MouseButton::Left : MouseButton::Right,
                e.type == SDL_MOUSEBUTTONDOWN, RootOf(e.button.windowID));
        break;
    case SDL_QUIT:
        // Neither signals nor closing the last window make one (see the
        // hints at installation): the window system went away.
        CheckDisplay();
        internal::DisplayLostExit();
    case SDL_MOUSEWHEEL: {
        int steps = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        POINT at;
        if (steps != 0 && GetCursorPos(&at))
            InjectMouseWheel(at, steps * kWheelDelta);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        UINT vk = VirtualKeyFor(e.key.keysym.sym);
        if (!vk)
            break;
        bool alt = (e.key.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU;
        bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
        // A printable key pressed without Ctrl or Alt types through SDL's
        // text input, which knows the keyboard layout (Caps Lock, shifted
        // digits on AZERTY, dead keys): the key itself types nothing. With
        // Ctrl or Alt the key makes its own character (Ctrl+A, a mnemonic),
        // and the text input's copy of it, if any, is dropped.
        bool printable = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') || vk == VK_SPACE;
        unsigned ch = printable ? unsigned(vk) : 0;
        bool viaText = printable && !ctrl && !alt && SDL_IsTextInputActive();
        if (e.type == SDL_KEYDOWN)
            keyEcho_ = printable && !viaText ? FoldCase(ch) : 0;
        InjectKey(vk, e.type == SDL_KEYDOWN, alt, !viaText);
        break;
    }
    case SDL_TEXTINPUT:
        for (unsigned ch : DecodeUtf8(e.text.text)) {
            if (keyEcho_ && FoldCase(ch) == keyEcho_) {
                keyEcho_ = 0;
                continue;
            }
            InjectChar(ch);
        }
        keyEcho_ = 0;
        break;
    case SDL_WINDOWEVENT:
        regrab_ = regrab_ || screenGrab_;
        HandleWindowEvent(e.window);
        break;
    case SDL_SYSWMEVENT: {
        // While the screen is captured: the grab reports presses anywhere.
        int x = 0, y = 0;
        int button = screenGrab_ ? internal::PointerButtonOf(e.syswm.msg, &x, &y) : 0;
        if (button == 0)
            break;
        FollowPointer();
        InjectMouseButton(POINT{FloorDiv(x, scale_), FloorDiv(y, scale_)},
                          button <= 2 ? MouseButton::Left : MouseButton::Right,
                          button == 1 || button == 3);
        break;
    }
    default:
        if (e.type == wakeType_)
            wakePending_ = false;
        break;
    }
}

int SdlBackend::ShowBoxNow(const BoxRequest& r, bool ownerWindow) {
    struct Choice {
        int id;
        const char* text;
    };
    std::vector<Choice> choices;
    switch (r.type & 0xF) {
    case MB_OKCANCEL:
        choices = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        break;
    case MB_YESNO:
        choices = {{IDYES, "Yes"}, {IDNO, "No"}};
        break;
    default:
        choices = {{IDOK, "OK"}};
        break;
    }
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        Uint32 flags = 0;
        if (i == 0)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (choices[i].id == IDCANCEL || (choices.size() == 1))
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back(SDL_MessageBoxButtonData{flags, choices[i].id, choices[i].text});
    }
    Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
    if ((r.type & 0xF0) == MB_ICONERROR)
        kind = SDL_MESSAGEBOX_ERROR;
    else if ((r.type & 0xF0) == MB_ICONWARNING)
        kind = SDL_MESSAGEBOX_WARNING;
    SDL_MessageBoxData data{};
    data.flags = kind;
    data.window = ownerWindow ? WindowOf(r.owner) : nullptr;
    data.title = r.caption.c_str();
    data.message = r.text.c_str();
    data.numbuttons = int(buttons.size());
    data.buttons = buttons.data();
    int chosen = -1;
    if (SDL_ShowMessageBox(&data, &chosen) != 0 || chosen < 0)
        return choices.front().id; // no box could be shown: the default answer
    return chosen;
}

int SdlBackend::ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                               UINT type) {
    display::RecordMessageBox(display::MessageBoxRecord{owner, text, caption, type});
    BoxRequest r;
    r.owner = owner;
    r.text = text;
    r.caption = caption;
    r.type = type;
    if (OnUi())
        return ShowBoxNow(r);
    // Handed to the user-interface thread, whose loop shows it with its
    // owner. When that thread is blocked (it runs no loop, and may be waiting
    // for this one) or does not take the box in time, the box is taken back
    // and shown from here without an owner window: nothing waits forever.
    std::unique_lock lock(mu_);
    requests_.push_back(&r);
    lock.unlock();
    Wake();
    lock.lock();
    const auto giveUp = std::chrono::steady_clock::now() + kUntakenGiveUp;
    while (!r.done) {
        if (!r.taken &&
            (platform::IsThreadBlocked(uiThread_) || std::chrono::steady_clock::now() >= giveUp)) {
            requests_.erase(std::find(requests_.begin(), requests_.end(), &r));
            lock.unlock();
            int answer = ShowBoxNow(r, false);
            // SDL keeps per-thread state (its error text) for this thread,
            // which it did not start and so would never free.
            SDL_TLSCleanup();
            return answer;
        }
        answered_.wait_for(lock, std::chrono::milliseconds(50));
    }
    return r.answer;
}

void SdlBackend::ServeRequests() {
    for (;;) {
        BoxRequest* r;
        {
            std::lock_guard lock(mu_);
            if (requests_.empty())
                return;
            r = requests_.front();
            requests_.pop_front();
            r->taken = true;
        }
        int answer = ShowBoxNow(*r);
        {
            std::lock_guard lock(mu_);
            r->answer = answer;
            r->done = true;
        }
        answered_.notify_all();
    }
}

bool SdlBackend::WaitForEvents(int timeoutMs) {
    std::vector<HWND> deferred;
    {
        std::lock_guard lock(mu_);
        deferred.swap(deferred_);
    }
    for (HWND hwnd : deferred)
        Sync(hwnd);
    ApplyCursor();
    ServeRequests();
    Refocus();
    Present();

    bool any = false;
    SDL_Event e;
    // While the window manager may be moving a window, the button is watched.
    if ((moveWatch_ || screenGrab_) && (timeoutMs < 0 || timeoutMs > kMoveWatchMs))
        timeoutMs = kMoveWatchMs;
    // SDL 2.26 waiting without limit on a Wayland connection that has hung
    // up goes round inside SDL_WaitEvent for ever: the wait is bounded, so
    // that CheckDisplay sees the loss.
    if (wayland_ && (timeoutMs < 0 || timeoutMs > kWaylandCheckMs))
        timeoutMs = kWaylandCheckMs;
    if (timeoutMs != 0) {
        int got = timeoutMs < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeoutMs);
        if (got) {
            Handle(e);
            any = true;
        }
    }
    while (SDL_PollEvent(&e)) {
        Handle(e);
        any = true;
    }
    FlushActivation();
    // Focus went to a window of another program (not to another of ours).
    if (focusLost_ && !SDL_GetKeyboardFocus()) {
        focusLost_ = false;
        if (GetActiveWindow())
            InjectActivation(nullptr);
    }
    Regrab();
    FollowPointer();
    WatchMove();
    CheckDisplay();
    ServeRequests();
    return any;
}

// A window manager's move that began with a press whose release it missed
// (it came before the move began) would go on until the next click: once
// the button is up, the move is called off.
void SdlBackend::WatchMove() {
    if (!moveWatch_ || internal::LeftButtonState(moveWatch_) != 0)
        return;
    internal::CancelWindowMove(moveWatch_);
    moveWatch_ = nullptr;
}

void SdlBackend::CheckDisplay() {
    for (const auto& [hwnd, s] : shown_) {
        if (s.window) {
            if (internal::DisplayLost(s.window))
                internal::DisplayLostExit();
            return;
        }
    }
}

SdlBackend* g_backend = nullptr;

} // namespace

std::vector<unsigned> DecodeUtf8(const char* s) {
    std::vector<unsigned> out;
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        unsigned c = *p++;
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (c >= 0x80 && more == 0) {
            out.push_back(0xFFFD); // a stray continuation byte
            continue;
        }
        if (more)
            c &= 0x3Fu >> more;
        bool bad = false;
        for (int i = 0; i < more; ++i) {
            if ((*p & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            c = (c << 6) | (*p++ & 0x3F);
        }
        out.push_back(bad ? 0xFFFD : c);
    }
    return out;
}

UINT VirtualKeyFor(int key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return UINT('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return UINT(key);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return UINT('1' + (key - SDLK_KP_1));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return UINT(VK_F1 + (key - SDLK_F1));
    switch (key) {
    case SDLK_KP_0:
        return '0';
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_END:
        return VK_END;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_DELETE:
        return VK_DELETE;
    default:
        return 0;
    }
}

bool CharComesFromKey(unsigned ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           ch == ' ' || ch == '\r' || ch == '\b' || ch == '\t' || ch == 0x1B;
}

int ScaleForDpi(float dpi) {
    if (!(dpi > 0))
        return 1;
    return std::clamp(int(std::lround(dpi / 96.0f)), 1, 4);
}

int ActiveScale() {
    return g_backend ? g_backend->Scale() : 0;
}

SDL_Window* WindowFor(HWND hwnd) {
    return g_backend ? g_backend->WindowOf(hwnd) : nullptr;
}

bool InstallSdlBackend(const Options& options, std::string* error) {
    if (g_backend)
        return true;
    // Without a window system SDL would fall back to drawing on the console
    // or nowhere; only an explicit SDL_VIDEODRIVER chooses such a driver.
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
        if (error)
            *error = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return false;
    }
    if (!options.windowClass.empty()) {
        // The class the desktop matches a window to its launcher by
        // (WM_CLASS on X11, the app id on Wayland), unless the user set one.
        setenv("SDL_VIDEO_X11_WMCLASS", options.windowClass.c_str(), 0);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.windowClass.c_str(), 0);
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The platform draws every frame itself: Wayland windows are plain
    // xdg-shell toplevels, without a decoration library in between (SDL
    // 2.26 with libdecor crashes in a frame callback after a window is
    // destroyed).
    SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error)
            *error = std::string("cannot open a display: ") + SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0)
        internal::IgnoreLateWakeErrors();
    internal::ExitOnDisplayLoss();
    // Wayland lets no program place its popups where it likes except as
    // popups of a surface, which SDL2 cannot make at a chosen place: menus
    // and lists are drawn inside the window they open over.
    const bool wayland = driver && std::strcmp(driver, "wayland") == 0;
    Uint32 wakeType = SDL_RegisterEvents(1);
    if (wakeType == Uint32(-1)) {
        if (error)
            *error = std::string("cannot register an SDL event: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    int scale = options.scale;
    if (scale <= 0) {
        float hdpi = 0;
        scale = SDL_GetDisplayDPI(0, nullptr, &hdpi, nullptr) == 0 ? ScaleForDpi(hdpi) : 1;
    }
    scale = std::clamp(scale, 1, 8);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        display::SetScreenSize(SIZE{usable.w / scale, usable.h / scale});
#ifdef TINTARA_SDL_X11
    const bool x11 = driver && std::strcmp(driver, "x11") == 0;
#else
    const bool x11 = false;
#endif
    auto backend = std::make_unique<SdlBackend>(scale, wakeType, wayland,
                                                wayland || options.popupsInside, x11);
    g_backend = backend.get();
    display::InstallBackend(std::move(backend));
    platform::SetBeepSound(&internal::RingBell);
    return true;
}

} // namespace platform::sdl
