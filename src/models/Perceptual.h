// The perceptual colour spaces as CSS Color 4 defines them: CIELAB and CIE
// LCh (D50, reached from sRGB's D65 by the Bradford adaptation), OKLab and
// OKLCH (D65), each converted from and to sRGB bytes.
//
// RGB bytes are sRGB: the IEC 61966-2-1 transfer function, white point D65.
// Pure functions and constant data: no state, no allocation, callable from any
// thread at the same time.
#pragma once

#include <cstdint>

#include "models/ColorModels.h"

// Linear-light sRGB, 0..1 inside the gamut.
struct LinearRgb {
    double r = 0.0, g = 0.0, b = 0.0;
};

// CIE XYZ with Y = 1 for the white.
struct Xyz {
    double x = 0.0, y = 0.0, z = 0.0;
};

// A lightness and two opponent axes: CIELAB (L 0..100) or OKLab (L 0..1).
struct Lab {
    double l = 0.0, a = 0.0, b = 0.0;
};

// The polar form of a Lab: lightness, chroma, hue in degrees 0..360 (never
// 360 itself when computed from a colour).
struct Lch {
    double l = 0.0, c = 0.0, h = 0.0;
};

// Chroma at or below which a colour counts as neutral: its hue is given as 0.
// These are the thresholds CSS Color 4's sample code uses. Every grey byte
// colour lies far below them (its chroma is round-off, about 1e-13 in LCh
// and 1e-8 in OKLCH); every other byte colour lies far above them (at least
// about 0.2 in LCh and 1e-4 in OKLCH).
inline constexpr double kLchNeutralChroma = 0.0015;
inline constexpr double kOklchNeutralChroma = 0.000004;

// How far outside 0..1 a linear channel may lie and still count as inside the
// gamut: round-off of the conversions, about 1e-15 for the values a byte
// colour gives, never a visible difference (one byte near black is 3e-4 in
// linear light).
inline constexpr double kGamutEpsilon = 1e-9;

// The sRGB transfer function on 0..1, extended to all reals by symmetry about
// zero (as CSS Color 4 extends it for colours outside the gamut).
double SrgbToLinear(double v);
double LinearToSrgb(double v);

// One byte's linear value (from a table: exact, the same as SrgbToLinear of
// byte / 255).
double ByteToLinear(std::uint8_t v);
// The byte nearest to a linear value: the one whose sRGB value is nearest to
// LinearToSrgb(v) * 255 after clamping to 0..1 (NaN gives 0). Decided by a
// table of the 255 points halfway between neighbouring bytes, so it needs no
// power function and is exact for every value a byte converts to.
std::uint8_t LinearToByte(double v);

// PackedColor (red in bits 0..7) <-> linear sRGB. ColorFromLinear clamps each
// channel to the gamut and rounds to the nearest byte.
LinearRgb LinearFromColor(PackedColor c);
PackedColor ColorFromLinear(const LinearRgb& c);

// True when every channel lies within 0..1 (give or take kGamutEpsilon).
// NaN is never inside.
bool InSrgbGamut(const LinearRgb& c);

// The steps of the chain, each as CSS Color 4 writes it.
Xyz LinearToXyzD65(const LinearRgb& c);
LinearRgb XyzD65ToLinear(const Xyz& c);
Xyz XyzD65ToD50(const Xyz& c); // Bradford
Xyz XyzD50ToD65(const Xyz& c);
Lab XyzD50ToLab(const Xyz& c); // CIE 15, relative to the D50 white
Xyz LabToXyzD50(const Lab& c);
Lab LinearToOklab(const LinearRgb& c); // through XYZ D65 and the LMS cone space
LinearRgb OklabToLinear(const Lab& c);

// Polar forms. LabToLch gives hue 0 when the chroma is at or below the given
// neutral threshold (kLchNeutralChroma or kOklchNeutralChroma). LchToLab
// takes any hue, and a negative chroma as 0.
Lch LabToLch(const Lab& c, double neutralChroma);
Lab LchToLab(const Lch& c);

// Whole conversions from and to linear sRGB and sRGB bytes.
Lab LinearToLab(const LinearRgb& c);
LinearRgb LabToLinear(const Lab& c);

// The four perceptual models by one name, for callers that hold a model's
// values as three numbers in its own units: Lab (L, a, b), LCh (L, C, h),
// OKLab (L, a, b), OKLCH (L, C, h).
enum class PerceptualModel : int { kLab = 0, kLch = 1, kOklab = 2, kOklch = 3 };

struct PerceptualValues {
    double v[3] = {0.0, 0.0, 0.0};
};

// A model outside the four gives zeros (and black).
PerceptualValues PerceptualFromColor(PerceptualModel m, PackedColor c);
PerceptualValues PerceptualFromLinear(PerceptualModel m, const LinearRgb& c);
LinearRgb PerceptualToLinear(PerceptualModel m, const PerceptualValues& v);
// The colour of the values, each channel clamped to the gamut, rounded to the
// nearest byte. Byte -> model -> byte gives the byte back for every colour.
PackedColor PerceptualToColor(PerceptualModel m, const PerceptualValues& v);
// Whether the values lie inside the sRGB gamut (InSrgbGamut of their linear
// sRGB, before any clamping).
bool PerceptualInGamut(PerceptualModel m, const PerceptualValues& v);
