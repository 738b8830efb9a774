// The default handling of window messages.
#include "platform/core/CoreState.h"
#include "platform/core/NonClient.h"
#include "platform/core/Window.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Styles.h"

#include <algorithm>
#include <cstring>

using namespace platform::core::detail;

namespace {

// A visible top-level window's frame shows its title and icon: repainted
// at once.
void RedrawCaption(HWND hwnd) {
    bool visible;
    {
        auto lock = Locked();
        WindowRec* w = LiveWindow(hwnd);
        // A window that is gone, is a child or is hidden yields false here, so nothing is
        // repainted for it.
        visible = w && IsTopLevel(*w) && (w->style & WS_VISIBLE);
    }
    if (visible)
        SendMessage(hwnd, WM_NCPAINT, 1, 0);
}

// Stores an icon (WM_SETICON) and returns the one it replaces; tells the
// backend about a top-level window's icons.
LRESULT SetIcon(HWND hwnd, WPARAM which, HICON icon) {
    HICON old, big, small;
    bool topLevel;
    {
        auto lock = Locked();
        WindowRec* w = LiveWindow(hwnd);
        if (!w || (which != ICON_SMALL && which != ICON_BIG))
            return 0;
        // The slot is a reference into the window record, so it is used only while the lock is
        // held. The previous icon is saved first, and both icons are read after the store, so the
        // backend gets the pair with the new one in it.
        HICON& slot = which == ICON_BIG ? w->bigIcon : w->smallIcon;
        old = slot;
        slot = icon;
        big = w->bigIcon;
        small = w->smallIcon;
        topLevel = IsTopLevel(*w);
    }
    // Setting the icon a window already has changes nothing on screen, so the backend call and the
    // repaint are skipped.
    if (topLevel && old != icon) {
        platform::display::ActiveBackend().IconChanged(hwnd, big, small);
        RedrawCaption(hwnd);
    }
    return reinterpret_cast<LRESULT>(old);
}

// Shared by WM_NCCREATE and WM_SETTEXT. A null text is stored as an empty string. The lock covers
// only the store and is released before the notification and the repaint, which sends a message to
// the window procedure.
LRESULT SetText(HWND hwnd, const char* text) {
    {
        auto lock = Locked();
        WindowRec* w = LiveWindow(hwnd);
        if (!w)
            return FALSE;
        w->text = text ? text : "";
    }
    NotifyTopLevelChanged(hwnd);
    RedrawCaption(hwnd);
    return TRUE;
}

} // namespace

// Non-client handling gets the first look at each message, and its result is final once it sets
// the handled flag. The switch sees only what it declined. Cases that read a window record copy
// what they need under the lock and release it before sending messages or drawing.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    LRESULT nc = platform::core::detail::NonClientDefault(hwnd, msg, wParam, lParam, &handled);
    if (handled)
        return nc;
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        SetText(hwnd, cs ? cs->lpszName : nullptr);
        // Returning FALSE from WM_NCCREATE would make the window creation fail.
        return TRUE;
    }
    case WM_SETTEXT:
        return SetText(hwnd, reinterpret_cast<const char*>(lParam));
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char*>(lParam);
        // A zero size must be turned away here, because wParam - 1 below is unsigned and would
        // wrap to a huge limit.
        if (!buffer || wParam == 0)
            return 0;
        auto lock = Locked();
        WindowRec* w = LiveWindow(hwnd);
        if (!w) {
            buffer[0] = '\0';
            return 0;
        }
        // One byte is kept for the terminator. With the text "Hello" and a size of 4, n is min(5,
        // 3) = 3: "Hel" is copied, the terminator goes to buffer[3] and 3 is returned.
        std::size_t n = std::min<std::size_t>(w->text.size(), wParam - 1);
        std::memcpy(buffer, w->text.data(), n);
        buffer[n] = '\0';
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH: {
        auto lock = Locked();
        WindowRec* w = LiveWindow(hwnd);
        return w ? LRESULT(w->text.size()) : 0;
    }
    // A window that wants to ask before closing, or to refuse, has to handle WM_CLOSE itself and
    // not pass it on to here.
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_ERASEBKGND: {
        HBRUSH brush;
        RECT rc;
        {
            auto lock = Locked();
            WindowRec* w = LiveWindow(hwnd);
            // Without a class brush the answer is 0, which tells the sender that the background
            // was not erased.
            if (!w || !w->cls->background)
                return 0;
            brush = w->cls->background;
            rc = ClientRectOf(*w);
        }
        // FillRect also takes the "system colour index + 1" a class may give.
        FillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
        return 1;
    }
    case WM_PAINT: {
        // Validates, so that an unhandled WM_PAINT does not come back forever.
        PAINTSTRUCT ps;
        if (BeginPaint(hwnd, &ps))
            EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETCURSOR: {
        HWND parent = nullptr;
        HCURSOR cursor = nullptr;
        {
            auto lock = Locked();
            WindowRec* w = LiveWindow(hwnd);
            if (!w)
                return FALSE;
            if (!IsTopLevel(*w))
                parent = w->parent;
            cursor = w->cls->cursor;
        }
        // The parent may decide first. Asked about a child's cursor, the
        // default leaves it to the child.
        if (parent && SendMessage(parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        // The message came up from a child, whose handle is in wParam. FALSE sends the decision
        // back down to that child's own default handling.
        if (reinterpret_cast<HWND>(wParam) != hwnd)
            return FALSE;
        // The hit code is a signed 16-bit value in the low word. HTERROR is -2 and arrives as
        // 0xFFFE; without the sign extension it would read as 65534 and miss the test below.
        LRESULT hit = LRESULT(std::int16_t(LOWORD(std::uintptr_t(lParam))));
        if (hit == HTCLIENT) {
            if (!cursor)
                return FALSE; // the window sets its cursor itself
            SetCursor(cursor);
            return TRUE;
        }
        if (hit == HTERROR)
            return FALSE;
        // Every other hit code, such as a caption or a border, gets the arrow whatever the class
        // cursor is.
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        return TRUE;
    }
    case WM_MOUSEWHEEL: {
        // Unhandled wheel turns go up the parent chain.
        HWND parent = nullptr;
        {
            auto lock = Locked();
            WindowRec* w = LiveWindow(hwnd);
            if (w && !IsTopLevel(*w))
                parent = w->parent;
        }
        // Each parent that leaves the message to this default passes it on in turn, until a
        // top-level window ends the chain with 0.
        return parent ? SendMessage(parent, WM_MOUSEWHEEL, wParam, lParam) : 0;
    }
    case WM_MOUSEACTIVATE: {
        HWND parent = nullptr;
        {
            auto lock = Locked();
            WindowRec* w = LiveWindow(hwnd);
            if (w && !IsTopLevel(*w))
                parent = w->parent;
        }
        if (parent)
            if (LRESULT r = SendMessage(parent, WM_MOUSEACTIVATE, wParam, lParam))
                return r;
        // Reached at a top-level window, or when the parent answered 0. RouteMouse reads this as
        // leave to activate the root and still deliver the press.
        return MA_ACTIVATE;
    }
    case WM_WINDOWPOSCHANGED: {
        auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
        RECT client;
        POINT origin;
        bool iconic;
        {
            auto lock = Locked();
            WindowRec* w = LiveWindow(hwnd);
            if (!w || !wp)
                return 0;
            client = ClientRectOf(*w);
            origin = ClientOriginInParent(hwnd);
            iconic = (w->style & WS_MINIMIZE) != 0;
        }
        // WM_MOVE and WM_SIZE are produced only here, from the flags of the finished change, so a
        // window that handles WM_WINDOWPOSCHANGED without calling this default gets neither from
        // it.
        if (!(wp->flags & SWP_NOMOVE))
            SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
        if (!(wp->flags & SWP_NOSIZE))
            SendMessage(hwnd, WM_SIZE, iconic ? SIZE_MINIMIZED : SIZE_RESTORED,
                        MAKELPARAM(client.right, client.bottom));
        return 0;
    }
    case WM_SETICON:
        return SetIcon(hwnd, wParam, reinterpret_cast<HICON>(lParam));
    case WM_GETICON: {
        auto lock = Locked();
        WindowRec* w = LiveWindow(hwnd);
        if (!w)
            return 0;
        // A missing small icon falls back to the big one, whereas SetIcon returns just what the
        // slot held. An unknown kind gives null.
        HICON icon = wParam == ICON_BIG     ? w->bigIcon
                     : wParam == ICON_SMALL ? (w->smallIcon ? w->smallIcon : w->bigIcon)
                                            : nullptr;
        return reinterpret_cast<LRESULT>(icon);
    }
    case WM_ACTIVATE:
        // Activate records the new active window before it sends WM_ACTIVATE, so for that window
        // SetFocus finds its root already active and only moves the focus.
        if (LOWORD(wParam) != WA_INACTIVE)
            SetFocus(hwnd);
        return 0;
    case WM_CANCELMODE:
        // Only a capture held by this very window is released; one held by a child or another
        // window stays.
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    case WM_RBUTTONUP: {
        // A right click nobody took asks for a context menu, at the screen
        // point of the release.
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The release point comes in client coordinates, while WM_CONTEXTMENU carries screen
        // coordinates.
        if (!ClientToScreen(hwnd, &at))
            return 0;
        SendMessage(hwnd, WM_CONTEXTMENU, WPARAM(hwnd), MAKELPARAM(at.x, at.y));
        return 0;
    }
    case WM_CONTEXTMENU: {
        // A child that shows no menu of its own lets its parent show one.
        HWND parent = nullptr;
        {
            auto lock = Locked();
            WindowRec* w = LiveWindow(hwnd);
            if (w && !IsTopLevel(*w))
                parent = w->parent;
        }
        // wParam is passed on unchanged, so the parent still learns which window was clicked.
        return parent ? SendMessage(parent, WM_CONTEXTMENU, wParam, lParam) : 0;
    }
    default:
        return 0;
    }
}
