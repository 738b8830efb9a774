// The colour-code field of the main dialog (edit 1040): shows the current
// colour as #RRGGBB and makes a typed or pasted code current.
//
// - After every colour change it shows the colour's code, unless the user is
//   typing: while the field has the focus and its text was changed, the
//   text stays.
// - Enter applies the text (a changed text; an unchanged one already is the
//   current colour); so does leaving the field for another window with
//   changed text. Applying goes through the explorer's SetColor, so the
//   colour becomes current as a change of model makes it.
// - Escape puts the current colour's code back.
// - Text that cannot be read beeps and changes nothing: the text stays, with
//   the caret at the first character that could not be read.
// Enter and Escape belong to the field while it has the focus: the dialog
// manager neither presses the default button nor cancels.
// User-interface thread only.
#pragma once

#include "explorer/ColorExplorer.h"
#include "platform/framework/Afx.h"

#include <string>

class CColorCodeEdit : public CEdit {
public:
    // The explorer the field applies codes to; not owned. Without one the
    // field only shows codes.
    CColorExplorer* m_explorer = nullptr;

    // Shows color's code, unless the user is typing (see above).
    void ShowColor(PackedColor color);
    // Shows color's code whatever the field holds; selects all of it when
    // the field has the focus.
    void PutCode(PackedColor color);
    // Reads the text and makes its colour current. False, with a beep and
    // the caret at the error, when the text cannot be read (or there is no
    // explorer); nothing changes then.
    bool Apply();
    // The field's whole text.
    std::string Text() const;

protected:
    afx_msg LRESULT OnGetDlgCode(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnKeyDownMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCharMsg(WPARAM wParam, LPARAM lParam);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    DECLARE_MESSAGE_MAP()
};

// The character offset of a byte offset into UTF-8 text (the characters
// that start before it).
int CharOffsetOfByte(const std::string& text, std::size_t byteOffset);

// An accelerator table that is destroyed with its holder.
class CAcceleratorTableHolder {
public:
    CAcceleratorTableHolder() = default;
    ~CAcceleratorTableHolder() { Reset(); }
    CAcceleratorTableHolder(const CAcceleratorTableHolder&) = delete;
    CAcceleratorTableHolder& operator=(const CAcceleratorTableHolder&) = delete;

    HACCEL Get() const { return m_table; }
    void Reset(HACCEL table = nullptr) {
        if (m_table)
            ::DestroyAcceleratorTable(m_table);
        m_table = table;
    }

private:
    HACCEL m_table = nullptr;
};
