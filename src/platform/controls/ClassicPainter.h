// The classic 3-D look: every bevel, frame, glyph and focus mark that the
// standard controls draw comes from here, in the colours of the system colour
// table (GetSysColor) and nothing else. Each function draws on any context at
// any depth through the public GDI calls, clipped like any drawing, and
// leaves the context's objects, mix mode and current position as it found
// them. Text is drawn by the controls themselves.
#pragma once

#include "platform/gdi/Gdi.h"

namespace platform::controls {

// What a control's look depends on. hot has no effect on the classic look; it
// is carried for controls that track the mouse.
struct PaintState {
    bool pressed = false;   // held down by the mouse or the space bar
    bool checked = false;   // check box and radio button: checked; tab: selected
    bool hot = false;       // the mouse is over it
    bool focused = false;   // has the keyboard focus
    bool disabled = false;  // greyed
    bool isDefault = false; // push button: the dialog's default button
};

// Which way a trackbar thumb points.
enum class ThumbShape {
    Rectangle,    // ticks on both sides (TBS_BOTH)
    PointingLeft, // vertical with ticks on the left (TBS_LEFT)
    PointingRight // vertical with ticks on the right (the default)
};

class ClassicPainter {
public:
    // The side of the square check-box and radio-button glyphs.
    static constexpr int kGlyphSize = 13;

    // Two-pixel bevels around rc: raised (light top-left, dark bottom-right)
    // and sunken (the reverse, the look of a client edge).
    static void RaisedBevel(HDC hdc, const RECT& rc);
    static void SunkenBevel(HDC hdc, const RECT& rc);

    // A push button filling rc: face, raised edges, and for the default
    // button (isDefault) one extra frame outside them in the window frame
    // colour. Pressed: that frame, then a one-pixel shadow line, flat face. Returns the face area
    // where the label goes, moved one pixel right and down while pressed.
    static RECT PushButton(HDC hdc, const RECT& rc, const PaintState& state);
    // Where a push button's focus rectangle goes: rc inset by 4 pixels.
    static RECT PushButtonFocusRect(const RECT& rc);

    // The dotted focus rectangle around rc (right and bottom excluded): every
    // other pixel of its outline inverted, so drawing it twice restores the
    // pixels.
    static void FocusRect(HDC hdc, const RECT& rc);

    // The 13 x 13 check-box and radio-button glyphs with their upper-left
    // corner at (x, y): sunken box or circle, white inside (button face when
    // disabled or pressed), a check mark or dot when checked (grey text
    // colour when disabled).
    static void CheckBox(HDC hdc, int x, int y, const PaintState& state);
    static void RadioButton(HDC hdc, int x, int y, const PaintState& state);

    // The etched frame of a group box around rc, with the top edge left out
    // between gapLeft and gapRight (where the caption goes; pass equal values
    // for no gap).
    static void GroupFrame(HDC hdc, const RECT& rc, int gapLeft, int gapRight);

    // The frame of a tab control's page: light top and left, dark right and
    // bottom; the inside is not touched.
    static void TabPane(HDC hdc, const RECT& rc);
    // One tab. rc is the tab's slot in the row; its bottom is the page's top
    // edge. An unselected tab (state.checked false) is drawn 2 pixels lower
    // than the slot's top; the selected one grows 2 pixels left, right and
    // up and reaches one pixel into the page, covering the page's top edge
    // under it. Draw the page first and the selected tab last. Returns the
    // area where the label goes.
    static RECT Tab(HDC hdc, const RECT& rc, const PaintState& state);

    // A trackbar's channel: a sunken groove filling rc.
    static void TrackbarChannel(HDC hdc, const RECT& rc);
    // A trackbar's thumb filling rc: raised, pointed at one side for the
    // vertical shapes (the point is as deep as half the height); its face is
    // dithered with the highlight colour while pressed or disabled.
    static void TrackbarThumb(HDC hdc, const RECT& rc, ThumbShape shape, const PaintState& state);
    // A tick mark: rc filled with the button text colour.
    static void TrackbarTick(HDC hdc, const RECT& rc);

    // The drop-down button of a combobox filling rc: a raised button with a
    // black down arrow centred (flat with a shadow frame and the arrow one
    // pixel lower right while pressed; embossed grey arrow when disabled).
    static void DropButton(HDC hdc, const RECT& rc, const PaintState& state);
};

} // namespace platform::controls
