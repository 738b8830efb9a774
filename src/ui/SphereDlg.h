// The sphere dialog: a modeless dialog (template 132) that shows the current
// colour as a lit sphere and adjusts three lighting properties with one
// vertical slider; a combobox chooses which property the slider adjusts.
//
// The main dialog owns the object, creates the window on its first "Show
// Sphere" (no parent: the application's main window becomes its owner),
// shows it again later, and hands the view the colour. Closing only hides
// the window and posts UM_SPHERECLOSED to the owner. User-interface thread.
#pragma once

#include "platform/framework/Afx.h"
#include "render/Messages.h"
#include "sphere/SphereJob.h"
#include "sphere/SphereView.h"

enum : UINT {
    // Posted by the sphere dialog to its owner whenever the user closes it:
    // wParam 0, lParam 0.
    UM_SPHERECLOSED = WM_USER + 5,
};

class CSphereDlg : public CDialog {
public:
    // No window yet: levels 75, 75, 75 and "Lighting" chosen.
    CSphereDlg();
    ~CSphereDlg() override;

protected:
    // The property the slider adjusts (a SphereProperty: Lighting, Background,
    // Phong Highlight, in the order of the combobox).
    int m_property = kSphereLighting;

public:
    // Level of each property, 0..100, indexed by SphereProperty; the slider
    // shows level = 100 - position.
    int m_levels[3] = {75, 75, 75};

protected:
    CSliderCtrl m_slider;      // trackbar 1034
    CComboBox m_propertyCombo; // combobox 1035

public:
    // The picture (static 1030); its owner assigns m_color before renders.
    CSphereView m_view;

protected:
    // Follows the slider: a notification from the trackbar whose position
    // gives a new level for the chosen property starts a render.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // Binds the slider, the combobox and the view (no values).
    void DoDataExchange(CDataExchange* pDX) override;
    // Fills the combobox, sets up the slider and renders the first picture on
    // this thread; the focus goes to the slider.
    BOOL OnInitDialog() override;
    // "Close", Enter and Escape: hide and tell the owner, as OnClose.
    void OnOK() override;
    void OnCancel() override;

    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
    // UM_SPHEREREADY: installs the bitmap (wParam) unless it is older (lParam:
    // its generation) than the picture shown.
    afx_msg LRESULT OnSphereReady(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPropertyChanged();
    // The close box and Alt+F4: post UM_SPHERECLOSED once and hide.
    afx_msg void OnClose();
    // Frees the pictures still queued for the window.
    afx_msg void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    void CloseSphere();
};
