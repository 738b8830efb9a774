// CDialog and dialog data exchange on the platform's real dialogs, driven
// through the input path: modal and modeless runs and their owners, OK and
// Cancel, the three DDX_ bindings in both directions, and message-map
// routing of control notifications.
#include "platform/core/Pump.h"
#include "platform/framework/Afx.h"
#include "platform/res/Resources.h"

#include "support/IdleSteps.h"
#include "support/TestWindows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CWinApp theApp("dialog_test");

constexpr UINT IDD_SIZE = 200;
constexpr int IDC_NAME = 1001;
constexpr int IDC_SMALL = 1002; // radio group: Small, Medium, Large
constexpr int IDC_LARGE = 1004;
constexpr int IDC_PREVIEW = 1005;
constexpr int IDC_APPLY = 1006;
constexpr int IDC_ON = 1008; // radio group: On, Off
constexpr int IDC_MODEL_TABS = 1029;
constexpr int IDC_PROPERTY = 1035;

platform::res::DialogTemplate SizeTemplate() {
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
    platform::res::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.caption = "Size";
    t.fontName = "MS Sans Serif";
    t.pointSize = 8;
    t.x = 10;
    t.y = 10;
    t.cx = 200;
    t.cy = 120;
    t.items = {
        {IDC_NAME, "Static", "template", 7, 7, 100, 10, kChild | SS_LEFT, 0},
        {IDC_SMALL, "Button", "Small", 7, 20, 60, 10,
         kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0},
        {1003, "Button", "Medium", 7, 32, 60, 10, kChild | BS_AUTORADIOBUTTON, 0},
        {IDC_LARGE, "Button", "Large", 7, 44, 60, 10, kChild | BS_AUTORADIOBUTTON, 0},
        {IDC_PREVIEW, "Static", "", 120, 7, 32, 32, kChild | SS_ICON | WS_GROUP, 0},
        {IDC_APPLY, "Button", "&Apply", 7, 60, 50, 14,
         kChild | BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, 0},
        {IDC_ON, "Button", "On", 7, 78, 40, 10, kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
         0},
        {1009, "Button", "Off", 50, 78, 40, 10, kChild | BS_AUTORADIOBUTTON, 0},
        {IDOK, "Button", "OK", 60, 100, 50, 14, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP,
         0},
        {IDCANCEL, "Button", "Cancel", 120, 100, 50, 14, kChild | BS_PUSHBUTTON | WS_TABSTOP, 0},
    };
    return t;
}

std::vector<std::string> g_calls;

// An Apply button that counts its releases and leaves the click to the
// button's own procedure.
class CApplyButton : public CButton {
public:
    int m_releases = 0;

protected:
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point) {
        ++m_releases;
        CButton::OnLButtonUp(nFlags, point);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CApplyButton, CButton)
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

// The example: a dialog in the framework's classic style.
class CSizeDlg : public CDialog {
public:
    explicit CSizeDlg(CWnd* pParent = nullptr) : CDialog(IDD_SIZE, pParent) {}

    CString m_name = "Swatch";
    int m_size = 1; // 0 Small, 1 Medium, 2 Large
    int m_switch = 0;
    CApplyButton m_applyButton;
    CStatic m_preview;
    bool m_failSaving = false;
    int m_initCalls = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnApply();
    afx_msg void OnPropertyChanged();
    afx_msg void OnModelTabChanged(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSizeDlg, CDialog)
ON_BN_CLICKED(IDC_APPLY, OnApply)
ON_CBN_SELCHANGE(IDC_PROPERTY, OnPropertyChanged)
ON_NOTIFY(TCN_SELCHANGE, IDC_MODEL_TABS, OnModelTabChanged)
END_MESSAGE_MAP()

void CSizeDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_APPLY, m_applyButton);
    DDX_Control(pDX, IDC_PREVIEW, m_preview);
    DDX_Text(pDX, IDC_NAME, m_name);
    DDX_Radio(pDX, IDC_SMALL, m_size);
    if (m_failSaving && pDX->m_bSaveAndValidate)
        pDX->Fail(); // the size group is the control being exchanged
    DDX_Radio(pDX, IDC_ON, m_switch);
}

BOOL CSizeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    ++m_initCalls;
    return TRUE;
}

void CSizeDlg::OnApply() {
    g_calls.push_back("OnApply");
}

void CSizeDlg::OnPropertyChanged() {
    g_calls.push_back("OnPropertyChanged");
}

void CSizeDlg::OnModelTabChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    g_calls.push_back("OnModelTabChanged " + std::to_string(pNMHDR->idFrom));
    *pResult = 0;
}

// A dialog whose Escape does nothing, like the application's main dialog.
class CStayDlg : public CSizeDlg {
protected:
    void OnCancel() override { g_calls.push_back("OnCancel"); }
};

using IdleScript = testsupport::IdleSteps;

POINT CentreOf(HWND hwnd) {
    RECT rc;
    GetWindowRect(hwnd, &rc);
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

void Click(HWND hwnd) {
    POINT pt = CentreOf(hwnd);
    platform::InjectMouseButton(pt, platform::MouseButton::Left, true);
    platform::InjectMouseButton(pt, platform::MouseButton::Left, false);
}

void PressKey(UINT vk) {
    platform::InjectKey(vk, true);
    platform::InjectKey(vk, false);
}

std::string TextOf(HWND hwnd) {
    char text[64] = {};
    GetWindowText(hwnd, text, sizeof text);
    return text;
}

bool Checked(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

class DialogTest : public testsupport::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        platform::res::ResourceTable table;
        table.dialogs[IDD_SIZE] = SizeTemplate();
        platform::res::SetResources(table);
        g_calls.clear();
    }
    void TearDown() override {
        theApp.m_pMainWnd = nullptr;
        WindowTest::TearDown();
        CWnd::DeleteTempMap();
        EXPECT_EQ(afx::PermanentWindowCount(), 0u);
    }

    // A visible main window for the application.
    void MakeMainWindow(CWnd& main) {
        ASSERT_TRUE(main.CreateEx(0, nullptr, "Main", WS_POPUP | WS_VISIBLE, 300, 300, 200, 100,
                                  nullptr, 0));
        theApp.m_pMainWnd = &main;
    }
};

TEST_F(DialogTest, ModalRunLoadsTheControlsAndOkSavesThemBeforeEnding) {
    CSizeDlg dlg;
    dlg.m_name = "Plane";
    dlg.m_size = 2;
    dlg.m_switch = 1;
    IdleScript script({
        [&] {
            HWND h = dlg.m_hWnd;
            ASSERT_TRUE(IsWindow(h));
            EXPECT_EQ(dlg.m_initCalls, 1);
            EXPECT_EQ(TextOf(GetDlgItem(h, IDC_NAME)), "Plane");
            EXPECT_FALSE(Checked(h, IDC_SMALL));
            EXPECT_FALSE(Checked(h, 1003));
            EXPECT_TRUE(Checked(h, IDC_LARGE));
            EXPECT_FALSE(Checked(h, IDC_ON));
            EXPECT_TRUE(Checked(h, 1009));
            EXPECT_EQ(CWnd::FromHandlePermanent(GetDlgItem(h, IDC_APPLY)), &dlg.m_applyButton);
            EXPECT_EQ(CWnd::FromHandlePermanent(GetDlgItem(h, IDC_PREVIEW)), &dlg.m_preview);
            // The user picks Small and the name changes; nothing is saved yet.
            SetDlgItemText(h, IDC_NAME, "Strip");
            Click(GetDlgItem(h, IDC_SMALL));
        },
        [&] {
            EXPECT_TRUE(Checked(dlg.m_hWnd, IDC_SMALL));
            EXPECT_EQ(dlg.m_size, 2);
            EXPECT_EQ(dlg.m_name, "Plane");
            PressKey(VK_RETURN); // the dialog manager's default button: IDOK
        },
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(dlg.m_size, 0);
    EXPECT_EQ(dlg.m_switch, 1);
    EXPECT_EQ(dlg.m_name, "Strip");
    EXPECT_EQ(dlg.m_applyButton.m_hWnd, nullptr);
}

TEST_F(DialogTest, OkDoesNotEndTheDialogWhenSavingFails) {
    CSizeDlg dlg;
    dlg.m_size = 0;
    IdleScript script({
        [&] {
            dlg.m_failSaving = true;
            Click(GetDlgItem(dlg.m_hWnd, IDC_LARGE));
            Click(GetDlgItem(dlg.m_hWnd, IDOK));
        },
        [&] {
            ASSERT_TRUE(IsWindow(dlg.m_hWnd));
            EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
            // Saving stopped at the failure: the value read before it is kept,
            // the focus is on the group that failed.
            EXPECT_EQ(dlg.m_size, 2);
            EXPECT_EQ(GetFocus(), GetDlgItem(dlg.m_hWnd, IDC_SMALL));
            dlg.m_failSaving = false;
            PressKey(VK_ESCAPE);
        },
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(DialogTest, EscapeReachesTheOverriddenOnCancel) {
    CStayDlg dlg;
    IdleScript script({
        [&] { PressKey(VK_ESCAPE); },
        [&] {
            EXPECT_TRUE(IsWindow(dlg.m_hWnd));
            SendMessage(dlg.m_hWnd, WM_CLOSE, 0, 0); // the default: IDCANCEL as well
        },
        [&] {
            EXPECT_TRUE(IsWindow(dlg.m_hWnd));
            Click(GetDlgItem(dlg.m_hWnd, IDOK));
        },
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"OnCancel", "OnCancel"}));
}

TEST_F(DialogTest, AcceleratorsComeBeforeTheDialogManager) {
    const ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'Q', IDC_APPLY}, {FVIRTKEY, VK_RETURN, IDC_APPLY}};
    HACCEL table = CreateAcceleratorTable(keys, 2);
    ASSERT_NE(table, nullptr);
    CSizeDlg dlg;
    dlg.SetAccelerators(table);
    IdleScript script({
        [&] {
            PressKey('Q'); // without Ctrl: not an accelerator
            platform::InjectKey(VK_CONTROL, true);
            PressKey('Q');
            platform::InjectKey(VK_CONTROL, false);
            PressKey(VK_RETURN); // taken before the default button sees it
        },
        [&] {
            EXPECT_TRUE(IsWindow(dlg.m_hWnd));
            EXPECT_EQ(g_calls, (std::vector<std::string>{"OnApply", "OnApply"}));
            // A table destroyed under the dialog: keys go on to the dialog
            // manager.
            EXPECT_TRUE(DestroyAcceleratorTable(table));
            PressKey(VK_RETURN);
        },
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"OnApply", "OnApply"}));
}

TEST_F(DialogTest, ModalOwnerIsDisabledDuringTheRunAndEnabledAfter) {
    struct Row {
        const char* name;
        bool withMain;   // the application has a main window
        bool withParent; // the dialog is given a parent (another window)
        bool dialogIsMain;
    };
    const Row rows[] = {
        {"no parent: the main window owns", true, false, false},
        {"a parent owns", true, true, false},
        {"no parent and no main window", false, false, false},
        {"the dialog is the main window", false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CWnd main;
        CWnd parent;
        if (row.withMain)
            MakeMainWindow(main);
        if (row.withParent) {
            ASSERT_TRUE(parent.CreateEx(0, nullptr, "Parent", WS_POPUP | WS_VISIBLE, 0, 300, 100,
                                        100, nullptr, 0));
        }
        CSizeDlg dlg(row.withParent ? &parent : nullptr);
        if (row.dialogIsMain)
            theApp.m_pMainWnd = &dlg;
        HWND owner = row.withParent ? parent.m_hWnd : row.withMain ? main.m_hWnd : nullptr;
        IdleScript script({[&] {
            EXPECT_EQ(GetWindow(dlg.m_hWnd, GW_OWNER), owner);
            if (owner) {
                EXPECT_FALSE(IsWindowEnabled(owner));
            }
            if (row.withParent) {
                EXPECT_TRUE(IsWindowEnabled(main.m_hWnd)); // only the owner is disabled
            }
            dlg.EndDialog(7);
        }});
        EXPECT_EQ(dlg.DoModal(), 7);
        if (owner) {
            EXPECT_TRUE(IsWindowEnabled(owner));
        }
        theApp.m_pMainWnd = nullptr;
    }
}

TEST_F(DialogTest, ModelessDialogIsOwnedByTheMainWindowAndEndDialogHidesIt) {
    CWnd main;
    MakeMainWindow(main);
    CSizeDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_SIZE));
    EXPECT_FALSE(dlg.Create(IDD_SIZE)); // one window per object
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_EQ(GetWindow(dlg.m_hWnd, GW_OWNER), main.m_hWnd);
    EXPECT_TRUE(IsWindowEnabled(main.m_hWnd));
    EXPECT_EQ(dlg.m_initCalls, 1);
    dlg.ShowWindow(SW_SHOW);
    platform::PumpUntilIdle();

    // OK saves, then only hides the window; the controls stay bound.
    Click(GetDlgItem(dlg.m_hWnd, IDC_LARGE));
    platform::PumpUntilIdle();
    Click(GetDlgItem(dlg.m_hWnd, IDOK));
    ASSERT_TRUE(platform::PumpUntilIdle());
    ASSERT_TRUE(dlg.IsWindow());
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.m_size, 2);
    EXPECT_EQ(CWnd::FromHandlePermanent(GetDlgItem(dlg.m_hWnd, IDC_APPLY)), &dlg.m_applyButton);

    // Shown again, it is the same window; a parent given to Create owns it.
    dlg.ShowWindow(SW_SHOW);
    EXPECT_TRUE(dlg.IsWindowVisible());
    HWND hwnd = dlg.m_hWnd;
    dlg.DestroyWindow();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(dlg.m_hWnd, nullptr);

    CWnd parent;
    ASSERT_TRUE(
        parent.CreateEx(0, nullptr, "Parent", WS_POPUP | WS_VISIBLE, 0, 300, 100, 100, nullptr, 0));
    ASSERT_TRUE(dlg.Create(IDD_SIZE, &parent));
    EXPECT_EQ(GetWindow(dlg.m_hWnd, GW_OWNER), parent.m_hWnd);
    EXPECT_FALSE(CSizeDlg().Create(999)); // no such template
}

TEST_F(DialogTest, ModelessDialogInsideAModalRunGetsItsKeys) {
    // Like the application: the modal dialog is the main window and owns a
    // modeless one, whose Enter and Escape the dialog manager must see.
    CSizeDlg mainDlg;
    CStayDlg modeless;
    theApp.m_pMainWnd = &mainDlg;
    IdleScript script({
        [&] {
            ASSERT_TRUE(modeless.Create(IDD_SIZE));
            EXPECT_EQ(GetWindow(modeless.m_hWnd, GW_OWNER), mainDlg.m_hWnd);
            modeless.ShowWindow(SW_SHOW);
            Click(GetDlgItem(modeless.m_hWnd, IDC_LARGE));
        },
        [&] {
            EXPECT_EQ(GetFocus(), GetDlgItem(modeless.m_hWnd, IDC_LARGE));
            PressKey(VK_ESCAPE); // the overridden OnCancel: stays
            PressKey(VK_RETURN); // OK: saved and hidden
        },
        [&] {
            EXPECT_EQ(g_calls, (std::vector<std::string>{"OnCancel"}));
            EXPECT_TRUE(modeless.IsWindow());
            EXPECT_FALSE(modeless.IsWindowVisible());
            EXPECT_EQ(modeless.m_size, 2);
            EXPECT_TRUE(mainDlg.IsWindowVisible());
            mainDlg.EndDialog(IDCANCEL);
        },
    });
    EXPECT_EQ(mainDlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(modeless.IsWindow()); // owned windows go with their owner
    EXPECT_EQ(modeless.m_hWnd, nullptr);
}

TEST_F(DialogTest, RadioExchangeCountsTheGroupOnly) {
    CSizeDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_SIZE));
    HWND h = dlg.m_hWnd;
    struct Row {
        int value;
        bool small, medium, large;
    };
    const Row rows[] = {
        {0, true, false, false},   {1, false, true, false},  {2, false, false, true},
        {-1, false, false, false}, {3, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        dlg.m_size = row.value;
        dlg.m_switch = 0;
        ASSERT_TRUE(dlg.UpdateData(FALSE));
        EXPECT_EQ(Checked(h, IDC_SMALL), row.small);
        EXPECT_EQ(Checked(h, 1003), row.medium);
        EXPECT_EQ(Checked(h, IDC_LARGE), row.large);
        EXPECT_TRUE(Checked(h, IDC_ON)); // the next group is its own
        dlg.m_size = 42;
        ASSERT_TRUE(dlg.UpdateData(TRUE));
        EXPECT_EQ(dlg.m_size, row.value == 3 ? -1 : row.value); // none checked: -1
        EXPECT_EQ(dlg.m_switch, 0);
    }
}

TEST_F(DialogTest, TextAndControlExchange) {
    CSizeDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_SIZE));
    for (const char* text : {"", "Phong Highlight", "G -  &Green", "R\ne\nd"}) {
        SCOPED_TRACE(text);
        dlg.m_name = text;
        ASSERT_TRUE(dlg.UpdateData(FALSE));
        EXPECT_EQ(TextOf(GetDlgItem(dlg.m_hWnd, IDC_NAME)), text);
        dlg.m_name = "stale";
        ASSERT_TRUE(dlg.UpdateData(TRUE));
        EXPECT_EQ(dlg.m_name, text);
    }

    // Unchanged text is not set again: the control is not repainted.
    HWND name = GetDlgItem(dlg.m_hWnd, IDC_NAME);
    dlg.ShowWindow(SW_SHOW);
    platform::PumpUntilIdle();
    ASSERT_FALSE(GetUpdateRect(name, nullptr, FALSE));
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_FALSE(GetUpdateRect(name, nullptr, FALSE));
    dlg.m_name = "R\ne\nD";
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_TRUE(GetUpdateRect(name, nullptr, FALSE));
    EXPECT_EQ(TextOf(name), "R\ne\nD");

    // The controls were bound once, at the first exchange, and stay bound.
    EXPECT_EQ(dlg.m_applyButton.m_hWnd, GetDlgItem(dlg.m_hWnd, IDC_APPLY));
    EXPECT_EQ(dlg.m_preview.m_hWnd, GetDlgItem(dlg.m_hWnd, IDC_PREVIEW));
    // The bound static keeps its own behaviour behind the object.
    EXPECT_EQ(dlg.m_preview.SendMessage(WM_GETDLGCODE), DLGC_STATIC);
    HICON icon = LoadIcon(nullptr, IDI_INFORMATION);
    ASSERT_NE(icon, nullptr);
    dlg.m_preview.SetIcon(icon);
    EXPECT_EQ(dlg.m_preview.GetIcon(), icon);

    // A control another object already holds cannot be bound: the exchange
    // fails and the holder keeps it.
    CSizeDlg other;
    ASSERT_TRUE(other.Create(IDD_SIZE));
    CButton stranger;
    other.m_applyButton.UnsubclassWindow();
    ASSERT_TRUE(stranger.SubclassDlgItem(IDC_APPLY, &other));
    EXPECT_FALSE(other.UpdateData(FALSE));
    EXPECT_EQ(CWnd::FromHandlePermanent(GetDlgItem(other.m_hWnd, IDC_APPLY)), &stranger);
}

TEST_F(DialogTest, NotificationsReachTheMapAndClicksTheButtonsOwnProcedure) {
    CSizeDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_SIZE));
    dlg.ShowWindow(SW_SHOW);
    platform::PumpUntilIdle();

    // A real click: the subclassed button's map sees the release, its own
    // procedure then fires BN_CLICKED to the dialog's map.
    Click(dlg.m_applyButton.m_hWnd);
    ASSERT_TRUE(platform::PumpUntilIdle());
    EXPECT_EQ(dlg.m_applyButton.m_releases, 1);

    // The combobox's and the tab control's notifications as they send them.
    HWND sender = dlg.m_preview.m_hWnd;
    SendMessage(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_PROPERTY, CBN_SELCHANGE), LPARAM(sender));
    SendMessage(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_PROPERTY, CBN_DROPDOWN), LPARAM(sender));
    NMHDR nm;
    nm.hwndFrom = sender;
    nm.idFrom = IDC_MODEL_TABS;
    nm.code = TCN_SELCHANGE;
    SendMessage(dlg.m_hWnd, WM_NOTIFY, IDC_MODEL_TABS, reinterpret_cast<LPARAM>(&nm));
    nm.code = TCN_SELCHANGING;
    SendMessage(dlg.m_hWnd, WM_NOTIFY, IDC_MODEL_TABS, reinterpret_cast<LPARAM>(&nm));
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"OnApply", "OnPropertyChanged", "OnModelTabChanged 1029"}));
}

TEST_F(DialogTest, UpdateDataWithoutAWindowFails) {
    CSizeDlg dlg;
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    EXPECT_FALSE(dlg.UpdateData(FALSE));
    dlg.EndDialog(IDOK); // nothing to end
    CDialog missing(999);
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_EQ(missing.m_hWnd, nullptr);
}

} // namespace
