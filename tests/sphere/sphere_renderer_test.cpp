// The sphere's fixed-point arithmetic, shading map and pixel loop.
#include "sphere/SphereRenderer.h"

#include "render/FillKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The stored rows begin at k = 2, so column 0 is k = 2 and column 254 is k = 256. Callers must
// keep k within 2..256, since the index isn't checked.
int PowerAt(int e, int k) {
    return g_highlightPowerTable[e][k - 2];
}

struct Rgb {
    int red, green, blue;
};
// A DibPixel carries red in bits 16..23 and blue in the low byte, the reverse of a PackedColor,
// where 0x0000FF is red. Mixing the two swaps red and blue without any other sign.
Rgb Channels(DibPixel p) {
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

TEST(FixedMul, ExamplesAndRounding) {
    struct Case {
        int a, b, product;
    };
    // Values are fixed point with 12 fraction bits, so 4096 stands for 1.0. For example 2365 *
    // 2365 = 5593225, and 5593225 / 4096 = 1365.5, which is cut to 1365.
    const Case cases[] = {
        {4096, 4096, 4096}, // 1.0 * 1.0
        {-4096, 100, -100},
        {-1, 1, -1}, // the arithmetic shift rounds toward minus infinity
        {2365, 2365, 1365},
        {0, 123456, 0},
        {1 << 20, 1 << 20, 1 << 28}, // operands pre-shifted by 5 and 6 bits
        {-(1 << 20), 1 << 20, -(1 << 28)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixedMul(c.a, c.b), c.product) << c.a << " * " << c.b;
}

TEST(FixedMul, PreShiftedProductStaysCloseToTheExactOne) {
    // Whenever the exact result fits 32 bits, dropping low operand bits costs
    // only a small relative error.
    const int values[] = {3, 4095, 4096, 77777, 318767, 1 << 21, 2965504, 9999999, 46341 * 16};
    for (int a : values) {
        for (int b : values) {
            // The sign goes on one operand only, so both positive and negative products are tried
            // for each pair.
            for (int sign : {1, -1}) {
                const double exact = double(sign * a) * double(b) / 4096.0;
                // Past this bound the result wraps, and comparing it with the exact value would
                // mean nothing. Of the equal pairs, 1 << 21 squared gives 2^30 and is checked,
                // while 9999999 squared is skipped.
                if (std::fabs(exact) >= 2147483647.0)
                    continue;
                const double got = FixedMul(sign * a, b);
                // The relative part covers the dropped operand bits, and the 1.0 covers rounding
                // down of tiny products: -3 * 3 / 4096 is about -0.002 but comes out as -1.
                EXPECT_NEAR(got, exact, std::fabs(exact) * 0.002 + 1.0) << sign * a << " * " << b;
            }
        }
    }
}

TEST(FixedMul, DefinedForExtremeOperands) {
    // Results past the 32-bit range wrap; none of these may trap the
    // undefined-behaviour checks.
    const int extremes[] = {INT_MIN, INT_MIN + 1, -65536, -1, 0, 1, 65535, INT_MAX};
    // The products themselves aren't compared; the loop only has to get through under the
    // sanitizers.
    for (int a : extremes)
        for (int b : extremes)
            (void)FixedMul(a, b);
    EXPECT_EQ(FixedMul(INT_MAX, 0), 0);
}

TEST(NormalizeFixed, LightAndHalfVector) {
    // The length of (1, 1, 1) is 1.732, so each part should become 4096 / 1.732 = 2364.8, cut to
    // 2364.
    int x = 4096, y = 4096, z = 4096;
    NormalizeFixed(x, y, z);
    EXPECT_EQ(x, 2364);
    EXPECT_EQ(y, 2364);
    EXPECT_EQ(z, 2364);

    // The half vector is the light plus the viewing direction (0, 0, 4096), normalised again. Here
    // (2364, 2364, 6460) has length 7273.8, and 6460 * 4096 / 7273.8 = 3637.7 gives 3637.
    int hx = x, hy = y, hz = z + 4096;
    NormalizeFixed(hx, hy, hz);
    EXPECT_EQ(hx, 1331);
    EXPECT_EQ(hy, 1331);
    EXPECT_EQ(hz, 3637);

    // With squares cut as FixedMul cuts them, 3 * 1364 = 4092 stands for the squared length, so
    // the length is about 4094 and 2364 * 4096 / 4094 = 2365.1. Code that normalises the same
    // vector repeatedly therefore doesn't get a fixed result at once.
    NormalizeFixed(x, y, z); // a second normalisation creeps up by one
    EXPECT_EQ(x, 2365);
    EXPECT_EQ(y, 2365);
    EXPECT_EQ(z, 2365);

    int ax = 0, ay = -78 * 4096, az = 0; // an axis: exactly 4096 long
    NormalizeFixed(ax, ay, az);
    EXPECT_EQ(ax, 0);
    EXPECT_EQ(ay, -4096);
    EXPECT_EQ(az, 0);
}

TEST(NormalizeFixed, DegenerateVectorsStayAsTheyAre) {
    // A zero vector has no length to divide by, so it must come back as zeros.
    int x = 0, y = 0, z = 0;
    NormalizeFixed(x, y, z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 0);
    // Squared length past the 32-bit range: left alone, without trapping.
    int bx = INT_MAX, by = INT_MIN, bz = 800 * 4096;
    NormalizeFixed(bx, by, bz);
    (void)bx;
}

TEST(DotFixed, SumsTheFixedProducts) {
    EXPECT_EQ(DotFixed(0, 0, 4096, 2364, 2364, 2364), 2364);
    EXPECT_EQ(DotFixed(4096, -4096, 2048, 1000, 1000, 1000), 1000 - 1000 + 500);
    // Each product is cut before the sum: 3 * 1365 = 4095. Adding the full products first and
    // cutting once would give 4096, so this line pins the order.
    EXPECT_EQ(DotFixed(2365, 2365, 2365, 2365, 2365, 2365), 3 * 1365);
}

TEST(PowerTable, KnownValues) {
    BuildPowerTable();
    BuildPowerTable(); // a second call changes nothing
    // The ends are the same for every exponent: k = 2 gives no highlight weight and k = 256 the
    // full 255.
    for (int e = 0; e < kPowerExponents; ++e) {
        EXPECT_EQ(PowerAt(e, 2), 0) << e;
        EXPECT_EQ(PowerAt(e, 256), 255) << e;
    }
    struct Case {
        int e, k, value;
    };
    // The values for exponent 0 fit 255 * (k / 256)^4 cut to a whole number: k = 128 gives 15.9
    // and so 15, k = 192 gives 80.7 and so 80. Exponent index 31 is far steeper, already 0 at k =
    // 192, which makes a small, sharp highlight.
    const Case cases[] = {{0, 128, 15}, {0, 192, 80}, {0, 230, 166},  {0, 250, 231}, {0, 255, 251},
                          {31, 192, 0}, {31, 230, 5}, {31, 250, 111}, {31, 255, 222}};
    for (const Case& c : cases)
        EXPECT_EQ(PowerAt(c.e, c.k), c.value) << "T[" << c.e << "][" << c.k << "]";
    // Higher exponents never give more.
    for (int e = 1; e < kPowerExponents; ++e)
        for (int k = 2; k <= 256; ++k)
            ASSERT_LE(PowerAt(e, k), PowerAt(e - 1, k)) << e << ", " << k;
}

// The light and half vector as the first shading map sees them.
struct LightFixture : ::testing::Test {
    // These are the results of the NormalizeFixed test for a light starting at (4096, 4096, 4096).
    // If the normalisation changes, both vectors have to change with it.
    int light[3] = {2364, 2364, 2364};
    int half[3] = {1331, 1331, 3637};
};

TEST_F(LightFixture, CentreWord) {
    // The normal points at the viewer, and its length must not matter. The highlight byte is 3637
    // / 4096 of 254 = 225.5, cut to 225 (0xE1), and the diffuse byte is 2364 / 4096 of 255 =
    // 147.2, cut to 147 (0x93).
    for (int r : {1, 78, 502, kMaxSphereRadius})
        EXPECT_EQ(ShadingWord(0, 0, r * 4096, light, half), 0xE193) << r; // 225, 147
}

TEST_F(LightFixture, NoNormalGivesTheBackgroundWord) {
    // Normals along the half vector and the light give the largest terms;
    // sweep those and a grid of others, long and short.
    std::vector<std::vector<int>> normals = {{1331, 1331, 3637},
                                             {2364, 2364, 2364},
                                             {1331 * 700, 1331 * 700, 3637 * 700},
                                             {0, 0, 0},
                                             {-4096, -4096, -4096}};
    for (int x = -6; x <= 6; ++x)
        for (int y = -6; y <= 6; ++y)
            for (int z = 0; z <= 6; ++z)
                normals.push_back({x * 4096 * 97, y * 4096 * 97, z * 4096 * 97});
    // The background is marked by a reserved word in the same array, so a sphere pixel that
    // happened to get that value would be painted as background. Keeping the high byte at 254 or
    // less also keeps the power table lookup within its range.
    for (const auto& n : normals) {
        const std::uint16_t word = ShadingWord(n[0], n[1], n[2], light, half);
        EXPECT_NE(word, kSphereBackgroundWord);
        EXPECT_LE(word >> 8, 254) << n[0] << ", " << n[1] << ", " << n[2];
    }
    EXPECT_GE(ShadingWord(1331, 1331, 3637, light, half) >> 8, 250);
    EXPECT_EQ(ShadingWord(-4096, -4096, -4096, light, half), 0); // facing away: both terms 0
}

// The map of the sphere picture of the dialog, built as the first map of
// the process is (from the light's start value).
std::shared_ptr<const ShadingMap> FirstMap(int width, int height) {
    // The light is global and is normalised in place whenever a sphere is rasterised. Without this
    // reset the map would depend on which tests ran before, with 2365 in place of 2364.
    g_lightDirection[0] = g_lightDirection[1] = g_lightDirection[2] = 4096;
    return MakeShadingMap(width, height);
}

struct PictureMap : ::testing::Test {
    static constexpr int kWidth = 176;
    static constexpr int kHeight = 191;
    // gtest makes a new fixture object for every test, so each test gets its own map and a light
    // that has been normalised just once.
    std::shared_ptr<const ShadingMap> map = FirstMap(kWidth, kHeight);
    std::uint16_t At(int x, int y) const { return map->words[std::size_t(y) * kWidth + x]; }
    bool OnSphere(int x, int y) const { return At(x, y) != kSphereBackgroundWord; }
};

TEST_F(PictureMap, Geometry) {
    // The centre is half of each side, rounded down, and the radius is half the shorter side less
    // 10: 176 / 2 - 10 = 78.
    const SphereGeometry g = SphereGeometryFor(kWidth, kHeight);
    EXPECT_EQ(g.cx, 88);
    EXPECT_EQ(g.cy, 95);
    EXPECT_EQ(g.radius, 78);
    ASSERT_TRUE(map);
    ASSERT_EQ(map->words.size(), std::size_t(kWidth) * kHeight);
    EXPECT_EQ(At(88, 95), 0xE193);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int d2 = (x - 88) * (x - 88) + (y - 95) * (y - 95);
            // Pixels between radius 77 and 79 are left unchecked, because rounding in the
            // rasteriser decides on which side of the outline they fall.
            if (d2 <= 77 * 77) {
                ASSERT_TRUE(OnSphere(x, y)) << x << ", " << y;
            } else if (d2 > 79 * 79) {
                ASSERT_FALSE(OnSphere(x, y)) << x << ", " << y;
            }
        }
    }
}

TEST_F(PictureMap, OutlineIsSymmetricAndEveryRowIsOneSpan) {
    for (int y = 0; y < kHeight; ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < kWidth; ++x) {
            if (OnSphere(x, y)) {
                if (first < 0)
                    first = x;
                last = x;
            }
            // The mirror of column 0 is column 176, one past the row, so that column has no
            // partner to compare with.
            if (2 * 88 - x < kWidth) {
                ASSERT_EQ(OnSphere(x, y), OnSphere(2 * 88 - x, y)) << x << ", " << y;
            }
            if (2 * 95 - y < kHeight) {
                ASSERT_EQ(OnSphere(x, y), OnSphere(x, 2 * 95 - y)) << x << ", " << y;
            }
        }
        // A row that misses the sphere keeps first at -1, and the loop then doesn't run.
        for (int x = first; first >= 0 && x <= last; ++x)
            ASSERT_TRUE(OnSphere(x, y)) << "hole at " << x << ", " << y;
    }
}

TEST_F(PictureMap, LitFromTheUpperRightInFront) {
    // Buffer rows grow upward: the upper right quadrant has rows above cy.
    const int upperRight = At(88 + 39, 95 + 39) & 0xFF;
    const int lowerLeft = At(88 - 39, 95 - 39) & 0xFF;
    const int upperLeft = At(88 - 39, 95 + 39) & 0xFF;
    // The light has equal x, y and z parts, so the diffuse term follows x + y + z. With z about 55
    // at these points, the sums are about 133, 55 and -23; the last faces away from the light and
    // gives 0.
    EXPECT_GT(upperRight, upperLeft);
    EXPECT_GT(upperLeft, lowerLeft);
    EXPECT_EQ(At(88 - 39, 95 + 39) & 0xFF, At(88 + 39, 95 - 39) & 0xFF); // the diagonal mirror
}

TEST_F(PictureMap, PoleRowsKeepTheirWidestChord) {
    // Rows cy +- r are shaded several times with growing chords; what stands
    // is exactly what the widest chord writes on its own.
    for (int offset : {78, -78}) {
        const int row = 95 + offset;
        int count = 0;
        for (int x = 0; x < kWidth; ++x)
            count += OnSphere(x, row);
        // A chord reaches equally far to both sides of the centre column, so its pixel count is 2
        // * halfChord + 1 and the integer division below recovers halfChord.
        ASSERT_EQ(count % 2, 1);
        const int halfChord = count / 2;
        ASSERT_GT(halfChord, 0);

        // The light as it was when the map was built (one normalisation).
        g_lightDirection[0] = g_lightDirection[1] = g_lightDirection[2] = 2364;
        // ShadeRow is given a clean buffer and one call, so nothing from a narrower chord can be
        // mixed in. It takes no light argument, which is why the global light has to be set first.
        std::vector<std::uint16_t> single(std::size_t(kWidth) * kHeight, kSphereBackgroundWord);
        ShadeRow(halfChord, offset, 88, 95, single.data(), kWidth);
        for (int x = 0; x < kWidth; ++x)
            EXPECT_EQ(At(x, row), single[std::size_t(row) * kWidth + x]) << offset << ": " << x;
    }
}

TEST(RasterizeSphere, NormalisesTheLightEachTime) {
    g_lightDirection[0] = g_lightDirection[1] = g_lightDirection[2] = 4096;
    std::vector<std::uint16_t> words(40 * 40, kSphereBackgroundWord);
    RasterizeSphere(20, 20, 10, words.data(), 40);
    EXPECT_EQ(g_lightDirection[0], 2364);
    EXPECT_EQ(g_lightDirection[2], 2364);
    EXPECT_EQ(words[20 * 40 + 20], 0xE193);
    // The second pass starts from the light the first one left behind, so it creeps from 2364 to
    // 2365. The centre word still comes out the same.
    RasterizeSphere(20, 20, 10, words.data(), 40);
    EXPECT_EQ(g_lightDirection[1], 2365);
    EXPECT_EQ(words[20 * 40 + 20], 0xE193);
}

// The buffer holds just 9 x 9 words, so an oversized radius has to be refused before any row is
// written, not clipped by luck.
TEST(RasterizeSphere, RadiusOutOfRangeWritesNothing) {
    std::vector<std::uint16_t> words(9 * 9, kSphereBackgroundWord);
    RasterizeSphere(4, 4, -1, words.data(), 9);
    RasterizeSphere(4, 4, kMaxSphereRadius + 1, words.data(), 9);
    for (std::uint16_t w : words)
        ASSERT_EQ(w, kSphereBackgroundWord);
}

TEST(ShadingMap, SupportedSizes) {
    struct Case {
        int width, height;
        bool supported;
    };
    // The radius is half the shorter side less 10 and must be at least 1: 22 gives 1, while 21
    // gives 0. At the other end 1466 gives 723, the largest that is accepted, and 1468 gives 724.
    const Case cases[] = {
        {176, 191, true},   {1024, 1024, true}, {22, 22, true},
        {21, 500, false},   {500, 20, false},   {0, 100, false},
        {-176, 191, false}, {1466, 1466, true}, {1468, 3000, false}, // radius 724
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SphereSizeSupported(c.width, c.height), c.supported)
            << c.width << " x " << c.height;
        EXPECT_EQ(MakeShadingMap(c.width, c.height) != nullptr, c.supported)
            << c.width << " x " << c.height;
    }
    EXPECT_EQ(SphereGeometryFor(1024, 1024).radius, 502);
}

TEST(SphereLighting, LevelTable) {
    struct Case {
        int level, intensity, boost, strength, exponent, background;
    };
    // Intensity and boost share one ramp, 150 + 1.56 * level, where the part above 255 becomes the
    // boost: level 75 gives 267 = 255 + 12. The others fit 30 + 2.25 * level for strength, 0.31 *
    // level for the exponent index and 2.55 * level for the background, all cut to whole numbers.
    const Case cases[] = {
        {0, 150, 0, 30, 0, 0},
        {50, 228, 0, 142, 15, 127},
        {75, 255, 12, 198, 23, 191},
        {100, 255, 51, 255, 31, 255},
        {-20, 150, 0, 30, 0, 0}, // out-of-range levels are taken as
                                 // the nearest end
        {250, 255, 51, 255, 31, 255},
    };
    for (const Case& c : cases) {
        const SphereLighting l = SphereLightingFor(c.level, c.level, c.level);
        EXPECT_EQ(l.intensity, c.intensity) << c.level;
        EXPECT_EQ(l.boost, c.boost) << c.level;
        EXPECT_EQ(l.strength, c.strength) << c.level;
        EXPECT_EQ(l.exponent, c.exponent) << c.level;
        EXPECT_EQ(l.background, c.background) << c.level;
    }
    // Each level drives only its own parameters.
    const SphereLighting mixed = SphereLightingFor(0, 100, 50);
    EXPECT_EQ(mixed.intensity, 150);
    EXPECT_EQ(mixed.strength, 255);
    EXPECT_EQ(mixed.background, 127);
}

TEST(ShadeSpherePixels, RedSphereAtTheStartLevels) {
    // The shading reads highlight weights from this table, so it must be built before the first
    // pixel. Building it again is harmless, so each test does it and none relies on another.
    BuildPowerTable();
    const std::uint16_t words[] = {kSphereBackgroundWord, 0xE193};
    DibPixel out[2] = {0xDEADBEEF, 0xDEADBEEF};
    // Traced for the centre word: red is (255 * 147 * 255) >> 16 = 145, plus boost 12 = 157; green
    // and blue are just 12. With highlight weight 6, red becomes (249 * 157 + 6 * 255) >> 8 = 158
    // and green (249 * 12 + 6 * 255) >> 8 = 17.
    ShadeSpherePixels(words, 2, /*red*/ 0x0000FF, SphereLightingFor(75, 75, 75), out);
    EXPECT_EQ(out[0], 0x00BFBFBFu); // grey 191, bits 24..31 clear
    const Rgb centre = Channels(out[1]);
    EXPECT_EQ(centre.red, 158);
    EXPECT_EQ(centre.green, 17);
    EXPECT_EQ(centre.blue, 17);
    EXPECT_EQ(out[1] >> 24, 0u);
}

TEST(ShadeSpherePixels, LightingEnds) {
    BuildPowerTable();
    // Diffuse 0 and highlight cosine 0 (weight 0 at any exponent).
    const std::uint16_t dark[] = {0x0000};
    struct Case {
        int lighting;
        DibPixel expected;
    };
    // With diffuse 0 the sphere's white colour drops out and only the boost is left, which is 0 at
    // lighting level 0 and 51 at level 100. The highlight level must not show either, as its
    // weight is 0.
    const Case cases[] = {{0, 0x000000}, {100, 0x323232}}; // (255 * 51) >> 8 = 50
    for (const Case& c : cases) {
        for (int highlight : {0, 75, 100}) {
            DibPixel out = 0xFFFFFFFF;
            ShadeSpherePixels(dark, 1, 0x00FFFFFF, SphereLightingFor(c.lighting, highlight, 30),
                              &out);
            EXPECT_EQ(out, c.expected) << c.lighting << ", " << highlight;
        }
    }
}

// The per-pixel formula written out plainly, one channel at a time.
DibPixel ReferencePixel(std::uint16_t word, PackedColor color, const SphereLighting& l) {
    // The background test comes first because this word carries no lighting terms. Multiplying by
    // 0x010101 copies the grey into all three channels.
    if (word == kSphereBackgroundWord)
        return DibPixel(l.background * 0x010101);
    const int D = word & 0xFF;
    const int s = std::min(word >> 8, 254);
    // The cosine byte 0..254 maps to k = 2..256, the table's whole range; without the limit above,
    // 255 would ask for k = 257.
    const int w = (PowerAt(l.exponent, s + 2) * l.strength) / 255;
    DibPixel out = 0;
    for (int shift : {0, 8, 16}) { // blue, green, red
        // The swap puts red at bits 16..23, so the same shift serves for reading the colour and
        // for writing the pixel.
        const int C = int(SwapRedBlue(color) >> shift) & 0xFF;
        int c1 = (C * D * l.intensity) >> 16;
        if (l.boost > 0)
            c1 = std::min(c1 + l.boost, 255);
        // The weights add up to 255 but the shift divides by 256, so full white ends at 254: (255
        // * 255) >> 8. Vector code has to repeat this rounding exactly to match.
        out |= DibPixel(((255 - w) * c1 + w * l.intensity) >> 8) << shift;
    }
    return out;
}

// One case per vector path (those of the render jobs, which the pixel loop
// follows), so that each is reported on its own.
class ShadeSpherePaths : public ::testing::TestWithParam<render_detail::FillPath> {
protected:
    void SetUp() override {
        // The skip returns from SetUp before the path is chosen, so instructions the processor
        // lacks are never run.
        if (!render_detail::FillPathAvailable(GetParam()))
            GTEST_SKIP() << "this processor lacks the path";
        render_detail::UseFillPath(GetParam());
    }
    void TearDown() override {
        // The chosen path stays in force after the test, so it is set back to Avx2, or to Sse2
        // where that is lacking, for the tests that follow.
        render_detail::UseFillPath(render_detail::FillPathAvailable(render_detail::FillPath::Avx2)
                                       ? render_detail::FillPath::Avx2
                                       : render_detail::FillPath::Sse2);
    }
};

TEST_P(ShadeSpherePaths, EveryWordAndBackgroundRunMatchesThePlainFormula) {
    BuildPowerTable();
    // All 65536 word values are covered, including those the rasteriser doesn't make, such as a
    // cosine byte of 255.
    std::vector<std::uint16_t> words(65536);
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = std::uint16_t(i);
    // Then runs of background of every length at every alignment, between
    // sphere words.
    for (int run = 1; run <= 9; ++run) {
        for (int k = 0; k < run; ++k)
            words.push_back(kSphereBackgroundWord);
        // One sphere word ends each run, so the next run starts at a shifted position and the
        // vector code meets blocks that mix both kinds.
        words.push_back(std::uint16_t(0x4000 + run));
    }
    std::vector<DibPixel> out(words.size());
    const PackedColor colors[] = {0x000000, 0xFFFFFF, 0x0000FF, 0x3080F0, 0x7F01FE};
    const int levels[][3] = {{75, 75, 75}, {0, 0, 0}, {100, 100, 100}, {50, 13, 88}, {99, 1, 64}};
    for (PackedColor color : colors) {
        for (const auto& lv : levels) {
            const SphereLighting l = SphereLightingFor(lv[0], lv[1], lv[2]);
            ShadeSpherePixels(words.data(), words.size(), color, l, out.data());
            for (std::size_t i = 0; i < words.size(); ++i)
                ASSERT_EQ(out[i], ReferencePixel(words[i], color, l))
                    << "at " << i << ": word " << std::hex << words[i] << " colour " << color
                    << std::dec << " levels " << lv[0] << ", " << lv[1] << ", " << lv[2];
        }
    }
}

// Rows of every length a vector path can leave over, stored either way up.
TEST_P(ShadeSpherePaths, RowsAreShadedInOrderOrTurnedOver) {
    BuildPowerTable();
    const SphereLighting l = SphereLightingFor(60, 80, 40);
    for (int width : {1, 5, 8, 15, 16, 17, 33, 176}) {
        const int height = 7;
        std::vector<std::uint16_t> words(std::size_t(width) * height);
        // Every third word is background and the rest are scattered by a multiplicative hash, so
        // neighbouring pixels differ and a misplaced one shows up.
        for (std::size_t i = 0; i < words.size(); ++i)
            words[i] = i % 3 == 0 ? kSphereBackgroundWord : std::uint16_t(i * 2654435761u >> 16);
        for (bool topDown : {false, true}) {
            // The one extra element is a marker: a vector store that runs beyond the last pixel
            // would overwrite it.
            std::vector<DibPixel> out(words.size() + 1, 0xDEADBEEF);
            ShadeSphereRows(words.data(), width, height, topDown, 0x3080F0, l, out.data());
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    // Words have their bottom row first. For a top-down picture of 7 rows, word
                    // row 0 therefore lands in output row 6, while the pixels within a row keep
                    // their order.
                    const int row = topDown ? height - 1 - y : y;
                    ASSERT_EQ(out[std::size_t(row) * width + x],
                              ReferencePixel(words[std::size_t(y) * width + x], 0x3080F0, l))
                        << "width " << width << " topDown " << topDown << " at " << x << ", " << y;
                }
            EXPECT_EQ(out.back(), 0xDEADBEEF) << "wrote past the picture";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, ShadeSpherePaths,
                         ::testing::Values(render_detail::FillPath::Plain,
                                           render_detail::FillPath::Sse2,
                                           render_detail::FillPath::Avx2),
                         [](const ::testing::TestParamInfo<render_detail::FillPath>& info) {
                             // gtest puts this name at the end of each test's name, so it must be
                             // unique and made of letters and digits.
                             return std::string(
                                 info.param == render_detail::FillPath::Plain  ? "Plain"
                                 : info.param == render_detail::FillPath::Sse2 ? "Sse2"
                                                                               : "Avx2");
                         });

TEST(ShadeSpherePixels, HighlightBlendsTowardTheIntensityGrey) {
    BuildPowerTable();
    // A full highlight cosine on a black sphere: only the highlight shows,
    // as a grey, stronger with a higher level.
    const std::uint16_t shiny[] = {std::uint16_t(254 << 8)};
    int previous = -1;
    // Cosine 254 reads k = 256, so the weight equals the strength: 30, 142 and 255. Lighting level
    // 50 gives intensity 228 with no boost, so the greys are (30 * 228) >> 8 = 26, then 126 and
    // 227.
    for (int level : {0, 50, 100}) {
        DibPixel out = 0;
        ShadeSpherePixels(shiny, 1, 0x000000, SphereLightingFor(50, level, 0), &out);
        const Rgb c = Channels(out);
        EXPECT_EQ(c.red, c.green);
        EXPECT_EQ(c.green, c.blue);
        EXPECT_GT(c.red, previous) << level;
        previous = c.red;
    }
    // A word the rasteriser never makes (cosine 255) is read as 254.
    const std::uint16_t odd[] = {0xFF00, 0xFE00};
    DibPixel out[2];
    ShadeSpherePixels(odd, 2, 0x123456, SphereLightingFor(75, 75, 75), out);
    EXPECT_EQ(out[0], out[1]);
}

} // namespace
