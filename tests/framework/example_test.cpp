// A small program in the framework's classic style, driven through the real
// input path: a main window whose marker control takes over one of its child
// windows, follows the mouse with the capture, paints itself and reports
// each move to its parent with a private message.
#include "platform/framework/Afx.h"

#include "support/GdiTest.h"
#include "support/TestWindows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A press on the marker control starts tracking and takes the capture. TrackTo then limits each
// position to the client area, stores it, requests a repaint and posts it to the parent, which
// records it. Because the report is posted, m_moves fills only when messages are pumped, so the
// test pumps after each injected input before checking. Tracking ends in one place, when the
// capture is lost.
constexpr UINT UM_MARKERMOVED = WM_USER + 1;
constexpr int IDC_MARKER = 1010;

class CMarkerButton : public CButton {
public:
    CPoint m_marker;

protected:
    afx_msg void OnPaint();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    DECLARE_MESSAGE_MAP()

private:
    void TrackTo(CPoint point);
    bool m_tracking = false;
};

BEGIN_MESSAGE_MAP(CMarkerButton, CButton)
ON_WM_PAINT()
ON_WM_MOUSEACTIVATE()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

void CMarkerButton::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, RGB(0, 0, 0));
    CPen white(PS_SOLID, 0, RGB(255, 255, 255));
    CPen* oldPen = dc.SelectObject(&white);
    dc.MoveTo(m_marker);
    // A line leaves out its end point, so going one pixel to the right sets just the marker: from
    // (10, 20) to (11, 20) only (10, 20) turns white.
    dc.LineTo(m_marker.x + 1, m_marker.y);
    // The white pen must leave the context before its destructor runs, since a selected pen cannot
    // be deleted.
    dc.SelectObject(oldPen);
}

int CMarkerButton::OnMouseActivate(CWnd*, UINT, UINT) {
    m_tracking = true;
    SetCapture();
    // This message carries no position, so the cursor is read in screen coordinates and converted.
    CPoint cursor;
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    TrackTo(cursor);
    // The window is activated but the press itself is discarded, so the button's own procedure
    // does not start its push handling.
    return MA_ACTIVATEANDEAT;
}

void CMarkerButton::OnMouseMove(UINT nFlags, CPoint point) {
    if (m_tracking && (nFlags & MK_LBUTTON))
        TrackTo(point);
}

void CMarkerButton::OnLButtonUp(UINT, CPoint point) {
    if (m_tracking) {
        TrackTo(point);
        // Releasing sends WM_CAPTURECHANGED, whose handler clears m_tracking; losing the capture
        // to another window ends tracking the same way.
        ReleaseCapture();
    }
}

void CMarkerButton::OnCaptureChanged(CWnd*) {
    m_tracking = false;
}

void CMarkerButton::TrackTo(CPoint point) {
    CRect rc;
    GetClientRect(&rc);
    // The right and bottom edges are exclusive: in a client area 50 wide, an x of 190 becomes 49.
    point.x = point.x < 0 ? 0 : point.x >= rc.right ? rc.right - 1 : point.x;
    point.y = point.y < 0 ? 0 : point.y >= rc.bottom ? rc.bottom - 1 : point.y;
    // An unchanged position causes neither a repaint nor a message.
    if (point == m_marker)
        return;
    m_marker = point;
    // No background erase is needed because OnPaint fills the whole client area.
    Invalidate(FALSE);
    GetParent()->PostMessage(UM_MARKERMOVED, WPARAM(point.x), LPARAM(point.y));
}

class CExampleWnd : public CWnd {
public:
    CMarkerButton m_marker;
    std::vector<CPoint> m_moves;

    BOOL Create() {
        if (!CreateEx(0, nullptr, "Example", WS_POPUP | WS_VISIBLE, 100, 100, 120, 80, nullptr, 0))
            return FALSE;
        // Stands in for the template's push button that the control takes over.
        testsupport::MakeChild(m_hWnd, IDC_MARKER, {10, 10, 60, 50});
        return m_marker.SubclassDlgItem(IDC_MARKER, this);
    }

protected:
    afx_msg LRESULT OnMarkerMoved(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CExampleWnd, CWnd)
ON_MESSAGE(UM_MARKERMOVED, OnMarkerMoved)
END_MESSAGE_MAP()

LRESULT CExampleWnd::OnMarkerMoved(WPARAM wParam, LPARAM lParam) {
    m_moves.push_back(CPoint(int(wParam), int(lParam)));
    return 0;
}

class ExampleTest : public gdisupport::GdiTest {
protected:
    void TearDown() override {
        // A test that stops between press and release would leave the button held down for the
        // next one.
        platform::InjectMouseButton(POINT{-30000, -30000}, platform::MouseButton::Left, false);
        GdiTest::TearDown();
        CWnd::DeleteTempMap();
        CGdiObject::DeleteTempMap();
        EXPECT_EQ(afx::PermanentWindowCount(), 0u);
    }
};

TEST_F(ExampleTest, MarkerFollowsTheMouseWithTheCapture) {
    CExampleWnd wnd;
    ASSERT_TRUE(wnd.Create());
    platform::PumpUntilIdle();

    // Press inside the control (client 10, 20): activation tracks the click.
    platform::InjectMouseButton(POINT{120, 130}, platform::MouseButton::Left, true);
    platform::PumpUntilIdle();
    EXPECT_EQ(wnd.m_marker.m_marker, CPoint(10, 20));
    EXPECT_EQ(CWnd::GetCapture(), &wnd.m_marker);
    EXPECT_EQ(gdisupport::Shown(wnd.m_hWnd, 20, 30), 0xFFFFFFu);

    // Dragged beyond the edges, the captured control clamps to its corner.
    platform::InjectMouseMove(POINT{300, 300});
    platform::PumpUntilIdle();
    EXPECT_EQ(wnd.m_marker.m_marker, CPoint(49, 39));
    platform::InjectMouseButton(POINT{300, 300}, platform::MouseButton::Left, false);
    platform::PumpUntilIdle();
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(gdisupport::Shown(wnd.m_hWnd, 59, 49), 0xFFFFFFu);
    EXPECT_EQ(gdisupport::Shown(wnd.m_hWnd, 20, 30), 0x000000u);
    // The release came at the point of the last move, so it adds no third entry.
    EXPECT_EQ(wnd.m_moves, (std::vector<CPoint>{CPoint(10, 20), CPoint(49, 39)}));

    // Released: moves no longer track.
    platform::InjectMouseMove(POINT{115, 115});
    platform::PumpUntilIdle();
    // The pointer is at client (5, 5), inside the control, so only the cleared flag keeps the
    // marker still.
    EXPECT_EQ(wnd.m_marker.m_marker, CPoint(49, 39));
}

} // namespace
