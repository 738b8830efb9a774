/*
 * Lets the user pick the colour of a screen pixel while a small topmost window shows the
 * surrounding pixels enlarged. Pick keeps the whole state in a Session on its stack, publishes it
 * through g_session for the window procedure, and blocks in a modal loop. During that loop a
 * pre-translate hook hands messages to Filter, which moves the magnifier, notes a press or ends
 * the loop, while a timer rereads the pixels under a resting pointer. Setup and teardown in Pick
 * follow a fixed order, because the hook, the capture and g_session all refer to that local
 * Session.
 */
#include "ui/ScreenPicker.h"

#include "platform/controls/Controls.h"
#include "platform/core/Metrics.h"
#include "platform/core/Pump.h"
#include "platform/core/WindowMessages.h"
#include "platform/display/Display.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr const char* kMagnifierClass = "TintaraMagnifier";
constexpr const char* kMagnifierTitle = "Magnifier";
constexpr int kBorder = 1;
constexpr int kGridSide = CScreenPicker::kGridCells * CScreenPicker::kCellSize;
constexpr int kCodeHeight = 18;
constexpr int kWidth = kBorder + kGridSide + kBorder;
// Three borders are counted: above the grid, between the grid and the code, and below the code.
constexpr int kHeight = kBorder + kGridSide + kBorder + kCodeHeight + kBorder;
// The magnifier looks at the screen again this often, so that it shows what
// changes beneath a pointer that stands still.
constexpr UINT kRefreshMs = 100;
constexpr UINT_PTR kRefreshTimer = 1;

enum Outcome { kCancelled = 0, kPicked = 1 };

// The state of the one running loop (the loop is modal: it never nests).
struct Session {
    HWND magnifier = nullptr;
    POINT pointer{};
    std::vector<std::uint32_t> cells; // kGridCells^2 pixels around the pointer, 0x00RRGGBB
    bool ended = false;
    // A button went down: the pick (or the cancel) it made takes effect
    // when the button comes up, so that its release goes nowhere else.
    bool pending = false;
    Outcome pendingOutcome = kCancelled;
    COLORREF picked = 0;
};
// Points to a local of Pick, so it must be null again before Pick returns. Non-null also means
// that picking is under way, which makes a second Pick fail.
Session* g_session = nullptr;

SIZE Screen() {
    return SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// The cells hold red in the high byte, a COLORREF holds it in the low one: 0x00FF8000 becomes
// 0x000080FF.
COLORREF ToColorRef(std::uint32_t rgb) {
    return RGB(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

// Where the magnifier goes for a pointer: below and right of it, or on the
// other side where the screen ends. It never covers the pixels it shows.
POINT MagnifierPlace(POINT pt) {
    const SIZE screen = Screen();
    const int gap = CScreenPicker::kPointerGap;
    int x = pt.x + gap, y = pt.y + gap;
    // Were kWidth 100, the gap 20 and the screen 1920 wide, a pointer at x 1850 would give 1870 +
    // 100 > 1920, so x becomes 1850 - 20 - 100 = 1730.
    if (x + kWidth > screen.cx)
        x = pt.x - gap - kWidth;
    if (y + kHeight > screen.cy)
        y = pt.y - gap - kHeight;
    // The inner max keeps the upper bound from falling below 0 on a screen smaller than the
    // magnifier; std::clamp requires ordered bounds.
    return POINT{std::clamp(x, 0, std::max(0, int(screen.cx) - kWidth)),
                 std::clamp(y, 0, std::max(0, int(screen.cy) - kHeight))};
}

// Reads the pixels around the session's pointer; true when they changed.
bool ReadCells(Session& s) {
    const int half = CScreenPicker::kGridCells / 2;
    // Right and bottom are exclusive, hence the + 1. With 5 cells, half is 2 and the area runs
    // from x - 2 up to but not including x + 3. The sum matches kGridCells only when that count is
    // odd.
    RECT area{s.pointer.x - half, s.pointer.y - half, s.pointer.x + half + 1,
              s.pointer.y + half + 1};
    platform::display::Image image;
    // Starts as zeroes, so a failed read or an image of another size shows as black instead of
    // leaving old pixels.
    std::vector<std::uint32_t> cells(std::size_t(CScreenPicker::kGridCells) *
                                     CScreenPicker::kGridCells);
    if (platform::display::ReadScreen(area, &image) && image.width == CScreenPicker::kGridCells &&
        image.height == CScreenPicker::kGridCells)
        cells = image.pixels;
    if (cells == s.cells)
        return false;
    s.cells = std::move(cells);
    return true;
}

std::uint32_t CentrePixel(const Session& s) {
    const int half = CScreenPicker::kGridCells / 2;
    // Row half, column half of a row-by-row array: with 5 cells a side that is 2 * 5 + 2 = 12, the
    // middle of 25.
    return s.cells.empty() ? 0 : s.cells[std::size_t(half) * CScreenPicker::kGridCells + half];
}

// Shows what the cells hold: the grid repainted, the code under it.
void ShowCells(Session& s) {
    RECT grid{kBorder, kBorder, kBorder + kGridSide, kBorder + kGridSide};
    InvalidateRect(s.magnifier, &grid, FALSE);
    char code[8];
    CScreenPicker::FormatCode(CentrePixel(s), code);
    if (HWND label = GetDlgItem(s.magnifier, CScreenPicker::kCodeId))
        SetWindowText(label, code);
}

// The pointer is at pt: the magnifier moves beside it and shows what lies
// around it.
void Follow(Session& s, POINT pt) {
    // Stored first, because ReadCells takes its area from the session's pointer.
    s.pointer = pt;
    const POINT at = MagnifierPlace(pt);
    RECT now{};
    GetWindowRect(s.magnifier, &now);
    if (now.left != at.x || now.top != at.y)
        SetWindowPos(s.magnifier, nullptr, at.x, at.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ReadCells(s);
    ShowCells(s);
}

void End(Session& s, Outcome outcome) {
    // Only the first call counts: a later one, such as from a capture change, can neither replace
    // the outcome nor end the loop again.
    if (s.ended)
        return;
    s.ended = true;
    EndModalLoop(s.magnifier, outcome);
}

void PickAt(Session& s, POINT pt) {
    s.pointer = pt;
    ReadCells(s); // what the screen shows there now
    // Fixed at the press. The timer may still refresh the cells while the button is held, but the
    // colour returned no longer changes.
    s.picked = ToColorRef(CentrePixel(s));
    s.pending = true;
    s.pendingOutcome = kPicked;
}

void StepPointer(const Session& s, int dx, int dy) {
    const SIZE screen = Screen();
    POINT pt;
    GetCursorPos(&pt);
    // Only the system pointer moves here; the session's pointer changes when a mouse move reaches
    // Follow. The last valid pixel is the size minus one.
    SetCursorPos(std::clamp(int(pt.x) + dx, 0, int(screen.cx) - 1),
                 std::clamp(int(pt.y) + dy, 0, int(screen.cy) - 1));
    (void)s;
}

bool IsMouseMessage(UINT m) {
    return (m >= WM_MOUSEMOVE && m <= WM_RBUTTONDBLCLK) || m == WM_MOUSEWHEEL;
}

// Every input message of the program goes here first while picking.
bool Filter(Session& s, const MSG& msg) {
    const UINT m = msg.message;
    if (IsMouseMessage(m)) {
        if (s.ended)
            return true;
        switch (m) {
        case WM_MOUSEMOVE:
            if (!s.pending)
                Follow(s, msg.pt);
            break;
        case WM_LBUTTONDOWN:
        // The second press of a quick pair arrives as a double click, so it has to count as a
        // press too.
        case WM_LBUTTONDBLCLK:
            if (!s.pending)
                PickAt(s, msg.pt);
            break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            if (!s.pending) {
                s.pending = true;
                s.pendingOutcome = kCancelled;
            }
            break;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            // The first press decides the outcome, whichever button comes up. A release with no
            // press noted, as of a button already held when picking began, ends nothing.
            if (s.pending)
                End(s, s.pendingOutcome);
            break;
        default:
            break;
        }
        return true;
    }
    if (m == WM_NCMOUSEMOVE || m == WM_NCLBUTTONDOWN || m == WM_NCRBUTTONDOWN ||
        m == WM_NCLBUTTONUP || m == WM_NCRBUTTONUP)
        return true;
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
        if (s.ended)
            return true;
        switch (msg.wParam) {
        case VK_ESCAPE:
            // Escape does not wait for a release, and it discards a pick that is still pending.
            End(s, kCancelled);
            break;
        case VK_LEFT:
            StepPointer(s, -1, 0);
            break;
        case VK_RIGHT:
            StepPointer(s, 1, 0);
            break;
        case VK_UP:
            StepPointer(s, 0, -1);
            break;
        case VK_DOWN:
            StepPointer(s, 0, 1);
            break;
        default:
            break;
        }
        return true;
    }
    return m == WM_KEYUP || m == WM_SYSKEYUP || m == WM_CHAR || m == WM_SYSCHAR;
}

void PaintGrid(const Session& s, HDC dc) {
    const int n = CScreenPicker::kGridCells, cell = CScreenPicker::kCellSize;
    RECT all{0, 0, kWidth, kHeight};
    FillSolidRect(dc, &all, RGB(0, 0, 0));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            RECT r{kBorder + x * cell, kBorder + y * cell, kBorder + (x + 1) * cell,
                   kBorder + (y + 1) * cell};
            std::uint32_t rgb = s.cells.empty() ? 0 : s.cells[std::size_t(y) * n + x];
            FillSolidRect(dc, &r, ToColorRef(rgb));
        }
    // The centre pixel framed black outside, white inside, so that the
    // frame shows on any colour.
    const int c = n / 2;
    // Each frame lies outside the cell, so the centre colour stays whole. A cell spanning 10 to 18
    // gets a white frame from 9 to 19 and a black one from 8 to 20, each one pixel thick.
    RECT inner{kBorder + c * cell - 1, kBorder + c * cell - 1, kBorder + (c + 1) * cell + 1,
               kBorder + (c + 1) * cell + 1};
    RECT outer{inner.left - 1, inner.top - 1, inner.right + 1, inner.bottom + 1};
    auto frame = [dc](const RECT& r, COLORREF colour) {
        RECT sides[4] = {{r.left, r.top, r.right, r.top + 1},
                         {r.left, r.bottom - 1, r.right, r.bottom},
                         {r.left, r.top, r.left + 1, r.bottom},
                         {r.right - 1, r.top, r.right, r.bottom}};
        for (const RECT& side : sides)
            FillSolidRect(dc, &side, colour);
    };
    frame(outer, RGB(0, 0, 0));
    frame(inner, RGB(255, 255, 255));
}

LRESULT MagnifierProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null while the window is being created and destroyed, because Pick sets g_session after the
    // first and clears it before the second.
    Session* s = g_session && g_session->magnifier == hwnd ? g_session : nullptr;
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (s)
            PaintGrid(*s, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Reports the background as erased: PaintGrid fills the whole window, and erasing first
        // would only add flicker.
        return 1;
    case WM_TIMER:
        if (s && wParam == kRefreshTimer && !s->ended && ReadCells(*s))
            ShowCells(*s);
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the mouse: picking ends without a colour.
        if (s && HWND(lParam) != hwnd)
            End(*s, kCancelled);
        return 0;
    case WM_MOUSEACTIVATE:
        // A click on the magnifier must not take activation from the window that was active.
        return MA_NOACTIVATE;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

bool RegisterMagnifier() {
    // Runs once per process. A failure is remembered as well, so each later Pick would return
    // false.
    static const bool registered = [] {
        WNDCLASS wc;
        wc.lpfnWndProc = MagnifierProc;
        wc.hCursor = LoadCursor(nullptr, IDC_CROSS);
        wc.lpszClassName = kMagnifierClass;
        return RegisterClass(&wc) != 0;
    }();
    return registered;
}

} // namespace

bool CScreenPicker::Available() {
    return platform::display::ScreenReadable();
}

HWND CScreenPicker::Magnifier() {
    return g_session && !g_session->ended ? g_session->magnifier : nullptr;
}

// Expects 0x00RRGGBB, not a COLORREF: 0x00FF8000 gives "#FF8000", which with its terminator fills
// the 8 characters exactly.
void CScreenPicker::FormatCode(std::uint32_t rgb, char (&text)[8]) {
    std::snprintf(text, sizeof text, "#%02X%02X%02X", unsigned((rgb >> 16) & 0xFF),
                  unsigned((rgb >> 8) & 0xFF), unsigned(rgb & 0xFF));
}

// Blocks until the user picks or cancels. Returns false without touching *picked when picking is
// already running, cannot start or is cancelled; picked may be null.
bool CScreenPicker::Pick(HWND owner, COLORREF* picked) {
    if (g_session || !Available() || !RegisterMagnifier())
        return false;
    Session s;
    GetCursorPos(&s.pointer);
    const POINT at = MagnifierPlace(s.pointer);
    s.magnifier = CreateWindowEx(WS_EX_TOPMOST, kMagnifierClass, kMagnifierTitle, WS_POPUP, at.x,
                                 at.y, kWidth, kHeight, owner, 0, nullptr);
    if (!s.magnifier)
        return false;
    CreateWindowEx(0, WC_STATIC, "", WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE, kBorder,
                   kBorder + kGridSide + kBorder, kGridSide, kCodeHeight, s.magnifier, kCodeId,
                   nullptr);
    // Set before the window is shown, so that its first paint finds a session with cells.
    g_session = &s;
    ReadCells(s);
    ShowCells(s);
    ShowWindow(s.magnifier, SW_SHOWNA);
    SetTimer(s.magnifier, kRefreshTimer, kRefreshMs, nullptr);

    platform::PreTranslateHook previous;
    // previous is captured by reference because it receives its value only when this call returns;
    // a copy would be empty. Messages that Filter lets through still reach the earlier hook.
    previous = platform::SetPreTranslateHook([&s, &previous](MSG& msg) -> bool {
        if (Filter(s, msg))
            return true;
        return previous ? previous(msg) : false;
    });
    HCURSOR cursor = GetCursor();
    SetScreenCapture(s.magnifier, LoadCursor(nullptr, IDC_CROSS));
    // Without the capture, clicks over other windows would not arrive here, so the pick is
    // cancelled.
    if (GetCapture() != s.magnifier)
        End(s, kCancelled);
    const int outcome = RunModalLoop(s.magnifier);
    // Set before the capture is released, so that the resulting WM_CAPTURECHANGED does not call
    // EndModalLoop for a loop that is already over.
    s.ended = true;
    platform::SetPreTranslateHook(previous);
    if (GetCapture() == s.magnifier)
        ReleaseCapture();
    SetCursor(cursor);
    g_session = nullptr;
    // The window may already be gone, for instance destroyed along with its owner while the loop
    // ran.
    if (IsWindow(s.magnifier))
        DestroyWindow(s.magnifier);
    if (outcome != kPicked)
        return false;
    if (picked)
        *picked = s.picked;
    return true;
}
