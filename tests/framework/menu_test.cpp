// CMenu and CWnd::GetSystemMenu: a dialog that adds an About item to its
// system menu in OnInitDialog and gets the user's choice of it in its
// message map; reverting and stale windows; menu objects and the handle map.
#include "platform/core/Input.h"
#include "platform/core/Pump.h"
#include "platform/framework/Afx.h"
#include "platform/res/Resources.h"

#include "support/IdleSteps.h"
#include "support/TestWindows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CWinApp theApp("menu_test");

constexpr UINT IDD_HOST = 300;
constexpr UINT IDM_ABOUTBOX = 0x0010;

platform::res::DialogTemplate HostTemplate() {
    platform::res::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE;
    t.caption = "Host";
    t.fontName = "MS Sans Serif";
    t.pointSize = 8;
    t.cx = 120;
    t.cy = 60;
    t.items = {{IDOK, "Button", "OK", 35, 40, 50, 14,
                WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0}};
    return t;
}

// The example: an About item on the system menu, in the framework's style.
class CHostDlg : public CDialog {
public:
    CHostDlg() : CDialog(IDD_HOST) {}
    std::vector<UINT> m_sysCommands;
    int m_aboutShown = 0;

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHostDlg, CDialog)
ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

BOOL CHostDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CMenu* pSysMenu = GetSystemMenu(FALSE);
    if (pSysMenu != nullptr) {
        pSysMenu->AppendMenu(MF_SEPARATOR);
        pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, "&About ...");
    }
    return TRUE;
}

void CHostDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    m_sysCommands.push_back(nID & 0xFFF0);
    if ((nID & 0xFFF0) == IDM_ABOUTBOX)
        ++m_aboutShown;
    else
        CDialog::OnSysCommand(nID, lParam);
}

using testsupport::IdleSteps;

void Key(UINT vk, bool alt = false) {
    platform::InjectKey(vk, true, alt);
    platform::InjectKey(vk, false, alt);
}

void AltSpace() {
    platform::InjectKey(VK_MENU, true);
    Key(VK_SPACE, true);
    platform::InjectKey(VK_MENU, false);
}

class MenuTest : public testsupport::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        platform::res::ResourceTable table;
        table.dialogs[IDD_HOST] = HostTemplate();
        platform::res::SetResources(table);
    }
    void TearDown() override {
        WindowTest::TearDown();
        CWnd::DeleteTempMap();
        CMenu::DeleteTempMap();
        EXPECT_EQ(afx::PermanentWindowCount(), 0u);
        EXPECT_EQ(afx::PermanentMenuCount(), 0u);
        EXPECT_EQ(afx::TemporaryMenuCount(), 0u);
    }
};

TEST_F(MenuTest, TheAboutItemAddedInOnInitDialogReachesTheMessageMap) {
    CHostDlg dlg;
    IdleSteps steps({
        [&] {
            CMenu* sys = dlg.GetSystemMenu(FALSE);
            ASSERT_NE(sys, nullptr);
            EXPECT_EQ(sys->GetMenuItemCount(), 9u);
            CString text;
            EXPECT_EQ(sys->GetMenuString(IDM_ABOUTBOX, text, MF_BYCOMMAND), 10);
            EXPECT_EQ(text, "&About ...");
            AltSpace();
        },
        [] { Key('A'); }, // the open system menu's mnemonic
        [&] {
            EXPECT_EQ(dlg.m_aboutShown, 1);
            AltSpace();
        },
        [] { Key(VK_UP); }, // wraps to the last item, About
        [] { Key(VK_RETURN); },
        [&] {
            EXPECT_EQ(dlg.m_aboutShown, 2);
            AltSpace();
        },
        [] { Key('C'); }, // Close: the default processing closes the dialog
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_sysCommands, (std::vector<UINT>{SC_KEYMENU, IDM_ABOUTBOX, SC_KEYMENU,
                                                    IDM_ABOUTBOX, SC_KEYMENU, SC_CLOSE}));
}

TEST_F(MenuTest, SystemMenuObjectsRevertAndStaleWindows) {
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Main", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                             10, 10, 200, 100, nullptr, 0));
    CMenu* sys = wnd.GetSystemMenu(FALSE);
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(wnd.GetSystemMenu(FALSE), sys); // the same temporary until idle
    EXPECT_EQ(CMenu::FromHandlePermanent(sys->m_hMenu), nullptr);
    EXPECT_TRUE(sys->AppendMenu(MF_STRING, IDM_ABOUTBOX, "&About ..."));
    HMENU modified = sys->m_hMenu;

    // Revert: null; the modified copy is gone, its object only fails.
    EXPECT_EQ(wnd.GetSystemMenu(TRUE), nullptr);
    EXPECT_EQ(CMenu::FromHandle(modified), nullptr);
    EXPECT_EQ(sys->GetMenuItemCount(), UINT(-1));
    CMenu::DeleteTempMap();
    EXPECT_EQ(afx::TemporaryMenuCount(), 0u);
    sys = wnd.GetSystemMenu(FALSE);
    ASSERT_NE(sys, nullptr);
    EXPECT_NE(sys->m_hMenu, modified);
    EXPECT_EQ(sys->GetMenuItemCount(), 7u);
    EXPECT_EQ(sys->GetMenuItemID(7), UINT(-1));

    // A destroyed window: no system menu, and the old copy's calls fail.
    HMENU last = sys->m_hMenu;
    wnd.DestroyWindow();
    EXPECT_FALSE(IsMenu(last));
    EXPECT_EQ(sys->GetMenuItemCount(), UINT(-1));
    EXPECT_FALSE(sys->AppendMenu(MF_SEPARATOR));
    EXPECT_EQ(wnd.GetSystemMenu(FALSE), nullptr);
    EXPECT_EQ(CWnd().GetSystemMenu(FALSE), nullptr);
    CMenu::DeleteTempMap();
    EXPECT_EQ(afx::TemporaryMenuCount(), 0u);

    // No WS_SYSMENU, no system menu.
    CWnd plain;
    ASSERT_TRUE(
        plain.CreateEx(0, nullptr, "Plain", WS_POPUP | WS_CAPTION, 0, 0, 50, 50, nullptr, 0));
    EXPECT_EQ(plain.GetSystemMenu(FALSE), nullptr);
}

TEST_F(MenuTest, OwnedMenusAndTheHandleMap) {
    HMENU kept = nullptr;
    {
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        EXPECT_FALSE(menu.CreatePopupMenu()); // one menu per object
        EXPECT_EQ(CMenu::FromHandle(menu.m_hMenu), &menu);
        EXPECT_TRUE(menu.AppendMenu(MF_STRING, 2, "Two"));
        EXPECT_TRUE(menu.InsertMenu(0, MF_BYPOSITION, 1, "One"));
        EXPECT_EQ(menu.GetMenuItemID(0), 1u);
        EXPECT_EQ(menu.CheckMenuItem(2, MF_CHECKED), UINT(MF_UNCHECKED));
        EXPECT_EQ(menu.EnableMenuItem(1, MF_GRAYED), UINT(MF_ENABLED));
        EXPECT_EQ(menu.GetMenuState(2, MF_BYCOMMAND), UINT(MF_CHECKED));
        EXPECT_TRUE(menu.DeleteMenu(1, MF_BYCOMMAND));
        EXPECT_EQ(menu.GetMenuItemCount(), 1u);
        CMenu other;
        EXPECT_FALSE(other.Attach(menu.m_hMenu)); // the menu has an object
        EXPECT_FALSE(other.Attach(nullptr));
        kept = menu.m_hMenu;
    }
    EXPECT_FALSE(IsMenu(kept)); // the object destroyed its menu

    // Detach lets go without destroying; a temporary never destroys.
    HMENU loose = nullptr;
    {
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        loose = menu.Detach();
    }
    ASSERT_TRUE(IsMenu(loose));
    CMenu* temp = CMenu::FromHandle(loose);
    ASSERT_NE(temp, nullptr);
    CMenu::DeleteTempMap();
    EXPECT_TRUE(IsMenu(loose));

    // A menu destroyed behind its object's back: the object lets go of it on
    // the next clean-up and can take a new one.
    CMenu owner;
    ASSERT_TRUE(owner.Attach(loose));
    ASSERT_TRUE(DestroyMenu(loose));
    EXPECT_EQ(CMenu::FromHandle(loose), nullptr);
    CMenu::DeleteTempMap();
    EXPECT_EQ(owner.m_hMenu, nullptr);
    EXPECT_EQ(afx::PermanentMenuCount(), 0u);
    EXPECT_TRUE(owner.CreatePopupMenu());
    EXPECT_TRUE(owner.DestroyMenu());
    EXPECT_FALSE(owner.DestroyMenu());
}

} // namespace
