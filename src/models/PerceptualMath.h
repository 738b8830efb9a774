// The arithmetic of the perceptual conversions, inline so that an image
// converted pixel by pixel can hoist work out of its loops and still give
// every pixel exactly what the one-colour functions of Perceptual.h give:
// both use these definitions, term for term in the same order.
// Internal to the models and the render jobs.
#pragma once

#include "models/Perceptual.h"

#include <array>
#include <cstdint>

namespace perceptual_math {

using Matrix = double[3][3];

inline constexpr double kPi = 3.14159265358979323846;

// Linear sRGB -> XYZ D65 and back.
inline constexpr Matrix kLinearToXyz = {
    {506752.0 / 1228815.0, 87881.0 / 245763.0, 12673.0 / 70218.0},
    {87098.0 / 409605.0, 175762.0 / 245763.0, 12673.0 / 175545.0},
    {7918.0 / 409605.0, 87881.0 / 737289.0, 1001167.0 / 1053270.0},
};
inline constexpr Matrix kXyzToLinear = {
    {12831.0 / 3959.0, -329.0 / 214.0, -1974.0 / 3959.0},
    {-851781.0 / 878810.0, 1648619.0 / 878810.0, 36519.0 / 878810.0},
    {705.0 / 12673.0, -2585.0 / 12673.0, 705.0 / 667.0},
};

// Bradford chromatic adaptation between the D65 and D50 whites.
inline constexpr Matrix kD65ToD50 = {
    {1.0479297925449969, 0.022946870601609652, -0.05019226628920524},
    {0.02962780877005599, 0.9904344267538799, -0.017073799063418826},
    {-0.009243040646204504, 0.015055191490298152, 0.7518742814281371},
};
inline constexpr Matrix kD50ToD65 = {
    {0.955473421488075, -0.02309845494876471, 0.06325924320057072},
    {-0.0283697093338637, 1.0099953980813041, 0.021041441191917323},
    {0.012314014864481998, -0.020507649298898964, 1.330365926242124},
};

// The D50 white from its chromaticity (x 0.3457, y 0.3585).
inline constexpr double kD50White[3] = {0.3457 / 0.3585, 1.0, (1.0 - 0.3457 - 0.3585) / 0.3585};

// CIE 15: epsilon = (6/29)^3, kappa = (29/3)^3.
inline constexpr double kEpsilon = 216.0 / 24389.0;
inline constexpr double kKappa = 24389.0 / 27.0;

// OKLab: XYZ D65 -> LMS, LMS' (cube roots) -> OKLab, and their inverses.
inline constexpr Matrix kXyzToLms = {
    {0.8190224379967030, 0.3619062600528904, -0.1288737815209879},
    {0.0329836539323885, 0.9292868615863434, 0.0361446663506424},
    {0.0481771893596242, 0.2642395317527308, 0.6335478284694309},
};
inline constexpr Matrix kLmsToOklab = {
    {0.2104542683093140, 0.7936177747023054, -0.0040720430116193},
    {1.9779985324311684, -2.4285922420485799, 0.4505937096174110},
    {0.0259040424655478, 0.7827717124575296, -0.8086757549230774},
};
inline constexpr Matrix kOklabToLms = {
    {1.0000000000000000, 0.3963377773761749, 0.2158037573099136},
    {1.0000000000000000, -0.1055613458156586, -0.0638541728258133},
    {1.0000000000000000, -0.0894841775298119, -1.2914855480194092},
};
inline constexpr Matrix kLmsToXyz = {
    {1.2268798758459243, -0.5578149944602171, 0.2813910456659647},
    {-0.0405757452148008, 1.1122868032803170, -0.0717110580655164},
    {-0.0763729366746601, -0.4214933324022432, 1.5869240198367816},
};

struct V3 {
    double v[3];
};

inline V3 Apply(const Matrix& m, double a, double b, double c) {
    V3 r;
    for (int i = 0; i < 3; ++i) {
        r.v[i] = m[i][0] * a + m[i][1] * b + m[i][2] * c;
    }
    return r;
}

// Linear values are split into this many equal buckets for LinearToByte.
inline constexpr int kBuckets = 4096;

struct ByteTables {
    // The linear value of every byte.
    std::array<double, 256> linear;
    // midpoint[k]: the linear value halfway (in sRGB) between bytes k and k+1;
    // midpoint[255] is above every value, so that a step from 255 stops.
    std::array<double, 256> midpoint;
    // firstByte[k]: the byte of the linear value k / kBuckets. A bucket is
    // narrower than any byte's interval, so its values lie at most one
    // midpoint above it.
    std::array<std::uint8_t, kBuckets + 1> firstByte;
};

// The tables of LinearToByte, built on first use.
const ByteTables& Tables();

// LinearToByte with the tables at hand.
inline std::uint8_t LinearToByteWith(const ByteTables& t, double v) {
    if (!(v > 0.0)) {
        return 0; // negative, zero or NaN
    }
    if (v >= 1.0) {
        return 255;
    }
    // The byte is the number of midpoints at or below v (a value exactly at
    // a midpoint rounds up): start from the bucket's first byte and step over
    // the midpoint inside the bucket, if any. The gap between neighbouring
    // midpoints is never narrower than a bucket (the narrowest, next to
    // black, is 1 / (255 * 12.92)), so a bucket holds at most one: one step
    // without a branch, then a loop that never runs.
    unsigned byte = t.firstByte[static_cast<int>(v * kBuckets)];
    byte += v >= t.midpoint[byte] ? 1u : 0u;
    while (v >= t.midpoint[byte]) {
        ++byte;
    }
    return static_cast<std::uint8_t>(byte);
}

inline PackedColor ColorFromLinearWith(const ByteTables& t, double r, double g, double b) {
    return PackedColor(LinearToByteWith(t, r)) | (PackedColor(LinearToByteWith(t, g)) << 8) |
           (PackedColor(LinearToByteWith(t, b)) << 16);
}

inline bool InGamut(double r, double g, double b) {
    constexpr double lo = -kGamutEpsilon;
    constexpr double hi = 1.0 + kGamutEpsilon;
    return r >= lo && r <= hi && g >= lo && g <= hi && b >= lo && b <= hi;
}

inline double LabFInverse(double f) {
    const double cube = f * f * f;
    return cube > kEpsilon ? cube : (116.0 * f - 16.0) / kKappa;
}

// CIELAB's f of the lightness, and Y (relative to the white's Y of 1).
inline double LabFy(double l) {
    return (l + 16.0) / 116.0;
}
inline double LabY(double l, double fy) {
    return l > kKappa * kEpsilon ? fy * fy * fy : l / kKappa;
}

inline Xyz LabXyzD50(const Lab& c) {
    const double fy = LabFy(c.l);
    const double fx = c.a / 500.0 + fy;
    const double fz = fy - c.b / 200.0;
    const double y = LabY(c.l, fy);
    return {LabFInverse(fx) * kD50White[0], y * kD50White[1], LabFInverse(fz) * kD50White[2]};
}

inline LinearRgb XyzD65ToLinear(double x, double y, double z) {
    const V3 r = Apply(kXyzToLinear, x, y, z);
    return {r.v[0], r.v[1], r.v[2]};
}

inline LinearRgb XyzD50ToLinear(double x, double y, double z) {
    const V3 d65 = Apply(kD50ToD65, x, y, z);
    return XyzD65ToLinear(d65.v[0], d65.v[1], d65.v[2]);
}

inline LinearRgb LabLinear(const Lab& c) {
    const Xyz d50 = LabXyzD50(c);
    return XyzD50ToLinear(d50.x, d50.y, d50.z);
}

// OKLab from its non-linear LMS (the product of kOklabToLms with L, a, b).
inline LinearRgb OklabLmsToLinear(double l, double m, double s) {
    const V3 xyz = Apply(kLmsToXyz, l * l * l, m * m * m, s * s * s);
    return XyzD65ToLinear(xyz.v[0], xyz.v[1], xyz.v[2]);
}

inline LinearRgb OklabLinear(const Lab& c) {
    const V3 lms = Apply(kOklabToLms, c.l, c.a, c.b);
    return OklabLmsToLinear(lms.v[0], lms.v[1], lms.v[2]);
}

} // namespace perceptual_math
