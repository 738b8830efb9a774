// The SDL2 backend on SDL's dummy video driver: windows shown as scaled
// copies of their surfaces, SDL events entering the platform's input path,
// the window manager's moves and commands, wakes and message boxes from
// other threads.
#include "platform/base/Workers.h"
#include "platform/core/NonClient.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Styles.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlInternal.h"
#include "support/TestWindows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace testsupport;
namespace display = platform::display;
namespace sdl = platform::sdl;

namespace {

// Tests here drive one side of the backend and read the other: they change platform windows and
// inspect the SDL window that sdl::WindowFor gives, or push SDL events and inspect the platform's
// message log and window state. Settle joins the two sides, so a test calls it between a change
// and the check that depends on it. The suite runs at scale 2, so platform lengths double on the
// way out and SDL coordinates halve on the way in. The thread tests call WaitForEvents directly
// instead, because there its blocking is what is measured.
constexpr int kScale = 2;

class SdlBackend : public WindowTest {
protected:
    // Runs once before the suite's first test. The driver must be in the environment before the
    // backend starts SDL, since SDL reads the variable when its video part is initialised.
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        sdl::Options options;
        options.scale = kScale;
        ASSERT_TRUE(sdl::InstallSdlBackend(options, &error)) << error;
        ASSERT_EQ(sdl::ActiveScale(), kScale);
    }
    // Routes whatever SDL has queued and paints and presents what changed.
    static void Settle() {
        // A timeout of 0 polls without blocking. Handling one round's messages can cause further
        // events or painting, so the pair is repeated instead of run once.
        for (int i = 0; i < 3; ++i) {
            display::ActiveBackend().WaitForEvents(0);
            platform::PumpUntilIdle();
        }
        // The last pump may itself have painted, so the backend gets one more turn to present
        // that.
        display::ActiveBackend().WaitForEvents(0);
    }
    // Needs a window that is currently shown: for a null SDL window SDL_GetWindowID returns 0, and
    // the event would then name no window.
    static Uint32 IdOf(HWND hwnd) { return SDL_GetWindowID(sdl::WindowFor(hwnd)); }
    // SDL_PushEvent copies the event, so callers go on changing and pushing the same variable. It
    // returns 1 when queued, 0 when filtered out and a negative number on error; a failed
    // assertion here leaves only Push, not the calling test.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static void PushWindowEvent(HWND hwnd, SDL_WindowEventID what, int d1 = 0, int d2 = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = IdOf(hwnd);
        e.window.event = Uint8(what);
        e.window.data1 = d1;
        e.window.data2 = d2;
        Push(e);
    }
    // The depth is global state and a test may end at 8 bits, so it goes back to 32 for the next
    // one. Settle comes last to let the backend catch up with what the base class tears down.
    void TearDown() override {
        display::SetDepth(32);
        WindowTest::TearDown();
        Settle();
    }
};

// The caption matters: without it a WS_POPUP window is expected to become an SDL popup menu
// window, as HiddenDestroyedAndPopupWindows checks.
constexpr DWORD kCaptioned = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU;

TEST_F(SdlBackend, AShownWindowIsItsSurfaceScaledAtEveryDepth) {
    HWND top = MakeTopLevel({10, 20, 110, 80}, kCaptioned);
    SetWindowText(top, "Shown");
    Settle();
    SDL_Window* w = sdl::WindowFor(top);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(w), "Shown");
    int x, y, cx, cy;
    SDL_GetWindowPosition(w, &x, &y);
    SDL_GetWindowSize(w, &cx, &cy);
    // The rectangle 10,20 to 110,80 is 100 by 60, so at scale 2 it sits at 40 down and 20 across
    // and measures 200 by 120.
    EXPECT_EQ((std::vector<int>{x, y, cx, cy}), (std::vector<int>{20, 40, 200, 120}));
    EXPECT_TRUE(SDL_GetWindowFlags(w) & SDL_WINDOW_BORDERLESS);

    for (int depth : {32, 16, 15, 8}) {
        SCOPED_TRACE(depth);
        display::SetDepth(depth);
        Settle();
        // A colour the depth cannot hold exactly, drawn after the repaint.
        HDC dc = GetDC(top);
        HBRUSH brush = CreateSolidBrush(RGB(201, 57, 133));
        RECT r{5, 5, 40, 30};
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        ReleaseDC(top, dc);
        Settle();

        // The reference is the platform's own capture and not the RGB value asked for, so rounding
        // to the depth is accepted as long as both sides show the same rounded colour.
        display::Image shown;
        ASSERT_TRUE(display::CaptureWindow(top, &shown));
        // Fetched anew for each depth, because SDL may replace a window's surface and leave an
        // older pointer invalid.
        SDL_Surface* out = SDL_GetWindowSurface(sdl::WindowFor(top));
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(out->w, shown.width * kScale);
        int wrong = 0;
        for (int py = 0; py < out->h; ++py)
            for (int px = 0; px < out->w; ++px) {
                Uint32 v;
                // Copying the bytes avoids reading through a cast pointer; SDL_GetRGB then applies
                // the surface's own channel order, whatever the driver chose.
                std::memcpy(&v,
                            static_cast<Uint8*>(out->pixels) + py * out->pitch +
                                px * out->format->BytesPerPixel,
                            4);
                Uint8 cr, cg, cb;
                SDL_GetRGB(v, out->format, &cr, &cg, &cb);
                std::uint32_t rgb = (std::uint32_t(cr) << 16) | (cg << 8) | cb;
                // Integer division maps each 2 by 2 block to one source pixel: columns 6 and 7
                // both compare with column 3. Mismatches are counted so that a bad frame gives one
                // failure, not thousands.
                wrong += rgb != shown.At(px / kScale, py / kScale);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(SdlBackend, HiddenDestroyedAndPopupWindows) {
    HWND top = MakeTopLevel({0, 0, 50, 50}, kCaptioned);
    HWND popup = MakeTopLevel({60, 0, 90, 40}, WS_POPUP | WS_VISIBLE, top);
    Settle();
    ASSERT_NE(sdl::WindowFor(popup), nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl::WindowFor(popup)) & SDL_WINDOW_POPUP_MENU);
    EXPECT_FALSE(SDL_GetWindowFlags(sdl::WindowFor(top)) & SDL_WINDOW_POPUP_MENU);

    // Hiding drops the SDL window altogether, so the pointer from before must not be kept; showing
    // the window again gives it a new one at its current place and size.
    ShowWindow(top, SW_HIDE);
    Settle();
    EXPECT_EQ(sdl::WindowFor(top), nullptr);
    ShowWindow(top, SW_SHOW);
    SetWindowPos(top, nullptr, 7, 9, 60, 70, SWP_NOZORDER);
    Settle();
    ASSERT_NE(sdl::WindowFor(top), nullptr);
    int x, y, cx, cy;
    SDL_GetWindowPosition(sdl::WindowFor(top), &x, &y);
    SDL_GetWindowSize(sdl::WindowFor(top), &cx, &cy);
    EXPECT_EQ((std::vector<int>{x, y, cx, cy}), (std::vector<int>{14, 18, 120, 140}));
    DestroyWindow(popup);
    Settle();
    EXPECT_EQ(sdl::WindowFor(popup), nullptr);
}

TEST_F(SdlBackend, SdlInputEntersThePlatformScaledBack) {
    HWND top = MakeTopLevel({100, 50, 300, 250}); // no frame: client = window
    HWND child = MakeChild(top, 1, {0, 0, 200, 200});
    SetFocus(child);
    Settle();
    ClearLog();

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = IdOf(top);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    // Mouse positions are relative to the SDL window, not the screen, so the window's origin at
    // 100,50 plays no part. The odd values check that halving rounds down: 41 becomes 20 and 61
    // becomes 30.
    e.button.x = 41; // client (20, 30)
    e.button.y = 61;
    Push(e);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    Push(e);
    // SDL_Event is a union, so it is cleared before another member is used; otherwise leftover
    // button fields would be read as key fields. From here on windowID stays 0, and the child must
    // still get the events.
    e = SDL_Event{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_q;
    Push(e);
    e = SDL_Event{};
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, "q\xC3\xA9"); // q came with its key; é only as text
    Push(e);
    e = SDL_Event{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = -1;
    Push(e);
    Settle();

    const Received* down = LastOf(child, WM_LBUTTONDOWN);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(GET_X_LPARAM(down->lParam), 20);
    EXPECT_EQ(GET_Y_LPARAM(down->lParam), 30);
    EXPECT_EQ(CountOf(child, WM_LBUTTONUP), 1);
    ASSERT_NE(LastOf(child, WM_KEYDOWN), nullptr);
    EXPECT_EQ(LastOf(child, WM_KEYDOWN)->wParam, WPARAM('Q'));
    std::vector<WPARAM> chars;
    for (const Received& r : Log())
        if (r.hwnd == child && r.msg == WM_CHAR)
            chars.push_back(r.wParam);
    // The q is in both the key event and the text event but must be logged once.
    EXPECT_EQ(chars, (std::vector<WPARAM>{'q', 0xE9}));
    ASSERT_NE(LastOf(child, WM_MOUSEWHEEL), nullptr);
    // The wheel distance is the signed high word: one notch towards the user is stored as 65416,
    // which reads as -120 only after the cast to short.
    EXPECT_EQ(short(HIWORD(LastOf(child, WM_MOUSEWHEEL)->wParam)), -120);
}

// Every character typed arrives once, as the keyboard layout made it: a key
// SDL reports with one key symbol may type another character (Caps Lock,
// AZERTY's shifted digits, AltGr), and keys with Ctrl or Alt make their own.
TEST_F(SdlBackend, TypedCharactersArriveOnceOnAnyLayout) {
    HWND top = MakeTopLevel({100, 50, 300, 250});
    HWND child = MakeChild(top, 1, {0, 0, 200, 200});
    // One key press as SDL reports it: the key event, then the text it typed, if any.
    struct Press {
        SDL_Keycode sym;
        Uint16 mod;
        const char* text;    // what SDL's text input sends after the key (null: nothing)
        bool release = true; // false: held until the end of the case
    };
    struct Case {
        const char* name;
        std::vector<Press> presses;
        // Expected WM_CHAR and WM_SYSCHAR values, each in order of arrival.
        std::vector<WPARAM> chars, sysChars;
    };
    // Where SDL sends text, the text decides and not the key symbol: the ampersand key with text 1
    // yields 1. Ctrl+C has no text, so the key itself must make character 3, C being the third
    // letter; Enter and Backspace are made from their keys too. Alt+x does come with text, yet it
    // may arrive only as a WM_SYSCHAR.
    const Case cases[] = {
        {"a letter", {{SDLK_a, KMOD_NONE, "a"}}, {'a'}, {}},
        {"caps lock", {{SDLK_a, KMOD_CAPS, "A"}}, {'A'}, {}},
        {"shifted digit on AZERTY", {{SDLK_AMPERSAND, KMOD_LSHIFT, "1"}}, {'1'}, {}},
        {"digit key typing a letter", {{SDLK_2, KMOD_NONE, "\xC3\xA9"}}, {0xE9}, {}},
        {"space", {{SDLK_SPACE, KMOD_NONE, " "}}, {' '}, {}},
        {"AltGr character", {{SDLK_AMPERSAND, KMOD_NONE, "@"}}, {'@'}, {}},
        {"Ctrl+letter",
         {{SDLK_LCTRL, KMOD_LCTRL, nullptr, false}, {SDLK_c, KMOD_LCTRL, nullptr}},
         {3},
         {}},
        {"Alt+letter", {{SDLK_x, KMOD_LALT, "x"}}, {}, {'x'}},
        {"enter and backspace",
         {{SDLK_RETURN, KMOD_NONE, nullptr}, {SDLK_BACKSPACE, KMOD_NONE, nullptr}},
         {'\r', '\b'},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetFocus(child);
        Settle();
        ClearLog();
        for (const Press& p : c.presses) {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = p.sym;
            e.key.keysym.mod = p.mod;
            Push(e);
            if (p.text) {
                SDL_Event t{};
                t.type = SDL_TEXTINPUT;
                std::strcpy(t.text.text, p.text);
                Push(t);
            }
            e.type = SDL_KEYUP;
            if (p.release)
                Push(e);
        }
        // Held modifiers are released only after every press of the case, so that Ctrl is still
        // down when C arrives. They must go up before the next case, or its keys would count as
        // Ctrl combinations.
        for (const Press& p : c.presses)
            if (!p.release) {
                SDL_Event e{};
                e.type = SDL_KEYUP;
                e.key.keysym.sym = p.sym;
                Push(e);
            }
        Settle();
        std::vector<WPARAM> chars, sysChars;
        // Messages to any window are counted, so a character delivered a second time elsewhere
        // also fails the case.
        for (const Received& r : Log()) {
            if (r.msg == WM_CHAR)
                chars.push_back(r.wParam);
            else if (r.msg == WM_SYSCHAR)
                sysChars.push_back(r.wParam);
        }
        EXPECT_EQ(chars, c.chars);
        EXPECT_EQ(sysChars, c.sysChars);
    }
}

TEST_F(SdlBackend, TheWindowManagersMovesAndCommandsReachThePlatform) {
    HWND top = MakeTopLevel({10, 10, 110, 90}, kCaptioned | WS_MINIMIZEBOX);
    Settle();
    // SDL reports 600,401, which halves to 300,200. The size of 100 by 80 must survive the move,
    // hence the expected right and bottom of 400 and 280.
    PushWindowEvent(top, SDL_WINDOWEVENT_MOVED, 2 * 300, 2 * 200 + 1);
    Settle();
    RECT r;
    GetWindowRect(top, &r);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{300, 200, 400, 280}));

    PushWindowEvent(top, SDL_WINDOWEVENT_MINIMIZED);
    Settle();
    EXPECT_TRUE(IsIconic(top));
    PushWindowEvent(top, SDL_WINDOWEVENT_RESTORED);
    Settle();
    EXPECT_FALSE(IsIconic(top));
    // Restoring must bring back the place the window manager chose, not the one the window was
    // created at.
    GetWindowRect(top, &r);
    EXPECT_EQ(r.left, 300);

    PushWindowEvent(top, SDL_WINDOWEVENT_CLOSE);
    Settle();
    EXPECT_FALSE(IsWindow(top));
    EXPECT_EQ(sdl::WindowFor(top), nullptr);
}

// The window manager's focus changes count from the last of a run: the ones
// before it are over (a window shown or restored passes the focus through
// several windows at once). A key between two changes goes where the first
// one put the focus.
TEST_F(SdlBackend, OnlyTheLastOfARunOfFocusChangesActivates) {
    struct Row {
        const char* name;
        bool keyBetween;
        int keyTo; // 0: nobody, else the window (1 or 2) whose focus gets the key
    } rows[] = {
        {"a run of changes", false, 0},
        {"a key between two changes", true, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Slot 0 stays empty so that the index equals the window number used in keyTo.
        HWND w[3] = {nullptr, MakeTopLevel({0, 0, 100, 100}, kCaptioned),
                     MakeTopLevel({200, 0, 300, 100}, kCaptioned)};
        // The first window is active before the run and is also named by its last change, so a run
        // without a key should leave no trace at all.
        SetActiveWindow(w[1]);
        Settle();
        ClearLog();
        PushWindowEvent(w[2], SDL_WINDOWEVENT_FOCUS_GAINED);
        if (row.keyBetween) {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = SDLK_RETURN;
            Push(e);
            e.type = SDL_KEYUP;
            Push(e);
        }
        PushWindowEvent(w[1], SDL_WINDOWEVENT_FOCUS_GAINED);
        Settle();
        EXPECT_EQ(GetActiveWindow(), w[1]);
        // With a key in between, the second window is really activated and then deactivated,
        // giving two WM_ACTIVATE messages. Without one, its focus change is dropped and it gets
        // none.
        EXPECT_EQ(CountOf(w[2], WM_ACTIVATE), row.keyBetween ? 2 : 0);
        for (int i : {1, 2})
            EXPECT_EQ(CountOf(w[i], WM_KEYDOWN), row.keyTo == i ? 1 : 0) << "window " << i;
        DestroyWindow(w[1]);
        DestroyWindow(w[2]);
    }
}

TEST_F(SdlBackend, WakesAndMessageBoxesFromOtherThreads) {
    auto start = std::chrono::steady_clock::now();
    std::thread waker([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        display::ActiveBackend().Wake();
    });
    // The limit of 20 seconds is far above the 10 allowed below, so a wait that merely ran out
    // could not pass as a wake.
    EXPECT_TRUE(display::ActiveBackend().WaitForEvents(20000));
    waker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

    // The dummy driver shows no box: the default answer comes back, and the
    // box is recorded all the same.
    display::ClearRecordedMessageBoxes();
    // No button has the value 0, so 0 means that the worker has no answer yet.
    std::atomic<int> answer{0};
    std::thread worker([&] { answer = MessageBox(nullptr, "Disk full", "Fatal", MB_YESNO); });
    // This thread has to keep serving the backend while the worker waits for its box. 200 turns of
    // at most 50 ms limit a failure to about 10 seconds.
    for (int i = 0; i < 200 && answer == 0; ++i)
        display::ActiveBackend().WaitForEvents(50);
    worker.join();
    EXPECT_EQ(answer, IDYES);
    auto boxes = display::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Disk full");
}

// A worker's box while the user-interface thread is blocked (waiting, say,
// for that very worker, as the fatal-depth path may): the worker does not
// wait for a loop that will not come round; it shows the box itself.
TEST_F(SdlBackend, AWorkersBoxDoesNotWaitForABlockedUserInterfaceThread) {
    display::ClearRecordedMessageBoxes();
    std::atomic<int> answer{0};
    // Declared outside the blocked scope so that it can still be joined after that scope has
    // ended.
    std::thread worker;
    {
        platform::BlockedScope blocked;
        worker = std::thread([&] { answer = MessageBox(nullptr, "Depth", "Fatal Error", MB_OK); });
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Only sleeps here, with no call to WaitForEvents: an answer can then come only from the
        // worker showing the box itself.
        while (answer == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Must not be an ASSERT: returning early would destroy a thread that is still joinable,
        // which ends the whole program.
        EXPECT_EQ(answer, IDOK) << "the worker still waits for the blocked thread";
    }
    // Served now, should it still be waiting.
    for (int i = 0; i < 200 && answer == 0; ++i)
        display::ActiveBackend().WaitForEvents(50);
    worker.join();
    EXPECT_EQ(display::RecordedMessageBoxes().size(), 1u);
}

TEST(SdlBackendMapping, KeysCharactersAndScale) {
    // Left and right modifiers and both Enter keys fold into one code each; 0 stands for a key
    // that has no mapping.
    const std::pair<int, UINT> keys[] = {
        {SDLK_a, 'A'},
        {SDLK_z, 'Z'},
        {SDLK_0, '0'},
        {SDLK_KP_7, '7'},
        {SDLK_F4, VK_F4},
        {SDLK_RETURN, VK_RETURN},
        {SDLK_KP_ENTER, VK_RETURN},
        {SDLK_LALT, VK_MENU},
        {SDLK_RCTRL, VK_CONTROL},
        {SDLK_PAGEDOWN, VK_NEXT},
        {SDLK_ESCAPE, VK_ESCAPE},
        {SDLK_CAPSLOCK, 0},
    };
    for (auto [sym, vk] : keys)
        EXPECT_EQ(sdl::VirtualKeyFor(sym), vk) << SDL_GetKeyName(sym);
    EXPECT_TRUE(sdl::CharComesFromKey('x'));
    EXPECT_TRUE(sdl::CharComesFromKey('\r'));
    EXPECT_FALSE(sdl::CharComesFromKey('!'));
    EXPECT_FALSE(sdl::CharComesFromKey(0xE9));

    // One sequence of each length from one to four bytes. For C3 A9 the payload bits are 3 and
    // 0x29, and 3 * 64 + 0x29 gives 0xE9.
    EXPECT_EQ(sdl::DecodeUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
              (std::vector<unsigned>{'a', 0xE9, 0x20AC, 0x1F600}));
    // A stray continuation byte and a sequence cut off by the end each become one U+FFFD, and the
    // z between them is kept.
    EXPECT_EQ(sdl::DecodeUtf8("\x80z\xC3"), (std::vector<unsigned>{0xFFFD, 'z', 0xFFFD}));

    // The rows fit dpi / 96 rounded to the nearest whole number and held between 1 and 4: 140 is
    // 1.46 and gives 1, 150 is 1.56 and gives 2, 1000 stops at 4. An unknown dpi of 0 gives 1.
    const std::pair<float, int> scales[] = {{0, 1},   {72, 1},  {96, 1},  {140, 1},
                                            {150, 2}, {192, 2}, {288, 3}, {1000, 4}};
    for (auto [dpi, scale] : scales)
        EXPECT_EQ(sdl::ScaleForDpi(dpi), scale) << dpi;
}

} // namespace
