/*
 * Turns sphere renders, made on this thread or by a worker, into the one bitmap the control owns
 * and paints. Both render paths build the shading map on first use. Both kinds of picture are
 * installed through SetSphereBitmap, where the generation decides whether a late one may still
 * replace the current one.
 */
#include "sphere/SphereView.h"

#include "render/Messages.h"
#include "sphere/SphereJob.h"

BEGIN_MESSAGE_MAP(CSphereView, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

CSphereView::CSphereView() {
    BuildPowerTable();
}

CSphereView::~CSphereView() {
    m_shadingMap.reset();
    if (m_bitmap) {
        DeleteObject(m_bitmap);
        m_bitmap = nullptr;
    }
}

bool CSphereView::BuildShadingMap() {
    CRect client;
    GetClientRect(&client);
    // Two pixels go on each side, matching the DeflateRect in OnPaint: a client width of 204 gives
    // a picture 200 wide.
    m_width = client.Width() - 4;
    m_height = client.Height() - 4;
    m_shadingMap = MakeShadingMap(m_width, m_height);
    return m_shadingMap != nullptr;
}

void CSphereView::RenderNow(const int (&levels)[3]) {
    if (!m_shadingMap)
        BuildShadingMap();
    HBITMAP bitmap = RenderSphereNow(levels, m_color, m_shadingMap, m_hWnd);
    // The render took a fresh generation: every running job is now stale.
    SetSphereBitmap(bitmap, g_sphereGeneration.load(std::memory_order_relaxed));
}

void CSphereView::StartRender(const int (&levels)[3]) {
    if (!m_shadingMap)
        BuildShadingMap();
    StartSphereRender(levels, m_color, m_shadingMap, m_hWnd, ::GetParent(m_hWnd));
}

BOOL CSphereView::SetSphereBitmap(HBITMAP bitmap, std::optional<int> generation) {
    if (generation && m_generation && !GenerationNotOlder(*generation, *m_generation)) {
        if (bitmap)
            DeleteObject(bitmap);
        return FALSE;
    }
    if (generation)
        m_generation = generation;
    // The member is switched first, so m_bitmap never names a deleted bitmap.
    HBITMAP previous = m_bitmap;
    m_bitmap = bitmap;
    if (previous)
        DeleteObject(previous);
    return ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CSphereView::OnPaint() {
    CPaintDC dc(this);
    CRect rect;
    GetClientRect(&rect);
    dc.DrawEdge(&rect, EDGE_SUNKEN, BF_RECT);
    rect.DeflateRect(2, 2);
    if (m_bitmap && dc.DrawState(rect.TopLeft(), CSize(m_width, m_height), m_bitmap, DSS_NORMAL))
        return;
    // Reached without a bitmap or when DrawState fails; 0 is black.
    dc.FillSolidRect(&rect, 0);
}
