// Model coordinates to a 32-bit pixel. Every device model computes R, G, B on
// the scale 0..1 (kept unclamped for the gamut check) and ends in Finish,
// which truncates toward zero and clamps. The perceptual models go through
// linear sRGB and round to the nearest byte.
// The constants are the stored doubles the models are defined with, and the
// operations run in the written order (the build forbids contraction).
#include <cmath>
#include <cstdint>

#include "models/ColorModels.h"
#include "models/Perceptual.h"
#include "models/PerceptualMath.h"
#include "models/PerceptualModels.h"

namespace {

constexpr double kOneSixtieth = 0.016666666666666666;
constexpr double kSqrt3 = 1.7320508075688772;
constexpr double kHalfSqrt3 = 0.8660254037844386;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kFiveSixthsPi = 2.617993877991495;
constexpr double kInvSqrt3 = 0.5773502691896257;
constexpr double kSqrtTwoThirds = 0.8164965809277259;
constexpr double kInvSqrt2 = 0.7071067811865476;

// One component on the scale 0..1 to a byte: x * 255 truncated toward zero,
// then clamped to 0..255. Values the 32-bit conversion cannot represent
// (and NaN) are settled before converting, with the same result the clamp
// would give, so no input reaches an undefined conversion.
std::int32_t ToByte(double x) {
    const double scaled = x * 255.0;
    if (!(scaled > -1.0)) {
        return 0; // negative beyond truncation to zero, or NaN
    }
    if (scaled >= 256.0) {
        return 255;
    }
    std::int32_t n = static_cast<std::int32_t>(scaled);
    if (n > 255) {
        n = 255;
    }
    if (n < 0) {
        n = 0;
    }
    return n;
}

DibPixel Finish(double r, double g, double b) {
    const auto red = static_cast<DibPixel>(ToByte(r));
    const auto green = static_cast<DibPixel>(ToByte(g));
    const auto blue = static_cast<DibPixel>(ToByte(b));
    return (red << 16) | (green << 8) | blue;
}

DibPixel Finish(const UnclampedRgb& c) {
    return Finish(c.r, c.g, c.b);
}

UnclampedRgb CmyToRgb(double c0, double c1, double c2) {
    return {1.0 - c0, 1.0 - c1, 1.0 - c2};
}

UnclampedRgb YuvToRgb(double c0, double c1, double c2) {
    const double y = c0;
    const double u = c1 * 0.872 - 0.436;
    const double v = c2 * 1.23 - 0.615;
    return {y + 1.14 * v, y - 0.396 * u - 0.581 * v, y + 2.029 * u};
}

UnclampedRgb YcbcrToRgb(double c0, double c1, double c2) {
    const double y = c0;
    const double cb = c1 - 0.5;
    const double cr = c2 - 0.5;
    return {y + 1.4022 * cr, y - 0.3456 * cb - 0.7145 * cr, y + 1.771 * cb};
}

UnclampedRgb YiqToRgb(double c0, double c1, double c2) {
    const double y = c0;
    const double i = c1 * 1.192 - 0.596;
    const double q = c2 * 1.046 - 0.523;
    return {y + 0.956 * i + 0.621 * q, y - 0.272 * i - 0.647 * q, y - 1.105 * i + 1.702 * q};
}

// Spherical coordinates in the RGB cube: theta turns from the red axis
// towards blue, phi rises from the red-blue plane towards green.
UnclampedRgb RtpToRgb(double c0, double c1, double c2) {
    const double rho = c0 * kSqrt3;
    const double theta = c1 * kHalfPi;
    const double phi = c2 * kHalfPi;
    return {rho * std::cos(theta) * std::cos(phi), rho * std::sin(phi),
            rho * std::sin(theta) * std::cos(phi)};
}

// Cylindrical coordinates about the grey diagonal; theta 0 points at red,
// 1/3 at green, 2/3 at blue.
// HRT's hue as the sine and cosine HrtFromHue takes.
struct HrtHue {
    double sine, cosine;
};

HrtHue HrtHueOf(double c2) {
    const double theta = c2 * kTwoPi;
    double a = theta + kFiveSixthsPi;
    if (a > kTwoPi) {
        a = a - kTwoPi;
    }
    return {std::sin(a), std::cos(a)};
}

UnclampedRgb HrtFromHue(double c0, double c1, const HrtHue& hue) {
    const double h = c0 * kSqrt3;
    const double r = c1 * kHalfSqrt3;
    const double s = r * hue.sine;
    const double c = r * hue.cosine;
    const double e = s * kInvSqrt3 + h * kSqrtTwoThirds;
    return {(e - c) * kInvSqrt2, h * kInvSqrt3 - s * kSqrtTwoThirds, (e + c) * kInvSqrt2};
}

UnclampedRgb HrtToRgb(double c0, double c1, double c2) {
    return HrtFromHue(c0, c1, HrtHueOf(c2));
}

UnclampedRgb HexconeRgb(double c0, double c1, double c2) {
    double h = c0 * 360.0;
    const double s = c1;
    const double v = c2;
    if (s == 0.0) {
        return {v, v, v};
    }
    if (h >= 360.0) {
        h = h - 360.0;
    }
    h = h * kOneSixtieth;
    const double whole = std::floor(h);
    const double f = h - whole;
    // In-range hues give sectors 0..5. Anything else (a caller's hue
    // outside 0..1, or NaN) is taken round the circle instead of reaching
    // an undefined conversion or an unset colour.
    int i = 0;
    if (whole >= 0.0 && whole < 6.0) {
        i = static_cast<int>(whole);
    } else if (std::isfinite(whole)) {
        const double wrapped = whole - 6.0 * std::floor(whole / 6.0);
        i = (wrapped >= 0.0 && wrapped < 6.0) ? static_cast<int>(wrapped) : 0;
    }
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    switch (i) {
    case 0:
        return {v, t, p};
    case 1:
        return {q, v, p};
    case 2:
        return {p, v, t};
    case 3:
        return {p, q, v};
    case 4:
        return {t, p, v};
    default:
        return {v, p, q};
    }
}

} // namespace

DibPixel HexconeToRgb(double c0, double c1, double c2) {
    return Finish(HexconeRgb(c0, c1, c2));
}

double HlsComponent(double m1, double m2, double x) {
    if (x > 360.0) {
        x = x - 360.0;
    } else if (x < 0.0) {
        x = x + 360.0;
    }
    if (x < 60.0) {
        return m1 + (m2 - m1) * x * kOneSixtieth;
    }
    if (x < 180.0) {
        return m2;
    }
    if (x < 240.0) {
        return m1 + (m2 - m1) * (240.0 - x) * kOneSixtieth;
    }
    return m1;
}

namespace {

UnclampedRgb HlsRgb(double c0, double c1, double c2) {
    const double h = c0 * 360.0;
    const double l = c1;
    const double s = c2;
    const double m2 = (l <= 0.5) ? (1.0 + s) * l : (s - l * s) + l;
    const double m1 = 2.0 * l - m2;
    if (s == 0.0) {
        return {l, l, l};
    }
    return {HlsComponent(m1, m2, h + 120.0), HlsComponent(m1, m2, h),
            HlsComponent(m1, m2, h - 120.0)};
}

// The unclamped RGB of a device model; false for any other model.
bool DeviceRgb(const ChannelTriple& t, ColorModel m, UnclampedRgb* out) {
    const double c0 = t[0];
    const double c1 = t[1];
    const double c2 = t[2];
    switch (m) {
    case kModelRgb:
        *out = {c0, c1, c2};
        return true;
    case kModelCmy:
    case kModelCmyk:
        *out = CmyToRgb(c0, c1, c2);
        return true;
    case kModelHsi:
        *out = HexconeRgb(c0, c1, c2);
        return true;
    case kModelHls:
        *out = HlsRgb(c0, c1, c2);
        return true;
    case kModelYuv:
        *out = YuvToRgb(c0, c1, c2);
        return true;
    case kModelYcbcr:
        *out = YcbcrToRgb(c0, c1, c2);
        return true;
    case kModelYiq:
        *out = YiqToRgb(c0, c1, c2);
        return true;
    case kModelRtp:
        *out = RtpToRgb(c0, c1, c2);
        return true;
    case kModelHrt:
        *out = HrtToRgb(c0, c1, c2);
        return true;
    default:
        return false;
    }
}

} // namespace

DibPixel HlsToRgb(double c0, double c1, double c2) {
    return Finish(HlsRgb(c0, c1, c2));
}

void ModelToRgb(const ChannelTriple& t, DibPixel* out, ColorModel m) {
    if (out == nullptr) {
        return;
    }
    if (IsPerceptualModel(m)) {
        const PerceptualValues v = PerceptualFromTriple(m, t);
        *out = SwapRedBlue(PerceptualToColor(PerceptualModelOf(m), v));
        return;
    }
    UnclampedRgb c;
    if (DeviceRgb(t, m, &c)) {
        *out = Finish(c);
    }
    // unknown model: the pixel stays as it was
}

UnclampedRgb ModelToUnclampedRgb(const ChannelTriple& t, ColorModel m) {
    if (IsPerceptualModel(m)) {
        const LinearRgb c =
            PerceptualToLinear(PerceptualModelOf(m), PerceptualFromTriple(m, t));
        return {c.r, c.g, c.b};
    }
    UnclampedRgb c;
    DeviceRgb(t, m, &c);
    return c;
}

bool ModelInGamut(const ChannelTriple& t, ColorModel m) {
    if (m < 0 || m >= kModelCount) {
        return false;
    }
    const UnclampedRgb c = ModelToUnclampedRgb(t, m);
    return InSrgbGamut({c.r, c.g, c.b});
}

namespace {

// The flags of a row whose unclamped RGB Convert gives from the three channels.
template <typename Convert>
void RowFlags(ChannelTriple t, int channel, const double* values, int n, std::uint8_t* outside,
              Convert convert) {
    for (int i = 0; i < n; ++i) {
        t[channel] = values[i];
        const UnclampedRgb c = convert(t[0], t[1], t[2]);
        outside[i] = perceptual_math::InGamut(c.r, c.g, c.b) ? 0 : 1;
    }
}

} // namespace

void ModelRowOutsideGamut(const ChannelTriple& t, ColorModel m, int channel, const double* values,
                          int n, std::uint8_t* outside) {
    if (channel < 0 || channel > 2) {
        channel = 0;
    }
    switch (m) {
    case kModelRgb:
        RowFlags(t, channel, values, n, outside,
                 [](double c0, double c1, double c2) { return UnclampedRgb{c0, c1, c2}; });
        return;
    case kModelCmy:
    case kModelCmyk:
        RowFlags(t, channel, values, n, outside, CmyToRgb);
        return;
    case kModelHsi:
        RowFlags(t, channel, values, n, outside, HexconeRgb);
        return;
    case kModelHls:
        RowFlags(t, channel, values, n, outside, HlsRgb);
        return;
    case kModelYuv:
        RowFlags(t, channel, values, n, outside, YuvToRgb);
        return;
    case kModelYcbcr:
        RowFlags(t, channel, values, n, outside, YcbcrToRgb);
        return;
    case kModelYiq:
        RowFlags(t, channel, values, n, outside, YiqToRgb);
        return;
    case kModelRtp:
        RowFlags(t, channel, values, n, outside, RtpToRgb);
        return;
    case kModelHrt:
        if (channel != 2) {
            // The hue is held along the row: its sine and cosine once.
            const HrtHue hue = HrtHueOf(t[2]);
            RowFlags(t, channel, values, n, outside,
                     [&hue](double c0, double c1, double) { return HrtFromHue(c0, c1, hue); });
        } else {
            RowFlags(t, channel, values, n, outside, HrtToRgb);
        }
        return;
    default:
        break;
    }
    ChannelTriple u = t;
    for (int i = 0; i < n; ++i) {
        u[channel] = values[i];
        outside[i] = ModelInGamut(u, m) ? 0 : 1;
    }
}
