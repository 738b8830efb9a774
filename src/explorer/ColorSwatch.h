// The colour swatch: a sunken field filled with the explorer's colour, flat
// at 24 bits and more, as the display's ordered dither below; a small
// warning mark in its corner while the explorer's values lie outside the
// marked gamut.
#pragma once

#include "platform/framework/Afx.h"

class CColorExplorer;

class CColorSwatch : public CStatic {
public:
    ~CColorSwatch() override;

    CColorExplorer* m_host = nullptr;
    // The dithered inside, made once per colour below 24 bits; owned.
    HBITMAP m_bitmap = nullptr;

    // The colour changed: drops the cached image and repaints.
    void ColorChanged();

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};
