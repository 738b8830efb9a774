// The colour plane: the square field of the two channels the strip holds
// fixed, with a ring at the current colour. Takes over a push button of the
// dialog and paints it whole; clicks and drags move the ring and report to
// the explorer.
#pragma once

#include "platform/framework/Afx.h"

class CColorExplorer;

class CColorPlane : public CButton {
public:
    ~CColorPlane() override;

    CColorExplorer* m_host = nullptr;
    // Marker column (0 = left image column) and row counted from the bottom
    // starting at 1 (1 = bottom image row, height = top image row).
    int m_x = 0;
    int m_y = 0;
    // The plane image, owned; null until the first one arrives.
    HBITMAP m_bitmap = nullptr;
    // Image size: (client width - 2) x (client height - 2), measured when a
    // dimension is 0.
    CSize m_size;
    bool m_tracking = false;

    // Moves the marker to a client point (clamped to the image) and, when it
    // moved, redraws the ring and tells the explorer.
    void TrackTo(int x, int y);
    // The 16-pixel ring centred at (cx, cy), drawn by inversion: drawing it a
    // second time restores the pixels.
    static void DrawMarker(CDC* dc, int cx, int cy);

protected:
    afx_msg void OnPaint();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    DECLARE_MESSAGE_MAP()
};
