#include "platform/controls/Dialog.h"
#include "platform/core/NonClient.h"

#include "platform/controls/DialogManager.h"
#include "platform/controls/Register.h"
#include "platform/core/Metrics.h"
#include "platform/core/Pump.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Resources.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace platform::controls {
namespace {

// The dialog class keeps DWLP_MSGRESULT, DWLP_DLGPROC and DWLP_USER, then its
// own state.
constexpr int kStateOffset = DWLP_USER + 8;

struct DialogState {
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    HWND savedFocus = nullptr; // the control to give the focus back to
    // When the saved control could not take the focus back (disabled or
    // hidden at that moment), the control that took it instead; the saved
    // one gets it as soon as it can, unless the focus has moved on since.
    HWND standIn = nullptr;
    int defId = 0; // 0: none set; DM_GETDEFID then looks for BS_DEFPUSHBUTTON
    HFONT font = nullptr;
    bool ownsFont = false;
};

struct CreateParams {
    DLGPROC proc = nullptr;
};

// The state of a window of the dialog class; null for any other window.
DialogState* StateOf(HWND dialog) {
    char name[16] = {};
    if (!GetClassName(dialog, name, sizeof name) || std::strcmp(name, WC_DIALOG) != 0)
        return nullptr;
    return reinterpret_cast<DialogState*>(GetWindowLongPtr(dialog, kStateOffset));
}

LONG MakeLong(int lo, int hi) {
    return LONG(DWORD(WORD(lo)) | (DWORD(WORD(hi)) << 16));
}

// a * b / c rounded to the nearest integer (halves away from zero).
int MulDivRound(int a, int b, int c) {
    long long n = static_cast<long long>(a) * b;
    return int(n >= 0 ? (n + c / 2) / c : -((-n + c / 2) / c));
}

int DpiScale(int points) {
    return (points * 96 + 36) / 72;
}

// The window rectangle of a dialog whose client area is clientRc: the client
// area grown by the frame and caption its styles give.
RECT DialogWindowRect(const RECT& clientRc, DWORD style, DWORD exStyle) {
    RECT rc = clientRc;
    AdjustWindowRectEx(&rc, style, FALSE, exStyle);
    return rc;
}

LRESULT OnGetDefId(HWND dialog, DialogState* s) {
    if (s->defId)
        return MakeLong(s->defId, DC_HASDEFID);
    for (HWND w = GetWindow(dialog, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (SendMessage(w, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
            return MakeLong(GetDlgCtrlID(w), DC_HASDEFID);
    return 0;
}

LRESULT OnSetDefId(HWND dialog, DialogState* s, int id) {
    HWND old = s->defId ? GetDlgItem(dialog, s->defId) : nullptr;
    if (old && (SendMessage(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
        SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    s->defId = id;
    HWND next = GetDlgItem(dialog, id);
    if (next && (SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
        SendMessage(next, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    return TRUE;
}

LRESULT OnNextDlgCtl(HWND dialog, WPARAM wp, LPARAM lp) {
    HWND target = lp ? reinterpret_cast<HWND>(wp)
                     : GetNextDlgTabItem(dialog, GetFocus(), wp != 0 ? TRUE : FALSE);
    if (target && IsChild(dialog, target))
        DialogSetFocus(dialog, target);
    return 0;
}

bool CanTakeFocus(HWND control) {
    return IsWindowEnabled(control) && IsWindowVisible(control);
}

LRESULT OnActivate(HWND dialog, DialogState* s, WORD how) {
    if (how == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(dialog, focus) && focus != s->standIn) {
            s->savedFocus = focus;
            s->standIn = nullptr;
        }
        return 0;
    }
    // The saved control when it can hold the focus; else the next tab stop
    // after it, until it can again.
    HWND saved = s->savedFocus && IsChild(dialog, s->savedFocus) ? s->savedFocus : nullptr;
    HWND target = saved && CanTakeFocus(saved) ? saved : nullptr;
    s->standIn = nullptr;
    if (!target && saved) {
        target = GetNextDlgTabItem(dialog, saved, FALSE);
        s->standIn = target;
    }
    if (!target)
        target = FirstTabItem(dialog);
    if (target)
        DialogSetFocus(dialog, target);
    else
        SetFocus(dialog);
    return 0;
}

// After each message: a saved control that can take the focus again gets it
// back from its stand-in, as long as the stand-in still holds it.
void ReturnFocusNow(HWND dialog) {
    DialogState* s = StateOf(dialog);
    if (!s || !s->standIn)
        return;
    HWND focus = GetFocus();
    if (!focus || !IsChild(dialog, focus))
        return; // the dialog is not active (or is being activated)
    if (focus != s->standIn || !IsWindow(s->savedFocus) || !IsChild(dialog, s->savedFocus)) {
        s->standIn = nullptr; // the focus moved on
        return;
    }
    if (!CanTakeFocus(s->savedFocus))
        return;
    s->standIn = nullptr;
    DialogSetFocus(dialog, s->savedFocus);
}

LRESULT OnCtlColor(WPARAM wp) {
    HDC hdc = reinterpret_cast<HDC>(wp);
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
    return LRESULT(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT OnEraseBackground(HWND dialog, WPARAM wp) {
    HDC hdc = reinterpret_cast<HDC>(wp);
    HBRUSH brush = HBRUSH(SendMessage(dialog, WM_CTLCOLORDLG, wp, LPARAM(dialog)));
    RECT rc;
    GetClientRect(dialog, &rc);
    FillRect(hdc, &rc, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
    return 1;
}

// What DefDlgProc does when the dialog procedure leaves a message alone.
LRESULT DefaultProcessing(HWND dialog, DialogState* s, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CLOSE:
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    LPARAM(GetDlgItem(dialog, IDCANCEL)));
        return 0;
    case DM_GETDEFID:
        return OnGetDefId(dialog, s);
    case DM_SETDEFID:
        return OnSetDefId(dialog, s, int(wp));
    case WM_NEXTDLGCTL:
        return OnNextDlgCtl(dialog, wp, lp);
    case WM_ACTIVATE:
        return OnActivate(dialog, s, LOWORD(wp));
    case WM_SETFOCUS:
        return OnActivate(dialog, s, WA_ACTIVE);
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORMSGBOX:
        return OnCtlColor(wp);
    case WM_ERASEBKGND:
        return OnEraseBackground(dialog, wp);
    case WM_SETFONT:
        s->font = HFONT(wp);
        return 0;
    case WM_GETFONT:
        return LRESULT(s->font);
    }
    return DefWindowProc(dialog, msg, wp, lp);
}

// Messages whose answer is the dialog procedure's own return value rather
// than DWLP_MSGRESULT.
bool AnswersDirectly(UINT msg) {
    return msg == WM_INITDIALOG || msg == WM_QUERYDRAGICON ||
           (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC);
}

HWND CreateFromTemplate(const res::DialogTemplate* t, HWND owner, DLGPROC proc, LPARAM param,
                        bool modal) {
    if (!t)
        return nullptr;
    RegisterControlClasses();
    RECT client{t->x, t->y, t->x + t->cx, t->y + t->cy};
    MapDialogRect(nullptr, &client);
    DWORD style = t->style & ~WS_VISIBLE;
    DWORD exStyle = t->exStyle | ((t->style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
    RECT wr = DialogWindowRect(client, style, exStyle);
    int w = wr.right - wr.left, h = wr.bottom - wr.top;
    int x = wr.left, y = wr.top;
    if (!(style & WS_CHILD) && owner) {
        POINT origin{0, 0};
        ClientToScreen(owner, &origin);
        x += origin.x;
        y += origin.y;
    }
    // A top-level dialog whose template gives no position is centred like
    // DS_CENTER: over its owner, or on the screen.
    bool unplaced = !(style & WS_CHILD) && t->x == 0 && t->y == 0;
    if ((t->style & DS_CENTER) || unplaced) {
        RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        if (owner)
            GetWindowRect(owner, &area);
        x = area.left + (area.right - area.left - w) / 2;
        y = area.top + (area.bottom - area.top - h) / 2;
    }
    if (!(style & WS_CHILD)) {
        // A top-level dialog is moved onto the screen: its right and bottom
        // edges first, then its left and top, so the caption stays reachable
        // when the window is larger than the screen.
        x = std::max(0, std::min(x, GetSystemMetrics(SM_CXSCREEN) - w));
        y = std::max(0, std::min(y, GetSystemMetrics(SM_CYSCREEN) - h));
    }
    CreateParams cp{proc};
    HWND dialog =
        CreateWindowEx(exStyle, WC_DIALOG, t->caption.c_str(), style, x, y, w, h, owner, 0, &cp);
    if (!dialog)
        return nullptr;
    DialogState* s = StateOf(dialog);
    s->modal = modal;
    HFONT font = nullptr;
    if ((t->style & DS_SETFONT) && !t->fontName.empty()) {
        font = CreateFont(-DpiScale(t->pointSize), 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0,
                          t->fontName.c_str());
        s->ownsFont = font != nullptr;
    }
    if (!font)
        font = HFONT(GetStockObject(DEFAULT_GUI_FONT));
    SendMessage(dialog, WM_SETFONT, WPARAM(font), FALSE);
    for (const res::DialogItem& item : t->items) {
        RECT rc{item.x, item.y, item.x + item.cx, item.y + item.cy};
        MapDialogRect(dialog, &rc);
        HWND control = CreateWindowEx(item.exStyle, item.className.c_str(), item.text.c_str(),
                                      item.style | WS_CHILD, rc.left, rc.top, rc.right - rc.left,
                                      rc.bottom - rc.top, dialog, item.id, nullptr);
        if (!control) {
            if (t->style & DS_NOFAILCREATE)
                continue;
            DestroyWindow(dialog);
            return nullptr;
        }
        SendMessage(control, WM_SETFONT, WPARAM(font), FALSE);
        if ((item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && !s->defId &&
            (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
            s->defId = item.id;
    }
    HWND first = FirstTabItem(dialog);
    if (SendMessage(dialog, WM_INITDIALOG, WPARAM(first), param)) {
        if (!IsWindow(dialog))
            return nullptr;
        s->savedFocus = FirstTabItem(dialog);
    }
    if (!IsWindow(dialog))
        return nullptr;
    if ((t->style & WS_VISIBLE) && !(StateOf(dialog)->ended && modal))
        ShowWindow(dialog, SW_SHOW);
    return dialog;
}

} // namespace

void ReturnDialogFocus(HWND dialog) {
    ReturnFocusNow(dialog);
}

} // namespace platform::controls

using namespace platform::controls;

LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* s = new DialogState;
        SetWindowLongPtr(dialog, kStateOffset, std::intptr_t(s));
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
        const auto* cp = cs ? static_cast<const CreateParams*>(cs->lpCreateParams) : nullptr;
        if (cp)
            SetWindowLongPtr(dialog, DWLP_DLGPROC, std::intptr_t(cp->proc));
    }
    DialogState* s = StateOf(dialog);
    if (!s)
        return DefWindowProc(dialog, msg, wp, lp);
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(dialog, DWLP_DLGPROC));
    if (proc && msg != WM_NCDESTROY) {
        SetWindowLongPtr(dialog, DWLP_MSGRESULT, 0);
        INT_PTR handled = proc(dialog, msg, wp, lp);
        if (IsWindow(dialog))
            ReturnDialogFocus(dialog);
        if (AnswersDirectly(msg) && (handled || msg == WM_INITDIALOG))
            return handled;
        if (handled)
            return IsWindow(dialog) ? GetWindowLongPtr(dialog, DWLP_MSGRESULT) : 0;
        if (!IsWindow(dialog))
            return 0;
    }
    if (msg == WM_INITDIALOG)
        return TRUE;
    if (msg == WM_NCDESTROY) {
        if (proc)
            proc(dialog, msg, wp, lp);
        SetWindowLongPtr(dialog, kStateOffset, 0);
        if (s->ownsFont)
            DeleteObject(s->font);
        delete s;
        return DefWindowProc(dialog, msg, wp, lp);
    }
    return DefaultProcessing(dialog, s, msg, wp, lp);
}

LONG GetDialogBaseUnits() {
    return MakeLong(6, 13);
}

BOOL MapDialogRect(HWND dialog, RECT* rc) {
    if (!rc || (dialog && !IsWindow(dialog)))
        return FALSE;
    rc->left = MulDivRound(rc->left, 6, 4);
    rc->right = MulDivRound(rc->right, 6, 4);
    rc->top = MulDivRound(rc->top, 13, 8);
    rc->bottom = MulDivRound(rc->bottom, 13, 8);
    return TRUE;
}

HWND CreateDialogParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc,
                       LPARAM initParam) {
    if (!IS_INTRESOURCE(templateName))
        return nullptr;
    return CreateDialogIndirectParam(
        instance,
        platform::res::FindDialogTemplate(int(reinterpret_cast<std::uintptr_t>(templateName))),
        owner, proc, initParam);
}

HWND CreateDialogIndirectParam(HINSTANCE, const platform::res::DialogTemplate* tmpl, HWND owner,
                               DLGPROC proc, LPARAM initParam) {
    if (owner && !IsWindow(owner))
        return nullptr;
    return CreateFromTemplate(tmpl, owner, proc, initParam, false);
}

INT_PTR DialogBoxParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc,
                       LPARAM initParam) {
    if (!IS_INTRESOURCE(templateName))
        return -1;
    return DialogBoxIndirectParam(
        instance,
        platform::res::FindDialogTemplate(int(reinterpret_cast<std::uintptr_t>(templateName))),
        owner, proc, initParam);
}

INT_PTR DialogBoxIndirectParam(HINSTANCE, const platform::res::DialogTemplate* tmpl, HWND owner,
                               DLGPROC proc, LPARAM initParam) {
    if (owner && !IsWindow(owner))
        return -1;
    // The owner is the top-level window of whatever was passed.
    while (owner && (GetWindowLong(owner, GWL_STYLE) & WS_CHILD))
        owner = GetParent(owner);
    HWND dialog = CreateFromTemplate(tmpl, owner, proc, initParam, true);
    if (!dialog)
        return -1;
    bool disabledOwner = owner && IsWindowEnabled(owner);
    if (disabledOwner)
        EnableWindow(owner, FALSE);
    INT_PTR result = -1;
    DialogState* s = StateOf(dialog);
    if (!s->ended) {
        if (!IsWindowVisible(dialog))
            ShowWindow(dialog, SW_SHOW);
        // The hook installed before (the framework's message pre-translation,
        // which may hold accelerators) sees each message first, as a message
        // filter sees it before the dialog manager; then the dialog manager.
        auto previous = platform::SetPreTranslateHook({});
        platform::SetPreTranslateHook([dialog, previous](MSG& m) {
            if (previous && previous(m))
                return true;
            return IsWindow(dialog) && IsDialogMessage(dialog, &m);
        });
        RunModalLoop(dialog);
        platform::SetPreTranslateHook(previous);
    }
    if (IsWindow(dialog) && StateOf(dialog))
        result = StateOf(dialog)->ended ? StateOf(dialog)->result : -1;
    if (disabledOwner && IsWindow(owner))
        EnableWindow(owner, TRUE);
    if (IsWindow(dialog)) {
        if (owner && IsWindow(owner) && GetActiveWindow() == dialog)
            SetActiveWindow(owner);
        DestroyWindow(dialog);
    }
    return result;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    if (!IsWindow(dialog))
        return FALSE;
    DialogState* s = StateOf(dialog);
    if (!s)
        return FALSE;
    s->ended = true;
    s->result = result;
    if (s->modal)
        return EndModalLoop(dialog, int(result));
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}
