// Worker threads: starting, counting, the failing-start hook, posting from
// many threads at once, and process exit while workers still run.
#include "platform/core/Input.h"
#include "platform/core/Window.h"
#include "platform/display/Display.h"
#include "platform/framework/Thread.h"
#include "platform/gdi/Gdi.h"
#include "support/TestWindows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>
#include <vector>

using namespace testsupport;

namespace {

// Starts workers through AfxBeginThread and checks them from the user-interface thread by the
// running count, the message log and counters the workers raise. Data handed to a worker lives in
// the test's own locals, so a test must wait for its workers, by WaitForWorkers or PumpUntilIdle,
// before it returns. Teardown waits once more, so that no worker outlives the windows it posts to
// or is counted in the next test.
class Workers : public WindowTest {
protected:
    void TearDown() override {
        platform::FailNextThreadStarts(0);
        ASSERT_TRUE(platform::WaitForWorkers(10000));
        WindowTest::TearDown();
    }
};

// Shared with WaitForRelease, which gets no argument. A test must set it to false before starting
// workers, or they return at once.
std::atomic<bool> g_release{false};

UINT WaitForRelease(void*) {
    while (!g_release.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}

TEST_F(Workers, CountedFromStartUntilTheProcedureReturns) {
    g_release = false;
    const int before = platform::RunningWorkerCount();
    std::vector<CWinThread*> started;
    for (int i = 0; i < 3; ++i)
        started.push_back(AfxBeginThread(WaitForRelease, nullptr));
    for (CWinThread* t : started)
        EXPECT_NE(t, nullptr);
    EXPECT_EQ(platform::RunningWorkerCount(), before + 3);
    // All three workers are still held, so this short wait has to run out and report false.
    EXPECT_FALSE(platform::WaitForWorkers(20));
    g_release = true;
    EXPECT_TRUE(platform::WaitForWorkers(10000));
    EXPECT_EQ(platform::RunningWorkerCount(), 0);
}

UINT Count(void* p) {
    static_cast<std::atomic<int>*>(p)->fetch_add(1);
    return 0;
}

TEST_F(Workers, StartsThatCannotHappenReturnNullAndRunNothing) {
    std::atomic<int> ran{0};
    // The hook counts down with each attempt: the first two calls below fail and the third starts
    // normally.
    platform::FailNextThreadStarts(2);
    EXPECT_EQ(AfxBeginThread(Count, &ran), nullptr);
    EXPECT_EQ(platform::RunningWorkerCount(), 0);
    EXPECT_EQ(AfxBeginThread(Count, &ran), nullptr);
    EXPECT_NE(AfxBeginThread(Count, &ran), nullptr) << "only the next two fail";
    // A suspended start and a null procedure are refused even though the hook is used up. Of the
    // five calls one runs, hence the final count of 1.
    EXPECT_EQ(AfxBeginThread(Count, &ran, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED), nullptr);
    EXPECT_EQ(AfxBeginThread(nullptr, &ran), nullptr);
    ASSERT_TRUE(platform::WaitForWorkers(10000));
    EXPECT_EQ(ran.load(), 1);
}

// The work order for one PostMany thread. The thread uses it through a pointer, so it must stay in
// place until the thread ends.
struct Poster {
    HWND target;
    int index;
    int count;
    std::atomic<int>* failed;
};

UINT PostMany(void* p) {
    auto* job = static_cast<Poster*>(p);
    for (int i = 0; i < job->count; ++i)
        if (!PostMessage(job->target, WM_USER, WPARAM(job->index), LPARAM(i)))
            job->failed->fetch_add(1);
    return 0;
}

TEST_F(Workers, PostingFromManyThreadsAtOnceKeepsEveryMessageInOrder) {
    HWND w = MakeTopLevel({0, 0, 10, 10});
    HWND gone = MakeTopLevel({0, 0, 10, 10});
    DestroyWindow(gone);
    constexpr int kThreads = 8, kEach = 250;
    std::atomic<int> failed{0}, failedGone{0};
    std::vector<Poster> jobs;
    // The vector is filled completely before any thread starts, since growing it later would move
    // the elements the threads point to.
    for (int t = 0; t < kThreads; ++t)
        jobs.push_back(Poster{w, t, kEach, &failed});
    // Posts to a destroyed window must fail, and are counted apart so that the 10 expected
    // failures do not hide a real one.
    Poster toGone{gone, 99, 10, &failedGone};
    for (Poster& j : jobs)
        ASSERT_NE(AfxBeginThread(PostMany, &j), nullptr);
    ASSERT_NE(AfxBeginThread(PostMany, &toGone), nullptr);
    // The user-interface thread keeps pumping while they post.
    ASSERT_TRUE(platform::PumpUntilIdle(20000));
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(failedGone.load(), 10);
    // The next number expected from each thread, starting at 0 because a new map entry is zero.
    // Order is checked within a thread only; threads may interleave freely.
    std::map<WPARAM, LPARAM> next;
    int received = 0;
    for (const Received& r : Log()) {
        if (r.hwnd != w || r.msg != WM_USER)
            continue;
        ++received;
        EXPECT_EQ(r.lParam, next[r.wParam]++) << "thread " << r.wParam;
    }
    // 8 threads with 250 messages each make 2000; the order check alone would miss messages lost
    // at a thread's end.
    EXPECT_EQ(received, kThreads * kEach);
}

UINT PostLater(void* p) {
    // The delay leaves the queue empty for a while, so a pump that looked only at the queue would
    // return before the post.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    PostMessage(static_cast<HWND>(p), WM_USER + 7, 0, 0);
    return 0;
}

TEST_F(Workers, PumpUntilIdleWaitsForRunningWorkersAndTheirPosts) {
    HWND w = MakeTopLevel({0, 0, 10, 10});
    ASSERT_NE(AfxBeginThread(PostLater, w), nullptr);
    ASSERT_TRUE(platform::PumpUntilIdle(10000));
    EXPECT_EQ(CountOf(w, WM_USER + 7), 1);
}

UINT GetMessageWakes(void* p) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PostMessage(static_cast<HWND>(p), WM_USER + 8, 0, 0);
    return 0;
}

TEST_F(Workers, ABlockedGetMessageWakesForAPostFromAWorker) {
    HWND w = MakeTopLevel({0, 0, 10, 10});
    // Empties the queue of what creating the window left there, so that the GetMessage below has
    // to block for the worker's post.
    platform::PumpUntilIdle();
    ASSERT_NE(AfxBeginThread(GetMessageWakes, w), nullptr);
    MSG m;
    ASSERT_EQ(GetMessage(&m, nullptr, 0, 0), 1);
    EXPECT_EQ(m.message, UINT(WM_USER + 8));
}

// Keeps touching everything a render worker touches until the process ends.
UINT BusyUntilExit(void* p) {
    auto target = static_cast<HWND>(p);
    for (;;) {
        PostMessage(target, WM_USER, 0, 0);
        IsWindow(target);
        platform::display::Depth();
        HDC dc = GetDC(target);
        HDC mem = CreateCompatibleDC(dc);
        DeleteDC(mem);
        ReleaseDC(target, dc);
    }
    return 0;
}

// The statement runs in a child process, so its endless workers die there and the plain TEST needs
// no fixture to wait for them. std::exit destroys static objects while the workers still use the
// platform; the 50 ms let them get going first.
TEST(WorkersDeathTest, ProcessExitWithWorkersStillRunningDoesNotCrash) {
    EXPECT_EXIT(
        {
            HWND w = MakeTopLevel({0, 0, 10, 10});
            for (int i = 0; i < 3; ++i)
                AfxBeginThread(BusyUntilExit, w);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
