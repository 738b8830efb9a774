/*
 * Finds a message's handler by walking the maps from the object's own class, supplied by the
 * virtual GetMessageMap, to the empty root map defined here.
 */
#include "platform/framework/MessageMap.h"

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    // The only entry has a null pfn, so the search passes straight through the root.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

BOOL CCmdTarget::DispatchToMessageMap(UINT nMessage, UINT nCode, UINT nID, WPARAM wParam,
                                      LPARAM lParam, LRESULT* pResult) {
    const bool notification = nMessage == WM_COMMAND || nMessage == WM_NOTIFY;
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            if (e->nMessage != nMessage)
                continue;
            // Both ends of an id range match: an entry for 100 to 110 takes 110 but not 111. Other
            // messages ignore nCode and nID.
            if (notification && (e->nCode != nCode || nID < e->nID || nID > e->nLastID))
                continue;
            LRESULT result = e->pfn(this, wParam, lParam);
            if (pResult)
                *pResult = result;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, WPARAM wParam, LPARAM lParam) {
    LRESULT ignored = 0;
    return DispatchToMessageMap(WM_COMMAND, UINT(nCode), nID, wParam, lParam, &ignored);
}
