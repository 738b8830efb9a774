// The message pump and timers: the hooks every loop runs, sleeping until
// something wakes the queue, WM_TIMER on the message clock.
#include "platform/core/Input.h"
#include "platform/core/Pump.h"
#include "platform/core/Window.h"
#include "support/TestWindows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace testsupport;

namespace {

// Checks how hooks, posts and timers reach the message loops, with the message clock stopped so
// that a timer comes due only when a test moves it. The usual path is to empty the queue with
// PumpUntilIdle, set hooks or timers, advance the clock, pump again and compare what the hook or
// the window log received. One test lets the clock run, and others use a second thread to wake a
// sleeping GetMessage or to show that a call is refused there.
class Pump : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        platform::FreezeClock(true);
    }
};

constexpr UINT kEaten = WM_USER + 1, kPassed = WM_USER + 2;

// Removes and returns what PeekMessage yields, up to max messages.
std::vector<UINT> Drain(int max = 10) {
    std::vector<UINT> out;
    MSG m;
    while (int(out.size()) < max && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        out.push_back(m.message);
        // Timers rank below paints, so a paint left pending would be returned until max is reached
        // and hide any WM_TIMER.
        if (m.message == WM_PAINT)
            ValidateRect(m.hwnd, nullptr);
    }
    return out;
}

TEST_F(Pump, EveryLoopRunsThePreTranslateAndIdleHooks) {
    HWND w = MakeTopLevel({0, 0, 50, 50});
    platform::PumpUntilIdle();
    std::vector<UINT> seen;
    std::vector<long> idleCounts;
    // Sees a message before dispatch, so both numbers land in seen while the window's log gets
    // only the one that was let through.
    platform::SetPreTranslateHook([&](MSG& m) {
        seen.push_back(m.message);
        return m.message == kEaten; // handled: neither translated nor dispatched
    });
    platform::SetIdleHook([&](long count) {
        idleCounts.push_back(count);
        // A true result asks for another call with the next count. Counts 0 and 1 ask for more and
        // 2 does not, which gives three calls.
        return count < 2;
    });

    // The test pump.
    ClearLog();
    PostMessage(w, kEaten, 0, 0);
    PostMessage(w, kPassed, 0, 0);
    ASSERT_TRUE(platform::PumpUntilIdle());
    EXPECT_EQ(seen, (std::vector<UINT>{kEaten, kPassed}));
    EXPECT_EQ(MessagesOf(w, {kEaten, kPassed}), std::vector<UINT>{kPassed});
    EXPECT_EQ(idleCounts, (std::vector<long>{0, 1, 2})) << "until the hook wants no more";

    // A modal loop.
    seen.clear();
    // The loop can end with 9 only if kPassed was dispatched after the hook had let it through.
    Handle(w, kPassed, [](HWND h, UINT, WPARAM, LPARAM) -> LRESULT {
        EndModalLoop(h, 9);
        return 0;
    });
    PostMessage(w, kEaten, 0, 0);
    PostMessage(w, kPassed, 0, 0);
    EXPECT_EQ(RunModalLoop(w), 9);
    EXPECT_EQ(seen, (std::vector<UINT>{kEaten, kPassed}));

    // The application's loop, ended by its idle hook.
    seen.clear();
    idleCounts.clear();
    platform::SetIdleHook([&](long count) {
        idleCounts.push_back(count);
        // Quitting from the idle hook lets the loop handle kEaten first. The exit code 3 becomes
        // the loop's result, and the hook is not shown WM_QUIT.
        PostQuitMessage(3);
        return false;
    });
    PostMessage(w, kEaten, 0, 0);
    EXPECT_EQ(platform::RunMessageLoop(), 3);
    EXPECT_EQ(seen, std::vector<UINT>{kEaten});
    EXPECT_EQ(idleCounts, std::vector<long>{0});
}

TEST_F(Pump, GetMessageSleepsUntilAPostFromAnotherThreadWakesIt) {
    HWND w = MakeTopLevel({0, 0, 50, 50});
    platform::PumpUntilIdle();
    std::thread poster([w] {
        // The delay gives GetMessage time to fall asleep; the result is the same if the post
        // arrives first.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        PostMessage(w, kPassed, 4, 0);
    });
    MSG m;
    ASSERT_EQ(GetMessage(&m, nullptr, 0, 0), 1);
    EXPECT_EQ(m.message, kPassed);
    EXPECT_EQ(m.wParam, 4u);
    poster.join();

    // And until the message clock, moved from another thread, makes a timer due.
    SetTimer(w, 1, 500, nullptr);
    std::thread mover([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        platform::AdvanceClock(500);
    });
    ASSERT_EQ(GetMessage(&m, nullptr, 0, 0), 1);
    EXPECT_EQ(m.message, UINT(WM_TIMER));
    mover.join();
}

TEST_F(Pump, GetMessageWakesForATimerOnTheRunningClock) {
    // The fixture froze the clock, and without this GetMessage would wait for ever for the 20 ms
    // timer.
    platform::FreezeClock(false);
    HWND w = MakeTopLevel({0, 0, 50, 50});
    platform::PumpUntilIdle();
    ASSERT_EQ(SetTimer(w, 5, 20, nullptr), 5u);
    MSG m;
    ASSERT_EQ(GetMessage(&m, nullptr, 0, 0), 1);
    EXPECT_EQ(m.message, UINT(WM_TIMER));
    EXPECT_EQ(m.wParam, 5u);
    KillTimer(w, 5);
}

TEST_F(Pump, TimersComeOnTheMessageClockOneAtATime) {
    HWND w = MakeTopLevel({0, 0, 50, 50});
    platform::PumpUntilIdle();
    ASSERT_EQ(SetTimer(w, 7, 100, nullptr), 7u);
    ClearLog();
    platform::PumpUntilIdle();
    // One short of the elapse time; the single step below reaches exactly 100 and delivers the
    // timer.
    platform::AdvanceClock(99);
    platform::PumpUntilIdle();
    EXPECT_EQ(CountOf(w, WM_TIMER), 0);
    platform::AdvanceClock(1);
    platform::PumpUntilIdle();
    EXPECT_EQ(CountOf(w, WM_TIMER), 1);
    EXPECT_EQ(LastOf(w, WM_TIMER)->wParam, 7u);
    // Due three times over: one message, and the next one elapse later.
    platform::AdvanceClock(350);
    platform::PumpUntilIdle();
    EXPECT_EQ(CountOf(w, WM_TIMER), 2);
    // Counting from SetTimer, the late message was taken at 450, so the next is due at 550 and not
    // at 500. This step reaches 549, and the next one 550.
    platform::AdvanceClock(99);
    platform::PumpUntilIdle();
    EXPECT_EQ(CountOf(w, WM_TIMER), 2);
    platform::AdvanceClock(1);
    platform::PumpUntilIdle();
    EXPECT_EQ(CountOf(w, WM_TIMER), 3);

    // Setting it again starts it over.
    platform::AdvanceClock(60);
    ASSERT_EQ(SetTimer(w, 7, 100, nullptr), 7u);
    // The clock goes from 610 to 670. The old due time of 650 has passed, but setting the timer
    // again at 610 moved it to 710.
    platform::AdvanceClock(60);
    platform::PumpUntilIdle();
    EXPECT_EQ(CountOf(w, WM_TIMER), 3);

    // Below the minimum: 10 ms.
    ASSERT_EQ(SetTimer(w, 8, 0, nullptr), 8u);
    // This reaches 680, still before timer 7 is due at 710, so the one new message must be from
    // timer 8.
    platform::AdvanceClock(10);
    platform::PumpUntilIdle();
    EXPECT_EQ(CountOf(w, WM_TIMER), 4);
    EXPECT_EQ(LastOf(w, WM_TIMER)->wParam, 8u);
}

TEST_F(Pump, TimersComeAfterPostsInputAndPaint) {
    HWND w = MakeTopLevel({0, 0, 50, 50});
    SetFocus(w);
    platform::PumpUntilIdle();
    // The timer, paint, key and post are set up in the reverse of the expected order, so the
    // result shows priority and not arrival.
    SetTimer(w, 1, 10, nullptr);
    platform::AdvanceClock(10);
    InvalidateRect(w, nullptr, FALSE);
    platform::InjectKey('A', true);
    PostMessage(w, kPassed, 0, 0);
    EXPECT_EQ(Drain(), (std::vector<UINT>{kPassed, WM_KEYDOWN, UINT(WM_PAINT), UINT(WM_TIMER)}));
    platform::InjectKey('A', false);
    // The clock has not moved since the timer was taken, so only the key release is found.
    EXPECT_EQ(Drain(), std::vector<UINT>{WM_KEYUP}) << "one WM_TIMER per time it is due";
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, w, WM_TIMER, WM_TIMER, PM_REMOVE));
    platform::AdvanceClock(10);
    EXPECT_TRUE(PeekMessage(&m, w, WM_TIMER, WM_TIMER, PM_NOREMOVE)) << "the filter takes it";
    EXPECT_TRUE(PeekMessage(&m, w, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_FALSE(PeekMessage(&m, w, WM_TIMER, WM_TIMER, PM_REMOVE));
}

TEST_F(Pump, KillingTimersAndTheirWindows) {
    HWND w = MakeTopLevel({0, 0, 50, 50});
    platform::PumpUntilIdle();
    SetTimer(w, 1, 10, nullptr);
    SetTimer(w, 2, 10, nullptr);
    EXPECT_TRUE(KillTimer(w, 1));
    EXPECT_FALSE(KillTimer(w, 1)) << "already gone";
    EXPECT_FALSE(KillTimer(w, 3)) << "never set";
    ClearLog();
    platform::AdvanceClock(10);
    platform::PumpUntilIdle();
    // Both timers would have been due after 10, so a single message shows that the killed one
    // stayed silent.
    EXPECT_EQ(MessagesOf(w, {WM_TIMER}), std::vector<UINT>{WM_TIMER});
    EXPECT_EQ(LastOf(w, WM_TIMER)->wParam, 2u);

    DestroyWindow(w);
    EXPECT_FALSE(KillTimer(w, 2)) << "ended with its window";
    EXPECT_EQ(SetTimer(w, 4, 10, nullptr), 0u) << "a stale window takes no timer";
    UINT_PTR fromWorker = 1;
    // A live window is used so that the worker's SetTimer can fail only because of its thread.
    HWND other = MakeTopLevel({0, 0, 5, 5});
    std::thread([&] { fromWorker = SetTimer(other, 1, 10, nullptr); }).join();
    EXPECT_EQ(fromWorker, 0u) << "user-interface thread only";
}

// A timer procedure is a plain function pointer that cannot capture anything, so its calls are
// recorded in a global that the test clears.
std::vector<std::pair<HWND, UINT_PTR>> g_procCalls;
void RecordTimerProc(HWND hwnd, UINT msg, UINT_PTR id, DWORD) {
    EXPECT_EQ(msg, UINT(WM_TIMER));
    g_procCalls.emplace_back(hwnd, id);
}

TEST_F(Pump, TimerProceduresAndThreadTimers) {
    g_procCalls.clear();
    HWND w = MakeTopLevel({0, 0, 50, 50});
    platform::PumpUntilIdle();
    ASSERT_EQ(SetTimer(w, 3, 10, RecordTimerProc), 3u);
    // With no window the id passed in is not used for a new timer; the returned id is the one to
    // reset or kill it with.
    UINT_PTR thread1 = SetTimer(nullptr, 0, 20, RecordTimerProc);
    UINT_PTR thread2 = SetTimer(nullptr, 0, 20, RecordTimerProc);
    ASSERT_NE(thread1, 0u);
    ASSERT_NE(thread2, 0u);
    EXPECT_NE(thread1, thread2) << "each new thread timer gets its own id";
    EXPECT_EQ(SetTimer(nullptr, thread1, 20, RecordTimerProc), thread1) << "reset, not new";
    ClearLog();
    // The 10 ms timer could have fired twice in this step, but it is due only once when the queue
    // is read, so each timer makes one call.
    platform::AdvanceClock(20);
    platform::PumpUntilIdle();
    EXPECT_EQ(g_procCalls, (std::vector<std::pair<HWND, UINT_PTR>>{
                               {w, 3}, {nullptr, thread1}, {nullptr, thread2}}));
    EXPECT_EQ(CountOf(w, WM_TIMER), 0) << "the procedure instead of the window";
    EXPECT_TRUE(KillTimer(nullptr, thread1));
    EXPECT_TRUE(KillTimer(nullptr, thread2));

    // A WM_TIMER that names a procedure of no live timer calls nothing.
    g_procCalls.clear();
    KillTimer(w, 3);
    PostMessage(w, WM_TIMER, 3, reinterpret_cast<LPARAM>(&RecordTimerProc));
    // 0x1234 is not the address of a function, so the pointer has to be matched with a live timer
    // before it is called.
    PostMessage(w, WM_TIMER, 3, LPARAM(0x1234));
    platform::PumpUntilIdle();
    EXPECT_TRUE(g_procCalls.empty());
}

} // namespace
