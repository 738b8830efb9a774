/*
 * Ties window handles to CWnd objects and routes window messages through them. Maps() holds the
 * permanent objects, entered by Attach and removed by Detach, and the temporaries FromHandle makes
 * on demand. AfxWndProc looks up the permanent object, records the message in t_current and calls
 * WindowProc, which tries OnWndMsg and falls back to DefWindowProc; Default replays the recorded
 * message for a handler. CreateEx hands its object to WM_NCCREATE through t_creating, or
 * subclasses the new window when its class has another procedure.
 */
#include "platform/framework/Wnd.h"

#include "platform/core/NonClient.h"

#include "platform/framework/Menu.h"
#include "platform/framework/WinApp.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// permanent only refers to its objects, while temporary owns them. A handle can be in both: a
// temporary made before Attach stays until the next DeleteTempMap, but FromHandle then prefers the
// permanent object.
struct WindowMaps {
    std::unordered_map<HWND, CWnd*> permanent;
    std::unordered_map<HWND, std::unique_ptr<CWnd>> temporary;
};

// Never destroyed: objects with static storage duration (the application
// object's windows among them) may still detach while statics are torn down.
WindowMaps& Maps() {
    static WindowMaps* const maps = new WindowMaps;
    return *maps;
}

// The object CreateEx is creating a framework-class window for; taken by the
// window's WM_NCCREATE.
thread_local CWnd* t_creating = nullptr;

// The message being handled, for CWnd::Default.
struct CurrentMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
// A null hwnd means that no message is being handled on this thread.
thread_local CurrentMessage t_current;

WNDPROC ProcOf(HWND hwnd) {
    return reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC));
}

} // namespace

// --- Handles and objects ------------------------------------------------------------

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    // Uses find because operator[] would insert a null object for an unknown handle, which
    // DeleteTempMap could later dereference.
    auto it = Maps().permanent.find(hWnd);
    return it == Maps().permanent.end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    if (CWnd* wnd = FromHandlePermanent(hWnd))
        return wnd;
    if (!::IsWindow(hWnd))
        return nullptr;
    // The first call for a handle inserts an empty slot and fills it; later calls return the same
    // object until DeleteTempMap.
    std::unique_ptr<CWnd>& temp = Maps().temporary[hWnd];
    if (!temp) {
        temp = std::make_unique<CWnd>();
        temp->m_hWnd = hWnd;
    }
    return temp.get();
}

void CWnd::DeleteTempMap() {
    for (auto& [hwnd, temp] : Maps().temporary)
        temp->m_hWnd = nullptr; // a temporary never destroys its window
    Maps().temporary.clear();
    // Collected first, because erasing an entry inside the range-for would invalidate the iterator
    // it stands on.
    std::vector<CWnd*> stale;
    for (auto& [hwnd, wnd] : Maps().permanent)
        if (!::IsWindow(hwnd))
            stale.push_back(wnd);
    for (CWnd* wnd : stale) {
        // The window is gone, so there is no procedure to restore as Detach would. m_hWnd is the
        // map key and must be used before it is cleared.
        Maps().permanent.erase(wnd->m_hWnd);
        wnd->m_hWnd = nullptr;
        wnd->m_pfnSuper = nullptr;
    }
}

BOOL CWnd::Attach(HWND hWndNew) {
    if (m_hWnd || !::IsWindow(hWndNew) || FromHandlePermanent(hWndNew))
        return FALSE;
    Maps().permanent[hWndNew] = this;
    m_hWnd = hWndNew;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND hwnd = m_hWnd;
    if (!hwnd)
        return nullptr;
    // Restores the procedure only while AfxWndProc is the installed one. If other code has
    // subclassed the window since, writing m_pfnSuper would cut that code out of the chain.
    if (m_pfnSuper && ProcOf(hwnd) == &AfxWndProc)
        SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<std::intptr_t>(m_pfnSuper));
    m_pfnSuper = nullptr;
    // A temporary object has a handle but no entry of its own here, so another object's entry must
    // stay.
    if (FromHandlePermanent(hwnd) == this)
        Maps().permanent.erase(hwnd);
    m_hWnd = nullptr;
    return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!Attach(hWnd))
        return FALSE;
    WNDPROC old = ProcOf(hWnd);
    // A framework-class window without an object already has AfxWndProc and needs only the attach.
    // Storing AfxWndProc as m_pfnSuper would make DefWindowProc call back into it without end.
    if (old != &AfxWndProc) {
        SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<std::intptr_t>(&AfxWndProc));
        m_pfnSuper = old;
    }
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (!pParent)
        return FALSE;
    HWND item = ::GetDlgItem(pParent->m_hWnd, int(nID));
    return item ? SubclassWindow(item) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    return Detach();
}

const char* AfxWndClassName() {
    static const char* const name = [] {
        WNDCLASS wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &AfxWndProc;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = "AfxWnd";
        RegisterClass(&wc);
        return "AfxWnd";
    }();
    return name;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, const char* lpszClassName, const char* lpszWindowName,
                    DWORD dwStyle, int x, int y, int nWidth, int nHeight, HWND hWndParent, int nID,
                    void* lpParam) {
    // An object holds one window at a time.
    if (m_hWnd)
        return FALSE;
    const char* cls = lpszClassName ? lpszClassName : AfxWndClassName();
    WNDCLASS wc;
    if (!GetClassInfo(cls, &wc))
        return FALSE;
    // Only a class whose procedure is AfxWndProc can take the object from t_creating, so this
    // decides between the two ways of connecting it.
    bool ours = wc.lpfnWndProc == &AfxWndProc;
    // Creation can nest, for example when a WM_CREATE handler creates a child, so the previous
    // value is kept. Restoring it also drops this object if creation failed before WM_NCCREATE
    // took it.
    CWnd* outer = t_creating;
    if (ours)
        t_creating = this;
    HWND hwnd = ::CreateWindowEx(dwExStyle, cls, lpszWindowName, dwStyle, x, y, nWidth, nHeight,
                                 hWndParent, nID, lpParam);
    t_creating = outer;
    if (!hwnd) {
        // A window that failed in WM_CREATE was destroyed and has detached.
        if (m_hWnd && !::IsWindow(m_hWnd))
            Detach();
        return FALSE;
    }
    // Subclassing fails when the window or this object was already paired during creation; the new
    // window is then destroyed.
    if (!ours && !SubclassWindow(hwnd)) {
        ::DestroyWindow(hwnd);
        return FALSE;
    }
    // False when the object was not attached, or was detached again by a handler during creation.
    return m_hWnd == hwnd;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, const char* lpszClassName, const char* lpszWindowName,
                    DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, void* lpParam) {
    // The right and bottom edges are exclusive: left 10 and right 110 give a width of 100.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    pParentWnd ? pParentWnd->m_hWnd : nullptr, int(nID), lpParam);
}

BOOL CWnd::DestroyWindow() {
    return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE;
}

CWnd::~CWnd() {
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this)
        app->m_pMainWnd = nullptr;
    // The derived parts of the object are already destroyed, so it is detached first; otherwise
    // the window's last messages would still reach it. For the same reason DetachDestroyed does
    // not run and no WM_QUIT is posted. A temporary fails the map check and leaves its window
    // alone.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        ::DestroyWindow(Detach());
}

void CWnd::DetachDestroyed() {
    Detach();
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
        // The application ends with its main window.
        app->m_pMainWnd = nullptr;
        // The 0 arrives as wParam of WM_QUIT, and Run keeps it as the exit code.
        PostQuitMessage(0);
    }
}

// --- Window procedure ---------------------------------------------------------------

LRESULT AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    if (!wnd && message == WM_NCCREATE && t_creating) {
        wnd = t_creating;
        // Cleared before any handler runs, so that a window created from inside one does not take
        // the same object.
        t_creating = nullptr;
        if (!wnd->Attach(hWnd))
            wnd = nullptr;
    }
    if (!wnd)
        return DefWindowProc(hWnd, message, wParam, lParam);

    // Handlers can send messages and re-enter this procedure. Each level keeps the outer record on
    // its stack, so Default works again in the outer handler after a nested message returns.
    CurrentMessage outer = t_current;
    t_current = {hWnd, message, wParam, lParam};
    LRESULT result = wnd->WindowProc(message, wParam, lParam);
    t_current = outer;
    // The object may have gone with the window during the handler; look again.
    if (message == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == wnd) {
        // Detaching comes first because PostNcDestroy may delete the object; wnd must not be
        // touched after that call.
        wnd->DetachDestroyed();
        wnd->PostNcDestroy();
    }
    return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT result = 0;
    switch (message) {
    case WM_COMMAND:
        // FALSE leaves *pResult untouched and sends WindowProc on to the default processing; a
        // handled WM_COMMAND reports 0.
        if (!OnCommand(wParam, lParam))
            return FALSE;
        break;
    case WM_NOTIFY:
        if (!OnNotify(wParam, lParam, &result))
            return FALSE;
        break;
    default:
        if (!DispatchToMessageMap(message, 0, 0, wParam, lParam, &result))
            return FALSE;
        break;
    }
    if (pResult)
        *pResult = result;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // A wParam of 0x00010064 gives id 100 and code 1. With a zero lParam that is an accelerator
    // and becomes code 0; with a control's handle in lParam it is a notification and keeps code 1.
    UINT id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    if (code == 1 && lParam == 0)
        code = 0; // an accelerator's command is a command like a menu's
    if (OnCmdMsg(id, int(code), wParam, lParam))
        return TRUE;
    if (code == 0)
        if (CWinApp* app = AfxGetApp())
            return app->OnCmdMsg(id, 0, wParam, lParam);
    return FALSE;
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header)
        return FALSE;
    LRESULT result = 0;
    // The entry is selected by the code and sender id in the header, which is why a null lParam
    // cannot be handled.
    if (!DispatchToMessageMap(WM_NOTIFY, header->code, UINT(header->idFrom), wParam, lParam,
                              &result))
        return FALSE;
    if (pResult)
        *pResult = result;
    return TRUE;
}

void CWnd::WinHelp(DWORD_PTR, UINT) {}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper)
        return CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

void CWnd::PostNcDestroy() {}

LRESULT CWnd::Default() {
    // Without the handle test, calling Default on another window's object would give it this
    // window's message. The null test covers an object without a window, whose null handle would
    // equal an idle record's.
    if (!t_current.hwnd || t_current.hwnd != m_hWnd)
        return 0;
    // Replays the values recorded on entry, so changes a handler makes to its own parameters have
    // no effect here.
    return DefWindowProc(t_current.message, t_current.wParam, t_current.lParam);
}

BOOL AfxPreTranslateWindows(MSG* pMsg) {
    if (!pMsg)
        return FALSE;
    // Climbs only from WS_CHILD windows and stops after the first window without that style, so
    // the owner of a popup is not offered the popup's messages. A message without a window skips
    // the loop.
    for (HWND hwnd = pMsg->hwnd; hwnd;) {
        // The next one first: a handler may destroy this window.
        HWND next = (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) ? ::GetParent(hwnd) : nullptr;
        if (CWnd* wnd = CWnd::FromHandlePermanent(hwnd))
            if (wnd->PreTranslateMessage(pMsg))
                return TRUE;
        hwnd = next;
    }
    return FALSE;
}

// --- The window ---------------------------------------------------------------------

CWnd* CWnd::GetParent() const {
    // As with the other FromHandle results below, this may be a temporary object, so the pointer
    // must not be kept past the next idle pass.
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::GetDlgItem(int nID) const {
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}

void CWnd::GetWindowText(CString& rString) const {
    int length = ::GetWindowTextLength(m_hWnd);
    // One more byte than the text for the terminating null: 5 characters need a buffer of 6. The
    // zero fill leaves an empty string if nothing is copied.
    std::vector<char> buffer(std::size_t(length) + 1, '\0');
    ::GetWindowText(m_hWnd, buffer.data(), int(buffer.size()));
    rString = buffer.data();
}

// The RECT is mapped as two consecutive POINTs, (left, top) and (right, bottom), hence the count
// of 2; the null window stands for the screen.
void CWnd::ScreenToClient(RECT* lpRect) const {
    if (lpRect)
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(lpRect), 2);
}

// The reverse mapping: with the client origin at screen (100, 50), the rectangle (0, 0, 20, 10)
// becomes (100, 50, 120, 60).
void CWnd::ClientToScreen(RECT* lpRect) const {
    if (lpRect)
        MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(lpRect), 2);
}

CWnd* CWnd::SetCapture() {
    return FromHandle(::SetCapture(m_hWnd));
}

CWnd* CWnd::GetCapture() {
    return FromHandle(::GetCapture());
}

CWnd* CWnd::SetFocus() {
    return FromHandle(::SetFocus(m_hWnd));
}

CWnd* CWnd::GetFocus() {
    return FromHandle(::GetFocus());
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
    // WM_SETICON's wParam: ICON_BIG (1) or ICON_SMALL (0).
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bBigIcon ? 1 : 0, reinterpret_cast<LPARAM>(hIcon)));
}

// --- Default handlers ---------------------------------------------------------------

void CWnd::OnPaint() {
    // Like the handlers below, it relies on t_current and not on its own arguments. Called while a
    // different message is being handled, it does that message's default processing, not
    // WM_PAINT's.
    Default();
}
int CWnd::OnCreate(CREATESTRUCT*) {
    // A result of -1 makes the creation of the window fail.
    return int(Default());
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnClose() {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint) {
    Default();
}
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) {
    return int(Default());
}
void CWnd::OnCaptureChanged(CWnd*) {
    Default();
}
void CWnd::OnSetFocus(CWnd*) {
    Default();
}
void CWnd::OnKillFocus(CWnd*) {
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
UINT CWnd::OnGetDlgCode() {
    return UINT(Default());
}
void CWnd::OnSysCommand(UINT, LPARAM) {
    Default();
}
HCURSOR CWnd::OnQueryDragIcon() {
    // The cursor handle travels as an integer in the LRESULT; 0 becomes a null handle.
    return reinterpret_cast<HCURSOR>(Default());
}
BOOL CWnd::OnQueryNewPalette() {
    return BOOL(Default());
}
void CWnd::OnPaletteChanged(CWnd*) {
    Default();
}

namespace afx {
std::size_t PermanentWindowCount() {
    // Counts map entries, so a window destroyed unseen is included until the next DeleteTempMap.
    return Maps().permanent.size();
}
std::size_t TemporaryWindowCount() {
    return Maps().temporary.size();
}
} // namespace afx

BOOL CWnd::IsIconic() const {
    // The :: is needed, since the plain name would find this member, which takes no argument.
    return ::IsIconic(m_hWnd);
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const {
    return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert));
}
