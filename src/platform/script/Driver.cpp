/*
 * Turns script commands into injected mouse, key and character events, and reports the state of
 * the windows as JSON lines or PNG files. Execute picks the method for a parsed command. Those
 * that name a window find it by caption and control id, and the mouse methods among them then go
 * through MapPoint, which yields a screen point or an error text before anything is injected.
 * Presses also pass through PointerTo and BeforePress, in that order, so that the pointer is in
 * place and the double-click timing is settled before the button goes down. The time of the last
 * press is shared by all drivers.
 */
#include "platform/script/Driver.h"

#include "platform/base/Workers.h"
#include "platform/controls/Controls.h"
#include "platform/core/Caret.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Input.h"
#include "platform/core/Internal.h"
#include "platform/core/Window.h"
#include "platform/display/Display.h"
#include "platform/res/Styles.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <strings.h>

namespace platform::script {

namespace {

// The length is asked first to size the buffer, with one more byte for the terminator. The count
// returned by the second call then trims the string, so the terminator and unused bytes never end
// up in the result. A window without text gives an empty string.
std::string WindowText(HWND hwnd) {
    int n = GetWindowTextLength(hwnd);
    if (n <= 0)
        return {};
    std::string s(std::size_t(n) + 1, '\0');
    n = GetWindowText(hwnd, s.data(), int(s.size()));
    s.resize(std::size_t(std::max(n, 0)));
    return s;
}

std::string ClassName(HWND hwnd) {
    char buf[256];
    int n = GetClassName(hwnd, buf, int(sizeof buf));
    return std::string(buf, std::size_t(std::max(n, 0)));
}

bool IsClass(const std::string& name, const char* cls) {
    return strcasecmp(name.c_str(), cls) == 0;
}

// Climbs only while the window has WS_CHILD. Without that test GetParent would go on from a popup
// to its owner, and a dialog would be reported under the caption of the window that owns it.
HWND TopLevelOf(HWND hwnd) {
    HWND top = hwnd;
    while (GetWindowLong(top, GWL_STYLE) & WS_CHILD) {
        HWND parent = GetParent(top);
        if (!parent)
            break;
        top = parent;
    }
    return top;
}

// Depth first in z-order, top first: the first descendant with the id.
HWND FindDescendant(HWND parent, int id) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(c) == id)
            return c;
        // The subtree of c is searched before its next sibling, so a nested control wins over a
        // later sibling with the same id. The starting window itself is never tested.
        if (HWND d = FindDescendant(c, id))
            return d;
    }
    return nullptr;
}

// Names a window for error texts, such as "Setup" control 5, or just the quoted caption for a
// top-level window. The IsWindow test comes first because the other calls need a live window.
std::string Describe(HWND hwnd) {
    if (!IsWindow(hwnd))
        return "a destroyed window";
    std::string s = "\"" + WindowText(TopLevelOf(hwnd)) + "\"";
    if (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)
        s += " control " + std::to_string(GetDlgCtrlID(hwnd));
    return s;
}

// Compares handles, not images: a cursor that merely looks like the arrow but was loaded otherwise
// counts as "other".
const char* CursorName(HCURSOR cursor) {
    if (!cursor)
        return "none";
    if (cursor == LoadCursor(nullptr, IDC_ARROW))
        return "arrow";
    if (cursor == LoadCursor(nullptr, IDC_WAIT))
        return "wait";
    if (cursor == LoadCursor(nullptr, IDC_CROSS))
        return "cross";
    return "other";
}

// Writes a window before its children and siblings from the top of the z-order down, one line
// each. The nesting is not marked in the output.
void DumpTree(HWND hwnd, std::ostream& out) {
    out << DumpLine(hwnd) << '\n';
    for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        DumpTree(c, out);
}

// Button::Double becomes the left button here. A caller that accepts Double has to produce the
// second press itself, as Click does.
MouseButton ToMouse(Button b) {
    return b == Button::Right ? MouseButton::Right : MouseButton::Left;
}

} // namespace

// --- JSON ---------------------------------------------------------------------

std::string JsonString(const std::string& s) {
    // The result is built byte by byte: ASCII is escaped or copied, a valid multi-byte sequence is
    // copied whole, and any other byte is replaced on its own, so bad input cannot break the
    // literal.
    std::string out = "\"";
    std::size_t i = 0;
    auto replacement = [&out] { out += "\xEF\xBF\xBD"; };
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += char(c);
                }
            }
            ++i;
            continue;
        }
        // A multi-byte sequence is copied only when it is valid UTF-8.
        int n = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        // n is the number of continuation bytes the lead byte promises, or -1 for a byte that
        // cannot lead. The lead and its n followers must all lie within s: with n = 2, at least
        // three bytes must remain.
        bool ok = n > 0 && s.size() - i > std::size_t(n);
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for n = 1, 2 or 3.
        // Testing ok first also avoids a shift by -1.
        std::uint32_t cp = ok ? (c & (0x3Fu >> n)) : 0;
        for (int k = 1; ok && k <= n; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + std::size_t(k)]);
            ok = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        // Smallest code point that needs n continuation bytes; anything below it is an overlong
        // form. The bytes C0 80 decode to 0, which is less than 0x80, and are refused.
        static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // ok must stay first, since n may be -1 and would index before the table. The last test
        // refuses surrogates, for example ED A0 80, which decodes to 0xD800.
        ok = ok && cp >= kMin[n] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (ok) {
            out.append(s, i, std::size_t(n) + 1);
            i += std::size_t(n) + 1;
        } else {
            replacement();
            // Only one byte is skipped, so decoding picks up again at the next possible lead byte.
            // A cut-off E2 82 therefore gives two replacement characters.
            ++i;
        }
    }
    out += '"';
    return out;
}

// Each value in the map is already finished JSON: strings have gone through JsonString, while
// numbers, booleans and arrays are stored as they print. A new text field has to be quoted the
// same way, because the final loop quotes only the keys.
std::string DumpLine(HWND hwnd) {
    // std::map keeps the keys sorted.
    std::map<std::string, std::string> f;
    auto b = [](bool v) { return std::string(v ? "true" : "false"); };
    std::string cls = ClassName(hwnd);
    DWORD style = DWORD(GetWindowLong(hwnd, GWL_STYLE));
    bool child = (style & WS_CHILD) != 0;
    HWND top = TopLevelOf(hwnd);

    f["top"] = JsonString(WindowText(top));
    // A window without WS_CHILD prints 0, the same id by which commands address the window itself.
    f["id"] = std::to_string(child ? GetDlgCtrlID(hwnd) : 0);
    f["class"] = JsonString(cls);
    f["text"] = JsonString(WindowText(hwnd));
    f["visible"] = b(IsWindowVisible(hwnd));
    f["enabled"] = b(IsWindowEnabled(hwnd));
    f["focused"] = b(GetFocus() == hwnd);
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    if (child) {
        POINT tl{rc.left, rc.top};
        ScreenToClient(top, &tl);
        // A control's position is given in client coordinates of its top-level window, so it can
        // be compared between runs wherever the window stands. With the client origin at 100, 200
        // on the screen, a control at 110, 220 to 190, 245 prints as [10, 20, 80, 25]. A top-level
        // window keeps its screen position.
        rc = RECT{tl.x, tl.y, tl.x + (rc.right - rc.left), tl.y + (rc.bottom - rc.top)};
    }
    f["rect"] = "[" + std::to_string(rc.left) + ", " + std::to_string(rc.top) + ", " +
                std::to_string(rc.right - rc.left) + ", " + std::to_string(rc.bottom - rc.top) +
                "]";

    if (IsClass(cls, WC_BUTTON)) {
        // The button type is a number in the low style bits, not a set of flags, so it is masked
        // out and compared for equality.
        DWORD type = style & BS_TYPEMASK;
        if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
            type == BS_3STATE || type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON)
            f["checked"] = std::to_string(SendMessage(hwnd, BM_GETCHECK, 0, 0));
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
            f["default"] = b(type == BS_DEFPUSHBUTTON);
    } else if (IsClass(cls, WC_TABCONTROL)) {
        f["selection"] = std::to_string(SendMessage(hwnd, TCM_GETCURSEL, 0, 0));
    } else if (IsClass(cls, WC_COMBOBOX)) {
        f["selection"] = std::to_string(SendMessage(hwnd, CB_GETCURSEL, 0, 0));
    } else if (IsClass(cls, TRACKBAR_CLASS)) {
        f["position"] = std::to_string(SendMessage(hwnd, TBM_GETPOS, 0, 0));
    } else if (IsClass(cls, WC_EDIT)) {
        // EM_GETSEL fills both variables through the pointers; they start at 0 so that the printed
        // range is defined in any case.
        DWORD start = 0, end = 0;
        SendMessage(hwnd, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        f["sel"] = "[" + std::to_string(start) + ", " + std::to_string(end) + "]";
        if (style & ES_READONLY)
            f["readonly"] = b(true);
    }
    if (!child)
        f["iconic"] = b((style & WS_MINIMIZE) != 0);
    // The key appears only on the window directly under the pointer, not on its parents, so the
    // line that has it also shows where mouse input would hit.
    POINT cursor{};
    if (GetCursorPos(&cursor) && WindowFromPoint(cursor) == hwnd)
        f["cursor"] = JsonString(CursorName(GetCursor()));

    std::string line = "{";
    for (const auto& [key, value] : f) {
        // A length above 1 means that something follows the opening brace, so a comma is due.
        if (line.size() > 1)
            line += ", ";
        line += JsonString(key) + ": " + value;
    }
    return line + "}";
}

// --- Finding windows ------------------------------------------------------------

HWND Driver::FindTopLevel(const std::string& caption, std::string* error) {
    // The list is walked backwards to meet the highest window first. The first visible match ends
    // the search at once; a hidden one is only remembered.
    auto tops = core::TopLevelWindows(); // bottom first
    HWND hidden = nullptr;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        if (WindowText(*it) != caption)
            continue;
        if (IsWindowVisible(*it))
            return *it;
        // Keeps the first hidden match, which is the highest, and does not let lower ones replace
        // it.
        if (!hidden)
            hidden = *it;
    }
    // The error is written only when neither kind of match was found, and error may be null.
    if (!hidden && error)
        *error = "no window \"" + caption + "\"";
    return hidden;
}

HWND Driver::FindControl(const std::string& caption, int id, std::string* error) {
    HWND top = FindTopLevel(caption, error);
    // Either the caption was not found and *error is already set, or id 0 asks for the window
    // itself.
    if (!top || id == 0)
        return top;
    HWND c = FindDescendant(top, id);
    if (!c && error)
        *error = "window \"" + caption + "\" has no control " + std::to_string(id);
    return c;
}

// --- Commands ---------------------------------------------------------------------

Driver::Driver(std::ostream& out) : out_(out) {}

// Resolves the window and the point as they are at this moment. *screen is written only on
// success, so callers must look at the returned text before using it.
std::string Driver::MapPoint(const std::string& win, int id, const POINT* pt, POINT* screen) {
    std::string error;
    HWND hwnd = FindControl(win, id, &error);
    if (!hwnd)
        return error;
    POINT p{};
    if (pt) {
        p = *pt;
    } else {
        RECT rc{};
        GetClientRect(hwnd, &rc);
        // For a client area of 80 by 25 this gives 40, 12; the division drops the half pixel.
        p = POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }
    // The mapped point goes into its own variable, so that the messages below can still show the
    // client coordinates the script gave.
    POINT s = p;
    if (!ClientToScreen(hwnd, &s))
        return "cannot map " + std::to_string(p.x) + " " + std::to_string(p.y) + " of " +
               Describe(hwnd);
    SIZE screenSize = display::ScreenSize();
    // The right and bottom limits are exclusive: on a screen 640 wide, x runs from 0 to 639.
    if (s.x < 0 || s.y < 0 || s.x >= screenSize.cx || s.y >= screenSize.cy)
        return "point " + std::to_string(p.x) + " " + std::to_string(p.y) + " of " +
               Describe(hwnd) + " lies outside the screen (" + std::to_string(s.x) + " " +
               std::to_string(s.y) + " of " + std::to_string(screenSize.cx) + " x " +
               std::to_string(screenSize.cy) + ")";
    *screen = s;
    return {};
}

// Keeps a new press from pairing with an earlier one, and records the time of each press. The
// second press of an intended double-click passes true and leaves the clock alone, but is still
// recorded, so that a click after it stays separate too.
void Driver::BeforePress(bool secondOfDouble) {
    // Kept for every driver: a press of one driver must not complete a
    // double-click with the press of another.
    static bool pressed = false;
    static DWORD lastPress = 0;
    DWORD now = GetTickCount();
    UINT dbl = GetDoubleClickTime();
    // Moves the clock just past the double-click time. With a limit of 500 ms and 200 ms gone, it
    // advances 301 ms, which makes the gap 501. The subtraction is unsigned, so it stays right
    // when the tick count wraps to zero.
    if (!secondOfDouble && pressed && now - lastPress <= dbl)
        AdvanceClock(dbl - (now - lastPress) + 1);
    pressed = true;
    // Read again, because AdvanceClock may have moved the time since now was taken.
    lastPress = GetTickCount();
}

void Driver::PointerTo(POINT screen) {
    // A mouse reaches a point before a button goes down there: one move when
    // the pointer was elsewhere.
    POINT at{};
    if (!GetCursorPos(&at) || at.x != screen.x || at.y != screen.y)
        InjectMouseMove(screen);
}

// The range is checked before the display is touched, so a bad value leaves the current depth as
// it was.
std::string Driver::Depth(int bitsPerPixel) {
    if (bitsPerPixel < 1 || bitsPerPixel > 32)
        return "bad depth " + std::to_string(bitsPerPixel) + " (1 .. 32)";
    display::SetDepth(bitsPerPixel);
    return {};
}

// The point is mapped once, before any event, so an error injects nothing and both presses of a
// double-click land on the same spot.
std::string Driver::Click(const std::string& win, int id, const POINT* pt, Button button) {
    POINT s{};
    if (auto e = MapPoint(win, id, pt, &s); !e.empty())
        return e;
    MouseButton mb = ToMouse(button);
    PointerTo(s);
    BeforePress(false);
    InjectMouseButton(s, mb, true);
    InjectMouseButton(s, mb, false);
    if (button == Button::Double) {
        // true keeps the clock still, so the second press falls within the double-click time of
        // the first.
        BeforePress(true);
        InjectMouseButton(s, mb, true);
        InjectMouseButton(s, mb, false);
    }
    return {};
}

// Leaves the button down; a later Release lets it go. Button::Double counts as one left press
// here.
std::string Driver::Press(const std::string& win, int id, POINT pt, Button button) {
    POINT s{};
    if (auto e = MapPoint(win, id, &pt, &s); !e.empty())
        return e;
    PointerTo(s);
    BeforePress(false);
    InjectMouseButton(s, ToMouse(button), true);
    return {};
}

namespace {

// The same limits as in MapPoint, for points that are screen coordinates already. Empty when the
// point is on the screen.
std::string OffScreen(POINT s) {
    SIZE size = display::ScreenSize();
    if (s.x >= 0 && s.y >= 0 && s.x < size.cx && s.y < size.cy)
        return {};
    return "point " + std::to_string(s.x) + " " + std::to_string(s.y) +
           " lies outside the screen (" + std::to_string(size.cx) + " x " +
           std::to_string(size.cy) + ")";
}

} // namespace

std::string Driver::ScreenMove(POINT screen) {
    if (auto e = OffScreen(screen); !e.empty())
        return e;
    // Injected even when the pointer is already at that point, unlike in PointerTo.
    InjectMouseMove(screen);
    return {};
}

std::string Driver::ScreenClick(POINT screen, Button button) {
    if (auto e = OffScreen(screen); !e.empty())
        return e;
    // Refused here, as ToMouse would quietly turn it into a single left click.
    if (button == Button::Double)
        return "screen click: bad button (left or right)";
    PointerTo(screen);
    BeforePress(false);
    InjectMouseButton(screen, ToMouse(button), true);
    InjectMouseButton(screen, ToMouse(button), false);
    return {};
}

std::string Driver::Move(const std::string& win, int id, POINT pt) {
    POINT s{};
    if (auto e = MapPoint(win, id, &pt, &s); !e.empty())
        return e;
    InjectMouseMove(s);
    return {};
}

// The release carries its own position, so no move is injected first. A script that wants the
// window to see the pointer travel there uses Move before it.
std::string Driver::Release(const std::string& win, int id, POINT pt, Button button) {
    POINT s{};
    if (auto e = MapPoint(win, id, &pt, &s); !e.empty())
        return e;
    InjectMouseButton(s, ToMouse(button), false);
    return {};
}

std::string Driver::BeginDrag(const std::string& win, int id, POINT from, POINT to, int steps,
                              DragState* drag) {
    // At least one step is needed, as DragStep divides by this number.
    if (steps < 1)
        return "bad number of steps " + std::to_string(steps);
    // Map both ends first: a drag that cannot finish does not start.
    DragState d;
    // The ends are mapped into a local state, so *drag is untouched when either fails. They are
    // fixed as screen points from here on: a window that moves during the drag does not shift the
    // path.
    if (auto e = MapPoint(win, id, &from, &d.from); !e.empty())
        return e;
    if (auto e = MapPoint(win, id, &to, &d.to); !e.empty())
        return e;
    d.steps = steps;
    *drag = d;
    return {};
}

// next counts the events already queued: 0 is the press, 1 to steps are the moves, and steps + 1
// is the release. With steps = 2 that makes four calls, returning true, true, true and false. Once
// it has returned false it must not be called again with the same state, or it would queue another
// release.
bool Driver::DragStep(DragState* d) {
    if (d->next == 0) {
        PointerTo(d->from);
        BeforePress(false);
        InjectMouseButton(d->from, MouseButton::Left, true);
    } else if (d->next <= d->steps) {
        // Multiplying before dividing keeps rounding errors from adding up, and long long gives
        // the product room. From 10 to 20 in 3 steps the offsets are 3, 6 and 10, so the last move
        // lands exactly on the end.
        long long dx = (long long)(d->to.x - d->from.x) * d->next / d->steps;
        long long dy = (long long)(d->to.y - d->from.y) * d->next / d->steps;
        InjectMouseMove(POINT{LONG(d->from.x + dx), LONG(d->from.y + dy)});
    } else {
        InjectMouseButton(d->to, MouseButton::Left, false);
    }
    ++d->next;
    return d->next <= d->steps + 1;
}

std::string Driver::Drag(const std::string& win, int id, POINT from, POINT to, int steps) {
    DragState d;
    if (auto e = BeginDrag(win, id, from, to, steps, &d); !e.empty())
        return e;
    // Each pass lets the windows handle one event before the next is queued. A pump that times out
    // does not end the drag, so the button still comes up. The release is left for the caller to
    // pump.
    while (DragStep(&d))
        PumpUntilIdle(waitTimeoutMs_);
    return {};
}

std::string Driver::Key(const KeyChord& key) {
    // Checked before any modifier goes down, so an error leaves no key held.
    if (key.vk == 0 || key.vk > 0xFF)
        return "bad virtual key " + std::to_string(key.vk);
    if (key.ctrl)
        InjectKey(VK_CONTROL, true);
    if (key.shift)
        InjectKey(VK_SHIFT, true);
    if (key.alt) // held like a user's Alt, so GetKeyState(VK_MENU) sees it
        InjectKey(VK_MENU, true, true);
    // key.alt as the last argument marks both halves of the stroke as system keys, to match the
    // Alt held around them.
    InjectKey(key.vk, true, key.alt);
    InjectKey(key.vk, false, key.alt);
    if (key.alt)
        InjectKey(VK_MENU, false, true);
    if (key.shift)
        InjectKey(VK_SHIFT, false);
    if (key.ctrl)
        InjectKey(VK_CONTROL, false);
    return {};
}

std::string Driver::Type(const std::string& text) {
    // Decode first, so that bad text types nothing.
    std::vector<unsigned int> cps;
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Number of continuation bytes after this lead byte, or -1 when the byte cannot start a
        // sequence.
        int n = c < 0x80           ? 0
                : (c >> 5) == 0x6  ? 1
                : (c >> 4) == 0xE  ? 2
                : (c >> 3) == 0x1E ? 3
                                   : -1;
        if (n < 0 || text.size() - i <= std::size_t(n))
            return "text is not valid UTF-8";
        // Keeps the payload bits of the lead byte; each continuation byte then adds six. C3 A9
        // gives 3, then 3 * 64 + 0x29 = 0xE9.
        unsigned int cp = n == 0 ? c : (c & (0x3Fu >> n));
        for (int k = 1; k <= n; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + std::size_t(k)]);
            if ((cc & 0xC0) != 0x80)
                return "text is not valid UTF-8";
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        cps.push_back(cp);
        i += std::size_t(n) + 1;
    }
    // Reached only when the whole text has been decoded.
    for (unsigned int cp : cps)
        InjectChar(cp);
    return {};
}

// Collects the reasons in one line, parted by "; ". It only looks and changes nothing in the
// queue, so it can be called at any time to explain a timeout.
std::string Driver::Busy() {
    std::string busy;
    auto add = [&busy](const std::string& s) { busy += (busy.empty() ? "" : "; ") + s; };
    if (int n = RunningWorkerCount(); n > 0)
        add(std::to_string(n) +
            (n == 1 ? " worker thread still runs" : " worker threads still run"));
    MSG m{};
    // PM_NOREMOVE leaves the message for the loop that should handle it. Only the first message
    // found is named, however many wait behind it.
    if (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) {
        std::string where = m.hwnd ? " for " + Describe(m.hwnd) : std::string();
        if (m.message == WM_PAINT)
            add("a window still needs painting (" + Describe(m.hwnd) + ")");
        else if (m.message == WM_TIMER)
            add("a timer is due" + where);
        else
            add("message 0x" +
                [&] {
                    char buf[16];
                    // Four hexadecimal digits at least, so WM_MOUSEMOVE reads as 0x0200.
                    std::snprintf(buf, sizeof buf, "%04X", unsigned(m.message));
                    return std::string(buf);
                }() +
                " is queued" + where);
    }
    return busy;
}

std::string Driver::Wait() {
    if (PumpUntilIdle(waitTimeoutMs_))
        return {};
    // Asked after the timeout, when the last work may just have ended; the text then falls back to
    // "still busy".
    std::string busy = Busy();
    return "wait timed out after " + std::to_string(waitTimeoutMs_) +
           " ms: " + (busy.empty() ? std::string("still busy") : busy);
}

std::string Driver::Dump(const std::string& win) {
    if (!win.empty()) {
        std::string error;
        HWND top = FindTopLevel(win, &error);
        if (!top)
            return error;
        DumpTree(top, out_);
        // Flushed so that a reader of the stream has the whole dump before the next command runs.
        out_.flush();
        return {};
    }
    auto tops = core::TopLevelWindows();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        DumpTree(*it, out_);
    out_.flush();
    return {};
}

std::string Driver::Shot(const std::string& win, int id, const std::string& file) {
    if (file.empty())
        return "shot: empty file name";
    std::string error;
    HWND hwnd = FindControl(win, id, &error);
    if (!hwnd)
        return error;
    // The window as the screen shows it, frame and caption included; a
    // control's client area. A caret shows in its visible phase, so that
    // a shot does not depend on when it was taken.
    RestartCaretBlink();
    // The file is written only after a successful capture, so a window that cannot be captured
    // leaves an existing file alone.
    display::Image image;
    bool captured =
        id == 0 ? display::CaptureWindow(hwnd, &image) : display::CaptureClient(hwnd, &image);
    if (!captured)
        return "cannot capture " + Describe(hwnd);
    std::string writeError;
    if (!display::WritePng(file, image, &writeError))
        return "cannot write '" + file + "': " + writeError;
    return {};
}

std::string Driver::ClipboardSet(const std::string& text) {
    SetClipboardText(text);
    return {};
}

std::string Driver::ClipboardGet() {
    // Stays empty when the clipboard holds no text, so a line is printed in either case.
    std::string text;
    ClipboardText(&text);
    out_ << "{\"clipboard\": " << JsonString(text) << "}\n";
    out_.flush();
    return {};
}

std::string Driver::Quit() {
    // Only posts the request: the loop ends when it comes to take WM_QUIT from the queue.
    PostQuitMessage(0);
    return {};
}

// Hands each operation the fields of the command it uses; Shot, for one, takes its file name from
// text. Drag and Wait pump messages in here until they are done, which is why the Runner carries
// out those two itself, a turn at a time.
std::string Driver::Execute(const Command& c) {
    switch (c.op) {
    case Op::Depth:
        return Depth(c.depth);
    case Op::Click:
        // A click without a point passes null, which makes MapPoint take the centre.
        return Click(c.window, c.id, c.hasPoint ? &c.pt : nullptr, c.button);
    case Op::Press:
        return Press(c.window, c.id, c.pt, c.button);
    case Op::Move:
        return Move(c.window, c.id, c.pt);
    case Op::Release:
        return Release(c.window, c.id, c.pt, c.button);
    case Op::Drag:
        return Drag(c.window, c.id, c.pt, c.pt2, c.steps);
    case Op::Key:
        return Key(c.key);
    case Op::Type:
        return Type(c.text);
    case Op::Wait:
        return Wait();
    case Op::Dump:
        return Dump(c.window);
    case Op::Shot:
        return Shot(c.window, c.id, c.text);
    case Op::ClipboardSet:
        return ClipboardSet(c.text);
    case Op::ClipboardGet:
        return ClipboardGet();
    case Op::ScreenMove:
        return ScreenMove(c.pt);
    case Op::ScreenClick:
        return ScreenClick(c.pt, c.button);
    case Op::Quit:
        return Quit();
    }
    // Reached only by a value outside the cases above.
    return "unknown command";
}

} // namespace platform::script
