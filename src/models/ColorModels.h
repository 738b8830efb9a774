// The colour models: shared types, the model catalogue and the two
// conversions between a model's normalised channel coordinates and RGB. The
// first ten are transforms of device RGB; the last four are the perceptual
// models CIELAB, CIE LCh, OKLab and OKLCH on sRGB.
//
// Pure data and pure functions: no state, no allocation, callable from any
// thread at the same time.
#pragma once

#include <cstdint>

// The names live in the global namespace, like the rest of the program's
// Windows-style code.

// Model identifier 0..13, equal to the tab index.
using ColorModel = int;
enum : ColorModel {
    kModelRgb = 0,
    kModelCmy = 1,
    kModelCmyk = 2,
    kModelHsi = 3,
    kModelHls = 4,
    kModelYuv = 5,
    kModelYcbcr = 6,
    kModelYiq = 7,
    kModelRtp = 8,
    kModelHrt = 9,
    kModelLab = 10,
    kModelLch = 11,
    kModelOklab = 12,
    kModelOklch = 13,
};
inline constexpr int kModelCount = 14;
// Models 0..9 transform device RGB; kModelLab and after are perceptual.
inline constexpr int kDeviceModelCount = 10;

// Whether m is one of the four perceptual models (Lab, LCh, OKLab, OKLCH).
constexpr bool IsPerceptualModel(ColorModel m) {
    return m >= kModelLab && m < kModelCount;
}

// Normalised coordinates (each 0..1) of one colour, in the model's own
// channel order.
struct ChannelTriple {
    double v[3] = {0.0, 0.0, 0.0};
    double& operator[](int i) { return v[i]; }
    const double& operator[](int i) const { return v[i]; }
};

// A ChannelTriple followed by a fourth value that only CMYK fills (black).
struct ChannelValues {
    double v[4] = {0.0, 0.0, 0.0, 0.0};
    double& operator[](int i) { return v[i]; }
    const double& operator[](int i) const { return v[i]; }
};

// Red in bits 0..7, green 8..15, blue 16..23, bits 24..31 zero.
using PackedColor = std::uint32_t;
// Blue in bits 0..7, green 8..15, red 16..23, bits 24..31 zero.
using DibPixel = std::uint32_t;

// Exchanges bits 0..7 with bits 16..23: DibPixel <-> PackedColor.
constexpr std::uint32_t SwapRedBlue(std::uint32_t c) {
    return (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
}

// Which channel runs along the strip and along the plane's two axes; always
// three different channels.
struct ChannelAssignment {
    int strip = 0;
    int horizontal = 2;
    int vertical = 1;
};

struct ModelDescriptor {
    const char* channelLabel[4];       // radio captions 0..2, fourth read-out label
    const char* channelCaption[3];     // short names beside the strip and plane
    std::int32_t verticalChannel[3];   // by strip channel
    std::int32_t horizontalChannel[3]; // by strip channel
    double absoluteScale[4];           // negative: an angle of |scale| right angles
    double absoluteOffset[4];
    bool hasAngle;
};

extern const ModelDescriptor g_modelTable[kModelCount];
extern const char* const g_modelTabText[kModelCount];

// Builds the channel assignment for strip channel s of model m: strip s and
// the plane axes the catalogue gives for it. A model outside 0..13 or a
// channel outside 0..2 gives the default assignment (strip 0, horizontal 2,
// vertical 1).
ChannelAssignment AssignmentFor(ColorModel m, int s);

// Converts a model triple to a DibPixel. A model outside 0..13 (or a null
// out) leaves *out unchanged. For the ten device models each component is
// scaled by 255, truncated toward zero and clamped to 0..255; the perceptual
// models clamp each linear sRGB channel to 0..1 and round to the nearest
// byte, so that byte -> model -> byte gives every colour back.
void ModelToRgb(const ChannelTriple& t, DibPixel* out, ColorModel m);

// The RGB of a model triple before any clamping: for the ten device models
// their R, G, B on the scale 0..1, for the perceptual ones linear sRGB. A
// model outside 0..13 gives zeros.
struct UnclampedRgb {
    double r = 0.0, g = 0.0, b = 0.0;
};
UnclampedRgb ModelToUnclampedRgb(const ChannelTriple& t, ColorModel m);
// Whether a triple lies inside the RGB gamut: every channel of its
// unclamped RGB within 0..1, give or take round-off (1e-9). NaN never does,
// nor does anything of a model outside 0..13.
bool ModelInGamut(const ChannelTriple& t, ColorModel m);
// ModelInGamut of n triples that differ from t only in one channel, which
// takes values[i]: outside[i] is 0 where ModelInGamut would be true, else 1.
// Faster than one call per triple: the model is chosen once, and work that
// depends only on the channels held is done once.
void ModelRowOutsideGamut(const ChannelTriple& t, ColorModel m, int channel, const double* values,
                          int n, std::uint8_t* outside);

// The per-model conversions that have names of their own, for HSI and HLS.
// Channels are expected in 0..1; HexconeToRgb takes a hue outside it round
// the circle.
DibPixel HexconeToRgb(double c0, double c1, double c2);
DibPixel HlsToRgb(double c0, double c1, double c2);
// One HLS component for the hue x in degrees, between m1 and m2.
double HlsComponent(double m1, double m2, double x);

// Converts a colour to the model's normalised values (each clamped to 0..1).
// Writes out[0..2], and out[3] (black) only for CMYK with withBlack. A model
// outside 0..13 (or a null out) writes nothing. Bits 24..31 of color are
// ignored.
//
// HRT's theta lies in 0..1 without 1 itself: every grey (black included) gets
// 7/12 with radius 0, and every colour in red's direction from the grey axis
// ((r, k, k) with r > k) gets 0.
void RgbToModel(PackedColor color, ChannelValues* out, ColorModel m, bool withBlack);
// The same into a ChannelTriple: writes out[0..2] only, never a fourth value.
// CMYK with withBlack writes the under-colour-removed C, M, Y and drops black.
void RgbToModel(PackedColor color, ChannelTriple* out, ColorModel m, bool withBlack = false);
