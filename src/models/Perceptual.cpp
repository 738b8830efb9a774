// CIELAB, CIE LCh, OKLab and OKLCH from and to sRGB.
//
// The matrices, white points, epsilon and kappa are CSS Color 4's, taken at
// full double precision from the sample code of its colour conversion
// section (conversions.js): the rational sRGB <-> XYZ matrices, the Bradford
// D65 <-> D50 adaptation, the chromaticity-derived D50 white, and the OKLab
// matrices between XYZ D65 and the LMS cone space as recalculated there for a
// consistent D65 white.
#include "models/Perceptual.h"

#include "models/PerceptualMath.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace perceptual_math;

namespace {

// The search stops before the last entry, so the count runs from 0 to 255 and fits a byte.
// upper_bound also counts a midpoint equal to v, which matches the >= test in LinearToByteWith;
// the two must agree on ties.
std::uint8_t CountMidpointsAtOrBelow(const std::array<double, 256>& mid, double v) {
    return static_cast<std::uint8_t>(std::upper_bound(mid.begin(), mid.end() - 1, v) - mid.begin());
}

// Takes a ratio to the white. Both branches meet at kEpsilon, where each gives 6/29: the cube root
// of 216/24389, and (8 + 16) / 116. LabFInverse undoes it.
double LabF(double t) {
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

} // namespace

const ByteTables& perceptual_math::Tables() {
    // A function-local static is initialised once even when several threads arrive together; later
    // calls only return the reference.
    static const ByteTables tables = [] {
        ByteTables t{};
        for (int i = 0; i < 256; ++i) {
            t.linear[i] = SrgbToLinear(i / 255.0);
        }
        // Halfway is taken on the sRGB scale and then converted, because averaging two linear
        // values would give a different point. There are 255 gaps between 256 bytes.
        for (int i = 0; i < 255; ++i) {
            t.midpoint[i] = SrgbToLinear((i + 0.5) / 255.0);
        }
        t.midpoint[255] = 2.0;
        // Needs the midpoints finished first. For k = 1 the value is 1/4096, about 0.000244, which
        // lies above midpoint 0 (about 0.00015) and below midpoint 1 (about 0.00046), so the entry
        // is 1.
        for (int k = 0; k <= kBuckets; ++k) {
            t.firstByte[k] = CountMidpointsAtOrBelow(t.midpoint, double(k) / kBuckets);
        }
        return t;
    }();
    return tables;
}

double SrgbToLinear(double v) {
    // The curve is applied to the magnitude and the sign put back after, since pow of a negative
    // base with a fractional exponent gives NaN.
    const double a = std::fabs(v);
    const double r = a <= 0.04045 ? a / 12.92 : std::pow((a + 0.055) / 1.055, 2.4);
    return std::copysign(r, v);
}

double LinearToSrgb(double v) {
    const double a = std::fabs(v);
    const double r = a <= 0.0031308 ? 12.92 * a : 1.055 * std::pow(a, 1.0 / 2.4) - 0.055;
    return std::copysign(r, v);
}

double ByteToLinear(std::uint8_t v) {
    return Tables().linear[v];
}

// A loop over many pixels can fetch Tables() once and call LinearToByteWith itself, with the same
// result.
std::uint8_t LinearToByte(double v) {
    return LinearToByteWith(Tables(), v);
}

LinearRgb LinearFromColor(PackedColor c) {
    // Bits 24 and up are ignored here, and ColorFromLinear leaves them zero.
    const auto& t = Tables().linear;
    return {t[c & 0xFF], t[(c >> 8) & 0xFF], t[(c >> 16) & 0xFF]};
}

PackedColor ColorFromLinear(const LinearRgb& c) {
    return ColorFromLinearWith(Tables(), c.r, c.g, c.b);
}

bool InSrgbGamut(const LinearRgb& c) {
    return InGamut(c.r, c.g, c.b);
}

Xyz LinearToXyzD65(const LinearRgb& c) {
    const V3 r = Apply(kLinearToXyz, c.r, c.g, c.b);
    return {r.v[0], r.v[1], r.v[2]};
}

LinearRgb XyzD65ToLinear(const Xyz& c) {
    // The qualified name selects the overload taking three doubles, so this is not a call to
    // itself.
    return perceptual_math::XyzD65ToLinear(c.x, c.y, c.z);
}

Xyz XyzD65ToD50(const Xyz& c) {
    const V3 r = Apply(kD65ToD50, c.x, c.y, c.z);
    return {r.v[0], r.v[1], r.v[2]};
}

Xyz XyzD50ToD65(const Xyz& c) {
    const V3 r = Apply(kD50ToD65, c.x, c.y, c.z);
    return {r.v[0], r.v[1], r.v[2]};
}

// The input must already be relative to D50: the white itself then gives 1 for all three terms,
// hence L = 100 and a = b = 0.
Lab XyzD50ToLab(const Xyz& c) {
    const double fx = LabF(c.x / kD50White[0]);
    const double fy = LabF(c.y / kD50White[1]);
    const double fz = LabF(c.z / kD50White[2]);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

Xyz LabToXyzD50(const Lab& c) {
    return LabXyzD50(c);
}

Lab LinearToOklab(const LinearRgb& c) {
    const Xyz xyz = LinearToXyzD65(c);
    const V3 lms = Apply(kXyzToLms, xyz.x, xyz.y, xyz.z);
    // cbrt keeps the sign of a negative cone response, which colours outside the gamut can give,
    // and cubing in OklabLmsToLinear restores it.
    const V3 lab =
        Apply(kLmsToOklab, std::cbrt(lms.v[0]), std::cbrt(lms.v[1]), std::cbrt(lms.v[2]));
    return {lab.v[0], lab.v[1], lab.v[2]};
}

LinearRgb OklabToLinear(const Lab& c) {
    return OklabLinear(c);
}

Lch LabToLch(const Lab& c, double neutralChroma) {
    const double chroma = std::sqrt(c.a * c.a + c.b * c.b);
    double hue = 0.0;
    if (chroma > neutralChroma) {
        hue = std::atan2(c.b, c.a) * (180.0 / kPi);
        // atan2 covers -180 to 180 degrees, so -90 becomes 270.
        if (hue < 0.0) {
            hue += 360.0;
        }
        if (hue >= 360.0) { // a tiny negative angle rounds up to the full turn
            hue = 0.0;
        }
    }
    // A neutral colour loses only its hue; its small chroma is passed on unchanged.
    return {c.l, chroma, hue};
}

Lab LchToLab(const Lch& c) {
    const double chroma = c.c > 0.0 ? c.c : 0.0;
    const double radians = c.h * (kPi / 180.0);
    return {c.l, chroma * std::cos(radians), chroma * std::sin(radians)};
}

Lab LinearToLab(const LinearRgb& c) {
    return XyzD50ToLab(XyzD65ToD50(LinearToXyzD65(c)));
}

LinearRgb LabToLinear(const Lab& c) {
    return LabLinear(c);
}

PerceptualValues PerceptualFromLinear(PerceptualModel m, const LinearRgb& c) {
    switch (m) {
    case PerceptualModel::kLab: {
        const Lab lab = LinearToLab(c);
        return {{lab.l, lab.a, lab.b}};
    }
    case PerceptualModel::kLch: {
        const Lch lch = LabToLch(LinearToLab(c), kLchNeutralChroma);
        return {{lch.l, lch.c, lch.h}};
    }
    case PerceptualModel::kOklab: {
        const Lab lab = LinearToOklab(c);
        return {{lab.l, lab.a, lab.b}};
    }
    case PerceptualModel::kOklch: {
        // OKLCH chroma runs on a much smaller scale, so the LCh threshold of 0.0015 would wipe the
        // hue of faint byte colours with chroma near 0.0001.
        const Lch lch = LabToLch(LinearToOklab(c), kOklchNeutralChroma);
        return {{lch.l, lch.c, lch.h}};
    }
    }
    return {};
}

PerceptualValues PerceptualFromColor(PerceptualModel m, PackedColor c) {
    return PerceptualFromLinear(m, LinearFromColor(c));
}

// The result is left unclamped, which PerceptualInGamut relies on to detect colours outside sRGB.
LinearRgb PerceptualToLinear(PerceptualModel m, const PerceptualValues& v) {
    switch (m) {
    case PerceptualModel::kLab:
        return LabToLinear({v.v[0], v.v[1], v.v[2]});
    case PerceptualModel::kLch:
        return LabToLinear(LchToLab({v.v[0], v.v[1], v.v[2]}));
    case PerceptualModel::kOklab:
        return OklabToLinear({v.v[0], v.v[1], v.v[2]});
    case PerceptualModel::kOklch:
        return OklabToLinear(LchToLab({v.v[0], v.v[1], v.v[2]}));
    }
    return {};
}

PackedColor PerceptualToColor(PerceptualModel m, const PerceptualValues& v) {
    // Channels are clamped one by one, so linear (1.2, 0.5, -0.1) becomes (1, 0.5, 0), which can
    // shift the hue.
    return ColorFromLinear(PerceptualToLinear(m, v));
}

bool PerceptualInGamut(PerceptualModel m, const PerceptualValues& v) {
    return InSrgbGamut(PerceptualToLinear(m, v));
}
