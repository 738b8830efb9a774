// The four perceptual tabs as colour models: their channels' fixed ranges
// and the mapping between a model's normalised triple and its values in its
// own units (Perceptual.h).
#pragma once

#include "models/ColorModels.h"
#include "models/Perceptual.h"

// Each channel of a perceptual model spans low .. low + span on the 0..1 axis
// of the plane and strip; the ranges hold the whole sRGB gamut.
struct ChannelRange {
    double low;
    double span;
};

// The three ranges of a perceptual model (null for any other model).
const ChannelRange* PerceptualRanges(ColorModel m);
// The PerceptualModel of a tab, for m in kModelLab..kModelOklch.
PerceptualModel PerceptualModelOf(ColorModel m);
// Values in the model's units from a normalised triple and back (the latter
// unclamped: a value outside its range gives a coordinate outside 0..1).
PerceptualValues PerceptualFromTriple(ColorModel m, const ChannelTriple& t);
ChannelTriple TripleFromPerceptual(ColorModel m, const PerceptualValues& v);
