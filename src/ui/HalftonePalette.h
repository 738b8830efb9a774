#pragma once

#include "platform/framework/Afx.h"

// Realises the halftone palette in the foreground in the window's client
// context and, when that changed system palette entries, remaps the colours
// already on the screen. Returns the number of entries changed: the answer
// to WM_QUERYNEWPALETTE. Both dialogs answer the palette messages this way.
UINT RealizeHalftonePalette(CWnd* wnd);
