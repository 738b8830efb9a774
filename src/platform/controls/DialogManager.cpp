/*
 * Carries out the keyboard side of a dialog, from Tab, arrows and mnemonics to Enter and Escape,
 * and reaches controls by id. IsDialogMessage is the entry: it finds the focused control and
 * passes the key to OnKeyDown or OnMnemonic, though a control can claim keys through its
 * WM_GETDLGCODE answer. Focus moves go through DialogSetFocus, so the default-button look follows
 * them. No state is kept: children, styles and check marks are read from the live windows, and
 * z-order sets the order of visiting.
 */
#include "platform/controls/DialogManager.h"

#include "platform/base/CaseFold.h"
#include "platform/gdi/FontEngine.h"
#include "platform/res/Styles.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

using namespace platform::controls;

namespace {

DWORD StyleOf(HWND w) {
    return DWORD(GetWindowLong(w, GWL_STYLE));
}
LRESULT CodeOf(HWND w, MSG* msg = nullptr) {
    // With a message the control can answer for that one key; without one the answer only tells
    // what kind of control it is.
    return SendMessage(w, WM_GETDLGCODE, msg ? msg->wParam : 0, LPARAM(msg));
}
bool Usable(HWND w) {
    return IsWindowVisible(w) && IsWindowEnabled(w);
}
bool IsPushButton(HWND w) {
    return (CodeOf(w) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// The dialog's children in z-order (= template order = tab order), rebuilt
// from the live windows on every key.
std::vector<HWND> Children(HWND dialog) {
    std::vector<HWND> out;
    for (HWND w = GetWindow(dialog, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        out.push_back(w);
    return out;
}

// The immediate child of the dialog that holds w (w itself, or an ancestor).
HWND ChildOf(HWND dialog, HWND w) {
    // Windows nested in a control are not in the child list, hence the climb. From outside the
    // dialog it ends in null.
    while (w && GetParent(w) != dialog)
        w = GetParent(w);
    return w;
}

std::size_t IndexOf(const std::vector<HWND>& list, HWND w) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == w)
            return i;
    return list.size();
}

// The mnemonic of a caption: the character after a single '&', case-folded;
// 0 when there is none.
char32_t MnemonicOf(HWND w) {
    char buf[256];
    GetWindowText(w, buf, sizeof buf);
    const char* end = buf + std::strlen(buf);
    for (const char* p = buf; *p; ++p) {
        if (*p != '&')
            continue;
        // A doubled '&' is a literal one, so both are skipped: "A && &B" gives the letter B.
        if (p[1] == '&') {
            ++p;
            continue;
        }
        const char* q = p + 1;
        return q < end ? platform::FoldCase(platform::fonts::NextChar(&q, end)) : 0;
    }
    return 0;
}

HWND ButtonById(HWND dialog, int id) {
    return GetDlgItem(dialog, id);
}

// WM_COMMAND / BN_CLICKED for the button id, unless that button is disabled.
void Command(HWND dialog, int id) {
    HWND button = ButtonById(dialog, id);
    // A missing button does not stop the command: Escape sends IDCANCEL even where no Cancel
    // button exists.
    if (button && !IsWindowEnabled(button))
        return;
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button));
}

bool OnMnemonic(HWND dialog, HWND focus, unsigned int ch) {
    // The character as typed (a code point), matching only its own letter.
    char32_t want = platform::FoldCase(char32_t(ch));
    // 0 is what MnemonicOf returns for a caption without a mnemonic, so searching for it would
    // match the first such control.
    if (!want)
        return false;
    std::vector<HWND> list = Children(dialog);
    std::size_t start = IndexOf(list, ChildOf(dialog, focus));
    // The focused control comes last, so pressing a shared letter again moves on to the next
    // match. With 5 children and the focus on 3 the order is 4, 0, 1, 2, 3.
    for (std::size_t k = 1; k <= list.size(); ++k) {
        HWND w = list[(start + k) % list.size()];
        if (!Usable(w) || MnemonicOf(w) != want)
            continue;
        LRESULT code = CodeOf(w);
        if (code & DLGC_STATIC) {
            // A label hands its mnemonic to the next control that takes the focus.
            HWND next = GetNextDlgTabItem(dialog, w, FALSE);
            if (next)
                DialogSetFocus(dialog, next);
        } else {
            DialogSetFocus(dialog, w);
            // The focus moves before the click, and the list is not used after it, since the
            // click's handler may close the dialog.
            if (code & DLGC_BUTTON)
                SendMessage(w, BM_CLICK, 0, 0);
        }
        return true;
    }
    return false;
}

// Ctrl+Tab and Ctrl+Page Down select the next tab of the dialog's tab
// control, Ctrl+Shift+Tab and Ctrl+Page Up the previous one, wrapping, from
// whichever control has the focus; as a click on the tab would, so the
// parent hears TCN_SELCHANGING and TCN_SELCHANGE.
bool OnTabSwitchKey(HWND dialog, UINT vk) {
    if (GetKeyState(VK_CONTROL) >= 0 || (vk != VK_TAB && vk != VK_NEXT && vk != VK_PRIOR))
        return false;
    HWND tabs = nullptr;
    for (HWND w : Children(dialog)) {
        char name[32] = {};
        if (Usable(w) && GetClassName(w, name, sizeof name) &&
            std::strcmp(name, WC_TABCONTROL) == 0) {
            tabs = w;
            break;
        }
    }
    if (!tabs)
        return false;
    int n = int(SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0));
    if (n <= 0)
        return true;
    bool back = vk == VK_PRIOR || (vk == VK_TAB && GetKeyState(VK_SHIFT) < 0);
    int cur = int(SendMessage(tabs, TCM_GETCURSEL, 0, 0));
    // Going back adds n - 1 so the sum cannot be negative: with 3 tabs, tab 0 leads to (0 + 2) % 3
    // = 2. With no tab selected, both directions pick tab 0.
    int next = cur < 0 ? 0 : (cur + (back ? n - 1 : 1)) % n;
    SendMessage(tabs, TCM_SETCURFOCUS, WPARAM(next), 0);
    return true;
}

bool OnKeyDown(HWND dialog, MSG* msg, HWND focus) {
    if (OnTabSwitchKey(dialog, UINT(msg->wParam)))
        return true;
    LRESULT code = focus ? CodeOf(focus, msg) : 0;
    if (code & DLGC_WANTALLKEYS)
        return false;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (msg->wParam) {
    case VK_TAB:
        if (code & DLGC_WANTTAB)
            return false;
        if (HWND next = GetNextDlgTabItem(dialog, focus, shift))
            DialogSetFocus(dialog, next);
        return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
        if (code & DLGC_WANTARROWS)
            return false;
        bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
        HWND next = GetNextDlgGroupItem(dialog, focus, back);
        if (!next || next == ChildOf(dialog, focus))
            return true;
        DialogSetFocus(dialog, next);
        // The dialog code is tested first because the BS_TYPEMASK bits mean other things in the
        // styles of other window classes.
        if ((CodeOf(next) & DLGC_RADIOBUTTON) &&
            (StyleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
            SendMessage(next, BM_CLICK, 0, 0);
        return true;
    }
    case VK_RETURN: {
        if (focus && IsPushButton(focus)) {
            Command(dialog, GetDlgCtrlID(focus));
            return true;
        }
        LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
        Command(dialog, HIWORD(std::uintptr_t(def)) == DC_HASDEFID
                            ? int(LOWORD(std::uintptr_t(def)))
                            : int(IDOK));
        return true;
    }
    case VK_ESCAPE:
        Command(dialog, IDCANCEL);
        return true;
    case VK_F1: {
        HELPINFO info;
        HWND item = focus ? ChildOf(dialog, focus) : dialog;
        info.hItemHandle = item;
        info.iCtrlId = item == dialog ? 0 : GetDlgCtrlID(item);
        GetCursorPos(&info.MousePos);
        SendMessage(dialog, WM_HELP, 0, LPARAM(&info));
        return true;
    }
    }
    return false;
}

bool TabStop(HWND w) {
    return Usable(w) && (StyleOf(w) & WS_TABSTOP);
}

// Tabbing into a radio group lands on its checked button.
HWND CheckedInGroup(HWND dialog, HWND w) {
    // With no checked button in the group, w itself is returned, so Tab still has a target.
    if (!(CodeOf(w) & DLGC_RADIOBUTTON) || SendMessage(w, BM_GETCHECK, 0, 0) == BST_CHECKED)
        return w;
    HWND scan = w;
    // The walk ends when it is back at w; the count stops it if w never comes round again.
    for (int guard = 0; guard < 1000; ++guard) {
        scan = GetNextDlgGroupItem(dialog, scan, FALSE);
        if (!scan || scan == w)
            break;
        if ((CodeOf(scan) & DLGC_RADIOBUTTON) &&
            SendMessage(scan, BM_GETCHECK, 0, 0) == BST_CHECKED)
            return scan;
    }
    return w;
}

} // namespace

namespace platform::controls {

HWND FirstTabItem(HWND dialog) {
    for (HWND w : Children(dialog))
        if (TabStop(w))
            return CheckedInGroup(dialog, w);
    return nullptr;
}

void DialogSetFocus(HWND dialog, HWND control) {
    if (!control || !IsWindow(control))
        return;
    LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
    HWND defButton = HIWORD(std::uintptr_t(def)) == DC_HASDEFID
                         ? GetDlgItem(dialog, LOWORD(std::uintptr_t(def)))
                         : nullptr;
    // With OK as the default, focusing Cancel gives Cancel the look and takes it from OK; moving
    // on to a text field returns it. The id behind DM_GETDEFID is not changed here.
    HWND looksDefault = IsPushButton(control) ? control : defButton;
    LRESULT controlCode = 0;
    for (HWND w : Children(dialog)) {
        LRESULT code = CodeOf(w);
        if (w == control)
            controlCode = code;
        if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
            continue;
        bool isDef = (code & DLGC_DEFPUSHBUTTON) != 0;
        if (isDef != (w == looksDefault))
            SendMessage(w, BM_SETSTYLE, w == looksDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
    // Focus handlers run inside this call and may send the focus elsewhere, hence the check before
    // selecting.
    SetFocus(control);
    // A field taken by the dialog manager (Tab, a mnemonic) has all its text selected.
    if (GetFocus() == control && (controlCode & DLGC_HASSETSEL))
        SendMessage(control, EM_SETSEL, 0, -1);
}

} // namespace platform::controls

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    if (!msg || !dialog || !IsWindow(dialog) || !msg->hwnd)
        return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))
        return FALSE;
    // Must come before GetFocus, since it can change which control has the focus.
    ReturnDialogFocus(dialog);
    HWND focus = GetFocus();
    if (focus != dialog && !IsChild(dialog, focus))
        focus = nullptr;
    switch (msg->message) {
    case WM_KEYDOWN:
        return OnKeyDown(dialog, msg, focus) ? TRUE : FALSE;
    case WM_CHAR: {
        LRESULT code = focus ? CodeOf(focus, msg) : 0;
        if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS))
            return FALSE;
        return OnMnemonic(dialog, focus, unsigned(msg->wParam)) ? TRUE : FALSE;
    }
    // With Alt held the control is not asked, so a mnemonic works even from a text field that
    // wants plain characters.
    case WM_SYSCHAR:
        return OnMnemonic(dialog, focus, unsigned(msg->wParam)) ? TRUE : FALSE;
    }
    return FALSE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    if (!IsWindow(dialog))
        return nullptr;
    std::vector<HWND> list = Children(dialog);
    if (list.empty())
        return nullptr;
    std::size_t n = list.size();
    std::size_t at = IndexOf(list, ChildOf(dialog, control));
    if (at == n)
        at = previous ? 0 : n - 1; // from nothing: the first (or the last) tab stop
    // At k = n the starting control itself is tried, so a lone tab stop is found again. Adding n
    // first keeps the unsigned index from wrapping: back from 0 of 4 is (0 + 4 - 1) % 4 = 3.
    for (std::size_t k = 1; k <= n; ++k) {
        HWND w = list[previous ? (at + n - k) % n : (at + k) % n];
        if (TabStop(w))
            return CheckedInGroup(dialog, w);
    }
    return nullptr;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    if (!IsWindow(dialog))
        return nullptr;
    std::vector<HWND> list = Children(dialog);
    std::size_t at = IndexOf(list, ChildOf(dialog, control));
    if (at == list.size())
        return list.empty() ? nullptr : FirstTabItem(dialog);
    // A group runs from a WS_GROUP child up to, not including, the next one; children before the
    // first WS_GROUP form a group too.
    std::size_t first = at;
    while (first > 0 && !(StyleOf(list[first]) & WS_GROUP))
        --first;
    std::size_t end = at + 1;
    while (end < list.size() && !(StyleOf(list[end]) & WS_GROUP))
        ++end;
    std::size_t n = end - first;
    for (std::size_t k = 1; k <= n; ++k) {
        // The offset turns within the group. With WS_GROUP on 2 and 5, first is 2 and n is 3: the
        // next after 4 is 2 + (2 + 1) % 3 = 2, and back from 2 is 4.
        std::size_t i = first + (previous ? (at - first + n - k) % n : (at - first + k) % n);
        if (Usable(list[i]))
            return list[i];
    }
    return list[at];
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    if (!IsWindow(dialog) || firstId > lastId)
        return FALSE;
    // Ids without a control are skipped, and a checkId outside the range clears every button in
    // it.
    for (int id = firstId; id <= lastId; ++id)
        if (HWND w = GetDlgItem(dialog, id))
            SendMessage(w, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND w = GetDlgItem(dialog, id);
    if (!w)
        return FALSE;
    SendMessage(w, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND w = GetDlgItem(dialog, id);
    return w ? UINT(SendMessage(w, BM_GETCHECK, 0, 0)) : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, const char* text) {
    HWND w = GetDlgItem(dialog, id);
    return w ? SetWindowText(w, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
    HWND w = GetDlgItem(dialog, id);
    if (!w) {
        // A given buffer is emptied when the control is missing, so the caller does not read old
        // contents.
        if (buffer && size > 0)
            buffer[0] = '\0';
        return 0;
    }
    return UINT(GetWindowText(w, buffer, size));
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND w = GetDlgItem(dialog, id);
    return w ? SendMessage(w, msg, wParam, lParam) : 0;
}
