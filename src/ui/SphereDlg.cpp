#include "ui/SphereDlg.h"

#include "res/ResourceIds.h"
#include "ui/HalftonePalette.h"

namespace {

const char* const kPropertyNames[3] = {"Lighting", "Background", "Phong Highlight"};

} // namespace

BEGIN_MESSAGE_MAP(CSphereDlg, CDialog)
ON_WM_QUERYNEWPALETTE()
ON_WM_PALETTECHANGED()
ON_MESSAGE(UM_SPHEREREADY, OnSphereReady)
ON_CBN_SELCHANGE(IDC_SPHERE_PROPERTY, OnPropertyChanged)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_MESSAGE(WM_VSCROLL, OnSliderScroll)
END_MESSAGE_MAP()

CSphereDlg::CSphereDlg() : CDialog(IDD_SPHERE_DIALOG) {}

CSphereDlg::~CSphereDlg() {
    // Destroyed while this object still takes the window's messages, so that
    // WM_DESTROY frees the pictures queued for it.
    if (m_hWnd)
        DestroyWindow();
}

void CSphereDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SPHERE_SLIDER, m_slider);
    DDX_Control(pDX, IDC_SPHERE_PROPERTY, m_propertyCombo);
    DDX_Control(pDX, IDC_SPHERE_VIEW, m_view);
}

BOOL CSphereDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    for (const char* name : kPropertyNames)
        m_propertyCombo.AddString(name);
    m_propertyCombo.SetCurSel(m_property);
    m_slider.SetRangeMin(0, FALSE);
    m_slider.SetRangeMax(100, FALSE);
    m_slider.SetTicFreq(10);
    m_slider.SetPageSize(10);
    m_slider.SetPos(100 - m_levels[m_property]);
    m_view.RenderNow(m_levels);
    return TRUE; // the dialog manager focuses the first tab stop, the slider
}

void CSphereDlg::FollowSlider() {
    // Comparing with the stored level makes each change of position render
    // exactly once, whichever message reports it first.
    const int old = m_levels[m_property];
    m_levels[m_property] = 100 - m_slider.GetPos();
    if (m_levels[m_property] != old)
        m_view.StartRender(m_levels);
}

BOOL CSphereDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    // The trackbar notifies its parent whenever it repaints (custom draw) and
    // when it lets the mouse go.
    if (wParam == WPARAM(IDC_SPHERE_SLIDER) && m_slider.m_hWnd)
        FollowSlider();
    return CDialog::OnNotify(wParam, lParam, pResult);
}

LRESULT CSphereDlg::OnSliderScroll(WPARAM, LPARAM lParam) {
    if (m_slider.m_hWnd && reinterpret_cast<HWND>(lParam) == m_slider.m_hWnd)
        FollowSlider();
    return 0;
}

void CSphereDlg::OnPropertyChanged() {
    const int chosen = m_propertyCombo.GetCurSel();
    if (chosen < 0 || chosen > 2)
        return;
    m_property = chosen;
    // The picture does not depend on the chosen property: no render.
    m_slider.SetPos(100 - m_levels[m_property]);
}

LRESULT CSphereDlg::OnSphereReady(WPARAM wParam, LPARAM lParam) {
    return m_view.SetSphereBitmap(reinterpret_cast<HBITMAP>(wParam), int(lParam));
}

void CSphereDlg::CloseSphere() {
    if (!IsWindowVisible())
        return; // already closed: the owner was told once
    // The owner enables "Show Sphere" again on this message. Should the post
    // fail, it is told at once instead: else the sphere could not be shown
    // again.
    if (HWND owner = ::GetParent(m_hWnd))
        if (!::PostMessage(owner, UM_SPHERECLOSED, 0, 0))
            ::SendMessage(owner, UM_SPHERECLOSED, 0, 0);
    CDialog::OnOK();
}

void CSphereDlg::OnOK() {
    CloseSphere();
}

void CSphereDlg::OnCancel() {
    CloseSphere();
}

void CSphereDlg::OnClose() {
    CloseSphere();
}

BOOL CSphereDlg::OnQueryNewPalette() {
    return BOOL(RealizeHalftonePalette(this));
}

void CSphereDlg::OnPaletteChanged(CWnd* pFocusWnd) {
    if (pFocusWnd && pFocusWnd->m_hWnd == m_hWnd)
        return;
    OnQueryNewPalette();
}

void CSphereDlg::OnDestroy() {
    // Pictures posted by jobs and not yet delivered would be lost with the
    // window's queue: free them now.
    DiscardPendingMessages(m_hWnd);
    CDialog::OnDestroy();
}
