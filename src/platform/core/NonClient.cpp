// The non-client area: frame and caption geometry, painting, hit testing,
// caption box and caption drag tracking, minimised windows and the system
// commands.
#include "platform/core/NonClient.h"

#include "platform/core/CoreState.h"
#include "platform/core/Metrics.h"
#include "platform/core/Pump.h"
#include "platform/core/Window.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/WindowContexts.h"
#include "platform/res/Resources.h"
#include "platform/res/Styles.h"

#include <string>

using namespace platform::core::detail;

namespace platform::core {

namespace {

// These repeat values that GetSystemMetrics reports, so a change to the frame or caption height
// has to be made in both places.
constexpr int kFrame = 3;       // SM_CXDLGFRAME
constexpr int kCaptionBar = 18; // the caption's coloured bar
constexpr int kCaption = 19;    // SM_CYCAPTION: the bar and the line under it
constexpr int kBoxWidth = 16;   // a caption box
constexpr int kBoxHeight = 14;
constexpr int kIconicGap = 4;
constexpr int kMoveStep = 8; // one arrow key in a keyboard move

// WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared; a plain
// non-zero test would take a window with only a border for one with a caption.
bool HasCaption(DWORD style) {
    return (style & WS_CAPTION) == WS_CAPTION;
}

// The second test wants WS_DLGFRAME without WS_BORDER, since both together are already a caption.
// WS_BORDER alone fails every test here unless another style asks for the dialog frame.
bool HasDialogFrame(DWORD style, DWORD exStyle) {
    return HasCaption(style) || (style & WS_CAPTION) == WS_DLGFRAME || (style & DS_MODALFRAME) ||
           (exStyle & WS_EX_DLGMODALFRAME);
}

// The parts of the caption, in window coordinates; empty when absent.
struct CaptionLayout {
    RECT bar;   // the coloured bar
    RECT icon;  // the small icon (the system menu's place)
    RECT close; // the close box
    RECT min;   // the minimise box
    RECT text;  // where the caption text goes
};

// Places the parts from the outside in, moving left and right inward as each one takes its room.
// For a captioned window 200 wide with both boxes: bar (3, 3, 197, 21), icon (4, 4, 20, 20), close
// (179, 5, 195, 19), minimise (161, 5, 177, 19), text (22, 3, 159, 21). Painting and hit testing
// both use this result, so what is drawn is also what is clicked.
CaptionLayout Layout(DWORD style, DWORD exStyle, int width) {
    CaptionLayout l{};
    if (!HasCaption(style) || (style & WS_MINIMIZE))
        return l;
    (void)exStyle;
    // For a window narrower than 6 pixels the right edge is held at kFrame, which makes the bar
    // empty instead of inverted.
    l.bar = RECT{kFrame, kFrame, std::max(kFrame, width - kFrame), kFrame + kCaptionBar};
    int right = l.bar.right - 2;
    int left = l.bar.left + 2;
    const int top = l.bar.top + 2;
    if (style & WS_SYSMENU) {
        l.icon = RECT{l.bar.left + 1, l.bar.top + 1, l.bar.left + 17, l.bar.top + 17};
        left = l.icon.right + 2;
        l.close = RECT{right - kBoxWidth, top, right, top + kBoxHeight};
        right = l.close.left - 2;
        // Nested on purpose: without WS_SYSMENU there is no minimise box, even when WS_MINIMIZEBOX
        // is set.
        if (style & WS_MINIMIZEBOX) {
            l.min = RECT{right - kBoxWidth, top, right, top + kBoxHeight};
            right = l.min.left - 2;
        }
    }
    // When the boxes leave no room, left passes right and the text rectangle becomes empty, so
    // PaintCaption skips the text.
    l.text = RECT{left, l.bar.top, std::max(left, right), l.bar.bottom};
    return l;
}

// A copy of the window's state taken under the lock, so that painting and hit testing can work
// without holding it. It does not follow later changes: code that alters the record must take a
// new one to see them.
struct Snapshot {
    DWORD style = 0, exStyle = 0;
    RECT rect;
    bool active = false;
    // The hit code of the part being tracked, 0 for none.
    LRESULT track = 0;
    bool pushed = false;
    std::string text;
    HICON small = nullptr, big = nullptr;
};

// Returns false and leaves s as it was when the window is gone.
bool Snap(HWND hwnd, Snapshot* s) {
    auto lock = Locked();
    WindowRec* w = LiveWindow(hwnd);
    if (!w)
        return false;
    s->style = w->style;
    s->exStyle = w->exStyle;
    s->rect = w->rect;
    s->active = w->ncActive;
    s->track = w->ncTrack;
    s->pushed = w->ncPushed;
    s->text = w->text;
    s->small = w->smallIcon;
    s->big = w->bigIcon;
    return true;
}

HFONT CaptionFont() {
    // Made once and kept for the life of the process, like a stock font.
    static HFONT font = [] {
        LOGFONT lf;
        GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
        lf.lfWeight = 700;
        return CreateFontIndirect(&lf);
    }();
    return font;
}

// sysColor is a COLOR_ index; the brush belongs to the system and is not deleted here.
void Fill(HDC hdc, const RECT& rc, int sysColor) {
    FillRect(hdc, &rc, GetSysColorBrush(sysColor));
}

// The icon at half size (every other pixel): 16 x 16 with its corner at x, y.
void DrawSmallIcon(HDC hdc, int x, int y, HICON icon) {
    // A null icon, or one whose picture cannot be read, is replaced by the stock application icon.
    platform::res::Icon pic;
    if (!icon || !GetIconPicture(icon, &pic))
        GetIconPicture(LoadIcon(nullptr, IDI_APPLICATION), &pic);
    // Every other pixel of the 32 x 32 picture; a row's runs of one colour
    // are filled at once (one call per run instead of one per pixel).
    for (int py = 0; py < 16; ++py)
        for (int px = 0; px < 16;) {
            // Transparent pixels are skipped, so the caption bar painted before shows through
            // them.
            if (pic.Transparent(px * 2, py * 2)) {
                ++px;
                continue;
            }
            const auto index = pic.color[py * 2][px * 2];
            // Starting one past px means the loop advances even for a run of a single pixel. A run
            // from px 3 to end 7 fills the four pixels 3 to 6.
            int end = px + 1;
            while (end < 16 && !pic.Transparent(end * 2, py * 2) &&
                   pic.color[py * 2][end * 2] == index)
                ++end;
            RECT run{x + px, y + py, x + end, y + py + 1};
            FillSolidRect(hdc, &run, platform::res::kVgaColors[index]);
            px = end;
        }
}

// A caption box: raised face (sunken while pushed) with its glyph.
void DrawBox(HDC hdc, RECT box, LRESULT which, bool pushed) {
    RECT edge = box;
    DrawEdge(hdc, &edge, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
    // While pushed the glyph shifts one pixel right and down, along with the sunken edge.
    const int d = pushed ? 1 : 0;
    // The 8 x 7 glyph area starts 4 pixels in and 3 down, which centres it across the 16-pixel
    // width of the box.
    const int cx = box.left + 4 + d, cy = box.top + 3 + d;
    HBRUSH ink = GetSysColorBrush(COLOR_BTNTEXT);
    if (which == HTCLOSE) {
        // An X of 8 x 7 pixels, two pixels thick.
        for (int i = 0; i < 7; ++i) {
            // One stroke runs down to the right, the other down to the left. In row 0 they cover
            // columns 0-1 and 6-7, in row 3 both cover columns 3-4, and in row 6 they have changed
            // sides.
            RECT a{cx + i, cy + i, cx + i + 2, cy + i + 1};
            RECT b{cx + 6 - i, cy + i, cx + 8 - i, cy + i + 1};
            FillRect(hdc, &a, ink);
            FillRect(hdc, &b, ink);
        }
    } else {
        // The minimise glyph is a bar of 6 x 2 pixels along the bottom of the glyph area.
        RECT bar{cx + 1, cy + 6, cx + 7, cy + 8};
        FillRect(hdc, &bar, ink);
    }
}

// Draws back to front: the bar first, then icon, text and boxes on top of it. Without a caption
// the layout is empty and nothing is drawn.
void PaintCaption(HDC hdc, const Snapshot& s) {
    const int width = Width(s.rect);
    CaptionLayout l = Layout(s.style, s.exStyle, width);
    if (IsEmpty(l.bar))
        return;
    Fill(hdc, l.bar, s.active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    // The one-pixel line that brings the 18-pixel bar to the full caption height of 19.
    RECT line{l.bar.left, l.bar.bottom, l.bar.right, l.bar.bottom + 1};
    Fill(hdc, line, COLOR_BTNFACE);
    if (!IsEmpty(l.icon))
        DrawSmallIcon(hdc, l.icon.left, l.icon.top, s.small ? s.small : s.big);
    if (!IsEmpty(l.text)) {
        // The context's font, background mode and text colour are saved and put back after the
        // text, so the font is not left selected when the context is released.
        HGDIOBJ oldFont = SelectObject(hdc, CaptionFont());
        int oldMode = SetBkMode(hdc, TRANSPARENT);
        COLORREF oldColor = SetTextColor(
            hdc, GetSysColor(s.active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        RECT t = l.text;
        // DT_NOPREFIX keeps an ampersand in the title as it is instead of underlining the next
        // letter.
        DrawText(hdc, s.text.c_str(), int(s.text.size()), &t,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SetTextColor(hdc, oldColor);
        SetBkMode(hdc, oldMode);
        SelectObject(hdc, oldFont);
    }
    // A box looks pushed only if it is the tracked one and the mouse is still over it.
    if (!IsEmpty(l.close))
        DrawBox(hdc, l.close, HTCLOSE, s.track == HTCLOSE && s.pushed);
    if (!IsEmpty(l.min))
        DrawBox(hdc, l.min, HTMINBUTTON, s.track == HTMINBUTTON && s.pushed);
}

// Takes a fresh snapshot, so callers must store a new active or tracking state before calling.
// With captionOnly the outer frame is left alone, which suffices when only colours or boxes
// change.
void PaintFrame(HWND hwnd, bool captionOnly) {
    Snapshot s;
    if (!Snap(hwnd, &s) || (s.style & WS_MINIMIZE))
        return;
    RECT in = FrameInsets(s.style, s.exStyle);
    // No insets means no frame to draw, so no context is asked for.
    if (in.left == 0 && in.top == 0)
        return;
    HDC hdc = GetWindowDC(hwnd);
    if (!hdc)
        return;
    const RECT all = RectAt(0, 0, Width(s.rect), Height(s.rect));
    // One-pixel ring just inside r.
    auto ring = [hdc](const RECT& r, int sysColor) {
        HBRUSH brush = GetSysColorBrush(sysColor);
        // Top, bottom, left and right strips; the corners are filled twice in the same colour.
        RECT parts[4] = {{r.left, r.top, r.right, r.top + 1},
                         {r.left, r.bottom - 1, r.right, r.bottom},
                         {r.left, r.top, r.left + 1, r.bottom},
                         {r.right - 1, r.top, r.right, r.bottom}};
        for (const RECT& p : parts)
            FillRect(hdc, &p, brush);
    };
    if (!captionOnly) {
        // An inset of 1 is the plain border; otherwise it is the 3-pixel dialog frame.
        if (in.left == 1) {
            ring(all, COLOR_WINDOWFRAME);
        } else {
            // The dialog frame: a raised 3-D edge, then a ring of face colour.
            RECT edge = all;
            // The raised edge takes the outer two pixels, and the ring at offset 2 fills the
            // third.
            DrawEdge(hdc, &edge, EDGE_RAISED, BF_RECT);
            ring(RECT{2, 2, all.right - 2, all.bottom - 2}, COLOR_BTNFACE);
        }
    }
    PaintCaption(hdc, s);
    ReleaseDC(hwnd, hdc);
}

// --- Hit testing -------------------------------------------------------------

LRESULT HitTestAt(const Snapshot& s, POINT screen) {
    if (!Contains(s.rect, screen))
        return HTNOWHERE;
    // The whole minimised box counts as caption, so a right click on it opens the system menu.
    if (s.style & WS_MINIMIZE)
        return HTCAPTION;
    POINT p{screen.x - s.rect.left, screen.y - s.rect.top};
    RECT in = FrameInsets(s.style, s.exStyle);
    const RECT client = RectAt(in.left, in.top, Width(s.rect) - in.left - in.right,
                               Height(s.rect) - in.top - in.bottom);
    if (Contains(client, p))
        return HTCLIENT;
    CaptionLayout l = Layout(s.style, s.exStyle, Width(s.rect));
    if (Contains(l.close, p))
        return HTCLOSE;
    if (Contains(l.min, p))
        return HTMINBUTTON;
    if (Contains(l.icon, p))
        return HTSYSMENU;
    // Extended by one row to take in the line under the bar, which would otherwise answer
    // HTBORDER.
    RECT caption{l.bar.left, l.bar.top, l.bar.right, l.bar.bottom + 1};
    if (Contains(caption, p))
        return HTCAPTION;
    // What remains inside the window is the frame.
    return HTBORDER;
}

LRESULT HitTest(HWND hwnd, POINT screen) {
    Snapshot s;
    if (!Snap(hwnd, &s))
        return HTNOWHERE;
    {
        auto lock = Locked();
        WindowRec* w = LiveWindow(hwnd);
        // A child window answers HTCLIENT over its whole rectangle, since it has no non-client
        // area.
        if (!IsTopLevel(*w)) {
            RECT rc;
            lock.unlock();
            GetWindowRect(hwnd, &rc);
            return Contains(rc, screen) ? HTCLIENT : HTNOWHERE;
        }
    }
    return HitTestAt(s, screen);
}

// --- Tracking: caption boxes and the caption drag ------------------------------

void SetTrack(HWND hwnd, LRESULT code, bool pushed, POINT start) {
    auto lock = Locked();
    if (WindowRec* w = LiveWindow(hwnd)) {
        w->ncTrack = code;
        w->ncPushed = pushed;
        w->dragStart = start;
        w->dragRect = w->rect;
    }
}

void StartTracking(HWND hwnd, LRESULT code, POINT screen) {
    // The state is stored before painting, because PaintFrame reads it back to show the box
    // pushed.
    SetTrack(hwnd, code, true, screen);
    // With the capture, mouse movement outside the window still comes here, so a drag or a release
    // elsewhere is seen.
    SetCapture(hwnd);
    if (code != HTCAPTION)
        PaintFrame(hwnd, true);
}

// The mouse moved (or was released, up) during tracking.
void Track(HWND hwnd, POINT screen, bool up) {
    Snapshot s;
    POINT start;
    RECT startRect;
    {
        auto lock = Locked();
        WindowRec* w = LiveWindow(hwnd);
        // Mouse messages also arrive when nothing is tracked; they end here.
        if (!w || !w->ncTrack)
            return;
        start = w->dragStart;
        startRect = w->dragRect;
    }
    if (!Snap(hwnd, &s))
        return;
    if (s.track == HTCAPTION) {
        // The place is computed from where the drag began, not from the last move, so no error
        // adds up. A window at (100, 50) pressed at (120, 60) with the mouse now at (150, 55) goes
        // to (130, 45).
        SetWindowPos(hwnd, nullptr, startRect.left + (screen.x - start.x),
                     startRect.top + (screen.y - start.y), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        bool over = HitTestAt(s, screen) == s.track;
        // Repaints only when the mouse enters or leaves the tracked box, not on each move.
        if (over != s.pushed) {
            SetTrack(hwnd, s.track, over, start);
            PaintFrame(hwnd, true);
        }
    }
    if (!up)
        return;
    // A command needs the release to be over the same box that was pressed. A caption drag ends
    // without one.
    bool fire = s.track != HTCAPTION && HitTestAt(s, screen) == s.track;
    // Cleared before the capture is released, so that a resulting WM_CAPTURECHANGED finds nothing
    // to cancel.
    SetTrack(hwnd, 0, false, start);
    if (GetCapture() == hwnd)
        ReleaseCapture();
    if (s.track != HTCAPTION)
        PaintFrame(hwnd, true);
    // Sent last, because the command may destroy the window and nothing after it uses hwnd.
    if (fire)
        SendMessage(hwnd, WM_SYSCOMMAND, s.track == HTCLOSE ? SC_CLOSE : SC_MINIMIZE,
                    MAKELPARAM(screen.x, screen.y));
}

// Ends tracking without firing (the capture was taken away).
void CancelTracking(HWND hwnd) {
    Snapshot s;
    // Also the ordinary way out when Track has already cleared the state and released the capture
    // itself.
    if (!Snap(hwnd, &s) || !s.track)
        return;
    SetTrack(hwnd, 0, false, POINT{});
    if (s.track != HTCAPTION)
        PaintFrame(hwnd, true);
}

// --- Minimised windows -------------------------------------------------------------

void Minimise(HWND hwnd) {
    POINT at;
    {
        auto lock = Locked();
        WindowRec* w = UsableWindow(hwnd);
        // A window already minimised is refused; otherwise restoreRect would be overwritten with
        // the small box and the real place lost.
        if (!w || !IsTopLevel(*w) || (w->style & WS_MINIMIZE))
            return;
        int n = 0;
        // Counts the other minimised windows to find this one's column. With two of them, x is 4 +
        // 2 * 40 = 84; on a screen 600 high, y is 600 - 36 - 4 = 560.
        for (HWND t : Core().table.topLevels)
            if (WindowRec* o = LiveWindow(t); o && t != hwnd && (o->style & WS_MINIMIZE))
                ++n;
        SIZE screen = platform::display::ScreenSize();
        at = POINT{kIconicGap + n * (kIconicSize + kIconicGap),
                   screen.cy - kIconicSize - kIconicGap};
        w->restoreRect = w->rect;
        // Set before the move, so FrameInsets already gives zero and the client area fills the
        // whole box.
        w->style |= WS_MINIMIZE;
    }
    SetWindowPos(hwnd, nullptr, at.x, at.y, kIconicSize, kIconicSize,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Restore(HWND hwnd) {
    RECT r;
    {
        auto lock = Locked();
        WindowRec* w = UsableWindow(hwnd);
        if (!w || !(w->style & WS_MINIMIZE))
            return;
        // Cleared before the window is resized, so that its frame is counted again at the restored
        // size.
        w->style &= ~DWORD(WS_MINIMIZE);
        r = w->restoreRect;
    }
    // Unlike Minimise, this leaves out SWP_NOACTIVATE, so restoring also activates the window.
    SetWindowPos(hwnd, nullptr, r.left, r.top, Width(r), Height(r), SWP_NOZORDER);
}

// Asks by message, so a window procedure can supply its own icon; the stock application icon
// stands in for a null answer.
HICON BigIcon(HWND hwnd) {
    HICON icon = reinterpret_cast<HICON>(SendMessage(hwnd, WM_GETICON, ICON_BIG, 0));
    return icon ? icon : LoadIcon(nullptr, IDI_APPLICATION);
}

void PaintIconic(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (!hdc)
        return;
    // The background goes first and through the window procedure, so a window can draw its own
    // behind the icon.
    SendMessage(hwnd, WM_ICONERASEBKGND, WPARAM(hdc), 0);
    RECT rc;
    GetClientRect(hwnd, &rc);
    // Centres the icon: 32 pixels in a box of 36 leaves 2 on each side.
    DrawIcon(hdc, (Width(rc) - platform::res::kIconSize) / 2,
             (Height(rc) - platform::res::kIconSize) / 2, BigIcon(hwnd));
    EndPaint(hwnd, &ps);
}

HWND Root(HWND hwnd) {
    auto lock = Locked();
    return RootOf(hwnd);
}

// False for a window that is gone.
bool Iconic(HWND hwnd) {
    auto lock = Locked();
    WindowRec* w = LiveWindow(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

// Returns a reference so that SetSystemMenuHandler can assign through it; null until a handler is
// installed.
SystemMenuHandler& MenuHandler() {
    static SystemMenuHandler handler = nullptr;
    return handler;
}

void OpenSystemMenu(HWND hwnd, POINT screen, bool keyboard) {
    if (SystemMenuHandler h = MenuHandler())
        h(hwnd, screen, keyboard);
}

// "Move" from the system menu: each arrow key moves the window a step; Enter
// or a click keeps the new place, Escape puts the window back where it was.
// The window holds the capture meanwhile, and keys and clicks go no further.
void KeyboardMove(HWND hwnd) {
    RECT start;
    if (!GetWindowRect(hwnd, &start))
        return;
    // ended is set once the move is over; back says whether the old place is wanted.
    bool ended = false, back = false;
    // Fetches the hook in force before the new one is installed, because the new one calls it for
    // messages it does not take.
    PreTranslateHook previous = SetPreTranslateHook({});
    auto finish = [&](bool goBack) {
        // Set before the loop is told to end, so that messages still passing through the hook go
        // to the previous one.
        ended = true;
        back = goBack;
        EndModalLoop(hwnd, 0);
    };
    // The hook refers to this function's locals, so it must be taken out again before the function
    // returns. Returning true swallows a message.
    SetPreTranslateHook([&](MSG& m) -> bool {
        if (ended)
            return previous ? previous(m) : false;
        // If the window is destroyed or loses the capture, the move ends where it stands, and this
        // message is still offered to the previous hook.
        if (!IsWindow(hwnd) || GetCapture() != hwnd) {
            finish(false);
            return previous ? previous(m) : false;
        }
        switch (m.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            int dx = 0, dy = 0;
            switch (m.wParam) {
            case VK_LEFT:
                dx = -kMoveStep;
                break;
            case VK_RIGHT:
                dx = kMoveStep;
                break;
            case VK_UP:
                dy = -kMoveStep;
                break;
            case VK_DOWN:
                dy = kMoveStep;
                break;
            case VK_RETURN:
                finish(false);
                return true;
            case VK_ESCAPE:
                finish(true);
                return true;
            default:
                // Other keys are swallowed without ending the move.
                return true;
            }
            RECT r;
            // Each step starts from the present place, so two presses of the right arrow move the
            // window 16 pixels.
            GetWindowRect(hwnd, &r);
            SetWindowPos(hwnd, nullptr, r.left + dx, r.top + dy, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return true;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_SYSCHAR:
            // Releases and characters are swallowed too, so the window does not get the rest of a
            // key press whose start it never saw.
            return true;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
            finish(false);
            return true;
        default:
            break;
        }
        // Remaining client and non-client mouse messages are dropped. Everything else, such as
        // painting, goes to the previous hook or on to normal handling.
        bool mouse = (m.message >= WM_MOUSEMOVE && m.message <= 0x020D) ||
                     (m.message >= WM_NCMOUSEMOVE && m.message <= 0x00AD);
        if (mouse)
            return true;
        return previous ? previous(m) : false;
    });
    SetCapture(hwnd);
    // The loop runs only if the capture was really obtained; without it the code goes straight to
    // the cleanup.
    if (GetCapture() == hwnd)
        RunModalLoop(hwnd);
    SetPreTranslateHook(previous);
    if (GetCapture() == hwnd)
        ReleaseCapture();
    // The window may have been destroyed during the loop, so it is checked before being put back.
    if (back && IsWindow(hwnd))
        SetWindowPos(hwnd, nullptr, start.left, start.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Where the system menu opens: under the caption icon (or the minimised box).
POINT SystemMenuPoint(HWND hwnd) {
    Snapshot s;
    if (!Snap(hwnd, &s))
        return POINT{};
    if (s.style & WS_MINIMIZE)
        return POINT{s.rect.left, s.rect.top};
    CaptionLayout l = Layout(s.style, s.exStyle, Width(s.rect));
    // For a captioned window at (100, 50) this is (103, 72): the bar's left edge, just below the
    // line under the bar.
    return POINT{s.rect.left + l.bar.left, s.rect.top + l.bar.bottom + 1};
}

LRESULT SysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // The low four bits carry a hit code and are masked off to find the command; SC_MOVE +
    // HTCAPTION still selects SC_MOVE.
    switch (wParam & 0xFFF0) {
    case SC_CLOSE:
        // Sent as a message, so the window procedure can ask the user or refuse to close.
        SendMessage(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case SC_MINIMIZE:
        Minimise(hwnd);
        return 0;
    case SC_RESTORE:
        Restore(hwnd);
        return 0;
    case SC_MOVE:
        // From a caption press (the low bits say HTCAPTION): the window
        // follows the mouse until the button is released.
        if (Iconic(hwnd))
            return 0;
        if ((wParam & 0x000F) == HTCAPTION)
            StartTracking(hwnd, HTCAPTION, pt);
        else
            KeyboardMove(hwnd);
        return 0;
    case SC_KEYMENU:
        // Alt+Space, or Alt alone: the system menu.
        if (lParam == ' ' || lParam == 0)
            OpenSystemMenu(hwnd, SystemMenuPoint(hwnd), true);
        return 0;
    case SC_MOUSEMENU:
        // With HTCAPTION in the low bits the menu opens at the mouse; otherwise it opens at its
        // fixed place by the caption.
        OpenSystemMenu(hwnd, (wParam & 0x000F) == HTCAPTION ? pt : SystemMenuPoint(hwnd), false);
        return 0;
    default:
        return 0;
    }
}

} // namespace

// Replaces the earlier handler; null turns the system menu off.
void SetSystemMenuHandler(SystemMenuHandler handler) {
    MenuHandler() = handler;
}

namespace {
SystemMenuReleaser& MenuReleaser() {
    static SystemMenuReleaser releaser = nullptr;
    return releaser;
}
} // namespace

void SetSystemMenuReleaser(SystemMenuReleaser releaser) {
    MenuReleaser() = releaser;
}

void detail::ReleaseSystemMenu(HWND hwnd) {
    // Does nothing until a releaser is installed.
    if (SystemMenuReleaser r = MenuReleaser())
        r(hwnd);
}

namespace detail {

// Takes each message as handled first; cases that leave work to the caller set the flag back.
// Commands from the mouse and keyboard are sent as WM_SYSCOMMAND instead of run directly, so a
// window procedure can catch them before they come back here.
LRESULT NonClientDefault(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
    *handled = true;
    // The macros keep the sign, so points left of or above the screen's origin stay negative.
    // Cases whose lParam is not a point do not use pt.
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg) {
    case WM_NCHITTEST:
        return HitTest(hwnd, pt);
    case WM_NCCALCSIZE: {
        // lParam: the window rectangle, made the client rectangle.
        auto* rc = reinterpret_cast<RECT*>(lParam);
        Snapshot s;
        // A captioned window rectangle (10, 10, 210, 110) becomes the client rectangle (13, 32,
        // 207, 107). The limits on right and bottom keep a very small window from giving an
        // inverted one.
        if (rc && Snap(hwnd, &s)) {
            RECT in = FrameInsets(s.style, s.exStyle);
            *rc = RECT{rc->left + in.left, rc->top + in.top,
                       std::max(rc->left + in.left, rc->right - in.right),
                       std::max(rc->top + in.top, rc->bottom - in.bottom)};
        }
        return 0;
    }
    case WM_NCPAINT:
        PaintFrame(hwnd, false);
        return 0;
    case WM_NCACTIVATE: {
        {
            // The lock covers only the flag and is released before PaintFrame, which takes it
            // again for its snapshot.
            auto lock = Locked();
            if (WindowRec* w = LiveWindow(hwnd))
                w->ncActive = wParam != 0;
        }
        PaintFrame(hwnd, true);
        // TRUE lets the change of activation go ahead.
        return TRUE;
    }
    case WM_NCLBUTTONDOWN:
        switch (wParam) {
        case HTCLOSE:
        case HTMINBUTTON:
            StartTracking(hwnd, LRESULT(wParam), pt);
            return 0;
        case HTCAPTION:
            SendMessage(hwnd, WM_SYSCOMMAND, WPARAM(SC_MOVE) + HTCAPTION, lParam);
            return 0;
        case HTSYSMENU:
            SendMessage(hwnd, WM_SYSCOMMAND, WPARAM(SC_MOUSEMENU) + HTSYSMENU, lParam);
            return 0;
        // A press on the border does nothing; there is no sizing by mouse.
        default:
            return 0;
        }
    case WM_NCMOUSEMOVE:
        Track(hwnd, pt, false);
        return 0;
    case WM_NCLBUTTONUP:
        Track(hwnd, pt, true);
        return 0;
    case WM_NCLBUTTONDBLCLK:
        // A quick second press on a caption box presses it again.
        if (wParam == HTCLOSE || wParam == HTMINBUTTON)
            StartTracking(hwnd, LRESULT(wParam), pt);
        else if (Iconic(hwnd))
            SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, lParam);
        else if (wParam == HTSYSMENU)
            SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        return 0;
    case WM_NCRBUTTONUP:
        // HTCAPTION is passed even for a click on the icon, so that the menu opens at the mouse.
        if (wParam == HTCAPTION || wParam == HTSYSMENU)
            SendMessage(hwnd, WM_SYSCOMMAND, WPARAM(SC_MOUSEMENU) + HTCAPTION, lParam);
        return 0;
    case WM_CAPTURECHANGED:
        CancelTracking(hwnd);
        *handled = false; // the rest of DefWindowProc may still want it
        return 0;
    case WM_SYSCOMMAND:
        return SysCommand(hwnd, wParam, lParam);
    case WM_SYSKEYDOWN:
        // Bit 29 of lParam says that Alt is down. The command goes to the root, so Alt+F4 pressed
        // in a child closes its top-level window.
        if (wParam == VK_F4 && (lParam & (1 << 29)))
            SendMessage(Root(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCHAR:
        if (wParam == ' ' && (lParam & (1 << 29)))
            SendMessage(Root(hwnd), WM_SYSCOMMAND, SC_KEYMENU, ' ');
        return 0;
    case WM_QUERYDRAGICON:
        return reinterpret_cast<LRESULT>(BigIcon(hwnd));
    case WM_ICONERASEBKGND:
        // The box behind a minimised window's icon: the desktop colour.
        {
            RECT rc;
            GetClientRect(hwnd, &rc);
            FillRect(reinterpret_cast<HDC>(wParam), &rc, GetSysColorBrush(COLOR_DESKTOP));
        }
        // Non-zero reports that the background has been erased.
        return 1;
    case WM_PAINT:
        // Only a minimised window is painted here; for others the flag goes back to false.
        if (!Iconic(hwnd)) {
            *handled = false;
            return 0;
        }
        PaintIconic(hwnd);
        return 0;
    default:
        *handled = false;
        return 0;
    }
}

} // namespace detail

// The one source of frame thickness for painting, hit testing and client size. A caption gives (3,
// 22, 3, 3), the dialog frame alone 3 on each side, a plain border 1.
RECT FrameInsets(DWORD style, DWORD exStyle) {
    if (style & WS_MINIMIZE)
        return RECT{};
    if (HasDialogFrame(style, exStyle))
        return RECT{kFrame, kFrame + (HasCaption(style) ? kCaption : 0), kFrame, kFrame};
    if (style & WS_BORDER)
        return RECT{1, 1, 1, 1};
    return RECT{};
}

} // namespace platform::core

BOOL AdjustWindowRectEx(RECT* rc, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rc || menu)
        return FALSE;
    // The minimised bit is removed, since it would make the insets zero. A client rectangle (0, 0,
    // 100, 50) with a caption becomes (-3, -22, 103, 53); the sums are made in 64 bits and then
    // clamped, so extreme coordinates do not overflow.
    RECT in = platform::core::FrameInsets(style & ~DWORD(WS_MINIMIZE), exStyle);
    *rc = RECT{ClampCoord((long long)rc->left - in.left), ClampCoord((long long)rc->top - in.top),
               ClampCoord((long long)rc->right + in.right),
               ClampCoord((long long)rc->bottom + in.bottom)};
    return TRUE;
}

HDC GetWindowDC(HWND hwnd) {
    if (!IsWindow(hwnd))
        return nullptr;
    // The last argument asks for the whole window instead of the client area.
    return platform::gdi::NewWindowContext(hwnd, nullptr, true);
}

// FALSE also for a window that is gone.
BOOL IsIconic(HWND hwnd) {
    auto lock = Locked();
    WindowRec* w = LiveWindow(hwnd);
    return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}
