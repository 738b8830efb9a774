// The main dialog's typed values: a click on a channel read-out opens a text
// field over it; the value typed there, read in the current unit and angle
// mode, becomes the channel's value exactly.
#include "ui/ExplorerDlg.h"

#include "models/Readout.h"
#include "platform/core/Beep.h"
#include "res/ResourceIds.h"

#include <string>

namespace {

constexpr UINT kBeep = 0xFFFFFFFF; // the simple beep

// CMYK: a fourth read-out, black.
bool HasFourthChannel(ColorModel model) {
    const char* label = g_modelTable[model].channelLabel[3];
    return label && *label;
}

bool KeyDown(int vk) {
    return ::GetKeyState(vk) < 0;
}

// A read-out's rectangle in the dialog's client coordinates.
CRect ReadoutRect(HWND dialog, HWND readout) {
    CRect r;
    ::GetWindowRect(readout, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ::ScreenToClient(dialog, &corners[0]);
    ::ScreenToClient(dialog, &corners[1]);
    return CRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
}

} // namespace

// A click on one of the first three read-outs (they are transparent to the
// mouse, so the dialog gets it) opens the edit over it. The fourth read-out,
// CMYK's black, is derived from the colour and takes no typing.
void CExplorerDlg::OnLButtonDown(UINT nFlags, CPoint point) {
    for (int i = 0; i < 3; ++i) {
        HWND readout = ::GetDlgItem(m_hWnd, IDC_VALUE0 + i);
        if (readout && ::IsWindowVisible(readout) &&
            ReadoutRect(m_hWnd, readout).PtInRect(point)) {
            OpenValueEdit(i);
            return;
        }
    }
    CDialog::OnLButtonDown(nFlags, point);
}

void CExplorerDlg::OpenValueEdit(int channel) {
    if (channel < 0 || channel > 2 || !IsWindow())
        return;
    HWND readout = ::GetDlgItem(m_hWnd, IDC_VALUE0 + channel);
    if (!readout)
        return;
    // Moving on from another read-out (Tab), the field keeps the focus and
    // only that read-out shows again.
    if (m_valueEditChannel >= 0 && m_valueEditChannel != channel) {
        if (HWND previous = ::GetDlgItem(m_hWnd, IDC_VALUE0 + m_valueEditChannel))
            ::ShowWindow(previous, SW_SHOW);
    } else if (m_valueEditChannel < 0) {
        m_focusBeforeValueEdit = ::GetFocus();
    }

    // A little larger than the read-out, so that its text sits where the
    // read-out's did inside the field's sunken edge.
    CRect r = ReadoutRect(m_hWnd, readout);
    r.InflateRect(3, 3, 4, 4);
    if (!m_valueEdit.m_hWnd) {
        if (!m_valueEdit.CreateEx(0, "Edit", "", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, r, this,
                                  IDC_VALUE_EDIT))
            return;
        m_valueEdit.SendMessage(WM_SETFONT, WPARAM(SendMessage(WM_GETFONT)), FALSE);
    }
    // Just after the read-out in the z-order, which is the dialog's tab order.
    ::SetWindowPos(m_valueEdit.m_hWnd, readout, r.left, r.top, r.Width(), r.Height(),
                   SWP_NOACTIVATE);
    m_valueEditChannel = channel;
    m_valueEditOriginal = m_valueText[channel];
    m_valueEdit.SetWindowText(m_valueEditOriginal);
    m_valueEdit.SetSel(0, -1);
    ::ShowWindow(readout, SW_HIDE);
    m_valueEdit.ShowWindow(SW_SHOW);
    if (::GetFocus() != m_valueEdit.m_hWnd)
        m_valueEdit.SetFocus();
}

CExplorerDlg::TypedResult CExplorerDlg::ApplyValueEdit() {
    const int channel = m_valueEditChannel;
    CString text;
    m_valueEdit.GetWindowText(text);
    if (text == m_valueEditOriginal)
        return TypedResult::kUnchanged;
    const ModelDescriptor& d = g_modelTable[m_model];
    double v = 0.0;
    if (ParseReadout(std::string_view(text.GetString(), std::size_t(text.GetLength())),
                     d.absoluteScale[channel], d.absoluteOffset[channel], m_unitMode,
                     m_angleMode, &v) != ReadoutInput::kOk)
        return TypedResult::kRefused;

    ChannelTriple t;
    for (int i = 0; i < 3; ++i)
        t[i] = i == channel ? v : m_values[i];
    if (HasFourthChannel(m_model)) {
        // CMYK shows the inks left after black took their common grey; the
        // explorer's triple holds the whole inks, so black goes back into
        // each and the colour keeps its black.
        const double k = m_values[3];
        for (int i = 0; i < 3; ++i)
            t[i] = t[i] * (1.0 - k) + k;
    }
    if (!m_explorer.SetTriple(t))
        return TypedResult::kRefused;
    // The read-outs at once, as the colour message will set them again: the
    // next read-out opened takes the values as they now are.
    if (!HasFourthChannel(m_model)) {
        for (int i = 0; i < 3; ++i)
            m_values[i] = t[i];
    } else {
        RgbToModel(m_explorer.m_color, &m_values, m_model, true);
    }
    m_valueEditOriginal = text;
    FormatReadouts();
    UpdateData(FALSE);
    return TypedResult::kApplied;
}

void CExplorerDlg::CloseValueEdit(bool restoreFocus, bool hideLater, HWND focusTo) {
    const int channel = m_valueEditChannel;
    if (channel < 0)
        return;
    m_valueEditChannel = -1; // first: the focus leaving the edit below is no leaving of the field
    HWND readout = ::GetDlgItem(m_hWnd, IDC_VALUE0 + channel);
    if ((restoreFocus || focusTo) && ::GetFocus() == m_valueEdit.m_hWnd) {
        HWND to = focusTo ? focusTo : m_focusBeforeValueEdit;
        if (!to || !::IsWindow(to) || !::IsChild(m_hWnd, to) || !::IsWindowVisible(to) ||
            !::IsWindowEnabled(to) || to == m_valueEdit.m_hWnd)
            to = ::GetNextDlgTabItem(m_hWnd, readout, FALSE);
        if (to)
            SendMessage(WM_NEXTDLGCTL, WPARAM(to), TRUE);
    }
    if (!hideLater || !PostMessage(UM_HIDEVALUEEDIT))
        m_valueEdit.ShowWindow(SW_HIDE);
    if (readout)
        ::ShowWindow(readout, SW_SHOW);
    m_focusBeforeValueEdit = nullptr;
}

LRESULT CExplorerDlg::OnHideValueEdit(WPARAM, LPARAM) {
    if (m_valueEditChannel < 0 && m_valueEdit.m_hWnd)
        m_valueEdit.ShowWindow(SW_HIDE);
    return 0;
}

void CExplorerDlg::LeaveValueEdit(bool restoreFocus, bool hideLater) {
    if (m_valueEditChannel < 0)
        return;
    if (ApplyValueEdit() == TypedResult::kRefused)
        ::MessageBeep(kBeep);
    CloseValueEdit(restoreFocus, hideLater);
}

void CExplorerDlg::CommitValueEdit(int step) {
    if (ApplyValueEdit() == TypedResult::kRefused) {
        // Stays open, all selected, for mending.
        ::MessageBeep(kBeep);
        m_valueEdit.SetSel(0, -1);
        return;
    }
    const int channel = m_valueEditChannel;
    const int next = channel + step;
    if (step != 0 && next >= 0 && next <= 2) {
        OpenValueEdit(next);
        return;
    }
    // Enter: the focus back where it was. Past the last read-out (or
    // before the first): on along the dialog's tab order.
    HWND readout = ::GetDlgItem(m_hWnd, IDC_VALUE0 + channel);
    CloseValueEdit(step == 0, false,
                   step == 0 ? nullptr : ::GetNextDlgTabItem(m_hWnd, readout, step < 0));
}

// The focus left the field (a click elsewhere, the window deactivated).
void CExplorerDlg::OnValueEditKillFocus() {
    LeaveValueEdit(false, true);
}

BOOL CExplorerDlg::PreTranslateMessage(MSG* pMsg) {
    if (m_valueEditChannel >= 0 && m_valueEdit.m_hWnd) {
        if (pMsg->hwnd == m_valueEdit.m_hWnd && pMsg->message == WM_KEYDOWN) {
            const bool ctrl = KeyDown(VK_CONTROL), shift = KeyDown(VK_SHIFT);
            switch (pMsg->wParam) {
            case VK_RETURN:
                CommitValueEdit(0);
                return TRUE;
            case VK_ESCAPE:
                CloseValueEdit(true);
                return TRUE;
            case VK_TAB:
                if (!ctrl) {
                    CommitValueEdit(shift ? -1 : 1);
                    return TRUE;
                }
                LeaveValueEdit(true); // Ctrl+Tab goes on to the next model's tab
                break;
            case VK_PRIOR:
            case VK_NEXT:
                if (ctrl)
                    LeaveValueEdit(true);
                break;
            default:
                break;
            }
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

// Every press in the dialog that the field does not take, before it takes
// effect: a click elsewhere leaves the field, also where it moves no focus
// (the plane and the strip, which pass the message on, the dialog itself,
// the caption).
int CExplorerDlg::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
    if (m_valueEditChannel >= 0 && m_valueEdit.m_hWnd) {
        POINT pt{};
        ::GetCursorPos(&pt);
        if (::WindowFromPoint(pt) != m_valueEdit.m_hWnd)
            LeaveValueEdit(true);
    }
    return CDialog::OnMouseActivate(pDesktopWnd, nHitTest, message);
}
