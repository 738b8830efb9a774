// CObject, CCmdTarget and message maps.
//
// A class that handles messages declares a map in its class body and lists
// its entries in its source file, first match wins, then its base class's map
// is searched, and so on up to CCmdTarget:
//
//   class CMyWnd : public CWnd {
//   protected:
//       afx_msg void OnPaint();
//       afx_msg LRESULT OnReady(WPARAM wParam, LPARAM lParam);
//       DECLARE_MESSAGE_MAP()
//   };
//
//   BEGIN_MESSAGE_MAP(CMyWnd, CWnd)
//       ON_WM_PAINT()
//       ON_MESSAGE(UM_READY, OnReady)
//   END_MESSAGE_MAP()
//
// Each entry binds a member function through a small generated function that
// decodes wParam and lParam for that message and calls the member with the
// framework's signature; a handler with another signature does not compile.
// Entries name the member without '&' or class (OnHelp, or CWinApp::OnHelp
// for an inherited one). The window-message entries (ON_WM_*) are in Wnd.h.
#pragma once

#include "platform/controls/Controls.h"
#include "platform/core/Types.h"
#include "platform/core/Window.h"
#include "platform/framework/Geometry.h"

#include <cstdint>
#include <type_traits>

// Marks message handlers in class declarations; expands to nothing.
#define afx_msg

// The command the framework's help key and help buttons send.
constexpr UINT ID_HELP = 0xE146;

// The root of the framework's classes. Objects are not copied: many own a
// window or a drawing object.
class CObject {
public:
    virtual ~CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

protected:
    CObject() = default;
};

class CCmdTarget;

// A handler entry's call: decodes wParam and lParam and calls the member.
using AFX_PMSG = LRESULT (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage; // window message; WM_COMMAND or WM_NOTIFY for notifications
    UINT nCode;    // WM_COMMAND / WM_NOTIFY: the notification code
    UINT nID;      // WM_COMMAND / WM_NOTIFY: first command or control id
    UINT nLastID;  // and last one
    AFX_PMSG pfn;  // null ends the table
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)(); // null for the root
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Something that handles messages and commands through a message map.
class CCmdTarget : public CObject {
public:
    // Looks through the map of this object's class, then of its bases, for
    // the first entry for nMessage (for WM_COMMAND and WM_NOTIFY also
    // matching nCode and nID) and calls its handler with wParam and lParam.
    // Returns false, leaving *pResult alone, when no entry matches.
    BOOL DispatchToMessageMap(UINT nMessage, UINT nCode, UINT nID, WPARAM wParam, LPARAM lParam,
                              LRESULT* pResult);

    // A command (WM_COMMAND's id and notification code) for this object's
    // map; true when a handler took it. Override to route commands further.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, WPARAM wParam, LPARAM lParam);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const {                                            \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                              \
        using ThisClass = theClass;                                                                \
        using TheBaseClass = baseClass;                                                            \
        static const AFX_MSGMAP_ENTRY entries[] = {

// clang-format off
#define END_MESSAGE_MAP()                                                                          \
            {0, 0, 0, 0, nullptr}};                                                                \
        static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, &entries[0]};             \
        return &map;                                                                               \
    }
// clang-format on

namespace afx::detail {

template <class F> struct Member;
template <class B, class R, class... A> struct Member<R (B::*)(A...)> {
    using Signature = R(A...);
};

// Whether the member function F has exactly the signature Sig.
template <auto F, class Sig>
constexpr bool kFits = std::is_same_v<typename Member<decltype(F)>::Signature, Sig>;

// void ()
template <class C, auto F> LRESULT Msg_v_v(CCmdTarget* t, WPARAM, LPARAM) {
    static_assert(kFits<F, void()>, "handler must be void ()");
    (static_cast<C*>(t)->*F)();
    return 0;
}
// void (UINT id): the command id from WM_COMMAND's wParam
template <class C, auto F> LRESULT Cmd_v_id(CCmdTarget* t, WPARAM wParam, LPARAM) {
    static_assert(kFits<F, void(UINT)>, "handler must be void (UINT nID)");
    (static_cast<C*>(t)->*F)(LOWORD(wParam));
    return 0;
}
// LRESULT (WPARAM, LPARAM)
template <class C, auto F> LRESULT Msg_l_wl(CCmdTarget* t, WPARAM wParam, LPARAM lParam) {
    static_assert(kFits<F, LRESULT(WPARAM, LPARAM)>, "handler must be LRESULT (WPARAM, LPARAM)");
    return (static_cast<C*>(t)->*F)(wParam, lParam);
}
// void (NMHDR*, LRESULT*): the result starts at 0
template <class C, auto F> LRESULT Notify_v_nr(CCmdTarget* t, WPARAM, LPARAM lParam) {
    static_assert(kFits<F, void(NMHDR*, LRESULT*)>,
                  "handler must be void (NMHDR* pNMHDR, LRESULT* pResult)");
    LRESULT result = 0;
    (static_cast<C*>(t)->*F)(reinterpret_cast<NMHDR*>(lParam), &result);
    return result;
}

} // namespace afx::detail

// A private or any other window message: LRESULT fn(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn)                                                             \
    {UINT(message), 0, 0, 0, &::afx::detail::Msg_l_wl<ThisClass, &ThisClass::memberFxn>},

// Commands: WM_COMMAND with notification code 0 (menus, push-button clicks)
// or from an accelerator. void fn(); the range form void fn(UINT nID).
#define ON_COMMAND(id, memberFxn)                                                                  \
    {WM_COMMAND, 0, UINT(id), UINT(id), &::afx::detail::Msg_v_v<ThisClass, &ThisClass::memberFxn>},
#define ON_COMMAND_RANGE(idFirst, idLast, memberFxn)                                               \
    {WM_COMMAND, 0, UINT(idFirst), UINT(idLast),                                                   \
     &::afx::detail::Cmd_v_id<ThisClass, &ThisClass::memberFxn>},

// Control notifications through WM_COMMAND: void fn(); the range form
// void fn(UINT nID).
#define ON_CONTROL(code, id, memberFxn)                                                            \
    {WM_COMMAND, UINT(code), UINT(id), UINT(id),                                                   \
     &::afx::detail::Msg_v_v<ThisClass, &ThisClass::memberFxn>},
#define ON_CONTROL_RANGE(code, idFirst, idLast, memberFxn)                                         \
    {WM_COMMAND, UINT(code), UINT(idFirst), UINT(idLast),                                          \
     &::afx::detail::Cmd_v_id<ThisClass, &ThisClass::memberFxn>},
// A button's click and a combobox's selection change.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)

// WM_NOTIFY from control id with the given code:
// void fn(NMHDR* pNMHDR, LRESULT* pResult).
#define ON_NOTIFY(code, id, memberFxn)                                                             \
    {WM_NOTIFY, UINT(code), UINT(id), UINT(id),                                                    \
     &::afx::detail::Notify_v_nr<ThisClass, &ThisClass::memberFxn>},
