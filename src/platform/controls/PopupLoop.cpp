/*
 * Runs a popup list modally until a row is chosen or the popup is dismissed. RunPopupLoop links a
 * Loop into g_loop, installs a message hook and takes the capture; the hook feeds mouse and key
 * messages to Mouse and Key, which move the hot row or call End with a row index or -1. Loops nest
 * through outer and live on the stack of their RunPopupLoop call, so each is unlinked before that
 * call returns. The window procedure paints the rows and reports a lost capture.
 */
#include "platform/controls/PopupLoop.h"

#include "platform/controls/Controls.h"
#include "platform/core/Pump.h"
#include "platform/core/WindowMessages.h"

#include <cctype>
#include <cstdint>

namespace platform::controls {
namespace {

struct Loop {
    HWND popup = nullptr;
    PopupRows* rows = nullptr;
    int hot = -1;
    bool ended = false;
    Loop* outer = nullptr;
};

Loop* g_loop = nullptr; // innermost running loop

// The first result wins: losing the capture after a row was chosen cannot turn the choice into -1.
void End(Loop& loop, int result) {
    if (loop.ended)
        return;
    loop.ended = true;
    EndModalLoop(loop.popup, result);
}

void SetHot(Loop& loop, int row) {
    if (row == loop.hot)
        return;
    loop.hot = row;
    loop.rows->SetHot(row);
}

// A single match is chosen at once; several are only stepped through. With matches at rows 1 and
// 4, the key moves from 1 to 4 and then, with no later match, back to 1. The rows must report
// mnemonics in upper case, the form key is compared in.
void Mnemonic(Loop& loop, char key) {
    key = char(std::toupper(static_cast<unsigned char>(key)));
    int count = loop.rows->RowCount();
    int first = -1, matches = 0, next = -1;
    for (int i = 0; i < count; ++i) {
        if (!loop.rows->Selectable(i) || loop.rows->Mnemonic(i) != key)
            continue;
        ++matches;
        if (first < 0)
            first = i;
        if (next < 0 && i > loop.hot)
            next = i;
    }
    if (matches == 1) {
        SetHot(loop, first);
        End(loop, first);
    } else if (matches > 1) {
        SetHot(loop, next >= 0 ? next : first);
    }
}

void Key(Loop& loop, UINT vk) {
    switch (vk) {
    case VK_UP:
        SetHot(loop, NextSelectable(*loop.rows, loop.hot, -1));
        break;
    case VK_DOWN:
        SetHot(loop, NextSelectable(*loop.rows, loop.hot, 1));
        break;
    case VK_RETURN:
        if (loop.hot >= 0 && loop.rows->Selectable(loop.hot))
            End(loop, loop.hot);
        break;
    case VK_ESCAPE:
        End(loop, -1);
        break;
    default:
        // Virtual key codes of letters and digits equal their ASCII characters, so the cast is
        // enough.
        if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
            Mnemonic(loop, char(vk));
        break;
    }
}

void Mouse(Loop& loop, const MSG& msg) {
    POINT pt{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    if (msg.hwnd != loop.popup) {
        // Input routed elsewhere (the capture was lost meanwhile): map it.
        ClientToScreen(msg.hwnd, &pt);
        ScreenToClient(loop.popup, &pt);
    }
    RECT client{};
    GetClientRect(loop.popup, &client);
    bool inside =
        pt.x >= client.left && pt.x < client.right && pt.y >= client.top && pt.y < client.bottom;
    int row = inside ? loop.rows->RowAt(pt) : -1;
    if (row >= 0 && !loop.rows->Selectable(row))
        row = -1;
    switch (msg.message) {
    case WM_MOUSEMOVE:
        // Leaving the popup keeps the last hot row, while moving over a row that cannot be chosen
        // clears it.
        if (inside)
            SetHot(loop, row);
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
        if (!inside)
            End(loop, -1);
        else
            SetHot(loop, row);
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        // A release outside, or on a row that cannot be chosen, leaves the popup open.
        if (row >= 0) {
            SetHot(loop, row);
            End(loop, row);
        }
        break;
    default:
        break;
    }
}

LRESULT PopupRowsProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null until SetPopupRows has been called; WM_PAINT still runs BeginPaint and EndPaint then,
    // or it would keep coming.
    auto* rows = reinterpret_cast<PopupRows*>(GetWindowLongPtr(hwnd, 0));
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (rows)
            rows->Paint(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_CAPTURECHANGED:
        PopupCaptureChanged(hwnd);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

bool IsMouse(UINT m) {
    // WM_MOUSEMOVE .. the last button message, and the non-client ones.
    return (m >= WM_MOUSEMOVE && m <= 0x020D) || (m >= WM_NCMOUSEMOVE && m <= 0x00AD);
}

} // namespace

// With a step of 1 or -1, tries each row once, the starting one last. Adding count undoes a
// negative remainder: up from row 0 of 5 gives (-1 + 5) % 5 = 4. When row is out of range, going
// down begins at the first row and going up at the last.
int NextSelectable(const PopupRows& rows, int row, int step) {
    int count = rows.RowCount();
    if (count <= 0)
        return -1;
    int start = row;
    if (row < 0 || row >= count)
        start = step > 0 ? count - 1 : 0;
    int i = start;
    for (int n = 0; n < count; ++n) {
        i = ((i + step) % count + count) % count;
        if (rows.Selectable(i))
            return i;
    }
    return -1;
}

bool RegisterPopupRowsClass() {
    WNDCLASS existing;
    if (GetClassInfo(WC_POPUPMENU, &existing))
        return true;
    WNDCLASS wc;
    wc.style = 0;
    wc.lpfnWndProc = PopupRowsProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_POPUPMENU;
    wc.cbWndExtra = sizeof(void*);
    return RegisterClass(&wc) != 0;
}

void SetPopupRows(HWND popup, PopupRows* rows) {
    SetWindowLongPtr(popup, 0, reinterpret_cast<std::intptr_t>(rows));
}

HWND ActivePopup() {
    return g_loop && !g_loop->ended ? g_loop->popup : nullptr;
}

void PopupCaptureChanged(HWND popup) {
    // Searches the outer loops too, since the popup losing the capture need not be the innermost.
    for (Loop* loop = g_loop; loop; loop = loop->outer)
        if (loop->popup == popup)
            End(*loop, -1);
}

int RunPopupLoop(HWND popup, PopupRows& rows, int hot) {
    if (!IsWindow(popup))
        return -1;
    Loop loop;
    loop.popup = popup;
    loop.rows = &rows;
    loop.outer = g_loop;
    if (hot >= 0 && hot < rows.RowCount() && rows.Selectable(hot))
        SetHot(loop, hot);
    g_loop = &loop;
    PreTranslateHook previous;
    // previous is captured by reference because this very call assigns it. The hook refers to
    // locals, so it must be replaced before the function returns.
    previous = SetPreTranslateHook([&loop, &previous](MSG& msg) -> bool {
        if (loop.ended) // a nested loop's messages after this one ended
            return previous ? previous(msg) : false;
        UINT m = msg.message;
        if (IsMouse(m)) {
            Mouse(loop, msg);
            return true;
        }
        if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
            Key(loop, UINT(msg.wParam));
            return true;
        }
        // Swallowed so that the focused window does not see the rest of a keystroke whose press
        // was handled here.
        if (m == WM_KEYUP || m == WM_SYSKEYUP || m == WM_CHAR || m == WM_SYSCHAR)
            return true;
        return previous ? previous(msg) : false;
    });
    SetCapture(popup);
    int result = -1;
    if (GetCapture() != popup)
        End(loop, -1);
    result = RunModalLoop(popup);
    // Unlinked before the capture is released, so the WM_CAPTURECHANGED that follows no longer
    // finds this loop.
    g_loop = loop.outer;
    SetPreTranslateHook(previous);
    if (GetCapture() == popup)
        ReleaseCapture();
    if (result < 0 || result >= rows.RowCount())
        return -1;
    return result;
}

} // namespace platform::controls
