// Accelerator tables: which key messages become commands, the command's
// form, and checked handles.
#include "platform/core/Accelerators.h"
#include "platform/core/Input.h"
#include "support/TestWindows.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace testsupport;

namespace {

// Turns hand-made and injected key messages into commands through accelerator tables, and checks
// that a table handle stops working once its table is destroyed. A test creates a table, passes a
// MSG to TranslateAccelerator and looks for WM_COMMAND in the fixture's message log. Shift and
// Control are not part of a MSG, so they have to be pressed through the input path first; Alt
// travels in the message's lParam. Tables that a test creates are destroyed by that test, since
// handles outlive the call that made them.
class Accelerators : public WindowTest {};

// The virtual-key code of a letter is its upper-case ASCII value, so the same constant fits both a
// table entry and a message's wParam.
constexpr WORD kKeyC = 'C';
constexpr WORD kKeyV = 'V';

// Positions matter: other tests take &kTable[3] as a table of F5 alone and expect the second entry
// to hold command 101. Entries without FVIRTKEY match typed characters, not keys.
const ACCEL kTable[] = {
    {FVIRTKEY | FCONTROL, kKeyC, 100},
    {FVIRTKEY | FCONTROL | FSHIFT, kKeyC, 101},
    {FVIRTKEY | FALT, kKeyV, 102},
    {FVIRTKEY, VK_F5, 103},
    {FVIRTKEY | FNOINVERT, VK_F5, 999}, // never reached: the first match wins
    {0, '+', 104},
    {FALT, 'x', 105},
};

MSG KeyMessage(HWND hwnd, UINT message, WPARAM key, bool alt = false) {
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = key;
    // Bit 0 is a repeat count of 1, bit 29 says that Alt is down: 0x20000001 with Alt, 1 without.
    m.lParam = LPARAM(1 | (alt ? (1u << 29) : 0u));
    return m;
}

// Injected keys are queued, so the pump is what makes the new modifier state count before the next
// translation.
void Hold(UINT vk, bool down) {
    platform::InjectKey(vk, down);
    platform::PumpUntilIdle();
}

TEST_F(Accelerators, KeysAndModifiersMatchExactly) {
    HWND top = MakeTopLevel({0, 0, 100, 100});
    HACCEL table = CreateAcceleratorTable(kTable, int(std::size(kTable)));
    ASSERT_NE(table, nullptr);
    struct Case {
        const char* what;
        bool shift, control;
        UINT message;
        WPARAM key;
        bool alt;
        int command; // -1: not translated
    };
    // The alt column changes lParam alone. "system key without Alt" therefore sends WM_SYSKEYDOWN
    // with bit 29 clear and has to miss the Alt+V entry: the bit decides, not the kind of message.
    const Case cases[] = {
        {"Ctrl+C", false, true, WM_KEYDOWN, kKeyC, false, 100},
        {"Ctrl+Shift+C", true, true, WM_KEYDOWN, kKeyC, false, 101},
        {"C alone", false, false, WM_KEYDOWN, kKeyC, false, -1},
        {"Shift+C", true, false, WM_KEYDOWN, kKeyC, false, -1},
        {"Ctrl+Alt+C", false, true, WM_SYSKEYDOWN, kKeyC, true, -1},
        {"Ctrl+C released", false, true, WM_KEYUP, kKeyC, false, -1},
        {"Alt+V", false, false, WM_SYSKEYDOWN, kKeyV, true, 102},
        {"V without Alt", false, false, WM_KEYDOWN, kKeyV, false, -1},
        {"system key without Alt", false, false, WM_SYSKEYDOWN, kKeyV, false, -1},
        {"Ctrl+Alt+V", false, true, WM_SYSKEYDOWN, kKeyV, true, -1},
        {"F5", false, false, WM_KEYDOWN, VK_F5, false, 103},
        {"Shift+F5", true, false, WM_KEYDOWN, VK_F5, false, -1},
        {"'+' typed", false, false, WM_CHAR, '+', false, 104},
        {"'+' as a key", false, false, WM_KEYDOWN, '+', false, -1},
        {"Alt+x typed", false, false, WM_SYSCHAR, 'x', true, 105},
        {"x typed", false, false, WM_CHAR, 'x', false, -1},
        {"Alt+X: characters are exact", false, false, WM_SYSCHAR, 'X', true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hold(VK_SHIFT, c.shift);
        Hold(VK_CONTROL, c.control);
        // Without this, the WM_COMMAND of an earlier row would still be in the log and fail the
        // next row that expects none.
        ClearLog();
        MSG m = KeyMessage(top, c.message, c.key, c.alt);
        const int translated = TranslateAccelerator(top, table, &m);
        const Received* command = LastOf(top, WM_COMMAND);
        if (c.command < 0) {
            EXPECT_EQ(translated, 0);
            EXPECT_EQ(command, nullptr);
        } else {
            EXPECT_NE(translated, 0);
            ASSERT_NE(command, nullptr);
            // The high word 1 marks a command from an accelerator; Ctrl+C gives 0x00010064, that
            // is 1 and 100.
            EXPECT_EQ(command->wParam, MAKEWPARAM(c.command, 1));
            EXPECT_EQ(command->lParam, 0);
            EXPECT_EQ(CountOf(top, WM_COMMAND), 1);
        }
    }
    Hold(VK_SHIFT, false);
    Hold(VK_CONTROL, false);
    EXPECT_TRUE(DestroyAcceleratorTable(table));
}

TEST_F(Accelerators, AltKeysFromTheInputPathAreTranslated) {
    HWND top = MakeTopLevel({0, 0, 100, 100});
    SetFocus(top);
    HACCEL table = CreateAcceleratorTable(kTable, int(std::size(kTable)));
    platform::InjectKey(kKeyV, true, true);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_SYSKEYDOWN));
    ClearLog();
    EXPECT_NE(TranslateAccelerator(top, table, &m), 0);
    // The command is already logged when the call returns, so it is sent, not posted, and the key
    // message itself never reaches the window.
    EXPECT_EQ(MessagesOf(top, {WM_COMMAND, WM_SYSKEYDOWN}), std::vector<UINT>{WM_COMMAND});
    EXPECT_EQ(LastOf(top, WM_COMMAND)->wParam, MAKEWPARAM(102, 1));
    platform::InjectKey(kKeyV, false, true);
    platform::PumpUntilIdle();
    DestroyAcceleratorTable(table);
}

TEST_F(Accelerators, StaleHandlesAndBadArgumentsFail) {
    HWND top = MakeTopLevel({0, 0, 100, 100});
    EXPECT_EQ(CreateAcceleratorTable(nullptr, 1), nullptr);
    EXPECT_EQ(CreateAcceleratorTable(kTable, 0), nullptr);
    EXPECT_EQ(CreateAcceleratorTable(kTable, -3), nullptr);
    // One entry with a flag bit outside the FVIRTKEY, FNOINVERT, FSHIFT, FCONTROL and FALT set
    // refuses the whole table.
    const ACCEL unknown[] = {{0x80, 'A', 1}};
    EXPECT_EQ(CreateAcceleratorTable(unknown, 1), nullptr);

    HACCEL table = CreateAcceleratorTable(kTable, int(std::size(kTable)));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(CopyAcceleratorTable(table, nullptr, 0), int(std::size(kTable)));
    ACCEL copy[2];
    // With a buffer the count limits the copy: two of the seven entries; the null buffer above
    // asks for the total.
    ASSERT_EQ(CopyAcceleratorTable(table, copy, 2), 2);
    EXPECT_EQ(copy[1].cmd, 101);
    ASSERT_TRUE(DestroyAcceleratorTable(table));

    // The destroyed handle, a second destroy, a made-up handle and null.
    MSG m = KeyMessage(top, WM_KEYDOWN, VK_F5);
    for (HACCEL bad : {table, reinterpret_cast<HACCEL>(std::uintptr_t(0x7FFF0123)),
                       static_cast<HACCEL>(nullptr)}) {
        EXPECT_FALSE(DestroyAcceleratorTable(bad));
        EXPECT_EQ(CopyAcceleratorTable(bad, nullptr, 0), 0);
        EXPECT_EQ(TranslateAccelerator(top, bad, &m), 0);
    }
    // A new table may take the slot; the old handle still names nothing.
    HACCEL next = CreateAcceleratorTable(kTable, 1);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, table);
    EXPECT_EQ(TranslateAccelerator(top, table, &m), 0);
    EXPECT_EQ(CountOf(top, WM_COMMAND), 0);

    // A destroyed or disabled window, and no message.
    EXPECT_EQ(TranslateAccelerator(top, next, nullptr), 0);
    HWND gone = MakeTopLevel({0, 0, 10, 10});
    DestroyWindow(gone);
    MSG toGone = KeyMessage(gone, WM_KEYDOWN, VK_F5);
    // The table matches the message's key, so a result of 0 can come only from the window being
    // destroyed or disabled.
    HACCEL f5 = CreateAcceleratorTable(&kTable[3], 1);
    EXPECT_EQ(TranslateAccelerator(gone, f5, &toGone), 0);
    EnableWindow(top, FALSE);
    EXPECT_EQ(TranslateAccelerator(top, f5, &m), 0);
    EnableWindow(top, TRUE);
    EXPECT_NE(TranslateAccelerator(top, f5, &m), 0);
    EXPECT_TRUE(DestroyAcceleratorTable(f5));
    EXPECT_TRUE(DestroyAcceleratorTable(next));
}

// WM_COMMAND is sent from inside TranslateAccelerator, so the table can vanish before that call
// returns. It must still report the translation; the second call then finds a stale handle and
// returns 0.
TEST_F(Accelerators, TheCommandHandlerMayDestroyTheTable) {
    HWND top = MakeTopLevel({0, 0, 100, 100});
    HACCEL table = CreateAcceleratorTable(&kTable[3], 1);
    Handle(top, WM_COMMAND, [&](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
        EXPECT_TRUE(DestroyAcceleratorTable(table));
        return 0;
    });
    MSG m = KeyMessage(top, WM_KEYDOWN, VK_F5);
    EXPECT_NE(TranslateAccelerator(top, table, &m), 0);
    EXPECT_EQ(TranslateAccelerator(top, table, &m), 0);
}

TEST_F(Accelerators, TablesAreMadeAndDestroyedOnAnyThread) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i) {
                HACCEL table = CreateAcceleratorTable(kTable, int(std::size(kTable)));
                // A failed ASSERT leaves just this thread's lambda, so the joins below are still
                // reached.
                ASSERT_NE(table, nullptr);
                EXPECT_EQ(CopyAcceleratorTable(table, nullptr, 0), int(std::size(kTable)));
                EXPECT_TRUE(DestroyAcceleratorTable(table));
            }
        });
    for (auto& t : threads)
        t.join();
}

} // namespace
