// The colour plane: the square field of the two channels the strip holds
// fixed, with a ring at the current colour. Takes over a push button of the
// dialog and paints it whole; clicks and drags move the ring and report to
// the explorer. A click leaves the keyboard focus where it was; reached with
// Tab, the plane shows a dotted focus rectangle inside its frame and its
// keys move the ring as a drag would: the arrows a pixel (ten with Shift),
// Page Up and Page Down ten pixels up and down, Home and End to the left and
// right edges.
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
    // Moves the ring for a key as one drag step does; false for a key that
    // does not move it.
    bool StepFor(UINT key, bool shift);

protected:
    afx_msg void OnPaint();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg UINT OnGetDlgCode();
    DECLARE_MESSAGE_MAP()
};
