/*
 * Checks ModelToRgb on fixed pixels, on geometric properties of single models and on input outside
 * 0..1, then compares ModelRowOutsideGamut with ModelInGamut. Most tests go through Convert, which
 * packs three channels into a triple and returns the pixel written. Expected pixels come from Dib,
 * and Red, Green and Blue take them apart again. Conversion to bytes truncates, so some
 * expectations allow a difference of one while others demand exact equality.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "models/ColorModels.h"

namespace {

// A DibPixel holds red in bits 16..23 and blue in bits 0..7, the reverse of a PackedColor, and its
// top byte is zero. The arguments are not masked, so each must lie in 0..255.
constexpr DibPixel Dib(int r, int g, int b) {
    return (static_cast<DibPixel>(r) << 16) | (static_cast<DibPixel>(g) << 8) |
           static_cast<DibPixel>(b);
}

int Red(DibPixel p) {
    return static_cast<int>((p >> 16) & 0xFF);
}
int Green(DibPixel p) {
    return static_cast<int>((p >> 8) & 0xFF);
}
int Blue(DibPixel p) {
    return static_cast<int>(p & 0xFF);
}

DibPixel Convert(ColorModel m, double c0, double c1, double c2) {
    // The start value has a non-zero top byte, so a conversion that leaves the pixel alone or sets
    // only the low 24 bits shows up in the comparisons.
    DibPixel p = 0xDEADBEEFu;
    ModelToRgb(ChannelTriple{{c0, c1, c2}}, &p, m);
    return p;
}

TEST(ModelToRgb, StatedPixels) {
    struct Case {
        ColorModel model;
        double c[3];
        DibPixel pixel;
    };
    // In the YUV row the middle U stands for zero chrominance (0.5 * 0.872 - 0.436), so blue stays
    // at the full luminance and gives 255.
    const Case cases[] = {
        {kModelRgb, {1, 0, 0}, 0x00FF0000u},
        {kModelRgb, {0, 1, 0}, 0x0000FF00u},
        {kModelRgb, {0, 0, 1}, 0x000000FFu},
        // Truncation, not rounding.
        {kModelRgb, {0.5, 0.5, 0.5}, Dib(127, 127, 127)},
        {kModelCmy, {0, 0, 0}, Dib(255, 255, 255)},
        {kModelCmy, {0, 1, 1}, Dib(255, 0, 0)},
        // YUV (1, 0.5, 1): R = 1 + 1.14 * 0.615 lies beyond the cube and clamps.
        {kModelYuv, {1, 0.5, 1}, Dib(255, 163, 255)},
        {kModelHsi, {0, 1, 1}, Dib(255, 0, 0)},
        {kModelHsi, {2.0 / 3.0, 1, 1}, Dib(0, 0, 255)},
        {kModelHls, {0, 0.5, 1}, Dib(255, 0, 0)},
        {kModelHls, {1.0 / 3.0, 0.5, 1}, Dib(0, 255, 0)},
        {kModelRtp, {0, 0.3, 0.7}, Dib(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " (" << c.c[0] << ", " << c.c[1]
                                        << ", " << c.c[2] << ")");
        EXPECT_EQ(Convert(c.model, c.c[0], c.c[1], c.c[2]), c.pixel);
    }
    // The same red as a PackedColor has 255 in bits 0..7.
    EXPECT_EQ(SwapRedBlue(Convert(kModelRgb, 1, 0, 0)), 0x000000FFu);
}

TEST(ModelToRgb, ByteThroughBothConversionsLosesOneByTruncation) {
    // 33 * 0.00392156862745098 * 255 falls just below 33.
    ChannelTriple t;
    // All three bytes are equal, so the different byte orders of PackedColor and DibPixel cannot
    // affect the result.
    RgbToModel(PackedColor{33u | (33u << 8) | (33u << 16)}, &t, kModelRgb);
    DibPixel p = 0;
    ModelToRgb(t, &p, kModelRgb);
    EXPECT_EQ(p, Dib(32, 32, 32));
}

TEST(ModelToRgb, HueOfAFullTurnEqualsHueZero) {
    // Each pair is passed in channel order, so it means saturation and intensity for HSI but
    // lightness and saturation for HLS.
    const double sl[][2] = {{1, 1}, {0.5, 0.75}, {0.25, 0.4}, {1, 0.3}};
    for (const auto& x : sl) {
        EXPECT_EQ(Convert(kModelHsi, 1, x[0], x[1]), Convert(kModelHsi, 0, x[0], x[1]));
        EXPECT_EQ(Convert(kModelHls, 1, x[0], x[1]), Convert(kModelHls, 0, x[0], x[1]));
    }
}

TEST(ModelToRgb, ZeroSaturationGivesGreyWhateverTheHue) {
    for (double hue : {0.0, 0.2, 0.5, 0.9, 1.0}) {
        for (int level : {0, 1, 64, 128, 200, 255}) {
            const double v = level / 255.0;
            // The expected byte goes through the same scaling and truncation as the conversion, so
            // the test does not rely on v * 255.0 landing exactly on level.
            const int byte = static_cast<int>(v * 255.0);
            EXPECT_EQ(Convert(kModelHsi, hue, 0, v), Dib(byte, byte, byte));
            EXPECT_EQ(Convert(kModelHls, hue, v, 0), Dib(byte, byte, byte));
        }
    }
}

// ModelToRgb takes only three channels, so no black ink reaches it and CMYK has to behave as plain
// CMY over the whole grid.
TEST(ModelToRgb, CmykIsCmy) {
    for (int i = 0; i <= 10; ++i) {
        for (int j = 0; j <= 10; ++j) {
            for (int k = 0; k <= 10; ++k) {
                const double c0 = i / 10.0, c1 = j / 10.0, c2 = k / 10.0;
                ASSERT_EQ(Convert(kModelCmyk, c0, c1, c2), Convert(kModelCmy, c0, c1, c2));
            }
        }
    }
}

TEST(ModelToRgb, HueSectorsOfTheHexcone) {
    // Midway through each sector of HSI at full saturation and intensity.
    const DibPixel expected[6] = {Dib(255, 127, 0), Dib(127, 255, 0), Dib(0, 255, 127),
                                  Dib(0, 127, 255), Dib(127, 0, 255), Dib(255, 0, 127)};
    // Halfway through a sector the changing component is 0.5, which truncates to 127. Sector 1,
    // for example, is hue 0.25, where red has fallen halfway and green is full. The six rows
    // together catch swapped components or a ramp running the wrong way.
    for (int sector = 0; sector < 6; ++sector) {
        EXPECT_EQ(Convert(kModelHsi, (sector + 0.5) / 6.0, 1, 1), expected[sector]) << sector;
    }
    // The last hue below a full turn stays in sector 5.
    EXPECT_EQ(Convert(kModelHsi, 0.9999999999999999, 1, 1), Dib(255, 0, 0));
}

// The third argument is in degrees and goes round the circle. At 30 the value is 0.2 + 0.6 * 30 /
// 60 = 0.5, and at 210 the falling side gives the same. 390 lands on 30 and -150 on 210.
TEST(ModelToRgb, HlsComponentRamps) {
    struct Case {
        double x, value;
    };
    // m1 = 0.2, m2 = 0.8: rises over 0..60, holds to 180, falls over 180..240.
    const Case cases[] = {{0, 0.2},   {30, 0.5},  {60, 0.8},  {120, 0.8}, {180, 0.8},
                          {210, 0.5}, {240, 0.2}, {300, 0.2}, {390, 0.5}, {-150, 0.5}};
    for (const Case& c : cases) {
        EXPECT_NEAR(HlsComponent(0.2, 0.8, c.x), c.value, 1e-12) << c.x;
    }
}

TEST(ModelToRgb, HrtGeometry) {
    // A zero radius gives the grey of the height.
    for (double h : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        const DibPixel p = Convert(kModelHrt, h, 0, 0.3);
        const int grey = static_cast<int>(h * 255.0);
        for (int ch : {Red(p), Green(p), Blue(p)}) {
            // Rounding before the truncation may cost one step but must not add one: a height of
            // 0.5 accepts 127 or 126.
            EXPECT_LE(ch, grey) << h;
            EXPECT_GE(ch, grey - 1) << h;
        }
    }
    // Theta 0 points at red, 1/3 at green, 2/3 at blue; theta 1 is theta 0.
    const DibPixel red = Convert(kModelHrt, 0.5, 0.5, 0);
    EXPECT_GT(Red(red), Green(red));
    EXPECT_EQ(Green(red), Blue(red));
    const DibPixel green = Convert(kModelHrt, 0.5, 0.5, 1.0 / 3.0);
    EXPECT_GT(Green(green), Red(green));
    // One third has no exact binary form, so the two weaker components may truncate to
    // neighbouring bytes. At theta 0 they must be equal.
    EXPECT_NEAR(Red(green), Blue(green), 1);
    const DibPixel blue = Convert(kModelHrt, 0.5, 0.5, 2.0 / 3.0);
    EXPECT_GT(Blue(blue), Red(blue));
    EXPECT_NEAR(Red(blue), Green(blue), 1);
    EXPECT_EQ(Convert(kModelHrt, 0.5, 0.5, 1), red);
}

TEST(ModelToRgb, RtpAxes) {
    // Theta turns from red towards blue; phi rises towards green.
    const DibPixel red = Convert(kModelRtp, 0.5, 0, 0);
    EXPECT_GT(Red(red), 200);
    // The low 16 bits hold green and blue, so this checks that both are zero at once.
    EXPECT_EQ(red & 0xFFFFu, 0u);
    const DibPixel blue = Convert(kModelRtp, 0.5, 1, 0);
    EXPECT_EQ(Red(blue), 0);
    EXPECT_EQ(Green(blue), 0);
    EXPECT_GT(Blue(blue), 200);
    const DibPixel green = Convert(kModelRtp, 0.5, 0.4, 1);
    EXPECT_EQ(Red(green), 0);
    EXPECT_EQ(Blue(green), 0);
    EXPECT_GT(Green(green), 200);
}

TEST(ModelToRgb, UnknownModelLeavesThePixel) {
    // These are the values just outside the valid range on both sides, one far beyond it, and the
    // smallest int, written as a difference because 2147483648 does not fit an int.
    for (ColorModel m : {-1, kModelCount, 1000, -2147483647 - 1}) {
        DibPixel p = 0x12345678u;
        ModelToRgb(ChannelTriple{{0.5, 0.5, 0.5}}, &p, m);
        EXPECT_EQ(p, 0x12345678u) << m;
    }
    ModelToRgb(ChannelTriple{{0.5, 0.5, 0.5}}, nullptr, kModelRgb); // no crash
}

TEST(ModelToRgb, InputsBeyondTheRangeStayDefined) {
    // Callers keep channels in 0..1; anything else, NaN included, still gives
    // a defined pixel and never an undefined conversion.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Converting a double that does not fit to an integer is undefined in C++, so clamping has to
    // come before the cast. Too large gives 255; negative values and NaN give 0.
    EXPECT_EQ(Convert(kModelRgb, 1e300, -1e300, nan), Dib(255, 0, 0));
    EXPECT_EQ(Convert(kModelRgb, inf, -inf, -0.5), Dib(255, 0, 0));
    // A hue beyond a turn goes round the circle.
    EXPECT_EQ(Convert(kModelHsi, 2.0 + 1.0 / 3.0, 1, 1), Convert(kModelHsi, 1.0 / 3.0, 1, 1));
    EXPECT_EQ(Convert(kModelHsi, -2.0 / 3.0, 1, 1), Convert(kModelHsi, 1.0 / 3.0, 1, 1));
    // The colour itself is left open for these inputs. Only the top byte is checked, which Convert
    // fills with DE beforehand and a written pixel must clear.
    for (ColorModel m = 0; m < kModelCount; ++m) {
        EXPECT_EQ(Convert(m, nan, nan, nan) >> 24, 0u) << m;
        EXPECT_EQ(Convert(m, 1e300, 1e300, 1e300) >> 24, 0u) << m;
    }
}

} // namespace

// The row form of ModelInGamut gives, for every model and every channel
// varied, exactly the per-triple answers, also for values outside 0..1 and
// NaN (and a model outside the range, which is never inside).
TEST(ModelToRgb, RowGamutFlagsEqualOneTripleAtATime) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> values;
    // Sixty-fourths are exact in binary, so both 0 and 1 are hit precisely. The values 1e-12
    // beyond them reveal any difference in how the two functions treat the edge.
    for (int i = 0; i <= 64; ++i)
        values.push_back(i / 64.0);
    for (double v : {-0.5, -1e-12, 1.0 + 1e-12, 1.5, nan})
        values.push_back(v);
    const ChannelTriple helds[] = {{0.0, 0.0, 0.0}, {0.3, 0.7, 0.9}, {1.0, 0.5, 0.25},
                                   {0.8, 1.0, 0.6}, {1.2, -0.1, 0.5}};
    // The range takes in one number below the first model and one above the last, for which every
    // flag must be 1.
    for (int m = -1; m <= kModelCount; ++m)
        for (int channel = 0; channel < 3; ++channel)
            for (const ChannelTriple& held : helds) {
                SCOPED_TRACE(::testing::Message() << "model " << m << " channel " << channel
                                                  << " held " << held[0] << " " << held[1]
                                                  << " " << held[2]);
                // The fill value 7 is neither of the valid flags, so an entry that the row
                // function skips fails the comparison.
                std::vector<std::uint8_t> outside(values.size(), 7);
                ModelRowOutsideGamut(held, m, channel, values.data(), int(values.size()),
                                     outside.data());
                for (std::size_t i = 0; i < values.size(); ++i) {
                    // The varied channel replaces the held one, so held[channel] must not
                    // influence the row. The flag is the inverse of ModelInGamut: 0 inside, 1
                    // outside.
                    ChannelTriple t = held;
                    t[channel] = values[i];
                    EXPECT_EQ(outside[i], ModelInGamut(t, m) ? 0 : 1) << "value " << values[i];
                }
            }
}
