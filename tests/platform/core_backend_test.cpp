// What the window side tells a backend: capture changes, window icons,
// top-level changes; and message boxes from any thread.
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

    void CaptureChanged(HWND capture) override { captures.push_back(capture); }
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
