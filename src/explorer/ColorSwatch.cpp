#include "explorer/ColorSwatch.h"

#include "explorer/ColorExplorer.h"
#include "render/DeviceBitmap.h"

#include <new>
#include <vector>

BEGIN_MESSAGE_MAP(CColorSwatch, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

CColorSwatch::~CColorSwatch() {
    if (m_bitmap) {
        DeleteObject(m_bitmap);
        m_bitmap = nullptr;
    }
}

void CColorSwatch::ColorChanged() {
    if (m_bitmap) {
        DeleteObject(m_bitmap);
        m_bitmap = nullptr;
    }
    Invalidate(TRUE);
}

void CColorSwatch::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.DrawEdge(&client, EDGE_SUNKEN, BF_RECT);
    const int w = client.Width() - 4, h = client.Height() - 4;
    const CRect inside(2, 2, 2 + w, 2 + h);
    const PackedColor color = m_host ? m_host->m_color : 0;

    const int depth = dc.GetDeviceCaps(PLANES) * dc.GetDeviceCaps(BITSPIXEL);
    if (depth >= 24) {
        dc.FillSolidRect(&inside, color);
        return;
    }
    if (w <= 0 || h <= 0)
        return; // no inside to show
    if (!m_bitmap) {
        const DibPixel pixel = SwapRedBlue(color);
        std::vector<DibPixel> buffer;
        try {
            buffer.assign(std::size_t(w) * std::size_t(h), pixel);
        } catch (const std::bad_alloc&) {
            return;
        }
        m_bitmap = CreateDeviceBitmap(buffer.data(), w, h, dc);
        if (!m_bitmap)
            return;
    }
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    HGDIOBJ oldBitmap = memory.SelectObject(HGDIOBJ(m_bitmap));
    dc.BitBlt(2, 2, w, h, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(oldBitmap);
}
