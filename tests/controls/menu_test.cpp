// Menu handles and items, and the system menu: its default items and their
// states, a modified copy, opening it by Alt+Space, the caption icon and a
// right click on the caption, and the choice as WM_SYSCOMMAND. Screenshots
// of an open system menu at 32 and 8 bits per pixel (TINTARA_SHOT_DIR or the
// temporary folder).
#include "controls/MenuScript.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Menu.h"
#include "platform/controls/Register.h"
#include "platform/core/NonClient.h"
#include "platform/core/WindowMessages.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Styles.h"
#include "support/TestWindows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace menutest;
using platform::MouseButton;
using platform::PumpUntilIdle;

namespace {

// The low four bits are clear, so the id comes through the 0xFFF0 mask used on WM_SYSCOMMAND
// unchanged: 16 & 0xFFF0 is 16. An id such as 17 would read as 16 there.
constexpr UINT kAbout = 16;

// The item is a position unless MF_BYCOMMAND is passed. The buffer starts zeroed, so a failed
// lookup or a separator yields an empty string; a text of 64 characters or more would be cut to
// 63.
std::string Text(HMENU menu, UINT item, UINT flags = MF_BYPOSITION) {
    char buf[64] = {};
    GetMenuString(menu, item, buf, sizeof buf, flags);
    return buf;
}

TEST(MenuItems, AppendQueryAndChange) {
    HMENU m = CreatePopupMenu();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetMenuItemCount(m), 0);
    EXPECT_TRUE(AppendMenu(m, MF_STRING, 7, "&First"));
    // A separator drops the id and the text it is given, so position 1 reports UINT(-1) below and
    // not 99.
    EXPECT_TRUE(AppendMenu(m, MF_SEPARATOR, 99, "ignored"));
    EXPECT_TRUE(AppendMenu(m, MF_STRING | MF_GRAYED | MF_CHECKED, 8, "Second\tF2"));
    // A string item needs a text, and with MF_POPUP the id is taken as a submenu handle, which 9
    // is not. Neither failed call may leave an item behind, so the count stays 3.
    EXPECT_FALSE(AppendMenu(m, MF_STRING, 9, nullptr));
    EXPECT_FALSE(AppendMenu(m, MF_POPUP, 9, "Sub"));
    EXPECT_EQ(GetMenuItemCount(m), 3);
    EXPECT_EQ(GetMenuItemID(m, 0), 7u);
    EXPECT_EQ(GetMenuItemID(m, 1), UINT(-1));
    EXPECT_EQ(GetMenuItemID(m, 3), UINT(-1));
    EXPECT_EQ(GetMenuItemID(m, -1), UINT(-1));
    EXPECT_EQ(Text(m, 0), "&First");
    EXPECT_EQ(Text(m, 8, MF_BYCOMMAND), "Second\tF2");
    // With a null buffer the call returns the length without the terminator: 6 for "Second", 1 for
    // the tab and 2 for "F2".
    EXPECT_EQ(GetMenuString(m, 8, nullptr, 0, MF_BYCOMMAND), 9);
    char small[4] = {'x', 'x', 'x', 'x'};
    // The size includes the terminator, so 4 bytes hold 3 characters. The array is prefilled with
    // 'x' so that a missing terminator would show.
    EXPECT_EQ(GetMenuString(m, 0, small, 4, MF_BYPOSITION), 3);
    EXPECT_STREQ(small, "&Fi");
    EXPECT_EQ(GetMenuString(m, 42, small, 4, MF_BYCOMMAND), 0);
    EXPECT_EQ(GetMenuState(m, 1, MF_BYPOSITION), UINT(MF_SEPARATOR));
    EXPECT_EQ(GetMenuState(m, 8, MF_BYCOMMAND), UINT(MF_GRAYED | MF_CHECKED));
    EXPECT_EQ(GetMenuState(m, 42, MF_BYCOMMAND), UINT(-1));
    // The return value is the previous enable state alone: item 8 was grayed and checked, yet only
    // MF_GRAYED comes back. The check mark stays until CheckMenuItem removes it, after which the
    // state is 0.
    EXPECT_EQ(EnableMenuItem(m, 8, MF_BYCOMMAND | MF_ENABLED), UINT(MF_GRAYED));
    EXPECT_EQ(EnableMenuItem(m, 0, MF_BYPOSITION | MF_DISABLED), UINT(MF_ENABLED));
    EXPECT_EQ(GetMenuState(m, 7, MF_BYCOMMAND), UINT(MF_DISABLED));
    // Without MF_BYPOSITION the 8 is a command id, as MF_BYCOMMAND is zero. The previous check
    // state is returned.
    EXPECT_EQ(CheckMenuItem(m, 8, MF_UNCHECKED), DWORD(MF_CHECKED));
    EXPECT_EQ(GetMenuState(m, 8, MF_BYCOMMAND), 0u);
    EXPECT_EQ(EnableMenuItem(m, 42, MF_GRAYED), UINT(-1));

    // A destroyed menu's handle fails everywhere, also once its slot is
    // reused.
    EXPECT_TRUE(DestroyMenu(m));
    // Created straight after the destroy, to give the old slot a chance to be taken again. The new
    // handle must still differ, or the stale one would reach the new menu.
    HMENU again = CreatePopupMenu();
    EXPECT_NE(again, m);
    EXPECT_FALSE(DestroyMenu(m));
    EXPECT_FALSE(AppendMenu(m, MF_STRING, 1, "x"));
    EXPECT_EQ(GetMenuItemCount(m), -1);
    EXPECT_EQ(GetMenuItemID(m, 0), UINT(-1));
    EXPECT_EQ(GetMenuState(m, 0, MF_BYPOSITION), UINT(-1));
    EXPECT_EQ(GetMenuItemCount(nullptr), -1);
    EXPECT_EQ(GetMenuItemCount(reinterpret_cast<HMENU>(std::uintptr_t(0xDEAD0001))), -1);
    EXPECT_TRUE(DestroyMenu(again));
}

// The items' ids in order (0 for a separator).
std::vector<UINT> Ids(HMENU m) {
    // A separator is tested for first because its id reads as UINT(-1). For a dead handle the
    // count is -1, the loop never runs and the result is empty.
    std::vector<UINT> ids;
    for (int i = 0; i < GetMenuItemCount(m); ++i)
        ids.push_back(GetMenuState(m, UINT(i), MF_BYPOSITION) & MF_SEPARATOR ? 0
                                                                             : GetMenuItemID(m, i));
    return ids;
}

TEST(MenuItems, InsertAndDeleteByPositionOrCommand) {
    HMENU m = CreatePopupMenu();
    ASSERT_TRUE(AppendMenu(m, MF_STRING, 1, "One"));
    ASSERT_TRUE(AppendMenu(m, MF_STRING, 3, "Three"));
    // Each row works on the menu the row before it left, so the order matters. A failing row
    // repeats the previous list in its last field, which shows that nothing changed.
    struct Row {
        const char* name;
        bool insert; // else delete
        // The position is an index or a command id, depending on the flags. The id is for the new
        // item and is unused by the delete rows.
        UINT position, flags, id;
        BOOL ok;
        std::vector<UINT> after;
    };
    // The menu starts as {1, 3}; inserting 2 before command 3 gives {1, 2, 3}. Near the end four
    // items are left, with positions 0 to 3, so deleting position 4 fails.
    const Row rows[] = {
        {"insert before a command", true, 3, MF_BYCOMMAND, 2, TRUE, {1, 2, 3}},
        {"insert at a position", true, 0, MF_BYPOSITION, 9, TRUE, {9, 1, 2, 3}},
        {"a position past the end appends",
         true,
         UINT(-1),
         MF_BYPOSITION,
         4,
         TRUE,
         {9, 1, 2, 3, 4}},
        {"a separator by position",
         true,
         1,
         MF_BYPOSITION | MF_SEPARATOR,
         0,
         TRUE,
         {9, 0, 1, 2, 3, 4}},
        {"no such command to insert before", true, 77, MF_BYCOMMAND, 5, FALSE, {9, 0, 1, 2, 3, 4}},
        {"delete by command", false, 2, MF_BYCOMMAND, 0, TRUE, {9, 0, 1, 3, 4}},
        {"delete the separator by position", false, 1, MF_BYPOSITION, 0, TRUE, {9, 1, 3, 4}},
        {"delete past the end", false, 4, MF_BYPOSITION, 0, FALSE, {9, 1, 3, 4}},
        {"delete a missing command", false, 2, MF_BYCOMMAND, 0, FALSE, {9, 1, 3, 4}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BOOL ok = row.insert ? InsertMenu(m, row.position, row.flags, row.id, "item")
                             : DeleteMenu(m, row.position, row.flags);
        EXPECT_EQ(ok, row.ok);
        EXPECT_EQ(Ids(m), row.after);
    }
    // The text stays with its item while others are inserted and deleted around it.
    EXPECT_EQ(Text(m, 3, MF_BYCOMMAND), "Three");
    EXPECT_TRUE(RemoveMenu(m, 0, MF_BYPOSITION));
    EXPECT_FALSE(InsertMenu(m, 0, MF_BYPOSITION, 5, nullptr));
    EXPECT_TRUE(IsMenu(m));
    EXPECT_TRUE(DestroyMenu(m));
    EXPECT_FALSE(IsMenu(m));
    EXPECT_FALSE(InsertMenu(m, 0, MF_BYPOSITION, 5, "x"));
    EXPECT_FALSE(DeleteMenu(m, 0, MF_BYPOSITION));
}

// Gives each test an active window with a caption and a system menu whose messages are logged.
// Tests open the menu, then read the log to see which command arrived.
class SystemMenuTest : public testsupport::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        platform::controls::RegisterControlClasses();
        // A class brush may be a system colour index plus one; the one keeps colour 0 apart from a
        // null brush.
        std::string cls = testsupport::MakeRecordingClass(0, HBRUSH(COLOR_BTNFACE + 1));
        dlg = testsupport::MakeTopLevel({100, 100, 400, 300},
                                        WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, nullptr,
                                        cls.c_str());
        SetWindowText(dlg, "Explorer");
        SetActiveWindow(dlg);
        PumpUntilIdle();
        // Cleared only after the pump, so that messages from creating and activating the window
        // don't count in the tests.
        testsupport::ClearLog();
    }
    // The command of the last WM_SYSCOMMAND a menu posted, or 0.
    UINT Chosen() {
        // Searches from the newest entry back to the last ClearLog. SC_KEYMENU and SC_MOUSEMENU
        // are passed over because they open a menu and are not a choice from it. They are compared
        // without the low four bits, which the system uses itself.
        for (auto it = testsupport::Log().rbegin(); it != testsupport::Log().rend(); ++it)
            if (it->hwnd == dlg && it->msg == WM_SYSCOMMAND &&
                (it->wParam & 0xFFF0) != SC_KEYMENU && (it->wParam & 0xFFF0) != SC_MOUSEMENU)
                return UINT(it->wParam);
        return 0;
    }
    // The seven default items fill positions 0 to 6, so the separator lands at 7 and About at 8. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    void AddAbout() {
        HMENU sys = GetSystemMenu(dlg, FALSE);
        ASSERT_NE(sys, nullptr);
        AppendMenu(sys, MF_SEPARATOR, 0, nullptr);
        AppendMenu(sys, MF_STRING, kAbout, "&About Tintara...");
    }
    HWND dlg = nullptr;
};

TEST_F(SystemMenuTest, DefaultItemsModifiedCopyAndRevert) {
    HMENU sys = GetSystemMenu(dlg, FALSE);
    ASSERT_NE(sys, nullptr);
    struct Row {
        UINT id;
        const char* text;
        UINT state;
    };
    // The window has no sizing border and no minimise or maximise box, and it is not minimised,
    // which leaves Move and Close as the enabled items.
    const Row rows[] = {
        {SC_RESTORE, "&Restore", MF_GRAYED},   {SC_MOVE, "&Move", 0},
        {SC_SIZE, "&Size", MF_GRAYED},         {SC_MINIMIZE, "Mi&nimize", MF_GRAYED},
        {SC_MAXIMIZE, "Ma&ximize", MF_GRAYED}, {0, "", MF_SEPARATOR},
        {SC_CLOSE, "&Close\tAlt+F4", 0},
    };
    ASSERT_EQ(GetMenuItemCount(sys), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(GetMenuItemID(sys, i), rows[i].state == MF_SEPARATOR ? UINT(-1) : rows[i].id);
        EXPECT_EQ(Text(sys, UINT(i)), rows[i].text);
        EXPECT_EQ(GetMenuState(sys, UINT(i), MF_BYPOSITION), rows[i].state);
    }
    // The same copy on every call; modifications stay until reverted.
    AddAbout();
    EXPECT_EQ(GetSystemMenu(dlg, FALSE), sys);
    EXPECT_EQ(GetMenuItemCount(sys), 9);
    EXPECT_EQ(GetMenuItemID(sys, 8), kAbout);
    // Reverting returns null and destroys the modified copy, so the old handle is dead and counts
    // -1. The next call with FALSE hands out a fresh copy of seven items.
    EXPECT_EQ(GetSystemMenu(dlg, TRUE), nullptr);
    EXPECT_EQ(GetMenuItemCount(sys), -1);
    EXPECT_EQ(GetMenuItemCount(GetSystemMenu(dlg, FALSE)), 7);

    // A minimise box enables Minimize; minimised, Restore is on and Move off.
    HWND min = testsupport::MakeTopLevel({0, 0, 200, 100}, WS_POPUP | WS_VISIBLE | WS_CAPTION |
                                                               WS_SYSMENU | WS_MINIMIZEBOX);
    HMENU ms = GetSystemMenu(min, FALSE);
    EXPECT_EQ(GetMenuState(ms, SC_MINIMIZE, MF_BYCOMMAND), 0u);
    SendMessage(min, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(IsIconic(min));
    // Set up before the menu opens, because the SC_KEYMENU message below returns only once the
    // menu has closed. The states are read after that opening, with the window minimised.
    MenuScript script({[] { Key(VK_ESCAPE); }});
    SendMessage(min, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    EXPECT_EQ(GetMenuState(ms, SC_RESTORE, MF_BYCOMMAND), 0u);
    EXPECT_EQ(GetMenuState(ms, SC_MOVE, MF_BYCOMMAND), UINT(MF_GRAYED));
    EXPECT_EQ(GetMenuState(ms, SC_MINIMIZE, MF_BYCOMMAND), UINT(MF_GRAYED));

    // No system menu without WS_SYSMENU, nor for a destroyed window.
    HWND plain = testsupport::MakeTopLevel({0, 0, 50, 50}, WS_POPUP | WS_VISIBLE | WS_CAPTION);
    EXPECT_EQ(GetSystemMenu(plain, FALSE), nullptr);
    DestroyWindow(min);
    EXPECT_EQ(GetSystemMenu(min, FALSE), nullptr);
    EXPECT_FALSE(IsMenu(ms)); // the copy went with its window
    EXPECT_EQ(GetMenuItemCount(ms), -1);
}

TEST_F(SystemMenuTest, AltSpaceOpensItAndKeysChoose) {
    AddAbout();
    struct Row {
        const char* name;
        std::vector<UINT> keys;
        UINT chosen;
    };
    // The highlight starts on Move at position 1. Up passes grayed Restore at 0 and wraps to About
    // at 8; Down passes positions 2 to 5 and stops on Close at 6.
    const Row rows[] = {
        {"Enter on the first enabled item", {VK_RETURN}, SC_MOVE},
        {"Up skips grayed Restore and wraps to About", {VK_UP, VK_RETURN}, kAbout},
        {"Down skips the grayed items and the separator", {VK_DOWN, VK_RETURN}, SC_CLOSE},
        {"mnemonic", {'A'}, kAbout},
        {"Escape", {VK_ESCAPE}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Without this, Chosen and the WM_INITMENUPOPUP count would also see the rows before.
        testsupport::ClearLog();
        std::deque<Step> steps;
        for (UINT vk : row.keys)
            steps.push_back([vk] { Key(vk); });
        // Move runs a loop of its own once the menu is gone: a second Enter,
        // queued behind the one that chooses, ends it where it started.
        if (row.chosen == SC_MOVE)
            steps.back() = [] {
                Key(VK_RETURN);
                Key(VK_RETURN);
            };
        // Must exist before the keys that open the menu are injected, since the menu takes its
        // input in a loop of its own.
        MenuScript script(std::move(steps));
        platform::InjectKey(VK_MENU, true);
        Key(VK_SPACE, true);
        platform::InjectKey(VK_MENU, false);
        PumpUntilIdle();
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(Chosen(), row.chosen);
        EXPECT_EQ(testsupport::CountOf(dlg, WM_INITMENUPOPUP), 1);
        if (row.chosen == SC_CLOSE) {
            EXPECT_EQ(testsupport::CountOf(dlg, WM_CLOSE), 1);
            break; // the recording window closed itself
        }
    }
}

TEST_F(SystemMenuTest, OpensFromTheCaptionByMouse) {
    AddAbout();
    RECT wr{};
    GetWindowRect(dlg, &wr);
    // Both points are 12 pixels below the window's top, within the caption: the first over the
    // icon at its left end, the second well to the right of it.
    POINT icon{wr.left + 10, wr.top + 12}, caption{wr.left + 120, wr.top + 12};
    // A press on the caption icon opens it under the caption; a release on
    // About chooses.
    HMENU sys = GetSystemMenu(dlg, FALSE);
    // Filled in by a script step, since the menu's window can be measured only while the menu is
    // open.
    RECT menuRect{};
    {
        MenuScript script(
            {[&menuRect] { GetWindowRect(platform::controls::TrackedMenuWindow(), &menuRect); },
             [icon] { platform::InjectMouseButton(icon, MouseButton::Left, false); },
             [sys] { Click(ItemCentre(sys, 8)); }});
        // Only the press is sent here. The release comes from the script's second step, over the
        // icon, and must leave the menu open for the click on About.
        platform::InjectMouseButton(icon, MouseButton::Left, true);
        PumpUntilIdle();
        EXPECT_TRUE(script.Done());
    }
    EXPECT_EQ(Chosen(), kAbout);
    EXPECT_EQ(menuRect.left, wr.left + 3);
    EXPECT_GT(menuRect.top, wr.top + 18);
    // A right click on the caption opens it at the mouse; a click outside
    // dismisses it without reaching the window.
    testsupport::ClearLog();
    {
        // The point (380, 280) is outside the menu but over the window, so a click that got
        // through would be logged as WM_LBUTTONDOWN.
        MenuScript script(
            {[&menuRect] { GetWindowRect(platform::controls::TrackedMenuWindow(), &menuRect); },
             [] {
                 Click(POINT{380, 280});
             }});
        Click(caption, MouseButton::Right);
        PumpUntilIdle();
        EXPECT_TRUE(script.Done());
    }
    // The menu's top left corner sits exactly where the right click was.
    EXPECT_EQ(menuRect.left, caption.x);
    EXPECT_EQ(menuRect.top, caption.y);
    EXPECT_EQ(Chosen(), 0u);
    EXPECT_EQ(testsupport::CountOf(dlg, WM_LBUTTONDOWN), 0);
}

TEST_F(SystemMenuTest, ShotsOfTheOpenMenuAtDepths32And8) {
    AddAbout();
    const char* dir = std::getenv("TINTARA_SHOT_DIR");
    std::string base = dir ? dir : ::testing::TempDir();
    for (int depth : {32, 8}) {
        SCOPED_TRACE(depth);
        platform::display::SetDepth(depth);
        // Lets the window repaint at the new depth before the menu opens over it.
        PumpUntilIdle();
        bool wrote = false;
        HMENU sys = GetSystemMenu(dlg, FALSE);
        // Moves the mouse to Close, at position 6, so that the picture shows a highlighted item.
        MenuScript script({[sys] { platform::InjectMouseMove(ItemCentre(sys, 6)); },
                           [&wrote, depth, base] {
                               // Runs while the menu is open, the only time its window can be
                               // captured. The flag stays false if the step never runs or if the
                               // capture or the write fails.
                               platform::display::Image image;
                               HWND w = platform::controls::TrackedMenuWindow();
                               wrote = platform::display::CaptureWindow(w, &image) &&
                                       platform::display::WritePng(
                                           base + "/system_menu_" + std::to_string(depth) + ".png",
                                           image);
                               // Closes the menu, which lets the SendMessage below return.
                               Key(VK_ESCAPE);
                           }});
        SendMessage(dlg, WM_SYSCOMMAND, SC_KEYMENU, ' ');
        PumpUntilIdle();
        EXPECT_TRUE(wrote);
    }
    // Puts back the depth for the tests that follow. The check in the loop is an EXPECT, so a
    // failed shot still gets here.
    platform::display::SetDepth(32);
}

} // namespace
