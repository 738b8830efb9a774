#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "models/ColorModels.h"

namespace {

constexpr PackedColor Packed(int r, int g, int b) {
    return static_cast<PackedColor>(r) | (static_cast<PackedColor>(g) << 8) |
           (static_cast<PackedColor>(b) << 16);
}

constexpr double kUntouched = -7.0;

ChannelValues Values(PackedColor c, ColorModel m, bool withBlack = false) {
    ChannelValues v{{kUntouched, kUntouched, kUntouched, kUntouched}};
    RgbToModel(c, &v, m, withBlack);
    return v;
}

// Compares to within a few units in the last place: the stated values are
// the exact ones, the conversion reaches them through rounded steps.
void ExpectValues(const ChannelValues& got, const double (&want)[4]) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(got[i], want[i]) << "value " << i;
    }
}

TEST(RgbToModel, StatedValues) {
    const double u = kUntouched;
    struct Case {
        const char* what;
        PackedColor color;
        ColorModel model;
        bool withBlack;
        double want[4];
    };
    const Case cases[] = {
        {"black", Packed(0, 0, 0), kModelHsi, false, {0, 0, 0, u}},
        {"black", Packed(0, 0, 0), kModelHls, false, {0, 0, 0, u}},
        {"black", Packed(0, 0, 0), kModelRtp, false, {0, 0, 0, u}},
        {"black", Packed(0, 0, 0), kModelCmyk, true, {0, 0, 0, 1}},
        {"black", Packed(0, 0, 0), kModelHrt, false, {0, 0, 7.0 / 12.0, u}},
        {"white", Packed(255, 255, 255), kModelCmyk, true, {0, 0, 0, 0}},
        {"white", Packed(255, 255, 255), kModelHsi, false, {0, 0, 1, u}},
        {"white", Packed(255, 255, 255), kModelHls, false, {0, 1, 0, u}},
        // White's phi rises by atan(1/sqrt 2) from the red-blue plane.
        {"white",
         Packed(255, 255, 255),
         kModelRtp,
         false,
         {1, 0.5, std::atan(1.0 / std::sqrt(2.0)) * 0.6366197723675814, u}},
        {"red", Packed(255, 0, 0), kModelHsi, false, {0, 1, 1, u}},
        {"red", Packed(255, 0, 0), kModelHls, false, {0, 0.5, 1, u}},
        {"red", Packed(255, 0, 0), kModelRtp, false, {0.5773502691896258, 0, 0, u}},
        {"red", Packed(255, 0, 0), kModelCmyk, true, {0, 1, 1, 0}},
        {"red", Packed(255, 0, 0), kModelRgb, false, {1, 0, 0, u}},
        {"red", Packed(255, 0, 0), kModelCmy, false, {0, 1, 1, u}},
        {"blue", Packed(0, 0, 255), kModelHsi, false, {2.0 / 3.0, 1, 1, u}},
        {"blue", Packed(0, 0, 255), kModelHls, false, {2.0 / 3.0, 0.5, 1, u}},
        {"yellow", Packed(255, 255, 0), kModelHsi, false, {1.0 / 6.0, 1, 1, u}},
        {"yellow", Packed(255, 255, 0), kModelHls, false, {1.0 / 6.0, 0.5, 1, u}},
        {"mid grey", Packed(128, 128, 128), kModelCmyk, true, {0, 0, 0, 127.0 / 255.0}},
        // (51, 102, 204): black is the smallest ink, 0.2; the inks rescale by 1/0.8.
        {"steel blue", Packed(51, 102, 204), kModelCmyk, true, {0.75, 0.5, 0, 0.2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ", model " << c.model);
        ExpectValues(Values(c.color, c.model, c.withBlack), c.want);
    }
}

TEST(RgbToModel, ChrominanceEnds) {
    // Pure blue has U = 1 and Cb = 1; pure red has V = 1 and I = 1.
    EXPECT_DOUBLE_EQ(Values(Packed(0, 0, 255), kModelYuv)[1], 1.0);
    EXPECT_DOUBLE_EQ(Values(Packed(0, 0, 255), kModelYcbcr)[1], 1.0);
    EXPECT_DOUBLE_EQ(Values(Packed(255, 0, 0), kModelYuv)[2], 1.0);
    EXPECT_DOUBLE_EQ(Values(Packed(255, 0, 0), kModelYiq)[1], 1.0);
    // Greys sit at the middle of every chrominance range.
    for (ColorModel m : {kModelYuv, kModelYcbcr, kModelYiq}) {
        const ChannelValues v = Values(Packed(100, 100, 100), m);
        EXPECT_NEAR(v[1], 0.5, 1e-3) << m;
        EXPECT_NEAR(v[2], 0.5, 1e-3) << m;
    }
}

TEST(RgbToModel, GreysHaveNoHueNorSaturation) {
    for (int level = 0; level < 256; ++level) {
        const PackedColor grey = Packed(level, level, level);
        const ChannelValues hsi = Values(grey, kModelHsi);
        EXPECT_EQ(hsi[0], 0.0) << level;
        EXPECT_EQ(hsi[1], 0.0) << level;
        const ChannelValues hls = Values(grey, kModelHls);
        EXPECT_EQ(hls[0], 0.0) << level;
        EXPECT_EQ(hls[2], 0.0) << level;
    }
}

// HRT's theta where the arithmetic sits on a boundary: every grey takes
// black's 7/12, and every colour in red's direction from the grey axis takes
// 0 (the arithmetic alone scatters both sets over two values each). A grey's
// radius is what the steps give, rounding residue and all.
TEST(RgbToModel, HrtThetaOnItsBoundaries) {
    const double blackTheta = Values(Packed(0, 0, 0), kModelHrt)[2];
    EXPECT_DOUBLE_EQ(blackTheta, 7.0 / 12.0);
    int residues = 0;
    for (int level = 0; level < 256; ++level) {
        const double c = level * 0.00392156862745098;
        const double y = (c + c) * 0.7071067811865476;
        const double y2 = y * 0.5773502691896257 - c * 0.8164965809277259;
        const double radius = std::sqrt(y2 * y2 + 0.0 * 0.0) * 1.1547005383792517;
        const ChannelValues v = Values(Packed(level, level, level), kModelHrt);
        EXPECT_EQ(v[1], radius) << level;
        EXPECT_EQ(v[2], blackTheta) << level;
        residues += radius != 0.0;
    }
    EXPECT_GT(residues, 0) << "no grey shows the residue this is about";
    for (int k = 0; k < 255; ++k) {
        for (int r = k + 1; r < 256; r += 7) {
            ASSERT_EQ(Values(Packed(r, k, k), kModelHrt)[2], 0.0) << r << ", " << k;
        }
        ASSERT_EQ(Values(Packed(255, k, k), kModelHrt)[2], 0.0) << k;
    }
    // Just off red's direction theta lies just above 0 towards green, just
    // below 1 towards blue.
    const double towardsGreen = Values(Packed(255, 1, 0), kModelHrt)[2];
    EXPECT_GT(towardsGreen, 0.0);
    EXPECT_LT(towardsGreen, 0.001);
    const double towardsBlue = Values(Packed(255, 0, 1), kModelHrt)[2];
    EXPECT_GT(towardsBlue, 0.999);
    EXPECT_LT(towardsBlue, 1.0);
    // Green and blue at a third and two thirds of a turn.
    EXPECT_NEAR(Values(Packed(0, 255, 0), kModelHrt)[2], 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(Values(Packed(0, 0, 255), kModelHrt)[2], 2.0 / 3.0, 1e-12);
}

TEST(RgbToModel, CmykWithoutBlackIsCmyAndLeavesTheFourthValue) {
    const PackedColor colours[] = {Packed(0, 0, 0), Packed(12, 200, 99), Packed(255, 255, 255)};
    for (PackedColor c : colours) {
        const ChannelValues cmyk = Values(c, kModelCmyk, false);
        const ChannelValues cmy = Values(c, kModelCmy, false);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(cmyk[i], cmy[i]);
        }
        EXPECT_EQ(cmyk[3], kUntouched);
        // withBlack matters to CMYK only.
        EXPECT_EQ(Values(c, kModelCmy, true)[3], kUntouched);
        EXPECT_EQ(Values(c, kModelHsi, true)[3], kUntouched);
    }
}

TEST(RgbToModel, IgnoresTheTopByte) {
    for (ColorModel m = 0; m < kModelCount; ++m) {
        const ChannelValues plain = Values(Packed(10, 120, 230), m, true);
        const ChannelValues top = Values(Packed(10, 120, 230) | 0xFF000000u, m, true);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(plain[i], top[i]) << m;
        }
    }
}

TEST(RgbToModel, UnknownModelWritesNothing) {
    for (ColorModel m : {-1, kModelCount, 99}) {
        const ChannelValues v = Values(Packed(1, 2, 3), m, true);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(v[i], kUntouched) << m;
        }
        ChannelTriple t{{kUntouched, kUntouched, kUntouched}};
        RgbToModel(Packed(1, 2, 3), &t, m);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(t[i], kUntouched) << m;
        }
    }
    RgbToModel(Packed(1, 2, 3), static_cast<ChannelValues*>(nullptr), kModelRgb, false);
    RgbToModel(Packed(1, 2, 3), static_cast<ChannelTriple*>(nullptr), kModelRgb);
}

TEST(RgbToModel, TripleDestinationNeverGetsAFourthValue) {
    // A heap triple of exactly three doubles: a fourth write would be caught
    // by the address sanitizer; the guard beside the stack copy catches it in
    // a plain build.
    struct Guarded {
        ChannelTriple t;
        double guard = kUntouched;
    } g;
    auto heap = std::make_unique<ChannelTriple>();
    for (bool withBlack : {false, true}) {
        for (ColorModel m = 0; m < kModelCount; ++m) {
            RgbToModel(Packed(40, 80, 120), &g.t, m, withBlack);
            RgbToModel(Packed(40, 80, 120), heap.get(), m, withBlack);
            EXPECT_EQ(g.guard, kUntouched);
            const ChannelValues v = Values(Packed(40, 80, 120), m, withBlack);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(g.t[i], v[i]);
                EXPECT_EQ((*heap)[i], v[i]);
            }
        }
    }
}

} // namespace
