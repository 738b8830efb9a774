#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "models/ColorModels.h"
#include "models/Readout.h"

namespace {

std::string Format(double v, ColorModel m, int channel, int unitMode, int angleMode) {
    std::string text = "unchanged";
    FormatReadout(v, g_modelTable[m].absoluteScale[channel],
                  g_modelTable[m].absoluteOffset[channel], unitMode, angleMode, &text);
    return text;
}

TEST(Readout, Texts) {
    struct Case {
        ColorModel model;
        int channel;
        double v;
        int unit;
        int angle;
        const char* text;
    };
    const Case cases[] = {
        // HSI hue at half a turn, in every unit.
        {kModelHsi, 0, 0.5, kUnitAbsolute, kAngleDegrees, "180"},
        {kModelHsi, 0, 0.5, kUnitAbsolute, kAngleRadians, "3.1416"},
        {kModelHsi, 0, 0.5, kUnitDigital, kAngleDegrees, "127"},
        {kModelHsi, 0, 0.5, kUnitPercent, kAngleDegrees, "%50.00"},
        {kModelHsi, 0, 0.5, kUnitNormalized, kAngleDegrees, "0.5000"},
        // YUV's U spans -0.436..0.436, with an ASCII minus.
        {kModelYuv, 1, 0.0, kUnitAbsolute, kAngleDegrees, "-0.4360"},
        {kModelYuv, 1, 1.0, kUnitAbsolute, kAngleDegrees, "0.4360"},
        {kModelYcbcr, 2, 0.25, kUnitAbsolute, kAngleDegrees, "-0.2500"},
        // Digital gives 255 at 1.0 and truncates elsewhere, angles included.
        {kModelRgb, 0, 1.0, kUnitDigital, kAngleDegrees, "255"},
        {kModelRgb, 0, 0.999, kUnitDigital, kAngleDegrees, "254"},
        {kModelHrt, 2, 1.0, kUnitDigital, kAngleRadians, "255"},
        {kModelRgb, 0, 0.0, kUnitPercent, kAngleDegrees, "%0.00"},
        {kModelRgb, 0, 1.0, kUnitPercent, kAngleDegrees, "%100.00"},
        // RTP: rho is sqrt 3 * v in either angle mode; theta and phi are a
        // quarter turn.
        {kModelRtp, 0, 1.0, kUnitAbsolute, kAngleDegrees, "1.7321"},
        {kModelRtp, 0, 1.0, kUnitAbsolute, kAngleRadians, "1.7321"},
        {kModelRtp, 1, 1.0, kUnitAbsolute, kAngleDegrees, "90"},
        {kModelRtp, 2, 0.5, kUnitAbsolute, kAngleRadians, "0.7854"},
        {kModelHrt, 1, 1.0, kUnitAbsolute, kAngleDegrees, "0.8660"},
        // CMYK, pure red, and the black of pure black.
        {kModelCmyk, 0, 0.0, kUnitAbsolute, kAngleDegrees, "0.0000"},
        {kModelCmyk, 1, 1.0, kUnitAbsolute, kAngleDegrees, "1.0000"},
        {kModelCmyk, 3, 1.0, kUnitAbsolute, kAngleDegrees, "1.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " channel " << c.channel << " v "
                                        << c.v << " unit " << c.unit);
        EXPECT_EQ(Format(c.v, c.model, c.channel, c.unit, c.angle), c.text);
    }
}

TEST(Readout, DegreesTruncate) {
    // Black in HRT has theta 7/12, whose degrees fall just below 210.
    ChannelValues v;
    RgbToModel(0, &v, kModelHrt, true);
    EXPECT_EQ(Format(v[2], kModelHrt, 2, kUnitAbsolute, kAngleDegrees), "209");
    EXPECT_EQ(Format(v[2], kModelHrt, 2, kUnitAbsolute, kAngleRadians), "3.6652");
}

TEST(Readout, CmykPureRedAndBlack) {
    ChannelValues v;
    RgbToModel(0x0000FFu, &v, kModelCmyk, true);
    const char* red[4] = {"0.0000", "1.0000", "1.0000", "0.0000"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Format(v[i], kModelCmyk, i, kUnitAbsolute, kAngleDegrees), red[i]) << i;
    }
    RgbToModel(0x000000u, &v, kModelCmyk, true);
    EXPECT_EQ(Format(v[3], kModelCmyk, 3, kUnitAbsolute, kAngleDegrees), "1.0000");
}

TEST(Readout, AngleModeMattersOnlyForAngles) {
    // A non-angle channel ignores the angle mode, even one out of range.
    EXPECT_EQ(Format(0.5, kModelHsi, 1, kUnitAbsolute, 7), "0.5000");
    EXPECT_EQ(Format(0.5, kModelHsi, 0, kUnitNormalized, 7), "0.5000");
}

TEST(Readout, BadArgumentsLeaveTheText) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double v, scale, offset;
        int unit, angle;
    };
    const Case cases[] = {
        {0.5, 1, 0, -1, 0},  {0.5, 1, 0, 4, 0},    // unit mode out of range
        {0.5, -4, 0, 0, -1}, {0.5, -4, 0, 0, 2},   // angle mode out of range on an angle
        {nan, 1, 0, 3, 0},   {inf, 1, 0, 0, 0},    // no value to show
        {0.5, nan, 0, 0, 0}, {0.5, 1, inf, 0, 0},  // no scale or offset
        {1e300, 1, 0, 1, 0}, {1e300, -4, 0, 0, 0}, // integer read-outs beyond an int
    };
    for (const Case& c : cases) {
        std::string text = "kept";
        EXPECT_FALSE(FormatReadout(c.v, c.scale, c.offset, c.unit, c.angle, &text));
        EXPECT_EQ(text, "kept");
    }
    EXPECT_FALSE(FormatReadout(0.5, 1, 0, 0, 0, nullptr));
    std::string text;
    EXPECT_TRUE(FormatReadout(0.5, 1, 0, 0, 0, &text));
    EXPECT_EQ(text, "0.5000");
    // Any finite value fits, however long its text.
    EXPECT_TRUE(FormatReadout(1e300, 1, 0, kUnitNormalized, 0, &text));
    EXPECT_EQ(text.size(), 306u);
}

} // namespace
