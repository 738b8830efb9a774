/*
 * Runs the main dialog as a loop between its controls and the colour explorer. A tab or channel
 * click changes m_model or m_stripChannel and asks the explorer to recompute; colours and images
 * come back as messages, whose handlers take ownership of what the message carries. Text and radio
 * states live in members, and UpdateData(FALSE) copies them to the controls, so a handler sets its
 * members first and transfers last. m_model selects the row of g_modelTable that captions, labels,
 * scales and angle controls are taken from, so it must be right before any of them is refreshed.
 */
#include "ui/ExplorerDlg.h"

#include "models/Readout.h"
#include "platform/controls/Menu.h"
#include "platform/core/Metrics.h"
#include "platform/res/Resources.h"
#include "render/Messages.h"
#include "res/ResourceIds.h"
#include "ui/AboutDlg.h"
#include "ui/DisplayDepth.h"
#include "ui/HalftonePalette.h"

#include <string>

namespace {

// Indexed by model number: the tab's position is used directly as m_model, so this order must
// match the ColorModel values and the rows of g_modelTable.
constexpr const char* kTabText[kModelCount] = {"RGB", "CMY",   "CMYK", "HSI", "HLS",
                                               "YUV", "YCbCr", "YIQ",  "RTP", "HRT",
                                               "Lab", "LCh",   "OKLab", "OKLCH"};

// A caption name as the statics show it: every character followed by the
// separator. Built as in a 128-character buffer, so at most 63 characters of
// the name are used.
CString CaptionForm(const char* name, char separator) {
    // The separator also follows the last character: "Red" with a line feed becomes R, e and d,
    // each on its own line, plus a final line feed. A null or empty name gives an empty caption.
    std::string out;
    for (const char* p = name; p && *p && out.size() < 126; ++p) {
        out += *p;
        out += separator;
    }
    return CString(out.c_str());
}

bool HasFourthChannel(ColorModel model) {
    // The table may mark a missing fourth channel by a null label or by an empty one.
    const char* label = g_modelTable[model].channelLabel[3];
    return label && *label;
}

} // namespace

BEGIN_MESSAGE_MAP(CExplorerDlg, CDialog)
ON_WM_QUERYNEWPALETTE()
ON_WM_PALETTECHANGED()
ON_MESSAGE(UM_SPHERECLOSED, OnSphereClosed)
ON_MESSAGE(UM_COLORCHANGED, OnColorChanged)
ON_MESSAGE(UM_STRIPREADY, OnStripReady)
ON_MESSAGE(UM_PLANEREADY, OnPlaneReady)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_NOTIFY(TCN_SELCHANGE, IDC_MODEL_TABS, OnModelTabChanged)
ON_BN_CLICKED(IDC_SHOW_SPHERE, OnShowSphere)
ON_BN_CLICKED(IDC_DEGREES, OnDegrees)
ON_BN_CLICKED(IDC_RADIANS, OnRadians)
ON_BN_CLICKED(IDC_ABSOLUTE, OnAbsolute)
ON_BN_CLICKED(IDC_DIGITAL, OnDigital)
ON_BN_CLICKED(IDC_PERCENT, OnPercent)
ON_BN_CLICKED(IDC_NORMALIZED, OnNormalized)
ON_BN_CLICKED(IDC_CHANNEL0, OnStripChannel0)
ON_BN_CLICKED(IDC_CHANNEL1, OnStripChannel1)
ON_BN_CLICKED(IDC_CHANNEL2, OnStripChannel2)
ON_BN_CLICKED(IDC_GAMUT, OnGamut)
ON_BN_CLICKED(IDC_PICK, OnPick)
ON_WM_CLOSE()
ON_BN_CLICKED(IDC_COPY_CODE, OnCopyCode)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
ON_MESSAGE(WM_CONTEXTMENU, OnContextMenu)
// Frees what is still queued for the window when it goes.
ON_WM_DESTROY()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEACTIVATE()
ON_MESSAGE(CExplorerDlg::UM_HIDEVALUEEDIT, OnHideValueEdit)
ON_CONTROL(EN_KILLFOCUS, IDC_VALUE_EDIT, OnValueEditKillFocus)
END_MESSAGE_MAP()

CExplorerDlg::CExplorerDlg(CWnd* pParent)
    : CDialog(IDD_EXPLORER_DIALOG, pParent), m_horizontalCaption("B l u e"),
      m_verticalCaption("G\nr\ne\ne\nn"), m_stripCaption("R\ne\nd"), m_angleMode(0),
      m_unitMode(0), m_stripChannel{},
      m_model(kModelRgb), m_values{}, m_labelText{"R -  &Red", "G -  &Green", "B -  &Blue", ""},
      m_valueText{"0.0000", "0.0000", "0.0000", "0.0000"}, m_icon(nullptr) {
    // Through the application object when there is one (the program), else
    // from the same resources directly.
    if (CWinApp* app = AfxGetApp())
        m_icon = app->LoadIcon(IDR_MAINFRAME);
    else
        m_icon = ::LoadIcon(platform::res::AppInstance(), MAKEINTRESOURCE(IDR_MAINFRAME));
}

CExplorerDlg::~CExplorerDlg() = default;

void CExplorerDlg::WinHelp(DWORD_PTR, UINT) {
    Default();
}

void CExplorerDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SHOW_SPHERE, m_showSphereButton);
    DDX_Control(pDX, IDC_ANGLES_GROUP, m_anglesGroup);
    DDX_Control(pDX, IDC_VALUE3, m_fourthValueStatic);
    DDX_Control(pDX, IDC_LABEL3, m_fourthLabelStatic);
    DDX_Control(pDX, IDC_MODEL_TABS, m_modelTabs);
    DDX_Text(pDX, IDC_HORIZONTAL_CAPTION, m_horizontalCaption);
    DDX_Text(pDX, IDC_VERTICAL_CAPTION, m_verticalCaption);
    DDX_Text(pDX, IDC_STRIP_CAPTION, m_stripCaption);
    DDX_Radio(pDX, IDC_DEGREES, m_angleMode);
    DDX_Radio(pDX, IDC_ABSOLUTE, m_unitMode);
    // The radio group is bound to the current model's slot, so m_model must already be the new
    // model when data is transferred. Showing then restores the channel remembered for that model.
    DDX_Radio(pDX, IDC_CHANNEL0, m_stripChannel[m_model]);
    DDX_Text(pDX, IDC_VALUE0, m_valueText[0]);
    DDX_Text(pDX, IDC_VALUE1, m_valueText[1]);
    DDX_Text(pDX, IDC_VALUE2, m_valueText[2]);
    DDX_Text(pDX, IDC_VALUE3, m_valueText[3]);
    // The first three labels are the captions of the channel radio buttons themselves; only the
    // fourth is a separate static.
    DDX_Text(pDX, IDC_CHANNEL0, m_labelText[0]);
    DDX_Text(pDX, IDC_CHANNEL1, m_labelText[1]);
    DDX_Text(pDX, IDC_CHANNEL2, m_labelText[2]);
    DDX_Text(pDX, IDC_LABEL3, m_labelText[3]);
    DDX_Control(pDX, IDC_DEGREES, m_angleButtons[0]);
    DDX_Control(pDX, IDC_RADIANS, m_angleButtons[1]);
    DDX_Control(pDX, IDC_STRIP, m_explorer.m_strip);
    DDX_Control(pDX, IDC_SWATCH, m_explorer.m_swatch);
    DDX_Control(pDX, IDC_PLANE, m_explorer.m_plane);
}

BOOL CExplorerDlg::OnInitDialog() {
    // The base class runs the first data exchange, which attaches the control members. Tabs,
    // statics and buttons used below have no window before it.
    CDialog::OnInitDialog();

    // FALSE asks for this window's own copy of the system menu, which may be modified.
    if (HMENU sysMenu = ::GetSystemMenu(m_hWnd, FALSE)) {
        CString about;
        about.LoadString(IDS_ABOUTBOX);
        if (!about.IsEmpty()) {
            ::AppendMenu(sysMenu, MF_SEPARATOR, 0, nullptr);
            ::AppendMenu(sysMenu, MF_STRING, IDM_ABOUTBOX, about);
        }
    }

    SetIcon(m_icon, TRUE);
    SetIcon(m_icon, FALSE);

    for (int i = 0; i < kModelCount; ++i)
        m_modelTabs.InsertItem(i, kTabText[i]);
    // Selecting a tab from code sends no TCN_SELCHANGE, so OnModelTabChanged does not run here and
    // the lines below set the starting state of the controls themselves.
    m_modelTabs.SetCurSel(m_model);

    m_fourthLabelStatic.ShowWindow(SW_HIDE);
    m_fourthValueStatic.ShowWindow(SW_HIDE);
    m_angleButtons[0].EnableWindow(FALSE);
    m_angleButtons[1].EnableWindow(FALSE);
    m_anglesGroup.EnableWindow(FALSE);

    InitColorCode();
    // The owner is set before the first Recompute because the explorer's results come back to this
    // window as messages.
    m_explorer.SetOwner(m_hWnd);
    m_explorer.Recompute(m_model, CurrentAssignment());
    InitPicker();
    return TRUE; // the focus goes to the first tab stop, the tabs
}

void CExplorerDlg::OnCancel() {}

ChannelAssignment CExplorerDlg::CurrentAssignment() const {
    // Only the strip channel is remembered; the table gives the plane's two axes for it. The same
    // lookup in ApplyChannelAssignment keeps the captions in step with the picture.
    const int s = m_stripChannel[m_model];
    const ModelDescriptor& d = g_modelTable[m_model];
    return ChannelAssignment{s, d.horizontalChannel[s], d.verticalChannel[s]};
}

// --- Tabs and channels ------------------------------------------------------------

void CExplorerDlg::ApplyChannelAssignment() {
    const int s = m_stripChannel[m_model];
    const ModelDescriptor& d = g_modelTable[m_model];
    // Line feeds stack the letters of the strip and vertical captions, while spaces spread the
    // horizontal one. Callers must follow with UpdateData(FALSE) to show them.
    m_stripCaption = CaptionForm(d.channelCaption[s], '\n');
    m_verticalCaption = CaptionForm(d.channelCaption[d.verticalChannel[s]], '\n');
    m_horizontalCaption = CaptionForm(d.channelCaption[d.horizontalChannel[s]], ' ');
    m_explorer.Recompute(m_model, CurrentAssignment());
}

void CExplorerDlg::UpdateAngleControls() {
    const BOOL enable = m_unitMode == kUnitAbsolute && g_modelTable[m_model].hasAngle;
    m_angleButtons[0].EnableWindow(enable);
    m_angleButtons[1].EnableWindow(enable);
    m_anglesGroup.EnableWindow(enable);
}

void CExplorerDlg::OnModelTabChanged(NMHDR*, LRESULT* pResult) {
    // GetCurSel gives -1 when no tab is selected, and that must not become a table index.
    const int selection = m_modelTabs.GetCurSel();
    if (selection >= 0 && selection < kModelCount) {
        // The model changes first, since the calls below and the radio transfer in DoDataExchange
        // all read it.
        m_model = selection;
        ApplyChannelAssignment();
        UpdateAngleControls();
        const ModelDescriptor& d = g_modelTable[m_model];
        for (int i = 0; i < 4; ++i)
            m_labelText[i] = d.channelLabel[i];
        UpdateData(FALSE);
        // The fourth label doubles as the flag for a fourth channel, so its static and the
        // read-out appear or vanish together.
        const int show = m_labelText[3].IsEmpty() ? SW_HIDE : SW_SHOW;
        m_fourthLabelStatic.ShowWindow(show);
        m_fourthValueStatic.ShowWindow(show);
    }
    *pResult = 0;
}

void CExplorerDlg::SetStripChannel(int channel) {
    // Stored under the current model only, so each model gets its own choice back when its tab is
    // selected again.
    m_stripChannel[m_model] = channel;
    ApplyChannelAssignment();
    UpdateData(FALSE);
}

void CExplorerDlg::OnStripChannel0() {
    SetStripChannel(0);
}
void CExplorerDlg::OnStripChannel1() {
    SetStripChannel(1);
}
void CExplorerDlg::OnStripChannel2() {
    SetStripChannel(2);
}

// --- Read-outs --------------------------------------------------------------------

LRESULT CExplorerDlg::OnColorChanged(WPARAM wParam, LPARAM lParam) {
    // The message hands over a heap-allocated triple, which may be null. It is deleted below
    // whichever branch is taken.
    auto* triple = reinterpret_cast<ChannelTriple*>(wParam);
    const PackedColor color = PackedColor(lParam);
    // A triple holds three values, so a model with a fourth channel is computed from the packed
    // colour instead, as is a message without a triple. In the three-channel case m_values[3]
    // keeps its old value, but its read-out is hidden.
    if (triple && !HasFourthChannel(m_model)) {
        for (int i = 0; i < 3; ++i)
            m_values[i] = (*triple)[i];
    } else {
        RgbToModel(color, &m_values, m_model, true);
    }
    delete triple;
    FormatReadouts();
    UpdateData(FALSE);
    m_codeEdit.ShowColor(color);
    // The sphere follows the colour; a hidden one catches up when shown.
    m_sphereDlg.m_view.m_color = color;
    // The render goes to a worker, so a run of colour changes does not hold up this thread; late
    // pictures are sorted out by generation.
    if (m_sphereDlg.IsWindow() && m_sphereDlg.IsWindowVisible())
        m_sphereDlg.m_view.StartRender(m_sphereDlg.m_levels);
    return 0;
}

void CExplorerDlg::FormatReadouts() {
    const ModelDescriptor& d = g_modelTable[m_model];
    for (int i = 0; i < 4; ++i) {
        std::string text;
        // When formatting fails, the previous text of that read-out stays. Only the member strings
        // change here; the callers transfer them.
        if (FormatReadout(m_values[i], d.absoluteScale[i], d.absoluteOffset[i], m_unitMode,
                          m_angleMode, &text))
            m_valueText[i] = text.c_str();
    }
}

void CExplorerDlg::SetUnitMode(int mode) {
    // The mode is stored before anything else: the angle controls and the formatting read it, and
    // UpdateData(FALSE) sets the radios from it, so a stale value would undo the user's click.
    m_unitMode = mode;
    UpdateAngleControls();
    FormatReadouts();
    UpdateData(FALSE);
}

void CExplorerDlg::SetAngleMode(int mode) {
    m_angleMode = mode;
    FormatReadouts();
    UpdateData(FALSE);
}

void CExplorerDlg::OnAbsolute() {
    SetUnitMode(kUnitAbsolute);
}
void CExplorerDlg::OnDigital() {
    SetUnitMode(kUnitDigital);
}
void CExplorerDlg::OnPercent() {
    SetUnitMode(kUnitPercent);
}
void CExplorerDlg::OnNormalized() {
    SetUnitMode(kUnitNormalized);
}
void CExplorerDlg::OnDegrees() {
    SetAngleMode(kAngleDegrees);
}
void CExplorerDlg::OnRadians() {
    SetAngleMode(kAngleRadians);
}

// --- Images -----------------------------------------------------------------------

// lParam is the job's generation: an image older than the one shown is
// deleted instead of installed.
LRESULT CExplorerDlg::OnStripReady(WPARAM wParam, LPARAM lParam) {
    // Ownership of the bitmap passes to the explorer with this call.
    m_explorer.SetStripBitmap(reinterpret_cast<HBITMAP>(wParam), int(lParam));
    return 0;
}

LRESULT CExplorerDlg::OnPlaneReady(WPARAM wParam, LPARAM lParam) {
    m_explorer.SetPlaneBitmap(reinterpret_cast<HBITMAP>(wParam), int(lParam));
    return 0;
}

// --- The sphere dialog ------------------------------------------------------------

void CExplorerDlg::OnShowSphere() {
    // The colour must be in the view before either branch, because both lead to a render that uses
    // it.
    m_sphereDlg.m_view.m_color = m_explorer.m_color;
    if (m_sphereDlg.IsWindow())
        m_sphereDlg.m_view.StartRender(m_sphereDlg.m_levels);
    else
        m_sphereDlg.Create(IDD_SPHERE_DIALOG); // renders its first picture itself
    m_sphereDlg.ShowWindow(SW_SHOW);
    // Stays disabled until UM_SPHERECLOSED arrives and OnSphereClosed enables it again.
    m_showSphereButton.EnableWindow(FALSE);
}

LRESULT CExplorerDlg::OnSphereClosed(WPARAM, LPARAM) {
    m_showSphereButton.EnableWindow(TRUE);
    return 0;
}

// --- System menu, painting, closing --------------------------------------------------

void CExplorerDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    // Windows uses the low four bits of a system command itself, so they are masked off before
    // comparing: 0xF012 becomes 0xF010, SC_MOVE. The About command's own low four bits must
    // therefore be zero.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

void CExplorerDlg::OnPaint() {
    CPaintDC dc(this);
    CheckDisplayDepth(dc);
    if (IsIconic()) {
        SendMessage(WM_ICONERASEBKGND, WPARAM(dc.GetSafeHdc()), 0);
        const int cxIcon = GetSystemMetrics(SM_CXICON);
        const int cyIcon = GetSystemMetrics(SM_CYICON);
        CRect rect;
        GetClientRect(&rect);
        // Centres the icon, rounding an odd gap up: width 37 with a 32-pixel icon gives (37 - 32 +
        // 1) / 2 = 3.
        const int x = (rect.Width() - cxIcon + 1) / 2;
        const int y = (rect.Height() - cyIcon + 1) / 2;
        dc.DrawIcon(x, y, m_icon);
    } else {
        CDialog::OnPaint();
    }
}

void CExplorerDlg::CheckDisplayDepth(CDC& dc) {
    // Colour bits per pixel over all planes: 1 plane of 32 bits gives 32, and 4 planes of 1 bit
    // give 4.
    const int depth = dc.GetDeviceCaps(PLANES) * dc.GetDeviceCaps(BITSPIXEL);
    if (depth == g_lastDisplayDepth)
        return;
    // The first paint only records the depth, since OnInitDialog has already started the first
    // images.
    if (g_lastDisplayDepth != -1) {
        m_explorer.Recompute(m_model, CurrentAssignment());
        // The swatch's dithered image was made for the old depth: dropped,
        // and the whole swatch repainted.
        m_explorer.m_swatch.ColorChanged();
    }
    g_lastDisplayDepth = depth;
}

HCURSOR CExplorerDlg::OnQueryDragIcon() {
    // Windows lets icon and cursor handles stand in for each other here.
    return reinterpret_cast<HCURSOR>(m_icon);
}

void CExplorerDlg::OnClose() {
    // The default handling of WM_CLOSE ends in OnCancel, which is empty here, so the close box has
    // to end the dialog through OnOK.
    OnOK();
}

void CExplorerDlg::OnDestroy() {
    m_valueEditChannel = -1; // a value being typed is dropped with the dialog
    // Queued messages can carry triples and bitmaps that their handlers would have freed. This
    // runs while the window handle is still valid.
    DiscardPendingMessages(m_hWnd);
    CDialog::OnDestroy();
}

// --- Palette ----------------------------------------------------------------------

BOOL CExplorerDlg::OnQueryNewPalette() {
    return BOOL(RealizeHalftonePalette(this));
}

void CExplorerDlg::OnPaletteChanged(CWnd* pFocusWnd) {
    // Realizing a palette can itself send this message to every top-level window, this one
    // included. Answering its own change would make it realize again without end.
    if (pFocusWnd && pFocusWnd->m_hWnd == m_hWnd)
        return;
    OnQueryNewPalette();
}
