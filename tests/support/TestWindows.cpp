/*
 * Every message to a window that uses RecordingProc goes into one shared log, and the query
 * functions filter that log by window and message. The reply comes from a table keyed by the same
 * pair, with DefWindowProc as the fallback. Log entries outlive their window, while its replies go
 * with WM_NCDESTROY. Log and table are unlocked statics. The fixture resets the platform before it
 * clears the log, because destroying recording windows logs messages too.
 */
#include "support/TestWindows.h"

#include "platform/core/Internal.h"
#include "platform/core/Pump.h"

#include <algorithm>
#include <map>

namespace testsupport {

namespace {

std::vector<Received>& MutableLog() {
    static std::vector<Received> log;
    return log;
}

// An entry with fixed false and an empty handler counts as no entry: DefWindowProc answers.
struct Reply {
    bool fixed = false;
    LRESULT result = 0;
    Handler handler;
};

std::map<std::pair<HWND, UINT>, Reply>& Replies() {
    static std::map<std::pair<HWND, UINT>, Reply> replies;
    return replies;
}

} // namespace

const std::vector<Received>& Log() {
    return MutableLog();
}

void ClearLog() {
    MutableLog().clear();
}

// An empty list means no filter here, whereas in Sequence it matches nothing.
std::vector<UINT> MessagesOf(HWND hwnd, std::initializer_list<UINT> only) {
    std::vector<UINT> out;
    for (const Received& r : Log())
        if (r.hwnd == hwnd &&
            (only.size() == 0 || std::find(only.begin(), only.end(), r.msg) != only.end()))
            out.push_back(r.msg);
    return out;
}

std::vector<std::pair<HWND, UINT>> Sequence(std::initializer_list<UINT> only) {
    std::vector<std::pair<HWND, UINT>> out;
    for (const Received& r : Log())
        if (std::find(only.begin(), only.end(), r.msg) != only.end())
            out.emplace_back(r.hwnd, r.msg);
    return out;
}

int CountOf(HWND hwnd, UINT msg) {
    return int(std::count_if(Log().begin(), Log().end(),
                             [&](const Received& r) { return r.hwnd == hwnd && r.msg == msg; }));
}

// The pointer goes into the log's vector, so the next recorded message or ClearLog may leave it
// dangling.
const Received* LastOf(HWND hwnd, UINT msg) {
    for (auto it = Log().rbegin(); it != Log().rend(); ++it)
        if (it->hwnd == hwnd && it->msg == msg)
            return &*it;
    return nullptr;
}

void Answer(HWND hwnd, UINT msg, LRESULT result) {
    Reply& r = Replies()[{hwnd, msg}];
    r.fixed = true;
    r.result = result;
    r.handler = nullptr;
}

void Handle(HWND hwnd, UINT msg, Handler handler) {
    Reply& r = Replies()[{hwnd, msg}];
    // RecordingProc tests fixed first, so an earlier Answer would otherwise hide the handler.
    r.fixed = false;
    r.handler = std::move(handler);
}

LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Logged before answering, so messages that a handler sends to recording windows come later in
    // the log.
    MutableLog().push_back(Received{hwnd, msg, wParam, lParam});
    LRESULT result;
    auto it = Replies().find({hwnd, msg});
    if (it != Replies().end() && it->second.fixed) {
        result = it->second.result;
    } else if (it != Replies().end() && it->second.handler) {
        Handler h = it->second.handler; // the handler may replace itself
        result = h(hwnd, msg, wParam, lParam);
    } else {
        result = DefWindowProc(hwnd, msg, wParam, lParam);
    }
    // Done after the reply, so an answer for WM_NCDESTROY itself still works. A later window given
    // the same handle value starts without old replies.
    if (msg == WM_NCDESTROY) {
        auto& replies = Replies();
        for (auto r = replies.begin(); r != replies.end();)
            r = r->first.first == hwnd ? replies.erase(r) : std::next(r);
    }
    return result;
}

const char* RecordingClass() {
    // The static string keeps the returned pointer valid after the call.
    static const std::string name =
        MakeRecordingClass(CS_DBLCLKS, nullptr, LoadCursor(nullptr, IDC_ARROW));
    return name.c_str();
}

std::string MakeRecordingClass(UINT style, HBRUSH background, HCURSOR cursor) {
    static int counter = 0;
    std::string name = "TintaraRecording" + std::to_string(++counter);
    WNDCLASS wc;
    wc.style = style;
    wc.lpfnWndProc = RecordingProc;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.lpszClassName = name.c_str();
    RegisterClass(&wc);
    return name;
}

HWND MakeTopLevel(RECT r, DWORD style, HWND owner, const char* cls) {
    // Width and height are differences: {10, 20, 50, 80} gives 40 by 60 at (10, 20).
    return CreateWindowEx(0, cls ? cls : RecordingClass(), "", style, r.left, r.top,
                          r.right - r.left, r.bottom - r.top, owner, 0, nullptr);
}

HWND MakeChild(HWND parent, int id, RECT r, DWORD style, const char* cls) {
    return CreateWindowEx(0, cls ? cls : RecordingClass(), "", style | WS_CHILD, r.left, r.top,
                          r.right - r.left, r.bottom - r.top, parent, id, nullptr);
}

void ResetPlatform() {
    // Hooks go first, so they don't run during the cleanup below.
    platform::SetPreTranslateHook({});
    platform::SetIdleHook({});
    for (;;) {
        // Listed afresh on each pass, since destroying one window can take others, such as those
        // it owns, with it.
        auto tops = platform::core::TopLevelWindows();
        if (tops.empty())
            break;
        DestroyWindow(tops.back());
    }
    ReleaseCapture();
    platform::InjectMouseButton(POINT{-30000, -30000}, platform::MouseButton::Left, false);
    platform::InjectMouseButton(POINT{-30000, -30000}, platform::MouseButton::Right, false);
    for (UINT vk : {VK_SHIFT, VK_CONTROL, VK_MENU})
        platform::InjectKey(vk, false);
    MSG m;
    // Messages are removed without being dispatched. This follows the destruction and the
    // releases, so anything they queued goes too.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    // Far enough on that no press of the next test pairs with one of this one.
    platform::FreezeClock(false);
    platform::AdvanceClock(10 * GetDoubleClickTime());
}

void WindowTest::SetUp() {
    ResetPlatform();
    ClearLog();
}

void WindowTest::TearDown() {
    ResetPlatform();
    ClearLog();
}

} // namespace testsupport
