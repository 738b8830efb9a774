#include "ui/ColorCodeEdit.h"

#include "models/ColorCode.h"
#include "platform/core/Beep.h"

BEGIN_MESSAGE_MAP(CColorCodeEdit, CEdit)
ON_MESSAGE(WM_GETDLGCODE, OnGetDlgCode)
ON_MESSAGE(WM_KEYDOWN, OnKeyDownMsg)
ON_MESSAGE(WM_CHAR, OnCharMsg)
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

namespace {

ColorCodeText CodeOf(PackedColor color) {
    return FormatColorCode(std::uint8_t(color & 0xFF), std::uint8_t((color >> 8) & 0xFF),
                           std::uint8_t((color >> 16) & 0xFF));
}

} // namespace

int CharOffsetOfByte(const std::string& text, std::size_t byteOffset) {
    int chars = 0;
    for (std::size_t i = 0; i < byteOffset && i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++chars;
    return chars;
}

std::string CColorCodeEdit::Text() const {
    std::string text(std::size_t(GetWindowTextLength()) + 1, '\0');
    const int n = GetWindowText(text.data(), int(text.size()));
    text.resize(std::size_t(n < 0 ? 0 : n));
    return text;
}

void CColorCodeEdit::ShowColor(PackedColor color) {
    if (!m_hWnd)
        return;
    if (::GetFocus() == m_hWnd && GetModify())
        return; // the user is typing
    PutCode(color);
}

void CColorCodeEdit::PutCode(PackedColor color) {
    if (!m_hWnd)
        return;
    const ColorCodeText code = CodeOf(color);
    if (Text() != code.View())
        SetWindowText(std::string(code.View()).c_str());
    SetModify(FALSE);
    if (::GetFocus() == m_hWnd)
        SetSel(0, -1);
}

bool CColorCodeEdit::Apply() {
    const std::string text = Text();
    const ColorCodeResult result = ParseColorCode(text);
    if (!result.ok || !m_explorer) {
        ::MessageBeep(MB_ICONWARNING);
        const int at = CharOffsetOfByte(text, result.ok ? 0 : result.errorOffset);
        SetSel(at, at);
        return false;
    }
    const HWND self = m_hWnd;
    SetModify(FALSE);
    m_explorer->SetColor(result.Packed());
    // The colour message that follows shows the code; until then the text
    // stays as typed, all of it selected for the next code.
    if (::IsWindow(self) && ::GetFocus() == self)
        SetSel(0, -1);
    return true;
}

LRESULT CColorCodeEdit::OnGetDlgCode(WPARAM wParam, LPARAM lParam) {
    LRESULT code = Default();
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    if (msg && msg->message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE))
        code |= DLGC_WANTALLKEYS;
    return code;
}

LRESULT CColorCodeEdit::OnKeyDownMsg(WPARAM wParam, LPARAM) {
    switch (wParam) {
    case VK_RETURN:
        if (GetModify())
            Apply();
        return 0;
    case VK_ESCAPE:
        if (m_explorer)
            PutCode(m_explorer->m_color);
        return 0;
    }
    return Default();
}

// The characters Enter and Escape make are not text.
LRESULT CColorCodeEdit::OnCharMsg(WPARAM wParam, LPARAM) {
    if (wParam == '\r' || wParam == '\n' || wParam == 0x1B)
        return 0;
    return Default();
}

void CColorCodeEdit::OnKillFocus(CWnd* pNewWnd) {
    CEdit::OnKillFocus(pNewWnd);
    // Focus that goes to no window (the dialog is going away, or the program
    // lost the keyboard) leaves the text for later.
    if (pNewWnd && pNewWnd->m_hWnd && GetModify())
        Apply();
}
