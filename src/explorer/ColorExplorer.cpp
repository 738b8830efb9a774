#include "explorer/ColorExplorer.h"

#include "platform/gdi/Gdi.h"
#include "render/Messages.h"
#include "render/RenderJob.h"

namespace {

bool ValidAssignment(const ChannelAssignment& c) {
    auto inRange = [](int v) { return v >= 0 && v <= 2; };
    return inRange(c.strip) && inRange(c.horizontal) && inRange(c.vertical) &&
           c.strip != c.horizontal && c.strip != c.vertical && c.horizontal != c.vertical;
}

// position / (side - 1), or 0 for a side that has no second pixel.
double Fraction(int position, int side) {
    return side > 1 ? double(position) / double(side - 1) : 0.0;
}

// Replaces a control's image, unless the incoming one is older than the one
// it shows.
bool Install(CWnd& control, HBITMAP& slot, std::optional<int>& shown, HBITMAP bitmap,
             std::optional<int> generation) {
    if (generation && shown && !GenerationNotOlder(*generation, *shown)) {
        if (bitmap)
            DeleteObject(bitmap);
        return false;
    }
    if (generation)
        shown = generation;
    HBITMAP old = slot;
    slot = bitmap;
    if (old)
        DeleteObject(old);
    control.Invalidate(TRUE);
    return true;
}

} // namespace

CColorExplorer::CColorExplorer() {
    m_strip.m_host = this;
    m_swatch.m_host = this;
    m_plane.m_host = this;
}

// The members go in reverse order: plane, swatch, strip.
CColorExplorer::~CColorExplorer() = default;

void CColorExplorer::MeasureImages() {
    if (m_strip.m_size.cx == 0 || m_strip.m_size.cy == 0) {
        RECT rc{};
        m_strip.GetClientRect(&rc);
        m_strip.m_size = CSize(rc.right - 22, rc.bottom - 10);
    }
    if (m_plane.m_size.cx == 0 || m_plane.m_size.cy == 0) {
        RECT rc{};
        m_plane.GetClientRect(&rc);
        m_plane.m_size = CSize(rc.right - 2, rc.bottom - 2);
    }
}

ChannelTriple CColorExplorer::TripleFromPositions() const {
    ChannelTriple t;
    t[m_channels.strip] = Fraction(m_strip.m_position, m_strip.m_size.cy);
    t[m_channels.horizontal] = Fraction(m_plane.m_x, m_plane.m_size.cx);
    t[m_channels.vertical] = Fraction(m_plane.m_y - 1, m_plane.m_size.cy);
    return t;
}

void CColorExplorer::PositionsFromTriple(const ChannelTriple& t, const ChannelAssignment& c,
                                         bool nearest) {
    const double round = nearest ? 0.5 : 0.0;
    m_strip.m_position = int((m_strip.m_size.cy - 1) * t[c.strip] + round);
    m_plane.m_x = int((m_plane.m_size.cx - 1) * t[c.horizontal] + round);
    m_plane.m_y = int((m_plane.m_size.cy - 1) * t[c.vertical] + 1.0 + round);
}

void CColorExplorer::PostColor(ChannelTriple* triple) {
    // A null owner would post to the thread's own queue, where nobody frees
    // the triple.
    if (!m_owner || !::PostMessage(m_owner, UM_COLORCHANGED, WPARAM(triple), LPARAM(m_color)))
        delete triple;
}

void CColorExplorer::Moved(bool strip) {
    if (m_model < 0 || m_model >= kModelCount || !ValidAssignment(m_channels))
        return; // nothing to convert before the first Recompute
    const ChannelTriple t = TripleFromPositions();
    DibPixel pixel = 0;
    ModelToRgb(t, &pixel, m_model);
    m_color = SwapRedBlue(pixel);
    m_swatch.ColorChanged();
    // The moved control's neighbour holds the moved channels fixed.
    if (strip)
        StartRenderJob(RenderKind::Plane, m_model, m_channels, m_plane.m_size.cx, m_plane.m_size.cy,
                       t, m_owner);
    else
        StartRenderJob(RenderKind::Strip, m_model, m_channels, m_strip.m_size.cx, m_strip.m_size.cy,
                       t, m_owner);
    PostColor(new ChannelTriple(t));
}

void CColorExplorer::OnStripMoved() {
    Moved(true);
}

void CColorExplorer::OnPlaneMoved() {
    Moved(false);
}

void CColorExplorer::Recompute(ColorModel model, ChannelAssignment channels) {
    if (model < 0 || model >= kModelCount || !ValidAssignment(channels))
        return;
    MeasureImages();
    auto* t = new ChannelTriple;
    // In the same model the values come from pixel positions, usually on axes
    // of other lengths: truncating them again would lose up to a pixel on
    // every change of the strip channel, and the marker and read-outs would
    // creep away from the colour. They go to the nearest pixel instead.
    const bool sameModel = model == m_model;
    if (sameModel) {
        *t = TripleFromPositions();
    } else {
        m_model = model;
        RgbToModel(m_color, t, model, false);
    }
    PositionsFromTriple(*t, channels, sameModel);
    m_channels = channels;
    RenderBoth(t);
}

bool CColorExplorer::SetColor(PackedColor color) {
    if (m_model < 0)
        return false;
    m_color = color;
    auto* t = new ChannelTriple;
    RgbToModel(color, t, m_model, false);
    PositionsFromTriple(*t, m_channels);
    m_swatch.ColorChanged();
    RenderBoth(t);
    return true;
}

bool CColorExplorer::SetTriple(const ChannelTriple& triple) {
    if (m_model < 0)
        return false;
    DibPixel pixel = 0;
    ModelToRgb(triple, &pixel, m_model);
    m_color = SwapRedBlue(pixel);
    PositionsFromTriple(triple, m_channels, true);
    m_swatch.ColorChanged();
    RenderBoth(new ChannelTriple(triple));
    return true;
}

void CColorExplorer::RenderBoth(ChannelTriple* t) {
    RenderJob job;
    job.model = m_model;
    job.channels = m_channels;
    job.width = m_strip.m_size.cx;
    job.height = m_strip.m_size.cy;
    job.synchronous = 1;
    job.generation = NextRenderGeneration();
    job.color = m_color;
    job.result = nullptr;
    job.target = nullptr;

    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    HBITMAP oldStrip = m_strip.m_bitmap;
    HBITMAP oldPlane = m_plane.m_bitmap;
    RunStripJob(&job);
    m_strip.m_bitmap = job.result;
    job.result = nullptr;
    job.width = m_plane.m_size.cx;
    job.height = m_plane.m_size.cy;
    RunPlaneJob(&job);
    m_plane.m_bitmap = job.result;
    // Both images are now of this generation: anything older still queued is
    // refused when it arrives.
    m_stripGeneration = job.generation;
    m_planeGeneration = job.generation;
    if (oldPlane)
        DeleteObject(oldPlane);
    if (oldStrip)
        DeleteObject(oldStrip);
    m_plane.Invalidate(TRUE);
    m_strip.Invalidate(TRUE);
    SetCursor(previous);

    PostColor(t);
}

bool CColorExplorer::SetStripBitmap(HBITMAP bitmap, std::optional<int> generation) {
    return Install(m_strip, m_strip.m_bitmap, m_stripGeneration, bitmap, generation);
}

bool CColorExplorer::SetPlaneBitmap(HBITMAP bitmap, std::optional<int> generation) {
    return Install(m_plane, m_plane.m_bitmap, m_planeGeneration, bitmap, generation);
}
