// The message queue: retrieval order and filters, posting to dead windows,
// WM_PAINT and update regions, modal loops and WM_QUIT, key translation.
#include "platform/core/Input.h"
#include "platform/core/Internal.h"
#include "platform/core/Window.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "support/TestWindows.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace testsupport;

namespace {

// Checks what a thread gets from its queue, and when, by making window calls and then looking at
// the messages PeekMessage and GetMessage hand back or at the log of what the window procedures
// received. A visible window starts with a paint pending, so many tests call PumpUntilIdle first
// to begin with an empty queue. Handlers set with Handle act in the middle of a dispatch, which
// lets the tests post during destruction and nest modal loops. Update regions are read with
// GetUpdateRect, which leaves them in place, or with TakeUpdateRegion, which empties them.
class Messages : public WindowTest {};

// RECT has no equality operator, so the four sides go into a vector that EXPECT_EQ can compare and
// print.
std::vector<LONG> Corners(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// Removes and returns the message numbers PeekMessage yields, stopping at the
// first WM_PAINT (which stays until validated) or after max messages.
std::vector<UINT> Drain(int max = 20) {
    std::vector<UINT> out;
    MSG m;
    // The size is tested first, so that reaching max does not remove one more message that would
    // then be lost.
    while (int(out.size()) < max && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        out.push_back(m.message);
        if (m.message == WM_PAINT)
            break;
    }
    return out;
}

// The calls are made out of the expected order, the key before the posts and the quit between
// them, so arrival order alone cannot give the result.
TEST_F(Messages, RetrievalOrderIsPostedThenInputThenQuitThenPaint) {
    HWND w = MakeTopLevel({0, 0, 50, 50});
    // Keyboard input goes to the focus window, so w must have the focus before the key is
    // injected.
    ASSERT_EQ(GetFocus(), w);
    platform::InjectKey('K', true);
    PostMessage(w, WM_USER, 0, 0);
    PostQuitMessage(3);
    PostMessage(w, WM_USER + 1, 0, 0);
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_USER, WM_USER + 1, WM_KEYDOWN, WM_QUIT, WM_PAINT}));
}

TEST_F(Messages, PaintComesOnlyWhenNothingElseIsQueuedAndParentsFirst) {
    HWND top = MakeTopLevel({0, 0, 100, 100});
    HWND child = MakeChild(top, 1, {10, 10, 40, 40});
    // Without WS_VISIBLE the child stays hidden: it can collect an update region but gets no
    // WM_PAINT until ShowWindow below.
    HWND hidden = MakeChild(top, 2, {50, 50, 60, 60}, WS_CHILD);
    InvalidateRect(hidden, nullptr, TRUE);
    PostMessage(top, WM_USER, 0, 0);

    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_USER));
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_PAINT));
    EXPECT_EQ(m.hwnd, top);
    // Not removed: it comes again until the window is validated.
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, top);
    // The parent is still invalid at this point, so this post competes with a paint that is
    // already due.
    PostMessage(child, WM_USER + 1, 0, 0);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_USER + 1)) << "a post overtakes a pending paint";
    // Validating the parent leaves the child's own update region alone, and the next paint
    // therefore names the child.
    ValidateRect(top, nullptr);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, child);
    ValidateRect(child, nullptr);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) << "the hidden window waits";
    ShowWindow(hidden, SW_SHOW);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.hwnd, hidden);
}

TEST_F(Messages, FiltersAndNoRemove) {
    HWND a = MakeTopLevel({0, 0, 10, 10});
    HWND b = MakeTopLevel({0, 0, 10, 10});
    // Takes the first paints of both windows out of the way, leaving just the three posts below in
    // the queue.
    platform::PumpUntilIdle();
    PostMessage(a, WM_USER + 1, 0, 0);
    PostMessage(b, WM_USER + 2, 0, 0);
    PostMessage(a, WM_USER + 3, 0, 0);

    MSG m;
    // The window filter skips the older post to a. PM_NOREMOVE leaves the match queued, and
    // GetMessage below finds the same message again.
    ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, UINT(WM_USER + 2));
    // Both ends of the message range are inclusive, so equal bounds pick out exactly one message
    // number.
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(m.hwnd, a);
    // WM_USER + 3 was just removed, and the two posts that remain lie below the range.
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_USER + 3, WM_USER + 9, PM_REMOVE));
    EXPECT_EQ(GetMessage(&m, b, 0, 0), 1);
    EXPECT_EQ(m.message, UINT(WM_USER + 2));
    EXPECT_EQ(Drain(), std::vector<UINT>{WM_USER + 1});
}

TEST_F(Messages, PostingToDeadOrDyingWindowsFailsAndQueuedOnesAreDropped) {
    HWND top = MakeTopLevel({0, 0, 10, 10});
    HWND child = MakeChild(top, 1, {0, 0, 5, 5});
    ASSERT_TRUE(PostMessage(child, WM_USER, 0, 0));
    ASSERT_TRUE(PostMessage(top, WM_USER + 1, 0, 0));
    // Starts as TRUE so that the later EXPECT_FALSE also proves that the WM_DESTROY handler ran.
    BOOL postedWhileDying = TRUE;
    // Runs inside DestroyWindow, when the handle still reaches its procedure but must no longer
    // accept posts.
    Handle(top, WM_DESTROY, [&](HWND hwnd, UINT, WPARAM, LPARAM) {
        postedWhileDying = PostMessage(hwnd, WM_USER + 2, 0, 0);
        return LRESULT(0);
    });
    DestroyWindow(top);
    EXPECT_FALSE(postedWhileDying);
    EXPECT_FALSE(PostMessage(top, WM_USER, 0, 0));
    EXPECT_FALSE(PostMessage(child, WM_USER, 0, 0));
    // Both posts were accepted while the windows lived, so an empty queue means that destroying
    // the parent discarded its own messages and its child's.
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(CountOf(child, WM_USER), 0);
}

TEST_F(Messages, ThreadMessagesAndSendingFromOtherThreads) {
    HWND w = MakeTopLevel({0, 0, 10, 10});
    platform::PumpUntilIdle();
    ASSERT_TRUE(PostMessage(nullptr, WM_USER + 4, 9, 0));
    // These results start as the opposite of what is expected, so a worker that did nothing would
    // fail the test.
    BOOL threadPost = TRUE, destroyed = TRUE;
    LRESULT sent = 1;
    HWND created = w;
    std::thread worker([&] {
        // Windows belong to the user-interface thread; this one has no queue.
        threadPost = PostMessage(nullptr, WM_USER + 5, 0, 0);
        sent = SendMessage(w, WM_GETTEXTLENGTH, 0, 0);
        destroyed = DestroyWindow(w);
        created = MakeTopLevel({0, 0, 5, 5});
    });
    // The join must come before the checks: it makes the worker's writes to the captured variables
    // visible here without a lock.
    worker.join();
    EXPECT_FALSE(threadPost);
    EXPECT_EQ(sent, 0);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(created, nullptr);
    EXPECT_TRUE(IsWindow(w));
    MSG m;
    // Only the post made on this thread is left. It has no window, so its wParam of 9 identifies
    // it.
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, nullptr);
    EXPECT_EQ(m.wParam, WPARAM(9));
    // With a null window there is no procedure to call, and the dispatch yields 0.
    EXPECT_EQ(DispatchMessage(&m), 0);
    // The 0 returned to the worker came from a refused call: the window procedure never saw the
    // message.
    EXPECT_EQ(CountOf(w, WM_GETTEXTLENGTH), 0);
}

TEST_F(Messages, UpdateRegionBoundsAndEraseFlag) {
    HWND w = MakeTopLevel({0, 0, 100, 100});
    platform::PumpUntilIdle();
    RECT r1{10, 10, 20, 20}, r2{50, 60, 70, 80};
    InvalidateRect(w, &r1, FALSE);
    InvalidateRect(w, &r2, FALSE);
    RECT u;
    bool erase = true;
    ASSERT_TRUE(GetUpdateRect(w, &u, FALSE));
    // The bounds are the smallest rectangle around both parts: left and top are min(10, 50) and
    // min(10, 60), right and bottom are max(20, 70) and max(20, 80).
    EXPECT_EQ(Corners(u), (std::vector<LONG>{10, 10, 70, 80}));
    ASSERT_TRUE(platform::core::TakeUpdateRegion(w, &u, &erase));
    EXPECT_FALSE(erase);
    EXPECT_FALSE(GetUpdateRect(w, &u, FALSE)) << "taken means validated";
    // With nothing to update, the call still writes an empty rectangle instead of leaving the old
    // bounds in u.
    EXPECT_EQ(Corners(u), (std::vector<LONG>{0, 0, 0, 0}));

    InvalidateRect(w, &r1, FALSE);
    InvalidateRect(w, &r2, TRUE);
    platform::core::TakeUpdateRegion(w, &u, &erase);
    EXPECT_TRUE(erase) << "one erasing invalidation is enough";

    // Lies wholly beyond the 100 by 100 client area, so nothing of it remains after clipping.
    RECT outside{200, 200, 300, 300};
    InvalidateRect(w, &outside, TRUE);
    EXPECT_FALSE(GetUpdateRect(w, &u, FALSE)) << "clipped to the client area";
    InvalidateRect(w, nullptr, FALSE);
    EXPECT_TRUE(GetUpdateRect(w, &u, FALSE));
    EXPECT_EQ(Corners(u), (std::vector<LONG>{0, 0, 100, 100}));
}

// Bounds shrink only if the validated rectangle cuts a whole strip off the region. From 10,10 to
// 50,50, validating 0,0 to 100,30 removes rows 10 to 30 across the full width and leaves 10,30 to
// 50,50.
TEST_F(Messages, ValidateRectRemovesWhatItCan) {
    HWND w = MakeTopLevel({0, 0, 100, 100});
    platform::PumpUntilIdle();
    struct Case {
        RECT validate;
        std::vector<LONG> left; // bounds left invalid; all zero when none
    } cases[] = {
        {{0, 0, 100, 100}, {0, 0, 0, 0}},      // covers it
        {{0, 0, 100, 30}, {10, 30, 50, 50}},   // cuts the top off
        {{-5, 40, 200, 90}, {10, 10, 50, 40}}, // cuts the bottom off
        {{0, 0, 20, 100}, {20, 10, 50, 50}},   // cuts the left side off
        {{30, 0, 99, 100}, {10, 10, 30, 50}},  // cuts the right side off
        {{20, 20, 30, 30}, {10, 10, 50, 50}},  // a hole: the bounds stay
        {{60, 60, 70, 70}, {10, 10, 50, 50}},  // elsewhere
    };
    for (const Case& c : cases) {
        RECT inv{10, 10, 50, 50};
        // Clears what the previous case left, as invalidations add up and would widen the bounds.
        ValidateRect(w, nullptr);
        InvalidateRect(w, &inv, TRUE);
        ValidateRect(w, &c.validate);
        RECT u;
        // The return value is not checked because the first case leaves nothing invalid; the
        // all-zero rectangle covers that result.
        GetUpdateRect(w, &u, FALSE);
        EXPECT_EQ(Corners(u), c.left) << Corners(c.validate)[0] << "," << Corners(c.validate)[1];
    }
    bool erase = true;
    // The last case validated an area elsewhere, so the region and its erase request are both
    // still there. The bounds are not wanted, hence the null rectangle.
    platform::core::TakeUpdateRegion(w, nullptr, &erase);
    EXPECT_TRUE(erase);
    InvalidateRect(w, nullptr, TRUE);
    ValidateRect(w, nullptr);
    // erase is still true from above, so this also shows that the flag is written when no region
    // is left.
    platform::core::TakeUpdateRegion(w, nullptr, &erase);
    EXPECT_FALSE(erase) << "nothing left to erase";
}

TEST_F(Messages, InvalidatingAParentInvalidatesTheChildrenUnderIt) {
    HWND top = MakeTopLevel({0, 0, 100, 100});
    HWND under = MakeChild(top, 1, {10, 10, 30, 30});
    HWND away = MakeChild(top, 2, {60, 60, 90, 90});
    platform::PumpUntilIdle();
    // In the parent's coordinates this meets the first child at 20,10 to 30,15. Subtracting that
    // child's origin of 10,10 gives 10,0 to 20,5 in its own coordinates.
    RECT r{20, 0, 40, 15};
    InvalidateRect(top, &r, FALSE);
    RECT u;
    ASSERT_TRUE(GetUpdateRect(under, &u, FALSE));
    EXPECT_EQ(Corners(u), (std::vector<LONG>{10, 0, 20, 5}));
    EXPECT_FALSE(GetUpdateRect(away, &u, FALSE));
}

TEST_F(Messages, GetUpdateRectCanEraseAtOnce) {
    HWND w = MakeTopLevel({0, 0, 30, 30});
    platform::PumpUntilIdle();
    ClearLog();
    // Answering 0 to WM_ERASEBKGND says that the background was not erased, which keeps the erase
    // request pending.
    Answer(w, WM_ERASEBKGND, 0);
    InvalidateRect(w, nullptr, TRUE);
    RECT u;
    GetUpdateRect(w, &u, TRUE);
    EXPECT_EQ(CountOf(w, WM_ERASEBKGND), 1);
    GetUpdateRect(w, &u, TRUE);
    EXPECT_EQ(CountOf(w, WM_ERASEBKGND), 2) << "not erased yet: asked again";
    // Now the first of the next two calls erases and clears the request, so the second sends
    // nothing and the count stops at 3.
    Answer(w, WM_ERASEBKGND, 1);
    GetUpdateRect(w, &u, TRUE);
    GetUpdateRect(w, &u, TRUE);
    EXPECT_EQ(CountOf(w, WM_ERASEBKGND), 3);
    EXPECT_TRUE(GetUpdateRect(w, &u, FALSE)) << "erasing does not validate";
}

TEST_F(Messages, UnhandledPaintValidatesAndErasesWithTheClassBrush) {
    std::string cls = MakeRecordingClass(0, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HWND w = MakeTopLevel({0, 0, 8, 6}, WS_POPUP | WS_VISIBLE, nullptr, cls.c_str());
    // The pump can become idle only if default handling validates the window; otherwise WM_PAINT
    // would keep coming.
    ASSERT_TRUE(platform::PumpUntilIdle(2000));
    EXPECT_EQ(CountOf(w, WM_PAINT), 1);
    EXPECT_EQ(CountOf(w, WM_ERASEBKGND), 1);
    platform::display::Image img;
    ASSERT_TRUE(platform::display::CaptureClient(w, &img));
    // A popup without a border has a client area as large as the window, so 8 by 6 gives 48
    // pixels.
    ASSERT_EQ(img.width * img.height, 48);
    for (auto p : img.pixels)
        EXPECT_EQ(p, 0xFFFFFFu & 0x00FFFFFFu);
}

TEST_F(Messages, InvalidateAllWindowsReachesHiddenWindowsAndChildren) {
    HWND top = MakeTopLevel({0, 0, 50, 50});
    HWND child = MakeChild(top, 1, {0, 0, 10, 10});
    HWND hidden = MakeTopLevel({0, 0, 20, 20}, WS_POPUP);
    platform::PumpUntilIdle();
    platform::core::InvalidateAllWindows();
    for (HWND h : {top, child, hidden}) {
        RECT u, client;
        // Reset for each window, so that a true value must come from this window's own region.
        bool erase = false;
        GetClientRect(h, &client);
        ASSERT_TRUE(platform::core::TakeUpdateRegion(h, &u, &erase));
        EXPECT_EQ(Corners(u), Corners(client));
        EXPECT_TRUE(erase);
    }
}

TEST_F(Messages, MessageBoxesGoToTheBackendFromAnyThread) {
    HWND owner = MakeTopLevel({0, 0, 10, 10});
    // The recorded list outlives a single test, so it is emptied before the counted calls and
    // again at the end.
    platform::display::ClearRecordedMessageBoxes();
    EXPECT_EQ(MessageBox(owner, "Text", "Caption", MB_OK | MB_ICONERROR), IDOK);
    int fromWorker = 0;
    std::thread worker([&] { fromWorker = MessageBox(nullptr, nullptr, nullptr, MB_OK); });
    worker.join();
    EXPECT_EQ(fromWorker, IDOK);
    auto boxes = platform::display::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].owner, owner);
    EXPECT_EQ(boxes[0].text, "Text");
    EXPECT_EQ(boxes[0].caption, "Caption");
    EXPECT_EQ(boxes[0].type, UINT(MB_OK | MB_ICONERROR));
    EXPECT_EQ(boxes[1].text, "");
    EXPECT_EQ(boxes[1].caption, "Error") << "the default caption";
    platform::display::ClearRecordedMessageBoxes();
}

TEST_F(Messages, UpdateWindowPaintsOnlyTheWindowItsChildrenLater) {
    HWND top = MakeTopLevel({0, 0, 100, 100});
    HWND child = MakeChild(top, 1, {0, 0, 10, 10});
    platform::PumpUntilIdle();
    ClearLog();
    // Succeeds even with no update region, but sends no WM_PAINT.
    ASSERT_TRUE(UpdateWindow(top));
    EXPECT_TRUE(Sequence({WM_PAINT}).empty()) << "nothing to paint";
    // This also invalidates the child, which lies under the parent's client area.
    InvalidateRect(top, nullptr, FALSE);
    ASSERT_TRUE(UpdateWindow(top));
    EXPECT_EQ(Sequence({WM_PAINT}), (std::vector<std::pair<HWND, UINT>>{{top, WM_PAINT}}));
    RECT u;
    EXPECT_TRUE(GetUpdateRect(child, &u, FALSE)) << "the child still waits for its WM_PAINT";
    // The log was not cleared, so the sequence afterwards holds the parent's earlier paint
    // followed by the child's.
    platform::PumpUntilIdle();
    EXPECT_EQ(Sequence({WM_PAINT}),
              (std::vector<std::pair<HWND, UINT>>{{top, WM_PAINT}, {child, WM_PAINT}}));
}

TEST_F(Messages, ModalLoopsNestAndEndInnermostFirst) {
    HWND outer = MakeTopLevel({0, 0, 10, 10});
    HWND inner = MakeTopLevel({0, 0, 10, 10});
    std::vector<int> results;
    // Runs while RunModalLoop(outer) is dispatching, so the loop started here is nested in that
    // one.
    Handle(outer, WM_USER, [&](HWND, UINT, WPARAM, LPARAM) {
        // Posted before the nested loop starts, because that call does not return until something
        // ends the loop.
        PostMessage(inner, WM_USER + 1, 0, 0);
        results.push_back(RunModalLoop(inner));
        return LRESULT(0);
    });
    Handle(inner, WM_USER + 1, [&](HWND, UINT, WPARAM, LPARAM) {
        EndModalLoop(outer, 11); // takes effect once the inner loop is over
        EndModalLoop(inner, 22);
        return LRESULT(0);
    });
    PostMessage(outer, WM_USER, 0, 0);
    results.push_back(RunModalLoop(outer));
    // The inner result is stored first, although the outer loop was told to end first: it can
    // return only after this handler has unwound.
    EXPECT_EQ(results, (std::vector<int>{22, 11}));
}

TEST_F(Messages, QuitInsideAModalLoopEndsEveryLoopAndStaysForTheOuterOne) {
    HWND outer = MakeTopLevel({0, 0, 10, 10});
    HWND inner = MakeTopLevel({0, 0, 10, 10});
    int innerResult = 0;
    Handle(outer, WM_USER, [&](HWND, UINT, WPARAM, LPARAM) {
        PostMessage(inner, WM_USER + 1, 0, 0);
        innerResult = RunModalLoop(inner);
        return LRESULT(0);
    });
    Handle(inner, WM_USER + 1, [&](HWND, UINT, WPARAM, LPARAM) {
        PostQuitMessage(42);
        return LRESULT(0);
    });
    PostMessage(outer, WM_USER, 0, 0);
    // -1 marks a loop that ended without a result from EndModalLoop.
    EXPECT_EQ(RunModalLoop(outer), -1);
    EXPECT_EQ(innerResult, -1);
    EXPECT_TRUE(IsWindow(inner));
    MSG m;
    // Both loops saw the quit, yet it is still here with its exit code. GetMessage returns 0 for
    // it and removes it, so the pump below finds nothing more.
    EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.message, UINT(WM_QUIT));
    EXPECT_EQ(m.wParam, WPARAM(42));
    EXPECT_TRUE(platform::PumpUntilIdle(1000));
}

TEST_F(Messages, ModalLoopEndsWhenItsWindowIsDestroyedOrWasEndedEarly) {
    HWND w = MakeTopLevel({0, 0, 10, 10});
    Handle(w, WM_USER, [](HWND hwnd, UINT, WPARAM, LPARAM) {
        DestroyWindow(hwnd);
        return LRESULT(0);
    });
    PostMessage(w, WM_USER, 0, 0);
    EXPECT_EQ(RunModalLoop(w), -1);
    EXPECT_FALSE(IsWindow(w));

    // Ended while initialising, before its loop runs.
    HWND early = MakeTopLevel({0, 0, 10, 10});
    // The result is kept until RunModalLoop is called, which then returns 5 without waiting for a
    // message.
    ASSERT_TRUE(EndModalLoop(early, 5));
    EXPECT_EQ(RunModalLoop(early), 5);
}

TEST_F(Messages, PumpUntilIdleLeavesQuitForTheApplication) {
    HWND w = MakeTopLevel({0, 0, 10, 10});
    PostMessage(w, WM_USER, 0, 0);
    PostQuitMessage(7);
    PostMessage(w, WM_USER + 1, 0, 0);
    ASSERT_TRUE(platform::PumpUntilIdle(1000));
    // The post made after PostQuitMessage is delivered too: the pump passes over the quit and does
    // not stop at it.
    EXPECT_EQ(MessagesOf(w, {WM_USER, WM_USER + 1}), (std::vector<UINT>{WM_USER, WM_USER + 1}));
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_QUIT));
    EXPECT_EQ(m.wParam, WPARAM(7));

    // A window that never validates keeps asking: not idle.
    Handle(w, WM_PAINT, [](HWND, UINT, WPARAM, LPARAM) { return LRESULT(0); });
    InvalidateRect(w, nullptr, FALSE);
    // The handler never validates, so only the limit ends this pump, and it reports false.
    EXPECT_FALSE(platform::PumpUntilIdle(50));
    ValidateRect(w, nullptr);
}

TEST_F(Messages, TranslateMessageMakesCharactersAheadOfOtherPosts) {
    HWND w = MakeTopLevel({0, 0, 10, 10});
    platform::PumpUntilIdle();
    struct Case {
        UINT message;
        UINT vk;
        bool shift;
        UINT expect; // 0: no character message
        WPARAM ch;
    } cases[] = {
        {WM_KEYDOWN, 'A', false, WM_CHAR, 'a'},
        {WM_KEYDOWN, 'A', true, WM_CHAR, 'A'},
        {WM_KEYDOWN, '7', false, WM_CHAR, '7'},
        {WM_KEYDOWN, VK_RETURN, false, WM_CHAR, '\r'},
        {WM_SYSKEYDOWN, 'X', false, WM_SYSCHAR, 'x'},
        {WM_KEYDOWN, VK_LEFT, false, 0, 0},
        {WM_KEYUP, 'A', false, 0, 0},
    };
    for (const Case& c : cases) {
        platform::InjectKey(VK_SHIFT, c.shift);
        // Takes the Shift key's own messages out of the queue, which would otherwise be found
        // ahead of the character.
        platform::PumpUntilIdle();
        // Queued before the translation, so a character retrieved first must have been placed
        // ahead of it.
        PostMessage(w, WM_USER, 0, 0);
        MSG key;
        key.hwnd = w;
        key.message = c.message;
        key.wParam = c.vk;
        // The result is TRUE for any key message in the table, even for VK_LEFT and WM_KEYUP,
        // which make no character.
        EXPECT_TRUE(TranslateMessage(&key));
        MSG m;
        ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
        // Where a character is expected, a second retrieval reaches WM_USER. Otherwise the first
        // message must already be WM_USER, proving that no character was made.
        if (c.expect) {
            EXPECT_EQ(m.message, c.expect) << c.vk;
            EXPECT_EQ(m.wParam, c.ch);
            ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
        }
        EXPECT_EQ(m.message, UINT(WM_USER)) << c.vk;
    }
    MSG other;
    other.hwnd = w;
    other.message = WM_USER;
    EXPECT_FALSE(TranslateMessage(&other));
}

} // namespace
