/*
 * Shows an image with an inverted ring over it and turns mouse and key input into a ring position.
 * Presses, drags, releases, loss of the capture and keys all end in TrackTo, which clamps the
 * point, stores m_x and m_y, moves the ring on screen and then calls the host. m_tracking is true
 * while a drag holds the mouse capture. Since the ring is erased by inverting it again, OnPaint
 * and TrackTo must compute its centre in the same way.
 */
#include "explorer/ColorPlane.h"

#include "explorer/ColorExplorer.h"
#include "platform/controls/ClassicPainter.h"

BEGIN_MESSAGE_MAP(CColorPlane, CButton)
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

CColorPlane::~CColorPlane() {
    if (m_bitmap) {
        DeleteObject(m_bitmap);
        m_bitmap = nullptr;
    }
}

void CColorPlane::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int W = client.Width(), H = client.Height();
    if (m_size.cx == 0 || m_size.cy == 0)
        m_size = CSize(W - 2, H - 2);

    // Sunken one-pixel frame: right column and bottom row light, left column
    // and top row dark (each line leaves out its end point).
    const int R = W - 1, B = H - 1;
    CPen light(PS_SOLID, 0, GetSysColor(COLOR_BTNHIGHLIGHT));
    CPen dark(PS_SOLID, 0, GetSysColor(COLOR_BTNSHADOW));
    CPen* oldPen = dc.SelectObject(&light);
    dc.MoveTo(R, 0);
    dc.LineTo(R, B);
    dc.LineTo(0, B);
    dc.SelectObject(&dark);
    dc.LineTo(0, 0);
    dc.LineTo(R, 0);
    dc.SelectObject(oldPen);

    // The right and bottom edges are exclusive: in a client area 102 pixels wide this covers
    // columns 1 to 100, the width of the image.
    const CRect inner(1, 1, R, B);
    CRgn clip;
    clip.CreateRectRgnIndirect(&inner);
    // Near an edge the ring reaches up to 8 pixels past the image; the clip keeps it from
    // inverting the frame.
    dc.SelectClipRgn(&clip);
    if (m_bitmap) {
        CDC memory;
        memory.CreateCompatibleDC(&dc);
        HGDIOBJ oldBitmap = memory.SelectObject(HGDIOBJ(m_bitmap));
        dc.BitBlt(1, 1, m_size.cx, m_size.cy, &memory, 0, 0, SRCCOPY);
        memory.SelectObject(oldBitmap);
    } else {
        dc.FillSolidRect(&inner, 0);
    }
    // m_y counts upwards from 1, so with a height of 102 the value 1 lands on row 100 and the
    // value 100 on row 1.
    DrawMarker(&dc, 1 + m_x, B - m_y);
    if (::GetFocus() == m_hWnd)
        platform::controls::ClassicPainter::FocusRect(dc.GetSafeHdc(), inner);
}

void CColorPlane::DrawMarker(CDC* dc, int cx, int cy) {
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    dc->SetROP2(R2_NOT);
    dc->Ellipse(cx - 8, cy - 8, cx + 8, cy + 8);
    if (oldBrush)
        dc->SelectObject(oldBrush);
}

// Clamps to columns 1..W-2 and rows 1..H-2, then flips the row. With H = 102, y = 100 is stored as
// m_y = 1.
void CColorPlane::TrackTo(int x, int y) {
    CRect client;
    GetClientRect(&client);
    const int W = client.Width(), H = client.Height();
    if (x < 1)
        x = 1;
    if (x >= W - 1)
        x = W - 2;
    if (y < 1)
        y = 1;
    if (y >= H - 1)
        y = H - 2;
    const int oldX = m_x, oldY = m_y;
    m_x = x - 1;
    m_y = (H - 1) - y;
    // A point that clamps to the present position costs no redraw and no new render job.
    if (m_x == oldX && m_y == oldY)
        return;
    {
        CClientDC dc(this);
        const CRect inner(1, 1, W - 1, H - 1);
        CRgn clip;
        clip.CreateRectRgnIndirect(&inner);
        dc.SelectClipRgn(&clip);
        // Inverting at the old centre erases the ring there; the second call draws the new one.
        // The device context is released before the host is called.
        DrawMarker(&dc, 1 + oldX, (H - 1) - oldY);
        DrawMarker(&dc, x, y);
    }
    // The host computes the colour from m_x and m_y, so both must be stored by now.
    if (m_host)
        m_host->OnPlaneMoved();
}

int CColorPlane::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
    // The parent hears of the press first, as the default processing lets
    // it (the dialog ends typing in a field there); the press picks all the
    // same, whatever it answers.
    if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessage(parent, WM_MOUSEACTIVATE, WPARAM(pDesktopWnd ? pDesktopWnd->m_hWnd : nullptr),
                      MAKELPARAM(nHitTest, message));
    // MA_ACTIVATEANDEAT discards the button message that follows, so the drag has to start here.
    // This message carries no position; the cursor's is used.
    m_tracking = true;
    SetCapture();
    POINT pt{};
    GetCursorPos(&pt);
    ScreenToClient(&pt);
    TrackTo(pt.x, pt.y);
    return MA_ACTIVATEANDEAT;
}

void CColorPlane::OnLButtonDown(UINT nFlags, CPoint point) {
    CButton::OnLButtonDown(nFlags, point);
}

void CColorPlane::OnLButtonDblClk(UINT nFlags, CPoint point) {
    CButton::OnLButtonDblClk(nFlags, point);
}

void CColorPlane::OnMouseMove(UINT nFlags, CPoint point) {
    if (nFlags & MK_LBUTTON) {
        if (!m_tracking) {
            SetCapture();
            m_tracking = true;
        }
        TrackTo(point.x, point.y);
    } else if (m_tracking) {
        // ReleaseCapture sends WM_CAPTURECHANGED before it returns, so OnCaptureChanged runs while
        // m_tracking is still true.
        ReleaseCapture();
        m_tracking = false;
    }
}

void CColorPlane::OnLButtonUp(UINT, CPoint point) {
    if (!m_tracking)
        return;
    TrackTo(point.x, point.y);
    ReleaseCapture();
    m_tracking = false;
}

void CColorPlane::OnCaptureChanged(CWnd*) {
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

void CColorPlane::OnSetFocus(CWnd* pOldWnd) {
    CButton::OnSetFocus(pOldWnd);
    Invalidate(FALSE);
}

void CColorPlane::OnKillFocus(CWnd* pNewWnd) {
    CButton::OnKillFocus(pNewWnd);
    Invalidate(FALSE);
}

UINT CColorPlane::OnGetDlgCode() {
    // The arrows move the ring; otherwise the control stays the push button
    // it took over, which Enter presses while it has the focus.
    return CButton::OnGetDlgCode() | DLGC_WANTARROWS;
}

void CColorPlane::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // With Ctrl down StepFor is not even called and the key goes to the button.
    if (::GetKeyState(VK_CONTROL) < 0 || !StepFor(nChar, ::GetKeyState(VK_SHIFT) < 0))
        CButton::OnKeyDown(nChar, nRepCnt, nFlags);
}

bool CColorPlane::StepFor(UINT key, bool shift) {
    CRect client;
    GetClientRect(&client);
    // Shift enlarges the arrow steps only; the page keys move ten pixels either way.
    const int step = shift ? 10 : 1;
    // The ring's centre in client coordinates; TrackTo clamps to the image.
    int x = 1 + m_x, y = (client.Height() - 1) - m_y;
    switch (key) {
    case VK_LEFT:
        x -= step;
        break;
    case VK_RIGHT:
        x += step;
        break;
    case VK_UP:
        y -= step;
        break;
    case VK_DOWN:
        y += step;
        break;
    case VK_PRIOR:
        y -= 10;
        break;
    case VK_NEXT:
        y += 10;
        break;
    case VK_HOME:
        x = 1;
        break;
    case VK_END:
        x = client.Width() - 2;
        break;
    default:
        return false;
    }
    // True is returned even when the ring is already at the edge and cannot move, so the button
    // does not see the key.
    TrackTo(x, y);
    return true;
}
