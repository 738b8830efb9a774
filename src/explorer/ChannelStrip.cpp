/*
 * Paints a framed image with a pointer in each side margin, and turns mouse and keyboard input
 * into a row of that image. Presses, drags and keys all end in TrackTo, which clamps the row,
 * stores it in m_position, redraws the margins at once and then tells the host. m_position counts
 * up from the bottom while client rows count down from the top, so the two are converted by (H -
 * 6) - value in both directions. m_tracking marks a drag in progress and goes together with the
 * mouse capture.
 */
#include "explorer/ChannelStrip.h"

#include "explorer/ColorExplorer.h"
#include "platform/controls/ClassicPainter.h"

BEGIN_MESSAGE_MAP(CChannelStrip, CButton)
ON_WM_PAINT()
ON_WM_MOUSEACTIVATE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_KEYDOWN()
ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

namespace {

struct Step {
    CPen* pen; // null: a move
    int x, y;
};

// LineTo leaves out its end pixel, so each corner gets the colour of the segment that starts
// there. The last pen stays selected; the caller must put the old one back before its pens are
// destroyed.
void Polyline(CDC* dc, const Step* steps, int count) {
    for (int i = 0; i < count; ++i) {
        if (!steps[i].pen) {
            dc->MoveTo(steps[i].x, steps[i].y);
        } else {
            dc->SelectObject(steps[i].pen);
            dc->LineTo(steps[i].x, steps[i].y);
        }
    }
}

} // namespace

CChannelStrip::~CChannelStrip() {
    if (m_bitmap) {
        DeleteObject(m_bitmap);
        m_bitmap = nullptr;
    }
}

void CChannelStrip::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int W = client.Width(), H = client.Height();
    // Each side loses ten margin columns and one frame column, top and bottom five rows each: a
    // client of 42 x 266 holds an image of 20 x 256.
    if (m_size.cx == 0 || m_size.cy == 0)
        m_size = CSize(W - 22, H - 10);

    CRgn clip;
    clip.CreateRectRgnIndirect(&client);
    dc.SelectClipRgn(&clip);
    // Position 0 is row H - 6, the bottom image row; with H = 266, position 255 is row 5, the top
    // one.
    DrawPointers(&dc, 0, W - 1, (H - 6) - m_position, 0, H - 1);

    // Sunken frame: top row and left column dark, bottom row and right
    // column light.
    CPen dark(PS_SOLID, 0, GetSysColor(COLOR_BTNSHADOW));
    CPen light(PS_SOLID, 0, GetSysColor(COLOR_BTNHIGHLIGHT));
    CPen* oldPen = dc.SelectObject(&dark);
    // The path runs from the top right corner round to it again. The last light line stops short
    // of that corner, which stays dark, while the bottom left corner turns light.
    dc.MoveTo(W - 11, 4);
    dc.LineTo(10, 4);
    dc.LineTo(10, H - 5);
    dc.SelectObject(&light);
    dc.LineTo(W - 11, H - 5);
    dc.LineTo(W - 11, 4);
    // A pen must not be selected in a DC when it is deleted, and both pens go at the end of this
    // function.
    dc.SelectObject(oldPen);

    if (m_bitmap) {
        CDC memory;
        memory.CreateCompatibleDC(&dc);
        HGDIOBJ oldBitmap = memory.SelectObject(HGDIOBJ(m_bitmap));
        dc.BitBlt(11, 5, m_size.cx, m_size.cy, &memory, 0, 0, SRCCOPY);
        // Takes the strip's bitmap out of the memory DC, as a bitmap can be selected into only one
        // DC at a time.
        memory.SelectObject(oldBitmap);
    } else {
        const CRect image(11, 5, W - 11, H - 5);
        // Black until an image arrives.
        dc.FillSolidRect(&image, 0);
    }
    if (::GetFocus() == m_hWnd)
        platform::controls::ClassicPainter::FocusRect(dc.GetSafeHdc(), CRect(11, 5, W - 11, H - 5));
}

void CChannelStrip::DrawPointers(CDC* dc, int L, int R, int Y, int T, int N) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Filling the whole margins also wipes the pointers at their former row, so nobody has to
    // remember it.
    dc->FillSolidRect(L, T, 10, N, face);
    dc->FillSolidRect(R - 9, T, 10, N, face);

    CPen light(PS_SOLID, 0, GetSysColor(COLOR_BTNHIGHLIGHT));
    CPen dark(PS_SOLID, 0, GetSysColor(COLOR_BTNSHADOW));
    CPen darkest(PS_SOLID, 0, GetSysColor(COLOR_3DDKSHADOW));
    CPen* oldPen = dc->SelectObject(&light);
    // Each pointer is nine rows high, Y - 4 to Y + 4, with its tip on Y, nine columns in from the
    // client's edge. The inner outlines repeat the shape one pixel further in.
    const Step leftOuter[] = {{nullptr, L, Y + 4}, {&light, L, Y - 4},       {&light, L + 5, Y - 4},
                              {&light, L + 9, Y},  {&darkest, L + 5, Y + 4}, {&darkest, L, Y + 4}};
    // The final step aims one row past the corner, at Y - 5, because LineTo omits its end pixel;
    // row Y - 4 is thus still drawn.
    const Step rightOuter[] = {{nullptr, R, Y - 4},   {&light, R - 5, Y - 4}, {&light, R - 9, Y},
                               {&dark, R - 5, Y + 4}, {&dark, R - 4, Y + 4},  {&darkest, R, Y + 4},
                               {&darkest, R, Y - 5}};
    const Step leftInner[] = {{nullptr, L + 1, Y + 3}, {&light, L + 1, Y - 3},
                              {&light, L + 5, Y - 3},  {&light, L + 8, Y},
                              {&dark, L + 5, Y + 3},   {&dark, L + 1, Y + 3}};
    const Step rightInner[] = {{nullptr, R - 1, Y - 3}, {&light, R - 5, Y - 3},
                               {&light, R - 8, Y},      {&dark, R - 5, Y + 3},
                               {&dark, R - 1, Y + 3},   {&dark, R - 1, Y - 4}};
    Polyline(dc, leftOuter, 6);
    Polyline(dc, rightOuter, 7);
    Polyline(dc, leftInner, 6);
    Polyline(dc, rightInner, 6);
    dc->SelectObject(oldPen);
}

void CChannelStrip::TrackTo(int, int y) {
    CRect client;
    GetClientRect(&client);
    const int W = client.Width(), H = client.Height();
    // Rows 5 to H - 6 are the image, so the position stays within 0 to H - 11, or 0 to 255 for a
    // client 266 high.
    if (y < 5)
        y = 5;
    if (y > H - 6)
        y = H - 6;
    const int old = m_position;
    m_position = (H - 6) - y;
    // An unchanged row neither repaints nor reports, so sideways movement in a drag costs the host
    // nothing.
    if (m_position == old)
        return;
    {
        // Draws directly instead of waiting for a paint message. The block releases the DC before
        // the host is called.
        CClientDC dc(this);
        CRgn clip;
        clip.CreateRectRgnIndirect(&client);
        dc.SelectClipRgn(&clip);
        DrawPointers(&dc, 0, W - 1, y, 0, H - 1);
    }
    if (m_host)
        m_host->OnStripMoved();
}

int CChannelStrip::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
    // The parent hears of the press first, as the default processing lets
    // it (the dialog ends typing in a field there); the press picks all the
    // same, whatever it answers.
    if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessage(parent, WM_MOUSEACTIVATE, WPARAM(pDesktopWnd ? pDesktopWnd->m_hWnd : nullptr),
                      MAKELPARAM(nHitTest, message));
    m_tracking = true;
    SetCapture();
    // This message carries no mouse coordinates, so the cursor is asked for its position.
    POINT pt{};
    GetCursorPos(&pt);
    ScreenToClient(&pt);
    TrackTo(pt.x, pt.y);
    // The window is activated but the press itself is discarded, so the button's own handling of
    // it, which would take the focus, does not run.
    return MA_ACTIVATEANDEAT;
}

void CChannelStrip::OnLButtonDown(UINT nFlags, CPoint point) {
    CButton::OnLButtonDown(nFlags, point);
}

void CChannelStrip::OnLButtonDblClk(UINT nFlags, CPoint point) {
    CButton::OnLButtonDblClk(nFlags, point);
}

void CChannelStrip::OnMouseMove(UINT nFlags, CPoint point) {
    // A move with the button held starts a drag even if no press was seen here; a move without it
    // ends one whose release went unnoticed.
    if (nFlags & MK_LBUTTON) {
        if (!m_tracking) {
            SetCapture();
            m_tracking = true;
        }
        TrackTo(point.x, point.y);
    } else if (m_tracking) {
        ReleaseCapture();
        m_tracking = false;
    }
}

void CChannelStrip::OnLButtonUp(UINT, CPoint point) {
    if (!m_tracking)
        return;
    TrackTo(point.x, point.y);
    ReleaseCapture();
    m_tracking = false;
}

// ReleaseCapture sends this message before it returns, and the handlers above clear m_tracking
// only afterwards, so the end of a drag takes the cursor's row once more here.
void CChannelStrip::OnCaptureChanged(CWnd*) {
    if (!m_tracking)
        return;
    POINT pt{};
    GetCursorPos(&pt);
    ScreenToClient(&pt);
    TrackTo(pt.x, pt.y);
    // The capture may have gone to another window, whose it now is.
    if (::GetCapture() == m_hWnd)
        ReleaseCapture();
    m_tracking = false;
}

void CChannelStrip::OnSetFocus(CWnd* pOldWnd) {
    CButton::OnSetFocus(pOldWnd);
    // The focus rectangle is drawn in OnPaint, so a change of focus needs a repaint to show or
    // remove it.
    Invalidate(FALSE);
}

void CChannelStrip::OnKillFocus(CWnd* pNewWnd) {
    CButton::OnKillFocus(pNewWnd);
    Invalidate(FALSE);
}

UINT CChannelStrip::OnGetDlgCode() {
    // The arrows move the pointers; otherwise the control stays the push button
    // it took over, which Enter presses while it has the focus.
    return CButton::OnGetDlgCode() | DLGC_WANTARROWS;
}

void CChannelStrip::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // With Ctrl down StepFor is not even asked; the button gets that key, as it does each key
    // StepFor declines.
    if (::GetKeyState(VK_CONTROL) < 0 || !StepFor(nChar, ::GetKeyState(VK_SHIFT) < 0))
        CButton::OnKeyDown(nChar, nRepCnt, nFlags);
}

// Rows grow downwards, so moving towards the highest value subtracts: with a client 266 high,
// position 100 is row 160, and Up makes it row 159, position 101.
bool CChannelStrip::StepFor(UINT key, bool shift) {
    CRect client;
    GetClientRect(&client);
    const int step = shift ? 10 : 1;
    // The pointers' row in client coordinates; TrackTo clamps to the image.
    int y = (client.Height() - 6) - m_position;
    switch (key) {
    case VK_UP:
    case VK_RIGHT:
        y -= step;
        break;
    case VK_DOWN:
    case VK_LEFT:
        y += step;
        break;
    case VK_PRIOR:
        // Paging is ten rows with or without Shift.
        y -= 10;
        break;
    case VK_NEXT:
        y += 10;
        break;
    case VK_HOME:
        y = client.Height() - 6;
        break;
    case VK_END:
        y = 5;
        break;
    default:
        return false;
    }
    // The key counts as used even when the pointers already stand at the end and nothing moves.
    TrackTo(0, y);
    return true;
}
