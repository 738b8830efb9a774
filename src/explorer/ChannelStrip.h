// The channel strip: the vertical gradient of the strip channel, with a pair
// of raised pointers in its side margins at the current value. Takes over a
// push button of the dialog and paints it whole; clicks and drags move the
// pointers and report to the explorer. A click leaves the keyboard focus
// where it was; reached with Tab, the strip shows a dotted focus rectangle
// inside its frame and its keys move the pointers as a drag would: Up and
// Right a pixel towards the highest value, Down and Left towards the lowest
// (ten with Shift), Page Up and Page Down ten pixels, Home and End to the
// lowest and the highest value.
#pragma once

#include "platform/framework/Afx.h"

class CColorExplorer;

class CChannelStrip : public CButton {
public:
    ~CChannelStrip() override;

    CColorExplorer* m_host = nullptr;
    // Pointer row counted from the bottom: 0 = bottom image row.
    int m_position = 0;
    // The strip image, owned; null until the first one arrives.
    HBITMAP m_bitmap = nullptr;
    // Image size: (client width - 22) x (client height - 10), measured when a
    // dimension is 0.
    CSize m_size;
    bool m_tracking = false;

    // Moves the pointers to the row of a client point (x is ignored, the row
    // is clamped to the image) and, when it changed, tells the explorer.
    void TrackTo(int x, int y);
    // Refills the margins (columns left..left+9 and right-9..right, rows
    // top..top+height-1) and draws both pointers at row y.
    static void DrawPointers(CDC* dc, int left, int right, int y, int top, int height);
    // Moves the pointers for a key as one drag step does; false for a key
    // that does not move them.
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
