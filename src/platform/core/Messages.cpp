// The message queue of the user-interface thread: sending, posting,
// retrieving, dispatching, timers, the message pump, modal loops and message
// boxes.
#include "platform/base/FailureInjection.h"
#include "platform/base/Workers.h"
#include "platform/core/CoreState.h"
#include "platform/core/Pump.h"
#include "platform/display/Display.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

using namespace platform::core::detail;
namespace display = platform::display;

namespace {

constexpr UINT kTimerMinimumMs = 10;
constexpr UINT kTimerMaximumMs = 0x7FFFFFFF;

bool IsDue(DWORD now, DWORD due) {
    return std::int32_t(now - due) >= 0; // the clock wraps after 49 days
}

// Milliseconds until the first timer the filter takes comes due (0 when one
// is), or -1 when none will on its own: no such timer, or the clock is frozen
// (AdvanceClock wakes the queue instead). Caller holds the mutex.
int MsUntilNextTimer(HWND filter, bool takesTimers) {
    if (!takesTimers || Core().clock.frozen)
        return -1;
    DWORD now = Now();
    long long best = LLONG_MAX;
    for (const Timer& t : Core().timers.list)
        if (!filter || t.hwnd == filter)
            best = std::min<long long>(best, IsDue(now, t.due) ? 0 : (long long)DWORD(t.due - now));
    return best == LLONG_MAX ? -1 : int(std::min<long long>(best, INT_MAX));
}

// A due timer for the filter, as WM_TIMER; with remove, its next WM_TIMER
// comes elapse after now. Caller holds the mutex.
bool TakeTimer(MSG* out, HWND filter, bool remove) {
    DWORD now = Now();
    for (Timer& t : Core().timers.list) {
        if ((filter && t.hwnd != filter) || !IsDue(now, t.due))
            continue;
        *out = MSG{};
        out->hwnd = t.hwnd;
        out->message = WM_TIMER;
        out->wParam = t.id;
        out->lParam = reinterpret_cast<LPARAM>(t.proc);
        out->time = now;
        out->pt = Core().input.cursorPos;
        if (remove)
            t.due = now + t.elapse;
        return true;
    }
    return false;
}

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
        if (it->hwnd && !LiveWindow(it->hwnd)) {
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
    WindowRec* w = LiveWindow(hwnd);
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
// the way), WM_QUIT, WM_PAINT, then WM_TIMER.
bool Retrieve(MSG* out, HWND filter, UINT min, UINT max, bool remove, bool includeQuit) {
    for (;;) {
        {
            auto lock = Locked();
            if (TakeFrom(Core().queue.posted, out, filter, min, max, remove) ||
                TakeFrom(Core().queue.ready, out, filter, min, max, remove))
                return true;
            bool wantsInput = RangeTouches(WM_KEYDOWN, WM_SYSCHAR, min, max) ||
                              RangeTouches(WM_MOUSEMOVE, WM_RBUTTONDBLCLK, min, max);
            if (Core().queue.raw.empty() || !wantsInput) {
                if (includeQuit && Core().queue.quitPending) {
                    *out = MSG{};
                    out->message = WM_QUIT;
                    out->wParam = WPARAM(Core().queue.quitCode);
                    out->time = Now();
                    out->pt = Core().input.cursorPos;
                    if (remove)
                        Core().queue.quitPending = false;
                    return true;
                }
                if (InRange(WM_PAINT, min, max)) {
                    for (HWND t : Core().table.topLevels) {
                        if (HWND p = FindPaint(t, filter)) {
                            *out = MSG{};
                            out->hwnd = p;
                            out->message = WM_PAINT;
                            out->time = Now();
                            out->pt = Core().input.cursorPos;
                            return true;
                        }
                    }
                }
                return InRange(WM_TIMER, min, max) && TakeTimer(out, filter, remove);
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
        WindowRec* w = LiveWindow(hwnd);
        if (!w || !OnUiThread())
            return 0;
        proc = w->proc;
    }
    return proc(hwnd, msg, wParam, lParam);
}

namespace {
platform::InjectedFailures g_failingPosts;
} // namespace

void platform::FailNextPosts(int count) {
    g_failingPosts.Arm(count);
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (g_failingPosts.Take())
        return FALSE;
    {
        auto lock = Locked();
        if (Core().queue.shutDown)
            return FALSE;
        if (hwnd) {
            // A window being destroyed takes no more messages: the sender keeps
            // (and frees) whatever the message would have carried.
            if (!UsableWindow(hwnd))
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
        m.pt = Core().input.cursorPos;
        Core().queue.posted.push_back(m);
    }
    WakeBackend();
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    {
        auto lock = Locked();
        Core().queue.quitPending = true;
        Core().queue.quitCode = exitCode;
    }
    WakeBackend();
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    {
        auto lock = Locked();
        if (!msg || !OnUiThread() || (hwnd && !LiveWindow(hwnd)))
            return -1;
    }
    for (;;) {
        if (Retrieve(msg, hwnd, filterMin, filterMax, true, true))
            return msg->message == WM_QUIT ? 0 : 1;
        if (hwnd && !IsWindow(hwnd))
            return -1;
        int wait;
        {
            auto lock = Locked();
            wait = MsUntilNextTimer(hwnd, InRange(WM_TIMER, filterMin, filterMax));
        }
        // Posts, input, AdvanceClock and the backend's own events end the
        // wait early; otherwise it lasts until the next timer is due.
        display::ActiveBackend().WaitForEvents(wait);
    }
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlag) {
    {
        auto lock = Locked();
        if (!msg || !OnUiThread() || (hwnd && !LiveWindow(hwnd)))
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
    if (m == WM_KEYUP || m == WM_SYSKEYUP || (DWORD(msg->lParam) & kKeyNoCharBit))
        return TRUE;
    auto lock = Locked();
    unsigned ch = CharForKey(UINT(msg->wParam), (Core().input.keys[VK_SHIFT] & 0x80) != 0,
                             (Core().input.keys[VK_CONTROL] & 0x80) != 0);
    if (ch && LiveWindow(msg->hwnd)) {
        MSG c = *msg;
        c.message = m == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
        c.wParam = ch;
        Core().queue.posted.push_front(c);
    }
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only the procedure of a live timer is called: a WM_TIMER posted
        // with any other lParam must not become a call to an arbitrary
        // address.
        TIMERPROC proc = nullptr;
        DWORD time;
        {
            auto lock = Locked();
            for (const Timer& t : Core().timers.list)
                if (t.hwnd == msg->hwnd && t.id == msg->wParam &&
                    reinterpret_cast<LPARAM>(t.proc) == msg->lParam)
                    proc = t.proc;
            time = Now();
            if (!OnUiThread())
                return 0;
        }
        if (proc)
            proc(msg->hwnd, WM_TIMER, UINT_PTR(msg->wParam), time);
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// --- Timers ----------------------------------------------------------------------

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    auto lock = Locked();
    if (!OnUiThread() || (hwnd && !UsableWindow(hwnd)))
        return 0;
    elapseMs = std::clamp(elapseMs, kTimerMinimumMs, kTimerMaximumMs);
    auto& list = Core().timers.list;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (!hwnd && it == list.end()) {
        // A new thread timer gets an id no other thread timer has.
        auto taken = [&](UINT_PTR candidate) {
            return std::any_of(list.begin(), list.end(),
                               [&](const Timer& t) { return !t.hwnd && t.id == candidate; });
        };
        UINT_PTR& next = Core().timers.nextThreadId;
        while (next == 0 || taken(next))
            ++next;
        id = next++;
    }
    if (it == list.end())
        it = list.insert(list.end(), Timer{hwnd, id, 0, nullptr, 0});
    it->elapse = elapseMs;
    it->proc = proc;
    it->due = Now() + elapseMs;
    return hwnd && id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    auto lock = Locked();
    auto& list = Core().timers.list;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == list.end())
        return FALSE;
    list.erase(it);
    return TRUE;
}

// --- Message boxes handed over by workers ------------------------------------------

namespace {

platform::MessageBoxHandler& BoxHandler() {
    static platform::MessageBoxHandler handler;
    return handler;
}
// Whether a handler is installed, for workers (the handler itself belongs to
// the user-interface thread).
std::atomic<bool> g_boxHandlerInstalled{false};

// A worker's message box, shown by the user-interface thread's pump.
struct BoxRequest {
    enum class State { Pending, Taken, Done };
    HWND owner = nullptr;
    std::string text, caption;
    UINT type = 0;
    State state = State::Pending;
    int result = 0;
};

// Never destroyed: a worker may still wait here while the process exits.
struct BoxHandover {
    std::mutex mu;
    std::condition_variable cv;
    std::deque<std::shared_ptr<BoxRequest>> pending;
    int pumps = 0; // message pumps running on the user-interface thread
};
BoxHandover& Handover() {
    static BoxHandover* const handover = new BoxHandover;
    return *handover;
}

// How long a request may wait untaken: a user-interface thread that has not
// come back to its pump by then is taken to be stuck.
constexpr auto kUntakenGiveUp = std::chrono::seconds(5);

void WakeBoxWaiters() {
    { std::lock_guard<std::mutex> lock(Handover().mu); }
    Handover().cv.notify_all();
}

// Whether the user-interface thread will come round to a request: it runs a
// pump and is not blocked. Caller holds Handover().mu.
bool UiServes(std::thread::id ui) {
    return Handover().pumps > 0 && !platform::IsThreadBlocked(ui);
}

// Hands a worker's box to the user-interface thread and waits for the
// answer. False when that thread cannot show it (no pump, blocked, stuck):
// the caller falls back to the backend.
bool HandOverBox(HWND owner, const char* text, const char* caption, UINT type, int* result) {
    std::thread::id ui;
    {
        auto lock = Locked();
        if (!Core().table.hasUiThread || Core().queue.shutDown)
            return false;
        ui = Core().table.uiThread;
    }
    static const bool listening = [] {
        platform::SetBlockedListener(WakeBoxWaiters);
        return true;
    }();
    (void)listening;
    BoxHandover& h = Handover();
    auto request = std::make_shared<BoxRequest>();
    request->owner = owner;
    request->text = text;
    request->caption = caption;
    request->type = type;
    {
        std::lock_guard<std::mutex> lock(h.mu);
        if (!UiServes(ui))
            return false;
        h.pending.push_back(request);
    }
    WakeBackend();
    auto giveUp = std::chrono::steady_clock::now() + kUntakenGiveUp;
    std::unique_lock<std::mutex> lock(h.mu);
    for (;;) {
        switch (request->state) {
        case BoxRequest::State::Done:
            *result = request->result;
            return true;
        case BoxRequest::State::Pending:
            if (!UiServes(ui) || std::chrono::steady_clock::now() >= giveUp) {
                h.pending.erase(std::find(h.pending.begin(), h.pending.end(), request));
                return false;
            }
            break;
        case BoxRequest::State::Taken:
            // The box is on the screen, but the thread showing it has blocked
            // (waiting for this worker, say): no answer will come.
            if (platform::IsThreadBlocked(ui)) {
                *result = 0;
                return true;
            }
            break;
        }
        // Blocking, pumps ending and answers notify; the timeout is a backstop.
        h.cv.wait_for(lock, std::chrono::milliseconds(50));
    }
}

// The status a worker asked the user-interface thread to exit with, or -1.
std::atomic<int> g_exitRequest{-1};

// Shows the oldest handed-over box, if any (user-interface thread, inside a
// pump). True when one was shown.
bool ServeHandedOverBox() {
    BoxHandover& h = Handover();
    std::shared_ptr<BoxRequest> request;
    {
        std::lock_guard<std::mutex> lock(h.mu);
        if (h.pending.empty())
            return false;
        request = h.pending.front();
        h.pending.pop_front();
        request->state = BoxRequest::State::Taken;
    }
    int result = 0;
    if (!request->owner || IsWindow(request->owner)) {
        platform::MessageBoxHandler handler = BoxHandler();
        result = handler ? handler(request->owner, request->text.c_str(), request->caption.c_str(),
                                   request->type)
                         : display::ActiveBackend().ShowMessageBox(request->owner, request->text,
                                                                   request->caption, request->type);
    }
    {
        std::lock_guard<std::mutex> lock(h.mu);
        request->state = BoxRequest::State::Done;
        request->result = result;
    }
    h.cv.notify_all();
    return true;
}

// Counts the pumps running, so that workers know whether one will serve them.
class PumpCount {
public:
    PumpCount() {
        std::lock_guard<std::mutex> lock(Handover().mu);
        ++Handover().pumps;
    }
    ~PumpCount() {
        {
            std::lock_guard<std::mutex> lock(Handover().mu);
            --Handover().pumps;
        }
        Handover().cv.notify_all();
    }
};

} // namespace

void platform::ExitOnUiThread(int status) {
    std::thread::id ui;
    bool hasUi;
    {
        auto lock = Locked();
        hasUi = Core().table.hasUiThread && !Core().queue.shutDown;
        ui = Core().table.uiThread;
    }
    if (hasUi && std::this_thread::get_id() != ui) {
        BoxHandover& h = Handover();
        std::unique_lock<std::mutex> lock(h.mu);
        if (UiServes(ui)) {
            int none = -1;
            g_exitRequest.compare_exchange_strong(none, status, std::memory_order_acq_rel);
            lock.unlock();
            WakeBackend();
            lock.lock();
            // The process normally ends while this waits; should the thread
            // stop serving its pump first, this one ends it instead.
            while (UiServes(ui))
                h.cv.wait_for(lock, std::chrono::milliseconds(50));
        }
    }
    std::exit(status);
}

// --- The message pump --------------------------------------------------------------

namespace {

enum class PumpEnd { Quit, Stopped, Idle, Timeout };

struct PumpPlan {
    // Checked before each message: true ends the loop (a modal loop ended).
    std::function<bool()> stop;
    // The test pump: leaves WM_QUIT queued, returns once idle (waiting for
    // workers, not for outside events), and gives up at the deadline.
    bool untilIdle = false;
    std::chrono::steady_clock::time_point deadline;
};

// The one loop. *quitCode receives WM_QUIT's exit code.
PumpEnd Pump(const PumpPlan& plan, int* quitCode) {
    using Clock = std::chrono::steady_clock;
    PumpCount counted;
    long idleCount = 0;
    bool idleWanted = true;
    for (;;) {
        if (plan.stop && plan.stop())
            return PumpEnd::Stopped;
        if (plan.untilIdle && Clock::now() >= plan.deadline)
            return PumpEnd::Timeout;
        if (const int status = g_exitRequest.load(std::memory_order_acquire); status >= 0)
            std::exit(status);
        if (ServeHandedOverBox()) {
            idleCount = 0;
            idleWanted = true;
            continue;
        }
        MSG m;
        if (Retrieve(&m, nullptr, 0, 0, true, !plan.untilIdle)) {
            if (m.message == WM_QUIT) {
                *quitCode = int(m.wParam);
                return PumpEnd::Quit;
            }
            platform::PreTranslateHook pre;
            {
                auto lock = Locked();
                pre = Core().preTranslate;
            }
            if (!pre || !pre(m)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
            idleCount = 0;
            idleWanted = true;
            continue;
        }
        if (idleWanted) {
            platform::IdleHook idle;
            {
                auto lock = Locked();
                idle = Core().idle;
            }
            idleWanted = idle && idle(idleCount++);
            continue; // idle work may have queued messages
        }
        if (!plan.untilIdle) {
            int wait;
            {
                auto lock = Locked();
                wait = MsUntilNextTimer(nullptr, true);
            }
            display::ActiveBackend().WaitForEvents(wait);
            idleWanted = true;
            continue;
        }
        if (platform::RunningWorkerCount() == 0) {
            // A worker that just ended may have posted before it stopped
            // counting; anything queued now is handled on the next round.
            if (!Retrieve(&m, nullptr, 0, 0, false, false))
                return PumpEnd::Idle;
            continue;
        }
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(plan.deadline - Clock::now())
                .count();
        if (left <= 0)
            return PumpEnd::Timeout;
        // Workers post (which wakes nothing here) and end; look again soon.
        platform::WaitForWorkersWhilePumping(int(std::min<long long>(left, 5)));
        idleWanted = true;
    }
}

} // namespace

// --- Modal loops ------------------------------------------------------------------

int RunModalLoop(HWND hwnd) {
    ModalFrame frame;
    frame.hwnd = hwnd;
    {
        auto lock = Locked();
        WindowRec* w = UsableWindow(hwnd);
        if (!w || !OnUiThread())
            return -1;
        if (w->endPending) {
            w->endPending = false;
            return w->endResult;
        }
        Core().modal.frames.push_back(&frame);
    }
    PumpPlan plan;
    plan.stop = [&frame, hwnd] {
        auto lock = Locked();
        return frame.ended || !LiveWindow(hwnd);
    };
    int quitCode = 0;
    if (Pump(plan, &quitCode) == PumpEnd::Quit)
        PostQuitMessage(quitCode); // ends this loop; the outer loop sees the quit too
    auto lock = Locked();
    auto& stack = Core().modal.frames;
    stack.erase(std::remove(stack.begin(), stack.end(), &frame), stack.end());
    return frame.hasResult ? frame.result : -1;
}

BOOL EndModalLoop(HWND hwnd, int result) {
    auto lock = Locked();
    WindowRec* w = LiveWindow(hwnd);
    if (!w)
        return FALSE;
    auto& stack = Core().modal.frames;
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

platform::MessageBoxHandler platform::SetMessageBoxHandler(MessageBoxHandler handler) {
    std::swap(BoxHandler(), handler);
    g_boxHandlerInstalled = static_cast<bool>(BoxHandler());
    return handler;
}

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    if (owner && !IsWindow(owner))
        return 0;
    text = text ? text : "";
    caption = caption ? caption : "Error";
    if (OnUiThread() && BoxHandler()) {
        platform::MessageBoxHandler handler = BoxHandler(); // survives a handler change inside
        return handler(owner, text, caption, type);
    }
    // A worker's box: shown by the user-interface thread when its pump can,
    // else by the backend, which records it off-screen.
    int result = 0;
    if (!OnUiThread() && g_boxHandlerInstalled && HandOverBox(owner, text, caption, type, &result))
        return result;
    return display::ActiveBackend().ShowMessageBox(owner, text, caption, type);
}

// --- Test support ------------------------------------------------------------------------

namespace platform {

bool PumpUntilIdle(int timeoutMs) {
    {
        auto lock = Locked();
        if (!OnUiThread())
            return false;
    }
    PumpPlan plan;
    plan.untilIdle = true;
    plan.deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    int quitCode = 0;
    return Pump(plan, &quitCode) == PumpEnd::Idle;
}

int RunMessageLoop() {
    {
        auto lock = Locked();
        if (!OnUiThread())
            return -1;
    }
    int quitCode = 0;
    Pump(PumpPlan{}, &quitCode);
    return quitCode;
}

PreTranslateHook SetPreTranslateHook(PreTranslateHook hook) {
    auto lock = Locked();
    return std::exchange(Core().preTranslate, std::move(hook));
}

IdleHook SetIdleHook(IdleHook hook) {
    auto lock = Locked();
    return std::exchange(Core().idle, std::move(hook));
}

} // namespace platform
