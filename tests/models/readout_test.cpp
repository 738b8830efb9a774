#include <gtest/gtest.h>

#include <cmath>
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

// --- Reading typed values ------------------------------------------------------------

// Reads text for channel `channel` of model m; NaN for any failure, which
// `result` then names.
double Parse(const std::string& text, ColorModel m, int channel, int unitMode, int angleMode,
             ReadoutInput* result = nullptr) {
    double v = std::numeric_limits<double>::quiet_NaN();
    const ReadoutInput r = ParseReadout(text, g_modelTable[m].absoluteScale[channel],
                                        g_modelTable[m].absoluteOffset[channel], unitMode,
                                        angleMode, &v);
    if (result)
        *result = r;
    return r == ReadoutInput::kOk ? v : std::numeric_limits<double>::quiet_NaN();
}

// Every read-out's own text reads back to a value that shows the same text,
// in every model, channel, unit and angle mode, at values that land on and
// between the integer read-outs' steps.
TEST(ReadoutInput, EveryShownTextReadsBackToItself) {
    for (ColorModel m = 0; m < kModelCount; ++m) {
        for (int channel = 0; channel < 3; ++channel) {
            for (int unit = kUnitAbsolute; unit <= kUnitNormalized; ++unit) {
                for (int angle = kAngleDegrees; angle <= kAngleRadians; ++angle) {
                    for (int i = 0; i <= 2 * 3 * 5 * 7 * 17; ++i) {
                        const double v = i / double(2 * 3 * 5 * 7 * 17);
                        const std::string text = Format(v, m, channel, unit, angle);
                        ReadoutInput r{};
                        const double back = Parse(text, m, channel, unit, angle, &r);
                        ASSERT_EQ(r, ReadoutInput::kOk) << text << " model " << m << " channel "
                                                        << channel << " unit " << unit;
                        ASSERT_EQ(Format(back, m, channel, unit, angle), text)
                            << "model " << m << " channel " << channel << " unit " << unit
                            << " angle " << angle << " v " << v;
                    }
                }
            }
        }
    }
}

TEST(ReadoutInput, Values) {
    constexpr double kPi = 3.141592653589793;
    struct Case {
        ColorModel model;
        int channel, unit, angle;
        const char* text;
        double v;
    };
    const Case cases[] = {
        {kModelRgb, 0, kUnitDigital, 0, "128", 128 / 255.0},
        {kModelRgb, 0, kUnitDigital, 0, " 0 ", 0.0},
        {kModelRgb, 0, kUnitDigital, 0, "+255", 1.0},
        {kModelRgb, 0, kUnitDigital, 0, "127.5", 0.5},
        // The '%' is optional, before or after the number.
        {kModelRgb, 1, kUnitPercent, 0, "%50.00", 0.5},
        {kModelRgb, 1, kUnitPercent, 0, "50", 0.5},
        {kModelRgb, 1, kUnitPercent, 0, "25 %", 0.25},
        {kModelRgb, 1, kUnitPercent, 0, "% 100", 1.0},
        {kModelRgb, 2, kUnitNormalized, 0, ".25", 0.25},
        {kModelRgb, 2, kUnitNormalized, 0, "1.", 1.0},
        {kModelRgb, 2, kUnitNormalized, 0, "-0", 0.0},
        // Absolute in the model's own quantity.
        {kModelYuv, 1, kUnitAbsolute, 0, "-0.436", 0.0},
        {kModelYuv, 1, kUnitAbsolute, 0, "0", 0.5},
        {kModelYuv, 2, kUnitAbsolute, 0, "0.615", 1.0},
        {kModelHrt, 0, kUnitAbsolute, 0, "1.7321", 1.0}, // sqrt 3 rounded up: the end itself
        {kModelYiq, 1, kUnitAbsolute, 0, "0", 0.5},
        // Angles: degrees or radians, outside one turn taken modulo a turn.
        {kModelHsi, 0, kUnitAbsolute, kAngleDegrees, "90", 0.25},
        {kModelHsi, 0, kUnitAbsolute, kAngleDegrees, "360", 1.0},
        {kModelHsi, 0, kUnitAbsolute, kAngleDegrees, "-30", 330 / 360.0},
        {kModelHsi, 0, kUnitAbsolute, kAngleDegrees, "450", 0.25},
        {kModelHsi, 0, kUnitAbsolute, kAngleDegrees, "-720", 0.0},
        {kModelHsi, 0, kUnitAbsolute, kAngleRadians, "3.14159265358979", 0.5},
        {kModelHsi, 0, kUnitAbsolute, kAngleRadians, "6.2832", 1.0},
        {kModelHsi, 0, kUnitAbsolute, kAngleRadians, "7", (7 - 2 * kPi) / (2 * kPi)},
        {kModelRtp, 1, kUnitAbsolute, kAngleDegrees, "45", 0.5},
        {kModelRtp, 1, kUnitAbsolute, kAngleDegrees, "450", 1.0},
        {kModelRtp, 2, kUnitAbsolute, kAngleRadians, "1.5708", 1.0},
        // The angle mode matters only for angles in Absolute.
        {kModelHsi, 0, kUnitNormalized, kAngleRadians, "0.5", 0.5},
        {kModelHsi, 1, kUnitAbsolute, 7, "0.5", 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " channel " << c.channel
                                        << " unit " << c.unit << " text " << c.text);
        EXPECT_NEAR(Parse(c.text, c.model, c.channel, c.unit, c.angle), c.v, 1e-12);
    }
}

TEST(ReadoutInput, BadTextAndValuesOutOfRange) {
    const std::string thousandDigits(1000, '9');
    struct Case {
        ColorModel model;
        int channel, unit, angle;
        std::string text;
        ReadoutInput result;
    };
    const Case cases[] = {
        {kModelRgb, 0, kUnitDigital, 0, "", ReadoutInput::kNotANumber},
        {kModelRgb, 0, kUnitDigital, 0, "  ", ReadoutInput::kNotANumber},
        {kModelRgb, 0, kUnitDigital, 0, "abc", ReadoutInput::kNotANumber},
        {kModelRgb, 0, kUnitDigital, 0, "1 2", ReadoutInput::kNotANumber},
        {kModelRgb, 0, kUnitDigital, 0, "1.2.3", ReadoutInput::kNotANumber},
        {kModelRgb, 0, kUnitDigital, 0, "1e2", ReadoutInput::kNotANumber},
        {kModelRgb, 0, kUnitDigital, 0, "0x10", ReadoutInput::kNotANumber},
        {kModelRgb, 0, kUnitDigital, 0, "--1", ReadoutInput::kNotANumber},
        {kModelRgb, 0, kUnitDigital, 0, ".", ReadoutInput::kNotANumber},
        {kModelRgb, 0, kUnitDigital, 0, "nan", ReadoutInput::kNotANumber},
        {kModelRgb, 0, kUnitDigital, 0, "inf", ReadoutInput::kNotANumber},
        {kModelRgb, 0, kUnitDigital, 0, "50%", ReadoutInput::kNotANumber},
        {kModelRgb, 0, kUnitPercent, 0, "%", ReadoutInput::kNotANumber},
        {kModelRgb, 0, kUnitPercent, 0, "%5%", ReadoutInput::kNotANumber},
        {kModelRgb, 0, kUnitPercent, 0, "%%5", ReadoutInput::kNotANumber},
        {kModelRgb, 0, kUnitDigital, 0, std::string("12\0", 3), ReadoutInput::kNotANumber},
        {kModelRgb, 0, kUnitDigital, 0, "256", ReadoutInput::kOutOfRange},
        {kModelRgb, 0, kUnitDigital, 0, "255.5", ReadoutInput::kOutOfRange},
        {kModelRgb, 0, kUnitDigital, 0, "-1", ReadoutInput::kOutOfRange},
        {kModelRgb, 0, kUnitPercent, 0, "100.01", ReadoutInput::kOutOfRange},
        {kModelRgb, 0, kUnitNormalized, 0, "1.0001", ReadoutInput::kOutOfRange},
        {kModelRgb, 0, kUnitNormalized, 0, thousandDigits, ReadoutInput::kOutOfRange},
        {kModelRgb, 0, kUnitNormalized, 0, "-" + thousandDigits, ReadoutInput::kOutOfRange},
        {kModelYuv, 1, kUnitAbsolute, 0, "0.5", ReadoutInput::kOutOfRange},
        // A quarter-turn angle: modulo a turn first, then its own range.
        {kModelRtp, 1, kUnitAbsolute, kAngleDegrees, "91", ReadoutInput::kOutOfRange},
        {kModelRtp, 1, kUnitAbsolute, kAngleDegrees, "-30", ReadoutInput::kOutOfRange},
        {kModelRtp, 1, kUnitAbsolute, kAngleRadians, "2", ReadoutInput::kOutOfRange},
        {kModelHsi, 0, kUnitAbsolute, kAngleDegrees, thousandDigits, ReadoutInput::kOutOfRange},
        // Modes FormatReadout does not know.
        {kModelRgb, 0, 4, 0, "1", ReadoutInput::kBadMode},
        {kModelHsi, 0, kUnitAbsolute, 2, "1", ReadoutInput::kBadMode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " unit " << c.unit << " text "
                                        << c.text.substr(0, 20));
        ReadoutInput r{};
        EXPECT_TRUE(std::isnan(Parse(c.text, c.model, c.channel, c.unit, c.angle, &r)));
        EXPECT_EQ(r, c.result);
    }
    // Just below a zero in the middle of a range, a read-out shows "-0.0000";
    // that text stays on its side of zero.
    const double belowMiddle = std::nextafter(0.5, 0.0);
    ASSERT_EQ(Format(belowMiddle, kModelYiq, 1, kUnitAbsolute, 0), "-0.0000");
    EXPECT_EQ(Format(Parse("-0.0000", kModelYiq, 1, kUnitAbsolute, 0), kModelYiq, 1,
                     kUnitAbsolute, 0),
              "-0.0000");
    // A tiny number is zero; nothing is written without a place for it.
    EXPECT_EQ(Parse("0." + std::string(1000, '0') + "1", kModelRgb, 0, kUnitNormalized, 0), 0.0);
    EXPECT_EQ(ParseReadout("1", 1, 0, kUnitNormalized, 0, nullptr), ReadoutInput::kBadMode);
}

} // namespace
