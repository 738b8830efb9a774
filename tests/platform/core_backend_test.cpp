// What the window side tells a backend: capture changes, window icons,
// top-level changes, activations; and message boxes from any thread.
#include "platform/core/Input.h"
#include "platform/core/Window.h"
#include "platform/display/Display.h"
#include "support/TestWindows.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace testsupport;
namespace display = platform::display;

namespace {

// Records what it is told; waits like the off-screen backend.
class RecordingBackend final : public display::Backend {
public:
    std::vector<HWND> captures;
    std::vector<std::pair<HICON, HICON>> icons;
    std::vector<std::thread::id> boxThreads;
    std::vector<HWND> activated;
    // Answers the activations it is told of as a window manager granting
    // the request does, by activating the window itself (as input), this
    // many times.
    int grants = 0;

    void CaptureChanged(HWND capture) override { captures.push_back(capture); }
    void TopLevelActivated(HWND hwnd) override {
        activated.push_back(hwnd);
        if (grants > 0) {
            --grants;
            platform::InjectActivation(hwnd);
        }
    }
    void IconChanged(HWND, HICON big, HICON small) override { icons.emplace_back(big, small); }
    int ShowMessageBox(HWND, const std::string&, const std::string&, UINT) override {
        std::lock_guard lock(mu_);
        boxThreads.push_back(std::this_thread::get_id());
        return IDOK;
    }
    bool WaitForEvents(int timeoutMs) override {
        std::unique_lock lock(mu_);
        auto woken = [this] { return pending_; };
        if (timeoutMs < 0)
            cv_.wait(lock, woken);
        else
            cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), woken);
        bool any = pending_;
        pending_ = false;
        return any;
    }
    void Wake() override {
        {
            std::lock_guard lock(mu_);
            pending_ = true;
        }
        cv_.notify_all();
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool pending_ = false;
};

class Backend : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        auto b = std::make_unique<RecordingBackend>();
        backend = b.get();
        display::InstallBackend(std::move(b));
    }
    void TearDown() override {
        WindowTest::TearDown();
        display::InstallBackend(nullptr); // back to the off-screen backend
    }
    RecordingBackend* backend = nullptr;
};

TEST_F(Backend, EveryCaptureChangeIsTold) {
    HWND top = MakeTopLevel({0, 0, 100, 100});
    HWND a = MakeChild(top, 1, {0, 0, 10, 10});
    HWND b = MakeChild(top, 2, {20, 0, 30, 10});
    SetCapture(a);
    SetCapture(a); // no change
    SetCapture(b);
    ReleaseCapture();
    ReleaseCapture(); // nothing held
    SetCapture(a);
    DestroyWindow(a);
    EXPECT_EQ(backend->captures, (std::vector<HWND>{a, b, nullptr, a, nullptr}));
}

TEST_F(Backend, IconsAreKeptPerWindowAndToldForTopLevelWindows) {
    HWND top = MakeTopLevel({0, 0, 100, 100});
    HWND child = MakeChild(top, 1, {0, 0, 10, 10});
    auto icon = [](std::uintptr_t v) { return reinterpret_cast<HICON>(v); };
    EXPECT_EQ(SendMessage(top, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_EQ(SendMessage(top, WM_SETICON, ICON_BIG, LPARAM(icon(0x10))), 0);
    EXPECT_EQ(SendMessage(top, WM_GETICON, ICON_SMALL, 0), LRESULT(icon(0x10)))
        << "the small icon falls back to the big one";
    EXPECT_EQ(SendMessage(top, WM_SETICON, ICON_SMALL, LPARAM(icon(0x20))), 0);
    EXPECT_EQ(SendMessage(top, WM_SETICON, ICON_BIG, LPARAM(icon(0x30))), LRESULT(icon(0x10)))
        << "returns the icon it replaces";
    EXPECT_EQ(SendMessage(top, WM_GETICON, ICON_BIG, 0), LRESULT(icon(0x30)));
    EXPECT_EQ(SendMessage(top, WM_GETICON, ICON_SMALL, 0), LRESULT(icon(0x20)));
    EXPECT_EQ(SendMessage(top, WM_SETICON, 7, LPARAM(icon(0x40))), 0) << "no such icon";
    SendMessage(child, WM_SETICON, ICON_BIG, LPARAM(icon(0x50)));
    EXPECT_EQ(SendMessage(child, WM_GETICON, ICON_BIG, 0), LRESULT(icon(0x50)));
    EXPECT_EQ(backend->icons,
              (std::vector<std::pair<HICON, HICON>>{
                  {icon(0x10), nullptr}, {icon(0x10), icon(0x20)}, {icon(0x30), icon(0x20)}}))
        << "told for the top-level window only";
}

// The backend is told of the activations the platform makes, so that the
// desktop shows them, but not of those the window manager made: it has
// shown them already, and asking for one again after the window manager
// moved on would start a chase between two windows.
TEST_F(Backend, ActivationsTheWindowManagerMadeAreNotToldBack) {
    const DWORD captioned = WS_POPUP | WS_VISIBLE | WS_CAPTION;
    struct Row {
        const char* name;
        std::vector<int> injected; // windows the window manager activates, in order
        int set;                   // then the platform activates this one (-1: none)
        int active;                // the active window at the end
        std::vector<int> told;
    };
    // 0 the owner, 1 an owned modeless window, 2 another window, 3 a modal
    // window of the owner (shown and the owner disabled only where used).
    const Row rows[] = {
        {"the platform activates", {}, 2, 2, {2}},
        {"the window manager activates", {2}, -1, 2, {}},
        {"a stale run of the window manager's activations", {1, 0, 2}, -1, 2, {}},
        {"the disabled owner hands on to its modal window", {2, 0}, -1, 3, {3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetPlatform();
        HWND owner = MakeTopLevel({0, 0, 300, 300}, captioned);
        HWND w[4] = {owner, MakeTopLevel({20, 20, 120, 120}, captioned, owner),
                     MakeTopLevel({400, 0, 500, 100}, captioned), nullptr};
        if (row.active == 3) {
            w[3] = MakeTopLevel({50, 50, 150, 150}, captioned, owner);
            EnableWindow(owner, FALSE);
        }
        SetActiveWindow(owner);
        platform::PumpUntilIdle();
        backend->activated.clear();
        for (int i : row.injected)
            platform::InjectActivation(w[i]);
        platform::PumpUntilIdle();
        if (row.set >= 0)
            SetActiveWindow(w[row.set]);
        EXPECT_EQ(GetActiveWindow(), w[row.active]);
        std::vector<HWND> told;
        for (int i : row.told)
            told.push_back(w[i]);
        EXPECT_EQ(backend->activated, told);
    }
}

// A window manager grants the activations asked of it. A run of activations
// it made that is already over by the time it is routed ends with the last
// window active, without asking for any again (which would start the run
// over, for ever).
TEST_F(Backend, AStaleRunOfActivationsSettlesWithAGrantingWindowManager) {
    const DWORD captioned = WS_POPUP | WS_VISIBLE | WS_CAPTION;
    HWND owner = MakeTopLevel({0, 0, 300, 300}, captioned);
    HWND owned = MakeTopLevel({20, 20, 120, 120}, captioned, owner);
    SetActiveWindow(owner);
    platform::PumpUntilIdle();
    backend->activated.clear();
    backend->grants = 100;
    platform::InjectActivation(owned);
    platform::InjectActivation(owner);
    platform::PumpUntilIdle();
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(backend->activated.size(), 0u) << "the two windows chase the activation";
}

TEST_F(Backend, MessageBoxesComeFromAnyThread) {
    HWND top = MakeTopLevel({0, 0, 100, 100});
    std::thread::id worker;
    std::thread t([&] {
        worker = std::this_thread::get_id();
        EXPECT_EQ(MessageBox(top, "text", "caption", MB_OK), IDOK);
    });
    t.join();
    EXPECT_EQ(MessageBox(nullptr, "text", nullptr, MB_OK), IDOK);
    EXPECT_EQ(backend->boxThreads,
              (std::vector<std::thread::id>{worker, std::this_thread::get_id()}));
}

} // namespace
