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
    // No window yet: levels 75, 75, 75 and "Lighting" chosen. Create the
    // window with Create(IDD_SPHERE_DIALOG): hidden, with its first picture
    // already rendered.
    CSphereDlg();
    // Destroys the window first (if any), so that the pictures still queued
    // for it are freed.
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
    // "Close", Enter and Escape: post UM_SPHERECLOSED to the owner (send it
    // when the post fails), then the
    // standard OK processing, which only hides this modeless dialog (window,
    // levels, property and picture all stay).
    void OnOK() override;
    void OnCancel() override;

    // Realises a fresh halftone palette in the client area and, when entries
    // changed, remaps the area instead of repainting it; returns the number
    // of entries changed.
    afx_msg BOOL OnQueryNewPalette();
    // The same, unless this dialog caused the change.
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
    // UM_SPHEREREADY: installs the bitmap (wParam) unless it is older (lParam:
    // its generation) than the picture shown.
    afx_msg LRESULT OnSphereReady(WPARAM wParam, LPARAM lParam);
    // CBN_SELCHANGE: the chosen property's level moves the thumb; nothing is
    // rendered (the picture does not depend on the choice).
    afx_msg void OnPropertyChanged();
    // The close box and Alt+F4, like OnOK. A dialog that is already hidden
    // posts nothing more, so each close tells the owner exactly once.
    afx_msg void OnClose();
    // Frees the pictures still queued for the window.
    afx_msg void OnDestroy();
    // WM_VSCROLL from the slider (a key or the mouse moved it): the new level
    // is stored at once, even if the dialog is hidden before the slider
    // repaints.
    afx_msg LRESULT OnSliderScroll(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    void CloseSphere();
    // Stores the slider's level for the chosen property; a new level starts
    // a render.
    void FollowSlider();
};
