// The message queue of the user-interface thread: sending, posting,
// retrieving, dispatching, modal loops and message boxes.
#include "platform/core/CoreState.h"
#include "platform/display/Display.h"
#include "platform/framework/Thread.h"

#include <algorithm>
#include <chrono>

using namespace platform::core::detail;
namespace display = platform::display;

namespace {

// How long GetMessage waits in the backend before looking again; a post or
// input wakes it sooner.
constexpr int kWaitSliceMs = 250;

bool InRange(UINT msg, UINT min, UINT max) {
    return (min == 0 && max == 0) || (msg >= min && msg <= max);
}

bool RangeTouches(UINT lo, UINT hi, UINT min, UINT max) {
    return (min == 0 && max == 0) || (min <= hi && max >= lo);
}

bool Matches(const MSG& m, HWND filter, UINT min, UINT max) {
    return (!filter || m.hwnd == filter) && InRange(m.message, min, max);
}

// Looks for a match in q, dropping messages whose window is gone.
bool TakeFrom(std::deque<MSG>& q, MSG* out, HWND filter, UINT min, UINT max, bool remove) {
    for (auto it = q.begin(); it != q.end();) {
        if (it->hwnd && !Find(it->hwnd)) {
            it = q.erase(it);
            continue;
        }
        if (Matches(*it, filter, min, max)) {
            *out = *it;
            if (remove)
                q.erase(it);
            return true;
        }
        ++it;
    }
    return false;
}

// The first visible window needing paint, parents before children and lower
// siblings before the ones above them (the order they cover each other in).
HWND FindPaint(HWND hwnd, HWND filter) {
    WindowRec* w = Find(hwnd);
    if (!w || !(w->style & WS_VISIBLE))
        return nullptr;
    if (w->dirty && (!filter || filter == hwnd))
        return hwnd;
    for (HWND c : w->children)
        if (HWND p = FindPaint(c, filter))
            return p;
    return nullptr;
}

// The retrieval order: posted messages, routed input, raw input (routed on
// the way), WM_QUIT, then WM_PAINT.
bool Retrieve(MSG* out, HWND filter, UINT min, UINT max, bool remove, bool includeQuit) {
    for (;;) {
        {
            auto lock = Locked();
            if (TakeFrom(S().posted, out, filter, min, max, remove) ||
                TakeFrom(S().ready, out, filter, min, max, remove))
                return true;
            bool wantsInput = RangeTouches(WM_KEYDOWN, WM_SYSCHAR, min, max) ||
                              RangeTouches(WM_MOUSEMOVE, WM_RBUTTONDBLCLK, min, max);
            if (S().raw.empty() || !wantsInput) {
                if (includeQuit && S().quitPending) {
                    *out = MSG{};
                    out->message = WM_QUIT;
                    out->wParam = WPARAM(S().quitCode);
                    out->time = Now();
                    out->pt = S().cursorPos;
                    if (remove)
                        S().quitPending = false;
                    return true;
                }
                if (InRange(WM_PAINT, min, max)) {
                    for (HWND t : S().topLevels) {
                        if (HWND p = FindPaint(t, filter)) {
                            *out = MSG{};
                            out->hwnd = p;
                            out->message = WM_PAINT;
                            out->time = Now();
                            out->pt = S().cursorPos;
                            return true;
                        }
                    }
                }
                return false;
            }
        }
        RouteNextInput();
    }
}

// The character a key makes, or 0.
unsigned CharForKey(UINT vk, bool shift, bool control) {
    if (vk >= 'A' && vk <= 'Z') {
        if (control)
            return vk - 'A' + 1;
        return shift ? vk : vk - 'A' + 'a';
    }
    if (vk >= '0' && vk <= '9')
        return vk;
    switch (vk) {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return '\r';
    case VK_BACK:
        return '\b';
    case VK_TAB:
        return '\t';
    case VK_ESCAPE:
        return 0x1B;
    default:
        return 0;
    }
}

} // namespace

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc;
    {
        auto lock = Locked();
        WindowRec* w = Find(hwnd);
        if (!w || !OnUiThread())
            return 0;
        proc = w->proc;
    }
    return proc(hwnd, msg, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    {
        auto lock = Locked();
        if (S().shutDown)
            return FALSE;
        if (hwnd) {
            // A window being destroyed takes no more messages: the sender keeps
            // (and frees) whatever the message would have carried.
            if (!FindUsable(hwnd))
                return FALSE;
        } else if (!OnUiThread()) {
            return FALSE; // a thread message, and only the UI thread has a queue
        }
        MSG m;
        m.hwnd = hwnd;
        m.message = msg;
        m.wParam = wParam;
        m.lParam = lParam;
        m.time = Now();
        m.pt = S().cursorPos;
        S().posted.push_back(m);
    }
    WakeBackend();
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    {
        auto lock = Locked();
        S().quitPending = true;
        S().quitCode = exitCode;
    }
    WakeBackend();
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    {
        auto lock = Locked();
        if (!msg || !OnUiThread() || (hwnd && !Find(hwnd)))
            return -1;
    }
    for (;;) {
        if (Retrieve(msg, hwnd, filterMin, filterMax, true, true))
            return msg->message == WM_QUIT ? 0 : 1;
        if (hwnd && !IsWindow(hwnd))
            return -1;
        display::ActiveBackend().WaitForEvents(kWaitSliceMs);
    }
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlag) {
    {
        auto lock = Locked();
        if (!msg || !OnUiThread() || (hwnd && !Find(hwnd)))
            return FALSE;
    }
    bool remove = (removeFlag & PM_REMOVE) != 0;
    if (Retrieve(msg, hwnd, filterMin, filterMax, remove, true))
        return TRUE;
    // Let the backend deliver whatever events have arrived, without waiting.
    if (display::ActiveBackend().WaitForEvents(0))
        return Retrieve(msg, hwnd, filterMin, filterMax, remove, true) ? TRUE : FALSE;
    return FALSE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg)
        return FALSE;
    UINT m = msg->message;
    if (m != WM_KEYDOWN && m != WM_KEYUP && m != WM_SYSKEYDOWN && m != WM_SYSKEYUP)
        return FALSE;
    if (m == WM_KEYUP || m == WM_SYSKEYUP)
        return TRUE;
    auto lock = Locked();
    unsigned ch = CharForKey(UINT(msg->wParam), (S().keys[VK_SHIFT] & 0x80) != 0,
                             (S().keys[VK_CONTROL] & 0x80) != 0);
    if (ch && Find(msg->hwnd)) {
        MSG c = *msg;
        c.message = m == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
        c.wParam = ch;
        S().posted.push_front(c);
    }
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg || !msg->hwnd)
        return 0;
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// --- Modal loops ------------------------------------------------------------------

int RunModalLoop(HWND hwnd) {
    ModalFrame frame;
    frame.hwnd = hwnd;
    {
        auto lock = Locked();
        WindowRec* w = FindUsable(hwnd);
        if (!w || !OnUiThread())
            return -1;
        if (w->endPending) {
            w->endPending = false;
            return w->endResult;
        }
        S().modal.push_back(&frame);
    }
    for (;;) {
        {
            auto lock = Locked();
            if (frame.ended || !Find(hwnd))
                break;
        }
        MSG m;
        BOOL r = GetMessage(&m, nullptr, 0, 0);
        if (r == 0) {
            // Ends this loop; the outer loop sees the quit too.
            PostQuitMessage(int(m.wParam));
            break;
        }
        if (r == -1)
            break;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    auto lock = Locked();
    auto& stack = S().modal;
    stack.erase(std::remove(stack.begin(), stack.end(), &frame), stack.end());
    return frame.hasResult ? frame.result : -1;
}

BOOL EndModalLoop(HWND hwnd, int result) {
    auto lock = Locked();
    WindowRec* w = Find(hwnd);
    if (!w)
        return FALSE;
    auto& stack = S().modal;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if ((*it)->hwnd == hwnd && !(*it)->ended) {
            (*it)->ended = true;
            (*it)->hasResult = true;
            (*it)->result = result;
            return TRUE;
        }
    }
    w->endPending = true;
    w->endResult = result;
    return TRUE;
}

// --- Message boxes -------------------------------------------------------------------

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    if (owner && !IsWindow(owner))
        return 0;
    return display::ActiveBackend().ShowMessageBox(owner, text ? text : "",
                                                   caption ? caption : "Error", type);
}

// --- Test support ------------------------------------------------------------------------

namespace platform {

bool PumpUntilIdle(int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    MSG m;
    for (;;) {
        // WM_QUIT stays queued for the application's own loop.
        while (Retrieve(&m, nullptr, 0, 0, true, false)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
            if (Clock::now() >= deadline)
                return false;
        }
        if (RunningWorkerCount() == 0) {
            // A worker that just ended may have posted before it stopped
            // counting; anything queued now is handled on the next round.
            if (!Retrieve(&m, nullptr, 0, 0, false, false))
                return true;
            continue;
        }
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        WaitForWorkers(int(std::min<long long>(left, 5)));
    }
}

} // namespace platform
