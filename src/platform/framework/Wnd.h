// CWnd: a window as a C++ object, and the window-message entries of message
// maps.
//
// One object per window: a map from window handles to objects holds every
// window that has one ("permanent" objects). A window gets its object by
// CreateEx, Attach or SubclassWindow, and loses it by Detach, by
// UnsubclassWindow or by being destroyed: after WM_NCDESTROY the object's
// m_hWnd is null, the map has no entry for the window, and PostNcDestroy
// runs (a class whose objects live on the heap may delete itself there).
// Destroying an object that still has a window destroys the window; the
// object is detached first, so it receives none of the window's last
// messages.
//
// Messages reach the object through AfxWndProc: WindowProc -> OnWndMsg,
// which sends WM_COMMAND to OnCommand, WM_NOTIFY to OnNotify and every other
// message to the message map; unhandled messages go to DefWindowProc, which
// is the window's original procedure for a subclassed window and the
// platform's DefWindowProc otherwise.
//
// Everything here belongs to the user-interface thread.
#pragma once

#include "platform/core/Window.h"
#include "platform/framework/CString.h"
#include "platform/framework/Geometry.h"
#include "platform/framework/MessageMap.h"

#include <cstddef>

constexpr UINT HELP_CONTEXT = 0x0001;

class CMenu;

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    ~CWnd() override;

    HWND m_hWnd = nullptr;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // --- Handles and objects ---------------------------------------------------

    // The window's object; for a window without one, a temporary object that
    // lives until the application next goes idle (or DeleteTempMap); null for
    // a null or destroyed window. A temporary is only a handle holder: it
    // receives no messages and never destroys its window.
    static CWnd* FromHandle(HWND hWnd);
    // The window's own object, or null.
    static CWnd* FromHandlePermanent(HWND hWnd);
    // Frees the temporary objects made by FromHandle and drops map entries of
    // windows that were destroyed without this framework seeing it.
    static void DeleteTempMap();

    // Makes this object the window's object. Fails when this object already
    // has a window, the handle is not a window, or the window has an object.
    BOOL Attach(HWND hWndNew);
    // Lets go of the window without destroying it; a subclassed window gets
    // its original procedure back. Returns the handle (null when none).
    HWND Detach();
    // Attaches and routes the window's messages through this object's map
    // first; the window's original procedure does the default processing.
    BOOL SubclassWindow(HWND hWnd);
    // SubclassWindow for the child of pParent with id nID.
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    // Detach for a subclassed window (restores the original procedure).
    HWND UnsubclassWindow();

    // Creates a window for this object. A null class name takes the
    // framework's own window class (CS_DBLCLKS, arrow cursor, no background
    // brush), whose windows reach the object from their first message on;
    // a window of any other class is subclassed once created, so its
    // creation messages go to its class's procedure only. hWndParent is the
    // parent of a WS_CHILD window and the owner of a top-level one.
    BOOL CreateEx(DWORD dwExStyle, const char* lpszClassName, const char* lpszWindowName,
                  DWORD dwStyle, int x, int y, int nWidth, int nHeight, HWND hWndParent, int nID,
                  void* lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, const char* lpszClassName, const char* lpszWindowName,
                  DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                  void* lpParam = nullptr);
    virtual BOOL DestroyWindow();

    // --- The window ------------------------------------------------------------------

    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    CWnd* GetParent() const;
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    DWORD GetStyle() const { return DWORD(::GetWindowLong(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return DWORD(::GetWindowLong(m_hWnd, GWL_EXSTYLE)); }

    void SetWindowText(const char* lpszString) { ::SetWindowText(m_hWnd, lpszString); }
    int GetWindowText(char* lpszStringBuf, int nMaxCount) const {
        return ::GetWindowText(m_hWnd, lpszStringBuf, nMaxCount);
    }
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }

    BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }

    void GetClientRect(RECT* lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
    void GetWindowRect(RECT* lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE) {
        ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
    }
    void ScreenToClient(POINT* lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
    void ScreenToClient(RECT* lpRect) const;
    void ClientToScreen(POINT* lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
    void ClientToScreen(RECT* lpRect) const;

    void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
    void InvalidateRect(const RECT* lpRect, BOOL bErase = TRUE) {
        ::InvalidateRect(m_hWnd, lpRect, bErase);
    }
    void ValidateRect(const RECT* lpRect) { ::ValidateRect(m_hWnd, lpRect); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }

    // Return the window that had the capture or focus before (possibly a
    // temporary object, see FromHandle).
    CWnd* SetCapture();
    static CWnd* GetCapture();
    CWnd* SetFocus();
    static CWnd* GetFocus();

    // Sends WM_SETICON (big or small icon); returns the icon set before.
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    // Whether the window is minimised.
    BOOL IsIconic() const;
    // bRevert FALSE: the window's own copy of its system menu, for adding
    // items (a temporary object, see CMenu::FromHandle); its choices arrive
    // as WM_SYSCOMMAND. TRUE: drops a modified copy and returns null. Null
    // for an object without a live window or a window without WS_SYSMENU.
    CMenu* GetSystemMenu(BOOL bRevert) const;

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::SendMessage(m_hWnd, message, wParam, lParam);
    }
    // Fails for an object without a window (a null window would post to the
    // thread's queue instead).
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return m_hWnd ? ::PostMessage(m_hWnd, message, wParam, lParam) : FALSE;
    }

    // --- Message handling --------------------------------------------------------------

    // Every message of the window: OnWndMsg, else DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // WM_COMMAND to OnCommand, WM_NOTIFY to OnNotify, others to the message
    // map. True (and *pResult set) when the message was handled.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // A command or control notification: this object's map first; a command
    // (code 0) nobody here handles goes on to the application object's map.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // A WM_NOTIFY notification: the map's ON_NOTIFY entry for its code and
    // sender id. True (and *pResult set) when one handled it.
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // A help request. The platform has no help viewer: this does nothing.
    virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);
    // Default processing: the original procedure of a subclassed window, the
    // platform's DefWindowProc otherwise.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Called by the application's message loop for a message to this window
    // or one of its children before it is dispatched; true consumes it.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Called after the window is gone and this object detached from it.
    virtual void PostNcDestroy();

    // Default processing of the message being handled now (for handlers that
    // add to the default); 0 outside of any message.
    LRESULT Default();

protected:
    // Default handlers: each does the default processing of its message.
    // Derived handlers call them for the default (CWnd::OnPaint()).
    afx_msg void OnPaint();
    afx_msg int OnCreate(CREATESTRUCT* lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);

private:
    friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    void DetachDestroyed();

    WNDPROC m_pfnSuper = nullptr; // the original procedure of a subclassed window
};

// The window procedure of the framework's windows: finds the window's object
// and calls its WindowProc; windows without one get the platform's
// DefWindowProc. Windows of other classes reach it by subclassing.
LRESULT AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// The framework's window class (registered on first use).
const char* AfxWndClassName();

// Offers a message to PreTranslateMessage of the permanent objects of its
// window and of that window's ancestors, innermost first, up to its
// top-level window. True when one consumed it.
BOOL AfxPreTranslateWindows(MSG* pMsg);

namespace afx {
// For tests: windows that have a permanent object; temporary window objects.
std::size_t PermanentWindowCount();
std::size_t TemporaryWindowCount();
} // namespace afx

namespace afx::detail {

inline CWnd* WndFrom(std::uintptr_t handle) {
    return CWnd::FromHandle(reinterpret_cast<HWND>(handle));
}

// void (UINT nFlags, CPoint point): mouse messages
template <class C, auto F> LRESULT Msg_v_up(CCmdTarget* t, WPARAM wParam, LPARAM lParam) {
    static_assert(kFits<F, void(UINT, CPoint)>, "handler must be void (UINT nFlags, CPoint point)");
    (static_cast<C*>(t)->*F)(UINT(wParam), CPoint(lParam));
    return 0;
}
// int (CWnd* pDesktopWnd, UINT nHitTest, UINT message): WM_MOUSEACTIVATE
template <class C, auto F> LRESULT Msg_i_wuu(CCmdTarget* t, WPARAM wParam, LPARAM lParam) {
    static_assert(kFits<F, int(CWnd*, UINT, UINT)>,
                  "handler must be int (CWnd* pDesktopWnd, UINT nHitTest, UINT message)");
    return (static_cast<C*>(t)->*F)(WndFrom(wParam), LOWORD(std::uintptr_t(lParam)),
                                    HIWORD(std::uintptr_t(lParam)));
}
// void (CWnd*) from wParam (WM_PALETTECHANGED, WM_SETFOCUS, WM_KILLFOCUS)
template <class C, auto F> LRESULT Msg_v_Ww(CCmdTarget* t, WPARAM wParam, LPARAM) {
    static_assert(kFits<F, void(CWnd*)>, "handler must be void (CWnd* pWnd)");
    (static_cast<C*>(t)->*F)(WndFrom(wParam));
    return 0;
}
// void (CWnd*) from lParam (WM_CAPTURECHANGED)
template <class C, auto F> LRESULT Msg_v_Wl(CCmdTarget* t, WPARAM, LPARAM lParam) {
    static_assert(kFits<F, void(CWnd*)>, "handler must be void (CWnd* pWnd)");
    (static_cast<C*>(t)->*F)(WndFrom(std::uintptr_t(lParam)));
    return 0;
}
// void (UINT nID, LPARAM lParam): WM_SYSCOMMAND
template <class C, auto F> LRESULT Msg_v_ul(CCmdTarget* t, WPARAM wParam, LPARAM lParam) {
    static_assert(kFits<F, void(UINT, LPARAM)>, "handler must be void (UINT nID, LPARAM lParam)");
    (static_cast<C*>(t)->*F)(UINT(wParam), lParam);
    return 0;
}
// void (UINT nChar, UINT nRepCnt, UINT nFlags): WM_KEYDOWN (lParam: the
// repeat count in the low word, the flags above it)
template <class C, auto F> LRESULT Msg_v_key(CCmdTarget* t, WPARAM wParam, LPARAM lParam) {
    static_assert(kFits<F, void(UINT, UINT, UINT)>,
                  "handler must be void (UINT nChar, UINT nRepCnt, UINT nFlags)");
    (static_cast<C*>(t)->*F)(UINT(wParam), LOWORD(std::uintptr_t(lParam)),
                             HIWORD(std::uintptr_t(lParam)));
    return 0;
}
// UINT (): WM_GETDLGCODE
template <class C, auto F> LRESULT Msg_u_v(CCmdTarget* t, WPARAM, LPARAM) {
    static_assert(kFits<F, UINT()>, "handler must be UINT ()");
    return LRESULT((static_cast<C*>(t)->*F)());
}
// HCURSOR (): WM_QUERYDRAGICON
template <class C, auto F> LRESULT Msg_h_v(CCmdTarget* t, WPARAM, LPARAM) {
    static_assert(kFits<F, HCURSOR()>, "handler must be HCURSOR ()");
    return reinterpret_cast<LRESULT>((static_cast<C*>(t)->*F)());
}
// BOOL (): WM_QUERYNEWPALETTE
template <class C, auto F> LRESULT Msg_b_v(CCmdTarget* t, WPARAM, LPARAM) {
    static_assert(kFits<F, BOOL()>, "handler must be BOOL ()");
    return (static_cast<C*>(t)->*F)();
}
// int (CREATESTRUCT*): WM_CREATE
template <class C, auto F> LRESULT Msg_i_cs(CCmdTarget* t, WPARAM, LPARAM lParam) {
    static_assert(kFits<F, int(CREATESTRUCT*)>, "handler must be int (CREATESTRUCT*)");
    return (static_cast<C*>(t)->*F)(reinterpret_cast<CREATESTRUCT*>(lParam));
}

} // namespace afx::detail

#define AFX_WM_ENTRY(message, thunk, memberFxn)                                                    \
    {UINT(message), 0, 0, 0, &::afx::detail::thunk<ThisClass, &ThisClass::memberFxn>},

#define ON_WM_PAINT() AFX_WM_ENTRY(WM_PAINT, Msg_v_v, OnPaint)
#define ON_WM_CREATE() AFX_WM_ENTRY(WM_CREATE, Msg_i_cs, OnCreate)
#define ON_WM_DESTROY() AFX_WM_ENTRY(WM_DESTROY, Msg_v_v, OnDestroy)
#define ON_WM_CLOSE() AFX_WM_ENTRY(WM_CLOSE, Msg_v_v, OnClose)
#define ON_WM_MOUSEMOVE() AFX_WM_ENTRY(WM_MOUSEMOVE, Msg_v_up, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_WM_ENTRY(WM_LBUTTONDOWN, Msg_v_up, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_WM_ENTRY(WM_LBUTTONUP, Msg_v_up, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_WM_ENTRY(WM_LBUTTONDBLCLK, Msg_v_up, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_WM_ENTRY(WM_RBUTTONDOWN, Msg_v_up, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_WM_ENTRY(WM_RBUTTONUP, Msg_v_up, OnRButtonUp)
#define ON_WM_MOUSEACTIVATE() AFX_WM_ENTRY(WM_MOUSEACTIVATE, Msg_i_wuu, OnMouseActivate)
#define ON_WM_CAPTURECHANGED() AFX_WM_ENTRY(WM_CAPTURECHANGED, Msg_v_Wl, OnCaptureChanged)
#define ON_WM_SETFOCUS() AFX_WM_ENTRY(WM_SETFOCUS, Msg_v_Ww, OnSetFocus)
#define ON_WM_KILLFOCUS() AFX_WM_ENTRY(WM_KILLFOCUS, Msg_v_Ww, OnKillFocus)
#define ON_WM_KEYDOWN() AFX_WM_ENTRY(WM_KEYDOWN, Msg_v_key, OnKeyDown)
#define ON_WM_GETDLGCODE() AFX_WM_ENTRY(WM_GETDLGCODE, Msg_u_v, OnGetDlgCode)
#define ON_WM_SYSCOMMAND() AFX_WM_ENTRY(WM_SYSCOMMAND, Msg_v_ul, OnSysCommand)
// WM_QUERYDRAGICON (0x0037)
#define ON_WM_QUERYDRAGICON() AFX_WM_ENTRY(0x0037, Msg_h_v, OnQueryDragIcon)
#define ON_WM_QUERYNEWPALETTE() AFX_WM_ENTRY(WM_QUERYNEWPALETTE, Msg_b_v, OnQueryNewPalette)
#define ON_WM_PALETTECHANGED() AFX_WM_ENTRY(WM_PALETTECHANGED, Msg_v_Ww, OnPaletteChanged)
