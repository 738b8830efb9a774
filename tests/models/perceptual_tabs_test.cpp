// The perceptual tabs as colour models: published reference values through
// the normalised triple, the read-outs in every unit, and the gamut test of
// every model.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "models/ColorModels.h"
#include "models/Readout.h"

namespace {

// A channel's value in the model's own units (a hue in degrees).
double Absolute(ColorModel m, int i, double v) {
    const ModelDescriptor& d = g_modelTable[m];
    return d.absoluteScale[i] < 0.0 ? v * -d.absoluteScale[i] * 90.0
                                    : v * d.absoluteScale[i] + d.absoluteOffset[i];
}

// sRGB red in CSS Color 4's published values: lab(54.29 80.80 69.89),
// lch(54.29 106.84 40.86), oklch(0.62796 0.25768 29.2339); white and black
// at the ends of lightness, neutral (hue 0).
TEST(PerceptualTabs, ReferenceValues) {
    struct Case {
        PackedColor colour;
        ColorModel model;
        double value[3];
        double tolerance;
    } cases[] = {
        {0x0000FFu, kModelLab, {54.29, 80.80, 69.89}, 0.01},
        {0x0000FFu, kModelLch, {54.29, 106.84, 40.86}, 0.01},
        {0x0000FFu, kModelOklch, {0.62796, 0.25768, 29.2339}, 0.0001},
        {0x0000FFu, kModelOklab, {0.62796, 0.22486, 0.12585}, 0.0001},
        {0xFFFFFFu, kModelLch, {100.0, 0.0, 0.0}, 1e-4},
        {0xFFFFFFu, kModelOklch, {1.0, 0.0, 0.0}, 1e-6},
        {0x000000u, kModelLab, {0.0, 0.0, 0.0}, 1e-9},
        {0x000000u, kModelOklab, {0.0, 0.0, 0.0}, 1e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "model " << c.model << " colour " << std::hex
                                          << c.colour);
        ChannelTriple t;
        RgbToModel(c.colour, &t, c.model);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(Absolute(c.model, i, t[i]), c.value[i], c.tolerance) << i;
        EXPECT_TRUE(ModelInGamut(t, c.model));
    }
}

// The read-outs of red in every unit: Absolute in the model's ranges, hue in
// whole degrees (truncated, as every hue is) or radians.
TEST(PerceptualTabs, ReadoutsOfRedInEveryUnit) {
    struct Case {
        ColorModel model;
        int channel, unit, angle;
        const char* text;
    } cases[] = {
        {kModelLab, 0, kUnitAbsolute, kAngleDegrees, "54.2905"},
        {kModelLab, 1, kUnitAbsolute, kAngleDegrees, "80.8049"},
        {kModelLab, 2, kUnitAbsolute, kAngleDegrees, "69.8910"},
        {kModelLab, 1, kUnitDigital, kAngleDegrees, "208"},
        {kModelLab, 1, kUnitPercent, kAngleDegrees, "%81.88"},
        {kModelLab, 1, kUnitNormalized, kAngleDegrees, "0.8188"},
        {kModelLch, 1, kUnitAbsolute, kAngleDegrees, "106.8372"},
        {kModelLch, 2, kUnitAbsolute, kAngleDegrees, "40"},
        {kModelLch, 2, kUnitAbsolute, kAngleRadians, "0.7131"},
        {kModelLch, 2, kUnitDigital, kAngleDegrees, "28"},
        {kModelOklab, 1, kUnitAbsolute, kAngleDegrees, "0.2249"},
        {kModelOklab, 2, kUnitAbsolute, kAngleDegrees, "0.1258"},
        {kModelOklch, 0, kUnitAbsolute, kAngleDegrees, "0.6280"},
        {kModelOklch, 1, kUnitAbsolute, kAngleDegrees, "0.2577"},
        {kModelOklch, 2, kUnitAbsolute, kAngleDegrees, "29"},
        {kModelOklch, 2, kUnitAbsolute, kAngleRadians, "0.5102"},
        {kModelOklch, 2, kUnitPercent, kAngleDegrees, "%8.12"},
    };
    for (const Case& c : cases) {
        ChannelTriple t;
        RgbToModel(0x0000FFu, &t, c.model);
        const ModelDescriptor& d = g_modelTable[c.model];
        std::string text;
        ASSERT_TRUE(FormatReadout(t[c.channel], d.absoluteScale[c.channel],
                                  d.absoluteOffset[c.channel], c.unit, c.angle, &text));
        EXPECT_EQ(text, c.text) << "model " << c.model << " channel " << c.channel;
    }
}

// Inside the gamut means the unclamped RGB (linear sRGB for the perceptual
// models) lies within 0..1 in every channel.
TEST(PerceptualTabs, GamutOfEveryKindOfModel) {
    struct Case {
        ColorModel model;
        ChannelTriple t;
        bool inside;
    } cases[] = {
        {kModelRgb, {{1.0, 0.0, 0.5}}, true},
        {kModelHsi, {{0.9, 1.0, 1.0}}, true},
        {kModelYuv, {{0.5, 0.5, 0.5}}, true},  // grey
        {kModelYuv, {{1.0, 0.0, 1.0}}, false}, // red above 1
        {kModelYcbcr, {{0.0, 1.0, 0.5}}, false},
        {kModelRtp, {{1.0, 0.0, 0.0}}, false}, // rho sqrt 3 along red
        {kModelRtp, {{0.5, 0.0, 0.0}}, true},
        {kModelHrt, {{0.5, 1.0, 0.0}}, false},
        {kModelLch, {{0.5, 0.0, 0.3}}, true},   // a grey
        {kModelLch, {{0.5, 0.9, 0.3}}, false},  // chroma 135
        {kModelOklch, {{0.7, 1.0, 0.4}}, false}, // chroma 0.4
        {kModelOklab, {{0.0, 0.5, 0.5}}, true}, // black
        {kModelLab, {{1.0, 0.5, 0.0}}, false},  // b = -128 at white
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ModelInGamut(c.t, c.model), c.inside)
            << "model " << c.model << " " << c.t[0] << " " << c.t[1] << " " << c.t[2];
        // Out-of-gamut values still convert: to their clamped colour.
        DibPixel p = 0xFF000000u;
        ModelToRgb(c.t, &p, c.model);
        EXPECT_EQ(p >> 24, 0u);
    }
    EXPECT_FALSE(ModelInGamut({{NAN, 0.5, 0.5}}, kModelLab));
    EXPECT_FALSE(ModelInGamut({{0.5, 0.5, 0.5}}, kModelCount));
}

} // namespace
