// Sample values and positions, the 16.16 interpolation and the sampling of
// strips and planes.
#include "render/RenderJob.h"
#include "render/RowFill.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

DibPixel Pixel(int r, int g, int b) {
    return DibPixel(r) << 16 | DibPixel(g) << 8 | DibPixel(b);
}

// InterpolateRun as the arithmetic reads, step by step.
void ReferenceRun(std::vector<DibPixel>& buffer, int from, int to, int stride) {
    const int n = (to - from) / stride;
    if (n < 2)
        return;
    for (int m = 1; m < n; ++m) {
        DibPixel v = buffer[from] & 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            const int start = int((buffer[from] >> (8 * c)) & 0xFF);
            const int end = int((buffer[to] >> (8 * c)) & 0xFF);
            const int delta = (end - start) * 65536 / n;
            int acc = start * 65536;
            for (int i = 0; i < m; ++i)
                acc += delta;
            v |= DibPixel((acc >> 16) & 255) << (8 * c);
        }
        buffer[from + m * stride] = v;
    }
}

TEST(Sampling, ValuesAreMultiplesOfTheNearestDoubleToOneThirtyFifth) {
    EXPECT_EQ(SampleValue(0), 0.0);
    EXPECT_EQ(SampleValue(7), 0.19999999999999998);
    EXPECT_NE(SampleValue(7), 0.2);
    EXPECT_EQ(SampleValue(14), 0.39999999999999997);
    EXPECT_EQ(SampleValue(35), 1.0);
}

TEST(Sampling, PositionsAlongFourHundredSixPixels) {
    const int step = SampleStep(406);
    EXPECT_EQ(step, 758345);
    std::vector<int> positions;
    for (int k = 0; k < kSamplesPerAxis; ++k)
        positions.push_back(SamplePosition(k, step, 406));
    const std::vector<int> head = {0, 11, 23, 34, 46};
    const std::vector<int> tail = {370, 381, 393, 405};
    EXPECT_EQ(std::vector<int>(positions.begin(), positions.begin() + 5), head);
    EXPECT_EQ(std::vector<int>(positions.end() - 4, positions.end()), tail);
    for (int k = 0; k < 35; ++k)
        EXPECT_EQ(positions[k], int((std::int64_t(k) * 758345) >> 16));
}

TEST(Sampling, LastSampleAlwaysLandsOnTheLastPixel) {
    for (int n : {1, 2, 35, 36, 37, 382, 414, kMaxRenderSide}) {
        const int step = SampleStep(n);
        EXPECT_EQ(step, int((std::int64_t(n) * 65536 - 65536) / 35)) << n;
        EXPECT_EQ(SamplePosition(35, step, n), n - 1) << n;
        int previous = 0;
        for (int k = 0; k < 35; ++k) {
            const int at = SamplePosition(k, step, n);
            EXPECT_GE(at, previous);
            EXPECT_LT(at, n);
            previous = at;
        }
    }
}

TEST(InterpolateRun, KnownRuns) {
    // 0 to 255 over three steps; the ends are untouched.
    std::vector<DibPixel> buffer = {Pixel(0, 255, 10), 1, 2, Pixel(255, 0, 10)};
    InterpolateRun(buffer.data(), 0, 3, 1);
    EXPECT_EQ(buffer, (std::vector<DibPixel>{Pixel(0, 255, 10), Pixel(85, 170, 10),
                                             Pixel(170, 85, 10), Pixel(255, 0, 10)}));

    // Equal ends give copies; bits 24..31 come from the first pixel.
    buffer = {0x7F123456u, 0, 0, 0, 0x00123456u};
    InterpolateRun(buffer.data(), 0, 4, 1);
    EXPECT_EQ(buffer, (std::vector<DibPixel>{0x7F123456u, 0x7F123456u, 0x7F123456u, 0x7F123456u,
                                             0x00123456u}));

    // Fewer than two steps, or no stride, write nothing.
    buffer = {Pixel(0, 0, 0), 9, Pixel(255, 255, 255)};
    InterpolateRun(buffer.data(), 0, 1, 1);
    InterpolateRun(buffer.data(), 0, 2, 2);
    InterpolateRun(buffer.data(), 0, 2, 0);
    InterpolateRun(buffer.data(), 2, 0, 1);
    EXPECT_EQ(buffer[1], 9u);
}

TEST(InterpolateRun, StridedAndRandomRunsMatchTheStepwiseArithmetic) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 300; ++trial) {
        const int stride = 1 + int(rng() % 5);
        const int steps = int(rng() % 40);
        std::vector<DibPixel> buffer(std::size_t(steps + 1) * stride + 3);
        for (DibPixel& p : buffer)
            p = rng();
        auto expected = buffer;
        const int from = int(rng() % 3);
        // A remainder in (to - from) / stride truncates the step count.
        const int to = from + steps * stride + (stride > 1 ? int(rng() % stride) : 0);
        if (to >= int(buffer.size()))
            continue;
        ReferenceRun(expected, from, to, stride);
        InterpolateRun(buffer.data(), from, to, stride);
        ASSERT_EQ(buffer, expected) << "trial " << trial;
    }
    // Backwards with a negative stride.
    std::vector<DibPixel> buffer = {Pixel(200, 0, 30), 0, 0, 0, Pixel(0, 100, 31)};
    auto expected = buffer;
    ReferenceRun(expected, 4, 0, -1);
    InterpolateRun(buffer.data(), 4, 0, -1);
    EXPECT_EQ(buffer, expected);
}

TEST(RowFill, ReciprocalDivisionIsExact) {
    for (int n = 1; n <= kMaxRenderSide; ++n) {
        const auto divisor = render_detail::MakeRunDivisor(n);
        for (int d = -255; d <= 255; ++d)
            ASSERT_EQ(render_detail::RunDelta(d, divisor), d * 65536 / n) << d << " / " << n;
    }
}

TEST(RowFill, RowRunsMatchInterpolateRun) {
    std::mt19937 rng(11);
    for (int n = 0; n < 80; ++n) {
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<DibPixel> row(std::size_t(n) + 4);
            for (DibPixel& p : row)
                p = rng();
            if (trial == 0) { // extreme ends
                row[1] = 0xFF000000u;
                row[n + 1] = 0x00FFFFFFu;
            }
            auto expected = row;
            InterpolateRun(expected.data(), 1, n + 1, 1);
            render_detail::InterpolateRowRun(row.data(), 1, n + 1,
                                             render_detail::MakeRunDivisor(std::max(n, 1)));
            ASSERT_EQ(row, expected) << "n " << n << " trial " << trial;
        }
    }
}

TEST(Sampling, StripVariesOneChannelAndLeavesItAtOne) {
    ChannelTriple triple;
    triple[0] = 0.5;
    triple[1] = 0.25;
    triple[2] = 0.75;
    DibPixel samples[kSamplesPerAxis];
    SampleStrip(samples, kModelRgb, 0, triple);
    EXPECT_EQ(triple[0], 1.0);
    EXPECT_EQ(triple[1], 0.25);
    EXPECT_EQ(triple[2], 0.75);
    for (int k = 0; k < kSamplesPerAxis; ++k) {
        // RGB truncates: sample 7 (just below 0.2) gives 50, not 51.
        const int red = int(SampleValue(k) * 255.0);
        EXPECT_EQ(samples[k], Pixel(red, 63, 191)) << k;
    }
    EXPECT_EQ(samples[7] >> 16, 50u);
    EXPECT_EQ(samples[35] >> 16, 255u);
}

TEST(Sampling, PlaneIsRowMajorWithTheVerticalChannelOuter) {
    ChannelTriple triple;
    triple[0] = 0.5;
    DibPixel samples[kSamplesPerAxis * kSamplesPerAxis];
    const int generation = NextRenderGeneration();
    // Horizontal blue, vertical green.
    SamplePlane(samples, kModelRgb, 2, 1, triple, generation);
    for (int i = 0; i < kSamplesPerAxis; ++i)
        for (int j = 0; j < kSamplesPerAxis; ++j)
            ASSERT_EQ(samples[36 * i + j],
                      Pixel(127, int(SampleValue(i) * 255.0), int(SampleValue(j) * 255.0)));
    EXPECT_EQ(triple[0], 0.5);
    EXPECT_EQ(triple[1], 1.0);
    EXPECT_EQ(triple[2], 1.0);
}

TEST(Sampling, StalePlaneStopsAfterItsFirstRow) {
    const DibPixel unset = 0xDEADBEEF;
    std::vector<DibPixel> samples(kSamplesPerAxis * kSamplesPerAxis, unset);
    ChannelTriple triple;
    const int stale = NextRenderGeneration() - 1;
    SamplePlane(samples.data(), kModelRgb, 2, 1, triple, stale);
    for (int s = 0; s < kSamplesPerAxis * kSamplesPerAxis; ++s)
        ASSERT_EQ(samples[s] == unset, s >= kSamplesPerAxis) << s;
}

TEST(Sampling, FromColourConvertsWithoutBlack) {
    // CMYK is sampled as CMY: the held channels are 1 - the colour's
    // channels, and black plays no part.
    const PackedColor colour = RGB(255, 128, 0); // red in the low byte
    ChannelTriple cmy;
    RgbToModel(colour, &cmy, kModelCmy, false);
    DibPixel fromColour[kSamplesPerAxis], fromTriple[kSamplesPerAxis];
    SampleStripFromColor(fromColour, kModelCmyk, 1, colour);
    SampleStrip(fromTriple, kModelCmyk, 1, cmy);
    for (int k = 0; k < kSamplesPerAxis; ++k)
        ASSERT_EQ(fromColour[k], fromTriple[k]) << k;

    const int generation = NextRenderGeneration();
    std::vector<DibPixel> a(kSamplesPerAxis * kSamplesPerAxis), b(a.size());
    ChannelTriple hsi;
    RgbToModel(colour, &hsi, kModelHsi, false);
    SamplePlaneFromColor(a.data(), kModelHsi, 0, 2, colour, generation);
    SamplePlane(b.data(), kModelHsi, 0, 2, hsi, generation);
    EXPECT_EQ(a, b);
}

} // namespace
