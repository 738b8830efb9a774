/*
 * Moves values between a dialog's controls and variables, in the direction given by
 * m_bSaveAndValidate. The DDX_ functions get their window from PrepareCtrl, which also records it
 * so that Fail can put the focus there. Fail throws, so the code after it runs only on success,
 * and values exchanged before a failure stay changed.
 */
#include "platform/framework/DataExchange.h"

#include "platform/controls/Controls.h"

#include <cstdio>
#include <vector>

HWND CDataExchange::PrepareCtrl(int nIDC) {
    HWND control = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : nullptr;
    if (!control) {
        std::fprintf(stderr, "data exchange: the dialog has no control %d\n", nIDC);
        Fail();
    }
    // Recorded only after the check, so a failed lookup leaves the previously exchanged control in
    // place.
    m_hWndLastControl = control;
    return control;
}

void CDataExchange::Fail() {
    // IsWindow also turns down the initial null handle, when no control has been prepared yet.
    if (m_bSaveAndValidate && ::IsWindow(m_hWndLastControl))
        ::SetFocus(m_hWndLastControl);
    throw CUserException();
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    if (rControl.m_hWnd)
        return; // bound by an earlier exchange
    HWND control = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(control)) {
        std::fprintf(stderr, "data exchange: control %d already has an object\n", nIDC);
        pDX->Fail();
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    HWND control = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        int length = ::GetWindowTextLength(control);
        std::vector<char> buffer(std::size_t(length) + 1, '\0');
        ::GetWindowText(control, buffer.data(), int(buffer.size()));
        value = buffer.data();
    } else {
        // The text is set only when it differs from the control's, so that
        // exchanging unchanged data repaints nothing (and leaves a text
        // field's selection as it is).
        const int length = ::GetWindowTextLength(control);
        // Comparing lengths first avoids fetching the text when it must differ.
        if (length == value.GetLength()) {
            std::vector<char> current(std::size_t(length) + 1, '\0');
            ::GetWindowText(control, current.data(), int(current.size()));
            if (value == current.data())
                return;
        }
        ::SetWindowText(control, value);
    }
}

namespace {

bool IsRadioButton(HWND hwnd) {
    return (::SendMessage(hwnd, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0;
}

bool StartsGroup(HWND hwnd) {
    return (::GetWindowLong(hwnd, GWL_STYLE) & WS_GROUP) != 0;
}

} // namespace

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    HWND first = pDX->PrepareCtrl(nIDC);
    if (!StartsGroup(first)) {
        std::fprintf(stderr, "data exchange: radio group %d does not start a group\n", nIDC);
        pDX->Fail();
    }
    // The loop relies on a negative value to mean that no checked button has been found yet.
    if (pDX->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    // The first control itself has WS_GROUP, so it is exempt from the stop test; otherwise the
    // loop would end before its first pass.
    for (HWND hwnd = first; hwnd && (hwnd == first || !StartsGroup(hwnd));
         hwnd = ::GetWindow(hwnd, GW_HWNDNEXT)) {
        // Skipped controls do not advance index: a radio button, a label and another radio button
        // give indices 0 and 1.
        if (!IsRadioButton(hwnd))
            continue;
        if (pDX->m_bSaveAndValidate) {
            if (value < 0 && ::SendMessage(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED)
                value = index;
        } else {
            ::SendMessage(hwnd, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}
