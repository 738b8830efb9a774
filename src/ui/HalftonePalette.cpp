#include "ui/HalftonePalette.h"

UINT RealizeHalftonePalette(CWnd* wnd) {
    CClientDC dc(wnd);
    CPalette halftone;
    if (!halftone.CreateHalftonePalette(&dc))
        return 0;
    CPalette* previous = dc.SelectPalette(&halftone, FALSE);
    const UINT remapped = dc.RealizePalette();
    if (previous)
        dc.SelectPalette(previous, TRUE);
    if (remapped > 0)
        dc.UpdateColors();
    // The palette goes first (deselected above), then the context.
    return remapped;
}
