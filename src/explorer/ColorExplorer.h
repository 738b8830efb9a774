// The colour explorer: the current colour, model and channel assignment, and
// the strip, swatch and plane controls that show them. It turns control
// positions into channel values and back, starts the render jobs, installs
// their images and reports each colour to its owner with UM_COLORCHANGED.
// User-interface thread only.
#pragma once

#include "explorer/ChannelStrip.h"
#include "explorer/ColorPlane.h"
#include "explorer/ColorSwatch.h"
#include "models/ColorModels.h"
#include "platform/framework/Afx.h"

#include <optional>

class CColorExplorer : public CObject {
public:
    CColorExplorer();
    ~CColorExplorer() override;

    PackedColor m_color = 0;
    CChannelStrip m_strip;
    CColorSwatch m_swatch;
    CColorPlane m_plane;
    ChannelAssignment m_channels{0, 0, 0};
    ColorModel m_model = -1;
    // Receives UM_COLORCHANGED and the render jobs' ready messages; not owned.
    HWND m_owner = nullptr;
    // Generation of the image each control shows, if known: a ready image of
    // an older generation is refused.
    std::optional<int> m_stripGeneration;
    std::optional<int> m_planeGeneration;

    void SetOwner(HWND owner) { m_owner = owner; }

    // The model or channel assignment changed (or the display depth): keeps
    // m_color, re-places pointer and marker, renders both images at once and
    // posts UM_COLORCHANGED. A model outside 0..9 or an assignment that is
    // not three different channels 0..2 changes nothing.
    void Recompute(ColorModel model, ChannelAssignment channels);
    // Makes color current in the current model as a change of model does:
    // values from RgbToModel, pointer and marker placed from them, swatch
    // refreshed, both images rendered at once, UM_COLORCHANGED posted.
    // False, changing nothing, before the first Recompute.
    bool SetColor(PackedColor color);
    // Makes a triple of the current model current: the colour is ModelToRgb
    // of it, pointer and marker go to the nearest pixels, both images are
    // rendered at once and UM_COLORCHANGED carries the triple itself, so the
    // read-outs show it exactly. False, changing nothing, before the first
    // Recompute.
    bool SetTriple(const ChannelTriple& triple);
    // The strip's pointer or the plane's marker moved: new colour, swatch
    // refreshed, the other control's image re-rendered on a worker,
    // UM_COLORCHANGED posted.
    void OnStripMoved();
    void OnPlaneMoved();

    // Install a ready image (wParam of UM_STRIPREADY / UM_PLANEREADY), taking
    // ownership; generation is the message's lParam. An image older than the
    // one shown is deleted and false returned. Without a generation the image
    // is installed as it is.
    bool SetStripBitmap(HBITMAP bitmap, std::optional<int> generation = std::nullopt);
    bool SetPlaneBitmap(HBITMAP bitmap, std::optional<int> generation = std::nullopt);

    // The channel values of the current positions. An image side under two
    // pixels gives its channel the value 0.
    ChannelTriple TripleFromPositions() const;
    // Sets the strip's and the plane's positions from a triple under an
    // assignment: truncating, or to the nearest pixel when the triple came
    // from positions on other axes (see Recompute).
    void PositionsFromTriple(const ChannelTriple& t, const ChannelAssignment& c,
                             bool nearest = false);

private:
    void MeasureImages();
    // Renders strip and plane synchronously for the current assignment,
    // installs both, then posts UM_COLORCHANGED with t (taking it).
    void RenderBoth(ChannelTriple* t);
    void Moved(bool strip);
    void PostColor(ChannelTriple* triple);
};
