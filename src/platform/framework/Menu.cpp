/*
 * Pairs menu handles with CMenu objects through two maps shared by the whole program. Attach
 * enters an object in the permanent map and Detach takes it out; FromHandle looks there first and
 * otherwise makes or reuses a temporary. Being in the permanent map is what marks an object as the
 * menu's owner, so the destructor checks it before destroying the menu. The item calls bypass the
 * maps and hand m_hMenu straight to the platform.
 */
#include "platform/framework/Menu.h"

#include "platform/framework/Wnd.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// The permanent map borrows its pointers, while the temporary map owns its objects. A handle may
// be in both when a menu is attached after FromHandle made a temporary; lookups then prefer the
// permanent object.
struct MenuMaps {
    std::unordered_map<HMENU, CMenu*> permanent;
    std::unordered_map<HMENU, std::unique_ptr<CMenu>> temporary;
};

// Never destroyed: menu objects with static storage duration may still
// detach while statics are torn down.
MenuMaps& Maps() {
    static MenuMaps* const maps = new MenuMaps;
    return *maps;
}

} // namespace

CMenu::~CMenu() {
    if (m_hMenu && FromHandlePermanent(m_hMenu) == this)
        ::DestroyMenu(Detach());
}

CMenu* CMenu::FromHandlePermanent(HMENU hMenu) {
    auto it = Maps().permanent.find(hMenu);
    return it == Maps().permanent.end() ? nullptr : it->second;
}

CMenu* CMenu::FromHandle(HMENU hMenu) {
    // A temporary of a menu destroyed since stays (its calls fail) until the
    // next clean-up: pointers handed out before must not dangle.
    if (!::IsMenu(hMenu))
        return nullptr;
    if (CMenu* menu = FromHandlePermanent(hMenu))
        return menu;
    // The subscript adds an empty slot on the first request. The handle is then set directly, not
    // by Attach, so the temporary does not count as owner.
    std::unique_ptr<CMenu>& temp = Maps().temporary[hMenu];
    if (!temp) {
        temp = std::make_unique<CMenu>();
        temp->m_hMenu = hMenu;
    }
    return temp.get();
}

void CMenu::DeleteTempMap() {
    for (auto& [hmenu, temp] : Maps().temporary)
        temp->m_hMenu = nullptr; // a temporary never destroys its menu
    Maps().temporary.clear();
    // Detach erases from the permanent map, which would invalidate the iterator of a loop over it,
    // so the stale objects are collected first.
    std::vector<CMenu*> stale;
    for (auto& [hmenu, menu] : Maps().permanent)
        if (!::IsMenu(hmenu))
            stale.push_back(menu);
    for (CMenu* menu : stale)
        menu->Detach();
}

BOOL CMenu::Attach(HMENU hMenu) {
    if (m_hMenu || !::IsMenu(hMenu) || FromHandlePermanent(hMenu))
        return FALSE;
    Maps().permanent[hMenu] = this;
    m_hMenu = hMenu;
    return TRUE;
}

HMENU CMenu::Detach() {
    HMENU hmenu = m_hMenu;
    if (!hmenu)
        return nullptr;
    // A temporary may hold a handle whose permanent entry belongs to another object; that entry
    // must survive.
    if (FromHandlePermanent(hmenu) == this)
        Maps().permanent.erase(hmenu);
    m_hMenu = nullptr;
    return hmenu;
}

BOOL CMenu::CreatePopupMenu() {
    if (m_hMenu)
        return FALSE;
    HMENU hmenu = ::CreatePopupMenu();
    if (!hmenu)
        return FALSE;
    // Attach can refuse, for instance while an old entry still sits under the same handle value;
    // without this the new menu would leak.
    if (!Attach(hmenu)) {
        ::DestroyMenu(hmenu);
        return FALSE;
    }
    return TRUE;
}

BOOL CMenu::DestroyMenu() {
    if (!m_hMenu)
        return FALSE;
    return ::DestroyMenu(Detach());
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const char* lpszNewItem) {
    return ::AppendMenu(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const char* lpszNewItem) {
    return ::InsertMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags) {
    return ::DeleteMenu(m_hMenu, nPosition, nFlags);
}

BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags) {
    return ::RemoveMenu(m_hMenu, nPosition, nFlags);
}

UINT CMenu::GetMenuItemCount() const {
    return UINT(::GetMenuItemCount(m_hMenu));
}

UINT CMenu::GetMenuItemID(int nPos) const {
    return ::GetMenuItemID(m_hMenu, nPos);
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const {
    return ::GetMenuState(m_hMenu, nID, nFlags);
}

int CMenu::GetMenuString(UINT nIDItem, char* lpString, int nMaxCount, UINT nFlags) const {
    return ::GetMenuString(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
    int length = ::GetMenuString(m_hMenu, nIDItem, nullptr, 0, nFlags);
    // The extra byte holds the terminator: for "Open" the length is 4, the buffer 5 and the return
    // value 4. Length 0 leaves a lone terminator, so rString becomes empty.
    std::vector<char> buffer(std::size_t(length) + 1, '\0');
    int copied = length ? ::GetMenuString(m_hMenu, nIDItem, buffer.data(), length + 1, nFlags) : 0;
    rString = buffer.data();
    return copied;
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
    return ::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable);
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) {
    return UINT(::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck));
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, const RECT* lpRect) {
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->GetSafeHwnd() : nullptr, lpRect);
}

namespace afx {
std::size_t PermanentMenuCount() {
    return Maps().permanent.size();
}
std::size_t TemporaryMenuCount() {
    return Maps().temporary.size();
}
} // namespace afx
