// The perceptual tabs: channel ranges and the normalised triple.
#include "models/PerceptualModels.h"

namespace {

// Lab: L 0..100, a and b -128..127. LCh: L 0..100, C 0..150, h 0..360.
// OKLab: L 0..1, a and b -0.4..0.4. OKLCH: L 0..1, C 0..0.4, h 0..360.
constexpr ChannelRange kRanges[4][3] = {
    {{0.0, 100.0}, {-128.0, 255.0}, {-128.0, 255.0}},
    {{0.0, 100.0}, {0.0, 150.0}, {0.0, 360.0}},
    {{0.0, 1.0}, {-0.4, 0.8}, {-0.4, 0.8}},
    {{0.0, 1.0}, {0.0, 0.4}, {0.0, 360.0}},
};

} // namespace

const ChannelRange* PerceptualRanges(ColorModel m) {
    return IsPerceptualModel(m) ? kRanges[m - kModelLab] : nullptr;
}

PerceptualModel PerceptualModelOf(ColorModel m) {
    return static_cast<PerceptualModel>(m - kModelLab);
}

PerceptualValues PerceptualFromTriple(ColorModel m, const ChannelTriple& t) {
    PerceptualValues v;
    if (const ChannelRange* r = PerceptualRanges(m)) {
        for (int i = 0; i < 3; ++i)
            v.v[i] = t[i] * r[i].span + r[i].low;
    }
    return v;
}

ChannelTriple TripleFromPerceptual(ColorModel m, const PerceptualValues& v) {
    ChannelTriple t;
    if (const ChannelRange* r = PerceptualRanges(m)) {
        for (int i = 0; i < 3; ++i)
            t[i] = (v.v[i] - r[i].low) / r[i].span;
    }
    return t;
}
