// The main dialog's colour code, clipboard keys and swatch menu: the code
// field (1040), the Copy button (1041), Ctrl+C and Ctrl+V through the
// dialog's accelerator table, and the menu a right click on the swatch opens.
#include "ui/ExplorerDlg.h"

#include "models/ColorCode.h"
#include "platform/controls/Menu.h"
#include "platform/core/Beep.h"
#include "platform/core/Clipboard.h"
#include "res/ResourceIds.h"

#include <cstring>
#include <strings.h>

namespace {

std::uint8_t Red(PackedColor c) {
    return std::uint8_t(c & 0xFF);
}
std::uint8_t Green(PackedColor c) {
    return std::uint8_t((c >> 8) & 0xFF);
}
std::uint8_t Blue(PackedColor c) {
    return std::uint8_t((c >> 16) & 0xFF);
}

// A menu item's text shows '&' as itself.
std::string MenuLabel(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '&')
            out += '&';
    }
    return out;
}

// The focused window when it is a text field of the dialog.
HWND FocusedField(HWND dialog) {
    HWND focus = ::GetFocus();
    if (!focus || !::IsChild(dialog, focus))
        return nullptr;
    char name[16] = {};
    ::GetClassName(focus, name, sizeof name);
    return strcasecmp(name, WC_EDIT) == 0 ? focus : nullptr;
}

// The menu's command ids: the item's index plus one (0 is "nothing chosen").
constexpr UINT kFirstItem = 1;

} // namespace

void CExplorerDlg::InitColorCode() {
    if (m_codeEdit.SubclassDlgItem(IDC_CODE, this))
        m_codeEdit.m_explorer = &m_explorer;
    const ACCEL keys[] = {
        {FVIRTKEY | FCONTROL, WORD('C'), WORD(ID_EDIT_COPY)},
        {FVIRTKEY | FCONTROL, WORD('V'), WORD(ID_EDIT_PASTE)},
    };
    m_codeKeys.Reset(::CreateAcceleratorTable(keys, int(std::size(keys))));
    SetAccelerators(m_codeKeys.Get());
}

bool CExplorerDlg::CopyToClipboard(const std::string& text) {
    if (!::OpenClipboard(m_hWnd)) {
        ::MessageBeep(MB_ICONWARNING);
        return false;
    }
    bool done = false;
    if (::EmptyClipboard()) {
        if (HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
            if (void* bytes = ::GlobalLock(mem)) {
                std::memcpy(bytes, text.c_str(), text.size() + 1);
                ::GlobalUnlock(mem);
                done = ::SetClipboardData(CF_TEXT, mem) != nullptr;
            }
            if (!done)
                ::GlobalFree(mem);
        }
    }
    ::CloseClipboard();
    if (!done)
        ::MessageBeep(MB_ICONWARNING);
    return done;
}

bool CExplorerDlg::PasteColor(const std::string& text) {
    const ColorCodeResult result = ParseColorCode(text);
    if (!result.ok || !m_explorer.SetColor(result.Packed())) {
        ::MessageBeep(MB_ICONWARNING);
        return false;
    }
    return true;
}

// Button 1041.
void CExplorerDlg::OnCopyCode() {
    CopyToClipboard(std::string(FormatColorCode(Red(m_explorer.m_color),
                                                Green(m_explorer.m_color),
                                                Blue(m_explorer.m_color))
                                    .View()));
}

// Ctrl+C: a text field with a selection copies it; anywhere else the code.
void CExplorerDlg::OnEditCopy() {
    if (HWND field = FocusedField(m_hWnd)) {
        DWORD start = 0, end = 0;
        ::SendMessage(field, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        if (start != end) {
            ::SendMessage(field, WM_COPY, 0, 0);
            return;
        }
    }
    OnCopyCode();
}

// Ctrl+V: a text field pastes into itself; anywhere else the clipboard's
// text is read as a colour.
void CExplorerDlg::OnEditPaste() {
    if (HWND field = FocusedField(m_hWnd)) {
        ::SendMessage(field, WM_PASTE, 0, 0);
        return;
    }
    std::string text;
    bool have = false;
    if (::OpenClipboard(m_hWnd)) {
        if (HANDLE mem = ::GetClipboardData(CF_TEXT)) {
            if (const auto* bytes = static_cast<const char*>(::GlobalLock(mem))) {
                text.assign(bytes, strnlen(bytes, ::GlobalSize(mem)));
                have = true;
                ::GlobalUnlock(mem);
            }
        }
        ::CloseClipboard();
    }
    if (!have) {
        ::MessageBeep(MB_ICONWARNING);
        return;
    }
    PasteColor(text);
}

std::vector<CExplorerDlg::CopyItem> CExplorerDlg::SwatchMenuItems() const {
    const PackedColor c = m_explorer.m_color;
    std::vector<CopyItem> items;
    for (const ColorCodeText& code :
         {FormatColorCode(Red(c), Green(c), Blue(c)), FormatRgbCode(Red(c), Green(c), Blue(c)),
          FormatHslCode(Red(c), Green(c), Blue(c)), FormatOklchCode(Red(c), Green(c), Blue(c))}) {
        std::string text(code.View());
        items.push_back({MenuLabel(text), text});
    }
    // The model's values as the read-outs show them: tab-separated when
    // copied; in the menu, where a tab starts the accelerator column, with
    // two blanks between them.
    const int shown = g_modelTable[m_model].channelLabel[3] && *g_modelTable[m_model].channelLabel[3]
                          ? 4
                          : 3;
    std::string text = g_modelTabText[m_model];
    std::string label = text;
    for (int i = 0; i < shown; ++i) {
        text += '\t';
        text += m_valueText[i].GetString();
        label += "  ";
        label += m_valueText[i].GetString();
    }
    items.push_back({MenuLabel(label), text});
    return items;
}

// A right click on the swatch (the swatch lets clicks through to the dialog)
// opens a menu of the colour's codes and values; the item chosen goes to the
// clipboard.
LRESULT CExplorerDlg::OnContextMenu(WPARAM, LPARAM lParam) {
    POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    CRect swatch;
    m_explorer.m_swatch.GetWindowRect(&swatch);
    if (!m_explorer.m_swatch.m_hWnd || !swatch.PtInRect(at))
        return 0;
    const std::vector<CopyItem> items = SwatchMenuItems();
    HMENU menu = ::CreatePopupMenu();
    if (!menu)
        return 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i + 1 == items.size())
            ::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        ::AppendMenu(menu, MF_STRING, kFirstItem + i, items[i].label.c_str());
    }
    const HWND self = m_hWnd;
    const UINT chosen = UINT(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0,
                                              self, nullptr));
    ::DestroyMenu(menu);
    if (chosen >= kFirstItem && chosen < kFirstItem + items.size() && ::IsWindow(self))
        CopyToClipboard(items[chosen - kFirstItem].text);
    return 0;
}
