// CMenu: a menu (platform/controls/Menu.h) as a C++ object.
//
//   BOOL CAboutHostDlg::OnInitDialog() {
//       CDialog::OnInitDialog();
//       if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
//           pSysMenu->AppendMenu(MF_SEPARATOR);
//           pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, "&About ...");
//       }
//       return TRUE;
//   }
//
// Like windows, menus have one object each at most: a menu gets its object
// by CreatePopupMenu or Attach, and that object destroys the menu when it is
// itself destroyed (unless Detach let go of it first). FromHandle gives a
// menu without an object a temporary one, kept (and returned again) until
// the application next goes idle or DeleteTempMap runs; a temporary never
// destroys its menu. A destroyed menu leaves no entry behind once
// DeleteTempMap has run; before that FromHandle answers null for it, and the
// calls of an object still holding its handle fail as the platform's calls
// do for a stale handle.
//
// User-interface thread.
#pragma once

#include "platform/controls/Menu.h"
#include "platform/framework/CString.h"
#include "platform/framework/MessageMap.h"

#include <cstddef>

class CWnd;

class CMenu : public CObject {
public:
    CMenu() = default;
    ~CMenu() override;

    HMENU m_hMenu = nullptr;

    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return m_hMenu; }

    // The menu's object, or a temporary one (see above); null for a null or
    // destroyed menu.
    static CMenu* FromHandle(HMENU hMenu);
    // The menu's own object, or null.
    static CMenu* FromHandlePermanent(HMENU hMenu);
    // Frees the temporary objects and lets go of menus destroyed behind
    // their objects' backs (their m_hMenu becomes null).
    static void DeleteTempMap();

    // Makes this object the menu's object. Fails when this object holds a
    // menu already, the handle is not a live menu, or the menu has an object.
    BOOL Attach(HMENU hMenu);
    // Lets go of the menu without destroying it; returns the handle.
    HMENU Detach();

    // Makes an empty popup menu for this object; FALSE when it holds one.
    BOOL CreatePopupMenu();
    // Destroys the menu and lets go of it.
    BOOL DestroyMenu();

    // The items: each call forwards to the platform's function of the same
    // name and returns its answer.
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, const char* lpszNewItem = nullptr);
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0,
                    const char* lpszNewItem = nullptr);
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);
    BOOL RemoveMenu(UINT nPosition, UINT nFlags);
    // -1 (as UINT) for a stale menu, like the platform's call.
    UINT GetMenuItemCount() const;
    UINT GetMenuItemID(int nPos) const;
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, char* lpString, int nMaxCount, UINT nFlags) const;
    // The item's text into rString (empty when there is no such item).
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);

    // Shows the menu at a screen point for pWnd (its owner, which receives
    // WM_INITMENUPOPUP and the chosen WM_COMMAND); see ::TrackPopupMenu.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, const RECT* lpRect = nullptr);
};

namespace afx {
// For tests: menus that have a permanent object; temporary menu objects.
std::size_t PermanentMenuCount();
std::size_t TemporaryMenuCount();
} // namespace afx
