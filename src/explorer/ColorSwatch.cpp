/*
 * Paints the host's current colour inside a sunken edge, with a warning mark when the host's flag
 * asks for it. The colour is read from the host at each paint and not kept here. On displays below
 * 24 bits the filled image is cached in m_bitmap, so ColorChanged must be called after the host's
 * colour changes, or the old image would be shown again.
 */
#include "explorer/ColorSwatch.h"

#include "explorer/ColorExplorer.h"
#include "render/DeviceBitmap.h"

#include <new>
#include <vector>

namespace {

// The warning mark of a colour outside the gamut: a black-framed yellow
// square with an exclamation mark, in the inside's top right corner.
void DrawGamutWarning(CDC& dc, const CRect& inside) {
    constexpr int kSize = 11;
    // The mark needs 15 pixels each way: 11 for itself and a margin of 2 on both sides.
    if (inside.Width() < kSize + 4 || inside.Height() < kSize + 4)
        return;
    const int x = inside.right - kSize - 2, y = inside.top + 2;
    const CRect frame(x, y, x + kSize, y + kSize);
    const CRect face(x + 1, y + 1, x + kSize - 1, y + kSize - 1);
    // Column 5 is the middle of 11; the bar fills rows 2 to 6 and the dot row 8.
    const CRect bar(x + 5, y + 2, x + 6, y + 7);
    const CRect dot(x + 5, y + 8, x + 6, y + 9);
    dc.FillSolidRect(&frame, RGB(0, 0, 0));
    dc.FillSolidRect(&face, RGB(255, 255, 0));
    dc.FillSolidRect(&bar, RGB(0, 0, 0));
    dc.FillSolidRect(&dot, RGB(0, 0, 0));
}

} // namespace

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
    // The sunken edge is two pixels thick on each side.
    const int w = client.Width() - 4, h = client.Height() - 4;
    const CRect inside(2, 2, 2 + w, 2 + h);
    const PackedColor color = m_host ? m_host->m_color : 0;
    const bool warn = m_host && m_host->m_outOfGamut;

    const int depth = dc.GetDeviceCaps(PLANES) * dc.GetDeviceCaps(BITSPIXEL);
    if (depth >= 24) {
        dc.FillSolidRect(&inside, color);
        if (warn)
            DrawGamutWarning(dc, inside);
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
            // Without memory the inside stays unpainted; m_bitmap is still null, so the next paint
            // tries again.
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
    if (warn)
        DrawGamutWarning(dc, inside);
}
