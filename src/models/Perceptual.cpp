// CIELAB, CIE LCh, OKLab and OKLCH from and to sRGB.
//
// The matrices, white points, epsilon and kappa are CSS Color 4's, taken at
// full double precision from the sample code of its colour conversion
// section (conversions.js): the rational sRGB <-> XYZ matrices, the Bradford
// D65 <-> D50 adaptation, the chromaticity-derived D50 white, and the OKLab
// matrices between XYZ D65 and the LMS cone space as recalculated there for a
// consistent D65 white.
#include "models/Perceptual.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using Matrix = double[3][3];

constexpr double kPi = 3.14159265358979323846;

// Linear sRGB -> XYZ D65 and back.
constexpr Matrix kLinearToXyz = {
    {506752.0 / 1228815.0, 87881.0 / 245763.0, 12673.0 / 70218.0},
    {87098.0 / 409605.0, 175762.0 / 245763.0, 12673.0 / 175545.0},
    {7918.0 / 409605.0, 87881.0 / 737289.0, 1001167.0 / 1053270.0},
};
constexpr Matrix kXyzToLinear = {
    {12831.0 / 3959.0, -329.0 / 214.0, -1974.0 / 3959.0},
    {-851781.0 / 878810.0, 1648619.0 / 878810.0, 36519.0 / 878810.0},
    {705.0 / 12673.0, -2585.0 / 12673.0, 705.0 / 667.0},
};

// Bradford chromatic adaptation between the D65 and D50 whites.
constexpr Matrix kD65ToD50 = {
    {1.0479297925449969, 0.022946870601609652, -0.05019226628920524},
    {0.02962780877005599, 0.9904344267538799, -0.017073799063418826},
    {-0.009243040646204504, 0.015055191490298152, 0.7518742814281371},
};
constexpr Matrix kD50ToD65 = {
    {0.955473421488075, -0.02309845494876471, 0.06325924320057072},
    {-0.0283697093338637, 1.0099953980813041, 0.021041441191917323},
    {0.012314014864481998, -0.020507649298898964, 1.330365926242124},
};

// The D50 white from its chromaticity (x 0.3457, y 0.3585).
constexpr double kD50White[3] = {0.3457 / 0.3585, 1.0, (1.0 - 0.3457 - 0.3585) / 0.3585};

// CIE 15: epsilon = (6/29)^3, kappa = (29/3)^3.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

// OKLab: XYZ D65 -> LMS, LMS' (cube roots) -> OKLab, and their inverses.
constexpr Matrix kXyzToLms = {
    {0.8190224379967030, 0.3619062600528904, -0.1288737815209879},
    {0.0329836539323885, 0.9292868615863434, 0.0361446663506424},
    {0.0481771893596242, 0.2642395317527308, 0.6335478284694309},
};
constexpr Matrix kLmsToOklab = {
    {0.2104542683093140, 0.7936177747023054, -0.0040720430116193},
    {1.9779985324311684, -2.4285922420485799, 0.4505937096174110},
    {0.0259040424655478, 0.7827717124575296, -0.8086757549230774},
};
constexpr Matrix kOklabToLms = {
    {1.0000000000000000, 0.3963377773761749, 0.2158037573099136},
    {1.0000000000000000, -0.1055613458156586, -0.0638541728258133},
    {1.0000000000000000, -0.0894841775298119, -1.2914855480194092},
};
constexpr Matrix kLmsToXyz = {
    {1.2268798758459243, -0.5578149944602171, 0.2813910456659647},
    {-0.0405757452148008, 1.1122868032803170, -0.0717110580655164},
    {-0.0763729366746601, -0.4214933324022432, 1.5869240198367816},
};

struct V3 {
    double v[3];
};

V3 Apply(const Matrix& m, double a, double b, double c) {
    V3 r;
    for (int i = 0; i < 3; ++i) {
        r.v[i] = m[i][0] * a + m[i][1] * b + m[i][2] * c;
    }
    return r;
}

// Linear values are split into this many equal buckets for LinearToByte.
constexpr int kBuckets = 4096;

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

std::uint8_t CountMidpointsAtOrBelow(const std::array<double, 256>& mid, double v) {
    return static_cast<std::uint8_t>(std::upper_bound(mid.begin(), mid.end() - 1, v) - mid.begin());
}

const ByteTables& Tables() {
    static const ByteTables tables = [] {
        ByteTables t{};
        for (int i = 0; i < 256; ++i) {
            t.linear[i] = SrgbToLinear(i / 255.0);
        }
        for (int i = 0; i < 255; ++i) {
            t.midpoint[i] = SrgbToLinear((i + 0.5) / 255.0);
        }
        t.midpoint[255] = 2.0;
        for (int k = 0; k <= kBuckets; ++k) {
            t.firstByte[k] = CountMidpointsAtOrBelow(t.midpoint, double(k) / kBuckets);
        }
        return t;
    }();
    return tables;
}

double LabF(double t) {
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

double LabFInverse(double f) {
    const double cube = f * f * f;
    return cube > kEpsilon ? cube : (116.0 * f - 16.0) / kKappa;
}

} // namespace

double SrgbToLinear(double v) {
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

std::uint8_t LinearToByte(double v) {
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
    const ByteTables& t = Tables();
    unsigned byte = t.firstByte[static_cast<int>(v * kBuckets)];
    byte += v >= t.midpoint[byte] ? 1u : 0u;
    while (v >= t.midpoint[byte]) {
        ++byte;
    }
    return static_cast<std::uint8_t>(byte);
}

LinearRgb LinearFromColor(PackedColor c) {
    const auto& t = Tables().linear;
    return {t[c & 0xFF], t[(c >> 8) & 0xFF], t[(c >> 16) & 0xFF]};
}

PackedColor ColorFromLinear(const LinearRgb& c) {
    return PackedColor(LinearToByte(c.r)) | (PackedColor(LinearToByte(c.g)) << 8) |
           (PackedColor(LinearToByte(c.b)) << 16);
}

bool InSrgbGamut(const LinearRgb& c) {
    constexpr double lo = -kGamutEpsilon;
    constexpr double hi = 1.0 + kGamutEpsilon;
    return c.r >= lo && c.r <= hi && c.g >= lo && c.g <= hi && c.b >= lo && c.b <= hi;
}

Xyz LinearToXyzD65(const LinearRgb& c) {
    const V3 r = Apply(kLinearToXyz, c.r, c.g, c.b);
    return {r.v[0], r.v[1], r.v[2]};
}

LinearRgb XyzD65ToLinear(const Xyz& c) {
    const V3 r = Apply(kXyzToLinear, c.x, c.y, c.z);
    return {r.v[0], r.v[1], r.v[2]};
}

Xyz XyzD65ToD50(const Xyz& c) {
    const V3 r = Apply(kD65ToD50, c.x, c.y, c.z);
    return {r.v[0], r.v[1], r.v[2]};
}

Xyz XyzD50ToD65(const Xyz& c) {
    const V3 r = Apply(kD50ToD65, c.x, c.y, c.z);
    return {r.v[0], r.v[1], r.v[2]};
}

Lab XyzD50ToLab(const Xyz& c) {
    const double fx = LabF(c.x / kD50White[0]);
    const double fy = LabF(c.y / kD50White[1]);
    const double fz = LabF(c.z / kD50White[2]);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

Xyz LabToXyzD50(const Lab& c) {
    const double fy = (c.l + 16.0) / 116.0;
    const double fx = c.a / 500.0 + fy;
    const double fz = fy - c.b / 200.0;
    const double y = c.l > kKappa * kEpsilon ? fy * fy * fy : c.l / kKappa;
    return {LabFInverse(fx) * kD50White[0], y * kD50White[1], LabFInverse(fz) * kD50White[2]};
}

Lab LinearToOklab(const LinearRgb& c) {
    const Xyz xyz = LinearToXyzD65(c);
    const V3 lms = Apply(kXyzToLms, xyz.x, xyz.y, xyz.z);
    const V3 lab =
        Apply(kLmsToOklab, std::cbrt(lms.v[0]), std::cbrt(lms.v[1]), std::cbrt(lms.v[2]));
    return {lab.v[0], lab.v[1], lab.v[2]};
}

LinearRgb OklabToLinear(const Lab& c) {
    const V3 lms = Apply(kOklabToLms, c.l, c.a, c.b);
    const double l = lms.v[0] * lms.v[0] * lms.v[0];
    const double m = lms.v[1] * lms.v[1] * lms.v[1];
    const double s = lms.v[2] * lms.v[2] * lms.v[2];
    const V3 xyz = Apply(kLmsToXyz, l, m, s);
    return XyzD65ToLinear({xyz.v[0], xyz.v[1], xyz.v[2]});
}

Lch LabToLch(const Lab& c, double neutralChroma) {
    const double chroma = std::sqrt(c.a * c.a + c.b * c.b);
    double hue = 0.0;
    if (chroma > neutralChroma) {
        hue = std::atan2(c.b, c.a) * (180.0 / kPi);
        if (hue < 0.0) {
            hue += 360.0;
        }
        if (hue >= 360.0) { // a tiny negative angle rounds up to the full turn
            hue = 0.0;
        }
    }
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
    return XyzD65ToLinear(XyzD50ToD65(LabToXyzD50(c)));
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
        const Lch lch = LabToLch(LinearToOklab(c), kOklchNeutralChroma);
        return {{lch.l, lch.c, lch.h}};
    }
    }
    return {};
}

PerceptualValues PerceptualFromColor(PerceptualModel m, PackedColor c) {
    return PerceptualFromLinear(m, LinearFromColor(c));
}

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
    return ColorFromLinear(PerceptualToLinear(m, v));
}

bool PerceptualInGamut(PerceptualModel m, const PerceptualValues& v) {
    return InSrgbGamut(PerceptualToLinear(m, v));
}
