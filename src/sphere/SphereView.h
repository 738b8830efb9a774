// The sphere view: the picture control of the sphere dialog. It owns the
// sphere's shading map and current bitmap, renders on the calling thread or
// on a worker, installs finished pictures and paints them in a sunken frame.
// User-interface thread only.
#pragma once

#include "models/ColorModels.h"
#include "platform/framework/Afx.h"
#include "sphere/SphereRenderer.h"

#include <memory>
#include <optional>

class CSphereView : public CStatic {
public:
    // Fills the highlight power table (every view does; the values never
    // change).
    CSphereView();
    ~CSphereView() override;

    // The current picture, owned; null before the first render.
    HBITMAP m_bitmap = nullptr;
    // The shading words of the picture size, built once. Shared with the jobs
    // that read it, so it outlives the view while they run.
    std::shared_ptr<const ShadingMap> m_shadingMap;
    // Picture size: the client area less a 2-pixel frame on every side.
    int m_width = 0;
    int m_height = 0;
    // The sphere's colour, assigned by the dialog's owner before a render.
    PackedColor m_color = 0;
    // Generation of the picture shown, if known: an older one is refused.
    std::optional<int> m_generation;

    // Sizes the picture from the client area and builds the shading map.
    // False when the size is too small for a sphere (or memory is short):
    // renders then deliver nothing and the picture stays black.
    bool BuildShadingMap();
    // Renders on this thread and installs the picture. levels are indexed by
    // SphereProperty, each 0..100.
    void RenderNow(const int (&levels)[3]);
    // Issues a job on a worker thread, which posts UM_SPHEREREADY (lParam: its
    // generation) to the parent window. Nothing happens when the thread
    // cannot start.
    void StartRender(const int (&levels)[3]);
    // Installs a finished picture (wParam of UM_SPHEREREADY, which may be
    // null), taking ownership; generation is the message's lParam. A picture
    // older than the one shown is deleted and FALSE returned; without a
    // generation it is installed as it is.
    BOOL SetSphereBitmap(HBITMAP bitmap, std::optional<int> generation = std::nullopt);

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};
