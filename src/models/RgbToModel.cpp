// A colour to a model's normalised coordinates: the inverse of ModelToRgb.
// The perceptual models take their values from Perceptual.h.
// Bytes are normalised by multiplying with the stored 1/255, each model
// rescales with the inverses of its forward constants, and every value
// written is clamped to 0..1.
#include <cmath>
#include <cstdint>

#include "models/ColorModels.h"
#include "models/PerceptualModels.h"

namespace {

constexpr double kByteToUnit = 0.00392156862745098;
constexpr double kOneThreeSixtieth = 0.002777777777777778;
constexpr double kInvSqrt3 = 0.5773502691896257;
constexpr double kInvSqrt3Rescale = 0.5773502691896258;
constexpr double kSqrtTwoThirds = 0.8164965809277259;
constexpr double kInvSqrt2 = 0.7071067811865476;
constexpr double kTwoOverPi = 0.6366197723675814;
constexpr double kFiveSixthsPi = 2.617993877991495;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kInvTwoPi = 0.15915494309189535;
constexpr double kTwoOverSqrt3 = 1.1547005383792517;

// Clamps to 0..1. NaN and negative zero become +0.0 as well.
double Unit(double x) {
    if (!(x > 0.0)) {
        return 0.0;
    }
    if (x > 1.0) {
        return 1.0;
    }
    return x;
}

// Hue on the scale of sextants (before the 60-degree factor) from the
// largest component, as HSI and HLS share it.
double HueSextant(double r, double g, double b, double max, double d) {
    if (r == max) {
        return (g - b) / d;
    }
    if (g == max) {
        return 2.0 + (b - r) / d;
    }
    return 4.0 + (r - g) / d;
}

// Hue of a colour whose largest and smallest components differ by d > 0,
// normalised to a turn.
double HueTurn(double r, double g, double b, double max, double d) {
    double h = HueSextant(r, g, b, max, d) * 60.0;
    if (h < 0.0) {
        h = h + 360.0;
    }
    return h * kOneThreeSixtieth;
}

// Writes the model's values into v and returns how many it wrote: 4 for CMYK
// with black, 0 for an unknown model, 3 otherwise.
int Convert(PackedColor color, ColorModel m, bool withBlack, double v[4]) {
    if (IsPerceptualModel(m)) {
        // The model's values over its fixed ranges, which hold every colour.
        const ChannelTriple t =
            TripleFromPerceptual(m, PerceptualFromColor(PerceptualModelOf(m), color & 0xFFFFFFu));
        for (int i = 0; i < 3; ++i) {
            v[i] = t[i];
        }
        return 3;
    }
    const std::int32_t ri = static_cast<std::int32_t>(color & 0xFFu);
    const std::int32_t gi = static_cast<std::int32_t>((color >> 8) & 0xFFu);
    const std::int32_t bi = static_cast<std::int32_t>((color >> 16) & 0xFFu);
    const double r = ri * kByteToUnit;
    const double g = gi * kByteToUnit;
    const double b = bi * kByteToUnit;

    double max = r;
    if (g > max) {
        max = g;
    }
    if (b > max) {
        max = b;
    }
    double min = r;
    if (g < min) {
        min = g;
    }
    if (b < min) {
        min = b;
    }

    switch (m) {
    case kModelRgb:
        v[0] = r;
        v[1] = g;
        v[2] = b;
        return 3;
    case kModelCmy:
    case kModelCmyk: {
        if (m == kModelCmy || !withBlack) {
            v[0] = 1.0 - r;
            v[1] = 1.0 - g;
            v[2] = 1.0 - b;
            return 3;
        }
        // Under-colour removal: black takes the grey all three inks share.
        if (ri == 0 && gi == 0 && bi == 0) {
            v[0] = 0.0;
            v[1] = 0.0;
            v[2] = 0.0;
            v[3] = 1.0;
            return 4;
        }
        const double c = 1.0 - r;
        const double mg = 1.0 - g;
        const double y = 1.0 - b;
        double k = c;
        if (mg < k) {
            k = mg;
        }
        if (y < k) {
            k = y;
        }
        if (k == 1.0) {
            v[0] = 0.0;
            v[1] = 0.0;
            v[2] = 0.0;
        } else {
            v[0] = (c - k) / (1.0 - k);
            v[1] = (mg - k) / (1.0 - k);
            v[2] = (y - k) / (1.0 - k);
        }
        v[3] = k;
        return 4;
    }
    case kModelHsi: {
        const double s = (max != 0.0) ? (max - min) / max : 0.0;
        v[0] = (s == 0.0) ? 0.0 : HueTurn(r, g, b, max, max - min);
        v[1] = s;
        v[2] = max;
        return 3;
    }
    case kModelHls: {
        const double l = (max + min) * 0.5;
        if (max == min) {
            v[0] = 0.0;
            v[1] = l;
            v[2] = 0.0;
            return 3;
        }
        const double d = max - min;
        const double s = (l <= 0.5) ? d / (max + min) : d / (2.0 - (max + min));
        v[0] = HueTurn(r, g, b, max, d);
        v[1] = l;
        v[2] = s;
        return 3;
    }
    case kModelYuv: {
        const double y = 0.299 * r + 0.587 * g + 0.114 * b;
        const double u = 0.436 * b - 0.147 * r - 0.289 * g;
        const double vv = 0.615 * r - 0.515 * g - 0.1 * b;
        v[0] = y;
        v[1] = u * 1.146788990825688 + 0.5;
        v[2] = vv * 0.8130081300813008 + 0.5;
        return 3;
    }
    case kModelYcbcr: {
        const double y = 0.2989 * r + 0.5866 * g + 0.1145 * b;
        const double cb = 0.5 * b - 0.1688 * r - 0.3312 * g;
        const double cr = 0.5 * r - 0.4184 * g - 0.0816 * b;
        v[0] = y;
        v[1] = cb + 0.5;
        v[2] = cr + 0.5;
        return 3;
    }
    case kModelYiq: {
        const double y = 0.299 * r + 0.587 * g + 0.114 * b;
        const double i = 0.596 * r - 0.274 * g - 0.322 * b;
        const double q = 0.212 * r - 0.523 * g + 0.311 * b;
        v[0] = y;
        v[1] = i * 0.8389261744966443 + 0.5;
        v[2] = q * 0.9560229445506692 + 0.5;
        return 3;
    }
    case kModelRtp: {
        const double rho = std::sqrt(r * r + g * g + b * b);
        const double theta = std::atan2(b, r);
        const double phi = std::atan2(g, std::sqrt(r * r + b * b));
        v[0] = rho * kInvSqrt3Rescale;
        v[1] = theta * kTwoOverPi;
        v[2] = phi * kTwoOverPi;
        return 3;
    }
    case kModelHrt: {
        const double y = (r + b) * kInvSqrt2;
        const double x = (b - r) * kInvSqrt2;
        const double height = g * kInvSqrt3 + y * kSqrtTwoThirds;
        const double y2 = y * kInvSqrt3 - g * kSqrtTwoThirds;
        const double radius = std::sqrt(y2 * y2 + x * x);
        // On a grey, x is exactly zero and so is y2 in exact arithmetic. The
        // radius keeps y2's rounding residue (the images sampled from a grey
        // depend on it), but the residue's sign would swing theta between
        // 5/6 and 7/12 from one grey level to the next: greys take black's
        // 7/12, the angle of an exact zero.
        const bool grey = ri == gi && gi == bi;
        double theta = std::atan2(grey ? 0.0 : y2, x) - kFiveSixthsPi;
        if (theta < 0.0) {
            theta = theta + kTwoPi;
        }
        double turn = theta * kInvTwoPi;
        // Colours in red's direction from the grey axis, (r, k, k) with
        // r > k and pure red among them, have the exact theta 0, where the
        // forward conversion puts red. The rounding residue of the arctangent
        // would put them just above 0 or, more often, at or just below a
        // full turn; they take the exact 0. A full turn is never written.
        if ((gi == bi && ri > gi) || turn >= 1.0) {
            turn = 0.0;
        }
        v[0] = height * kInvSqrt3Rescale;
        v[1] = radius * kTwoOverSqrt3;
        v[2] = turn;
        return 3;
    }
    default:
        return 0;
    }
}

} // namespace

void RgbToModel(PackedColor color, ChannelValues* out, ColorModel m, bool withBlack) {
    if (out == nullptr) {
        return;
    }
    double v[4];
    const int n = Convert(color, m, withBlack, v);
    for (int i = 0; i < n; ++i) {
        (*out)[i] = Unit(v[i]);
    }
}

void RgbToModel(PackedColor color, ChannelTriple* out, ColorModel m, bool withBlack) {
    if (out == nullptr) {
        return;
    }
    double v[4];
    const int n = Convert(color, m, withBlack, v);
    for (int i = 0; i < n && i < 3; ++i) {
        (*out)[i] = Unit(v[i]);
    }
}
