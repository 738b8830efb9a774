// The main dialog: the model tabs, the channel radios and read-outs, the unit
// and angle radios, and the colour explorer's plane, strip and swatch. It
// receives the explorer's colour and image messages, answers the palette
// messages, re-renders when the display depth changes and opens the About
// box from its system menu. User-interface thread only.
#pragma once

#include "explorer/ColorExplorer.h"
#include "models/ColorModels.h"
#include "platform/framework/Afx.h"
#include "ui/ColorCodeEdit.h"
#include "ui/SphereDlg.h"

#include <string>
#include <vector>

class CExplorerDlg : public CDialog {
public:
    // Posted to itself: hides the value edit once the focus has left it.
    static constexpr UINT UM_HIDEVALUEEDIT = WM_USER + 0x144;

    explicit CExplorerDlg(CWnd* pParent = nullptr);
    ~CExplorerDlg() override;

    // Help requests get default processing only: there is no help file.
    void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT) override;

    CButton m_showSphereButton;      // 1030 "Show &Sphere"
    CButton m_anglesGroup;           // 1033, the "Angles" frame
    CStatic m_fourthValueStatic;     // 1022, read-out of a fourth channel
    CStatic m_fourthLabelStatic;     // 1018, label of a fourth channel
    CTabCtrl m_modelTabs;            // 1029, one tab per model
    CString m_horizontalCaption;     // 1014, above the plane
    CString m_verticalCaption;       // 1012, right of the plane
    CString m_stripCaption;          // 1013, left of the strip
    int m_angleMode;                 // AngleMode; radio group from 1027
    int m_unitMode;                  // UnitMode; radio group from 1023
    CColorExplorer m_explorer;       // plane 1010, strip 1011, swatch 1031
    CSphereDlg m_sphereDlg;          // its window exists from the first "Show Sphere" on
    int m_stripChannel[kModelCount]; // per model, the strip channel; radios from 1015
    ColorModel m_model;              // the selected tab
    ChannelValues m_values;          // what the read-outs show, normalised
    CString m_labelText[4];          // 1015, 1016, 1017, 1018
    CString m_valueText[4];          // 1019, 1020, 1021, 1022
    CButton m_angleButtons[2];       // 1027 "Degrees", 1028 "Radians"
    HICON m_icon;                    // the window icon (shared, never destroyed)
    CEdit m_valueEdit;               // 1044, over a read-out while its value is typed
    int m_valueEditChannel = -1;     // the read-out being typed over (0..2), -1 for none

    // Composes the three axis captions for the current model and strip
    // channel and hands the assignment to the explorer, which re-renders.
    // Moves nothing into the controls.
    void ApplyChannelAssignment();
    // Enables the angle radios and their frame when the units are Absolute
    // and the model has an angle; disables them otherwise.
    void UpdateAngleControls();
    // m_values into m_valueText for the current unit and angle modes.
    void FormatReadouts();
    // The assignment of the current model with its remembered strip channel.
    ChannelAssignment CurrentAssignment() const;

    // --- The colour code, the clipboard and the swatch menu (ExplorerDlgCode.cpp)
    CColorCodeEdit m_codeEdit; // 1040, the current colour as #RRGGBB
    // One item of the swatch's menu: what it shows and what it copies.
    struct CopyItem {
        std::string label;
        std::string text;
    };
    // The swatch menu's items for the current colour, model and read-outs.
    std::vector<CopyItem> SwatchMenuItems() const;
    // Puts text on the clipboard; false (with a beep) when it cannot be opened.
    bool CopyToClipboard(const std::string& text);
    // Reads a colour code and makes its colour current; false (with a beep,
    // nothing changed) when the text is not a colour.
    bool PasteColor(const std::string& text);
    // Typed values (ExplorerDlgValues.cpp). Enter, Tab and Escape in the
    // value edit are its own, before the dialog manager sees them.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Opens the edit over read-out channel (0..2) with its text, all of it
    // selected and focused; an edit open over another read-out is left first.
    void OpenValueEdit(int channel);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Escape does not close the dialog.
    void OnCancel() override;

    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
    afx_msg LRESULT OnSphereClosed(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnColorChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnStripReady(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPlaneReady(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnModelTabChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnShowSphere();
    afx_msg void OnDegrees();
    afx_msg void OnRadians();
    afx_msg void OnAbsolute();
    afx_msg void OnDigital();
    afx_msg void OnPercent();
    afx_msg void OnNormalized();
    afx_msg void OnStripChannel0();
    afx_msg void OnStripChannel1();
    afx_msg void OnStripChannel2();
    afx_msg void OnGamut();
    afx_msg void OnPick();
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnCopyCode();
    afx_msg void OnEditCopy();
    afx_msg void OnEditPaste();
    afx_msg LRESULT OnContextMenu(WPARAM wParam, LPARAM lParam);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnValueEditKillFocus();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg LRESULT OnHideValueEdit(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void SetUnitMode(int mode);
    void SetAngleMode(int mode);
    void SetStripChannel(int channel);
    // Re-renders plane and strip when the paint context's depth differs from
    // the one the last paint saw.
    void CheckDisplayDepth(CDC& dc);
    // Takes over the code field and sets the dialog's keys (Ctrl+C, Ctrl+V).
    void InitColorCode();
    CAcceleratorTableHolder m_codeKeys;
    // The Eyedropper button is enabled only where the screen can be read.
    void InitPicker();

    // Typed values.
    enum class TypedResult { kApplied, kUnchanged, kRefused };
    // Reads the edit's text in the current unit and angle mode and, when it
    // differs from the read-out's, makes the value current; kRefused (nothing
    // changed) for text that is no value of the channel.
    TypedResult ApplyValueEdit();
    // Hides the edit and shows the read-out again. The focus, if in the
    // edit, goes to focusTo if given, else with restoreFocus back where it
    // was before the edit opened. While the focus is leaving the edit
    // (hideLater), the edit is hidden by a posted message: hiding it now
    // would pull the focus back into the dialog.
    void CloseValueEdit(bool restoreFocus, bool hideLater = false, HWND focusTo = nullptr);
    // Leaving the field: applies valid text, drops invalid text with a beep.
    void LeaveValueEdit(bool restoreFocus, bool hideLater = false);
    // Enter, Tab and Shift+Tab (step -1, 0 or +1 read-outs on).
    void CommitValueEdit(int step);
    HWND m_focusBeforeValueEdit = nullptr;
    CString m_valueEditOriginal; // the read-out's text when the edit opened over it
};
