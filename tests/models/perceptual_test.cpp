// CIELAB, LCh, OKLab and OKLCH against published values, and the gamut test.
// The byte round trips over the whole cube are in perceptual_cube_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "models/Perceptual.h"

namespace {

constexpr PackedColor Rgb(int r, int g, int b) {
    return PackedColor(r) | (PackedColor(g) << 8) | (PackedColor(b) << 16);
}

// Published values: CSS Color 4's examples and the OKLab author's reference
// colours, at the precision they are given.
TEST(Perceptual, ReferenceValues) {
    struct Case {
        const char* name;
        PackedColor color;
        PerceptualModel model;
        double v[3];
        double tolerance;
    };
    using M = PerceptualModel;
    const Case cases[] = {
        {"red", Rgb(255, 0, 0), M::kLab, {54.29, 80.80, 69.89}, 0.006},
        {"red", Rgb(255, 0, 0), M::kLch, {54.29, 106.84, 40.86}, 0.006},
        {"red", Rgb(255, 0, 0), M::kOklab, {0.62796, 0.22486, 0.12585}, 6e-6},
        {"red", Rgb(255, 0, 0), M::kOklch, {0.62796, 0.25768, 29.2339}, 6e-5},
        {"blue", Rgb(0, 0, 255), M::kLch, {29.57, 131.20, 301.36}, 0.006},
        {"blue", Rgb(0, 0, 255), M::kOklch, {0.45201, 0.31321, 264.052}, 6e-4},
        {"white", Rgb(255, 255, 255), M::kLab, {100, 0, 0}, 1e-9},
        {"white", Rgb(255, 255, 255), M::kLch, {100, 0, 0}, 1e-9},
        {"white", Rgb(255, 255, 255), M::kOklab, {1, 0, 0}, 1e-9},
        {"white", Rgb(255, 255, 255), M::kOklch, {1, 0, 0}, 1e-9},
        {"black", Rgb(0, 0, 0), M::kLab, {0, 0, 0}, 1e-12},
        {"black", Rgb(0, 0, 0), M::kOklch, {0, 0, 0}, 1e-12},
        // Mid grey: Y = 0.2158605; L = 116 cbrt(Y) - 16; OKLab L = cbrt(Y).
        {"grey", Rgb(128, 128, 128), M::kLch, {53.5850, 0, 0}, 1e-4},
        {"grey", Rgb(128, 128, 128), M::kOklch, {0.599871, 0, 0}, 1e-6},
    };
    for (const Case& c : cases) {
        const PerceptualValues v = PerceptualFromColor(c.model, c.color);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(v.v[i], c.v[i], c.tolerance)
                << c.name << " model " << int(c.model) << " value " << i;
        }
    }
}

TEST(Perceptual, XyzStepsMatchTheWhites) {
    // sRGB white is the D65 white; adapted, the D50 white.
    const Xyz d65 = LinearToXyzD65({1, 1, 1});
    EXPECT_NEAR(d65.x, 0.3127 / 0.3290, 1e-12);
    EXPECT_NEAR(d65.y, 1.0, 1e-12);
    EXPECT_NEAR(d65.z, (1 - 0.3127 - 0.3290) / 0.3290, 1e-12);
    const Xyz d50 = XyzD65ToD50(d65);
    EXPECT_NEAR(d50.x, 0.3457 / 0.3585, 1e-9);
    EXPECT_NEAR(d50.y, 1.0, 1e-9);
    EXPECT_NEAR(d50.z, (1 - 0.3457 - 0.3585) / 0.3585, 1e-9);
    const Xyz back = XyzD50ToD65(d50);
    EXPECT_NEAR(back.x, d65.x, 1e-9);
    EXPECT_NEAR(back.z, d65.z, 1e-9);
}

TEST(Perceptual, TransferFunction) {
    // Both pieces of the curve and the symmetric extension below zero.
    EXPECT_DOUBLE_EQ(SrgbToLinear(0.04), 0.04 / 12.92);
    EXPECT_NEAR(SrgbToLinear(0.5), 0.21404114048223255, 1e-15);
    EXPECT_DOUBLE_EQ(SrgbToLinear(-0.5), -SrgbToLinear(0.5));
    EXPECT_DOUBLE_EQ(SrgbToLinear(1.0), 1.0);
    EXPECT_NEAR(LinearToSrgb(SrgbToLinear(0.7)), 0.7, 1e-15);
    EXPECT_DOUBLE_EQ(LinearToSrgb(-0.002), -LinearToSrgb(0.002));
    for (int i = 0; i < 256; ++i) {
        const auto b = static_cast<std::uint8_t>(i);
        ASSERT_EQ(ByteToLinear(b), SrgbToLinear(i / 255.0)) << i;
        ASSERT_EQ(LinearToByte(ByteToLinear(b)), b) << i;
        // Just inside and outside the halfway points.
        if (i < 255) {
            const double mid = SrgbToLinear((i + 0.5) / 255.0);
            ASSERT_EQ(LinearToByte(std::nextafter(mid, 0.0)), b) << i;
            ASSERT_EQ(LinearToByte(mid), b + 1) << i;
        }
    }
    EXPECT_EQ(LinearToByte(-1.0), 0);
    EXPECT_EQ(LinearToByte(NAN), 0);
    EXPECT_EQ(LinearToByte(7.0), 255);
    EXPECT_EQ(LinearToByte(INFINITY), 255);
}

TEST(Perceptual, PolarFormsAndNeutralHue) {
    // Hue in 0..360, 0 at and below the neutral threshold.
    EXPECT_DOUBLE_EQ(LabToLch({50, 0, -10}, kLchNeutralChroma).h, 270.0);
    EXPECT_EQ(LabToLch({50, -1, -0.0}, 0.0).h, 180.0);
    EXPECT_EQ(LabToLch({50, 1, -1e-300}, 0.0).h, 0.0); // not the full turn
    EXPECT_EQ(LabToLch({50, 0.001, 0.001}, kLchNeutralChroma).h, 0.0);
    EXPECT_EQ(LabToLch({50, 0.001, 0.001}, 0.0).h, 45.0);
    EXPECT_EQ(LabToLch({0.5, 3e-6, -1e-7}, kOklchNeutralChroma).h, 0.0);
    // A chroma below zero counts as zero; any hue goes round the circle.
    const Lab negative = LchToLab({50, -5, 30});
    EXPECT_EQ(negative.a, 0.0);
    EXPECT_EQ(negative.b, 0.0);
    const Lab turned = LchToLab({50, 10, 30 + 720});
    EXPECT_NEAR(turned.a, 10 * std::cos(30 * M_PI / 180), 1e-12);
    EXPECT_NEAR(turned.b, 5.0, 1e-12);
    // Every grey's hue is 0 in both polar models.
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(PerceptualFromColor(PerceptualModel::kLch, Rgb(i, i, i)).v[2], 0.0) << i;
        EXPECT_EQ(PerceptualFromColor(PerceptualModel::kOklch, Rgb(i, i, i)).v[2], 0.0) << i;
    }
}

TEST(Perceptual, GamutAtTheCubesFaces) {
    using M = PerceptualModel;
    const M models[] = {M::kLab, M::kLch, M::kOklab, M::kOklch};
    // The lightness axis leaves the cube just past white and black.
    EXPECT_TRUE(PerceptualInGamut(M::kLab, {{100, 0, 0}}));
    EXPECT_FALSE(PerceptualInGamut(M::kLab, {{100.01, 0, 0}}));
    EXPECT_TRUE(PerceptualInGamut(M::kLab, {{0, 0, 0}}));
    EXPECT_FALSE(PerceptualInGamut(M::kLab, {{-0.01, 0, 0}}));
    EXPECT_TRUE(PerceptualInGamut(M::kOklch, {{1, 0, 0}}));
    EXPECT_FALSE(PerceptualInGamut(M::kOklch, {{1.0001, 0, 0}}));
    EXPECT_FALSE(PerceptualInGamut(M::kOklab, {{-0.01, 0, 0}}));
    EXPECT_FALSE(PerceptualInGamut(M::kOklch, {{0.7, 0.4, 150}}));
    EXPECT_FALSE(PerceptualInGamut(M::kLab, {{NAN, 0, 0}}));

    // The primaries and secondaries lie on edges of the cube: a little more
    // chroma at the same lightness and hue leaves it. In OKLCH half the
    // chroma stays in; CIE LCh's lines of constant hue bend so far that near
    // yellow even that leaves the cube.
    const PackedColor corners[] = {Rgb(255, 0, 0),   Rgb(0, 255, 0),   Rgb(0, 0, 255),
                                   Rgb(255, 255, 0), Rgb(0, 255, 255), Rgb(255, 0, 255)};
    for (PackedColor c : corners) {
        for (M m : {M::kLch, M::kOklch}) {
            PerceptualValues v = PerceptualFromColor(m, c);
            EXPECT_TRUE(PerceptualInGamut(m, v)) << std::hex << c;
            PerceptualValues more = v;
            more.v[1] *= 1.01;
            EXPECT_FALSE(PerceptualInGamut(m, more)) << std::hex << c;
            PerceptualValues less = v;
            less.v[1] *= 0.5;
            if (m == M::kOklch) {
                EXPECT_TRUE(PerceptualInGamut(m, less)) << std::hex << c;
            }
        }
    }
    // Every colour on a face of the cube, converted and back, is inside (the
    // whole cube is checked in the round-trip sweep).
    for (int i = 0; i < 256; i += 5) {
        for (int j = 0; j < 256; j += 5) {
            const PackedColor faces[] = {Rgb(0, i, j),   Rgb(255, i, j), Rgb(i, 0, j),
                                         Rgb(i, 255, j), Rgb(i, j, 0),   Rgb(i, j, 255)};
            for (PackedColor c : faces) {
                for (M m : models) {
                    ASSERT_TRUE(PerceptualInGamut(m, PerceptualFromColor(m, c)))
                        << std::hex << c << " model " << int(m);
                }
            }
        }
    }
}

} // namespace
