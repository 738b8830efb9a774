// Sample values and positions, the 16.16 interpolation and the sampling of
// strips and planes.
#include "render/LineFill.h"
#include "render/RenderJob.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Compares the sampling and line-fill code with slow arithmetic written out here and with values
// worked out by hand. ReferenceRun rebuilds one interpolated run by repeated addition, and
// ReferenceLine joins such runs into a whole line; the fast results must equal them bit for bit,
// truncation included. The random inputs use fixed seeds, so a failing trial repeats. Sampled
// pixels hold red in bits 16 to 23, whereas a colour made with RGB() holds it in the low byte.
// Plane tests take a generation number just before sampling, because an outdated one ends the work
// after the first row.
DibPixel Pixel(int r, int g, int b) {
    return DibPixel(r) << 16 | DibPixel(g) << 8 | DibPixel(b);
}

// InterpolateRun as the arithmetic reads, step by step.
void ReferenceRun(std::vector<DibPixel>& buffer, int from, int to, int stride) {
    // Division truncates, so from 0 to 7 with stride 3 gives n = 2: only index 3 is written, yet
    // its colour heads for the one at index 7. The stride must not be 0 here.
    const int n = (to - from) / stride;
    if (n < 2)
        return;
    for (int m = 1; m < n; ++m) {
        DibPixel v = buffer[from] & 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            const int start = int((buffer[from] >> (8 * c)) & 0xFF);
            const int end = int((buffer[to] >> (8 * c)) & 0xFF);
            // 16.16 step, truncated toward zero. From 10 to 11 over 3 steps it is 65536 / 3 =
            // 21845, so both inner pixels stay at 10.
            const int delta = (end - start) * 65536 / n;
            int acc = start * 65536;
            // The truncated step is added m times instead of scaling the full difference by m / n,
            // so the rounding loss grows along the run exactly as in a running accumulator.
            for (int i = 0; i < m; ++i)
                acc += delta;
            v |= DibPixel((acc >> 16) & 255) << (8 * c);
        }
        buffer[from + m * stride] = v;
    }
}

// Exact comparison is intended: 7.0 / 35.0 would give 0.2, while 7 times the rounded 1/35 falls
// one step below it. That tiny gap decides truncated channel values later on.
TEST(Sampling, ValuesAreMultiplesOfTheNearestDoubleToOneThirtyFifth) {
    EXPECT_EQ(SampleValue(0), 0.0);
    EXPECT_EQ(SampleValue(7), 0.19999999999999998);
    EXPECT_NE(SampleValue(7), 0.2);
    EXPECT_EQ(SampleValue(14), 0.39999999999999997);
    EXPECT_EQ(SampleValue(35), 1.0);
}

TEST(Sampling, PositionsAlongFourHundredSixPixels) {
    // 405 * 65536 / 35 = 758345.14, truncated to 758345, or about 11.57 pixels per sample.
    const int step = SampleStep(406);
    EXPECT_EQ(step, 758345);
    std::vector<int> positions;
    for (int k = 0; k < kSamplesPerAxis; ++k)
        positions.push_back(SamplePosition(k, step, 406));
    const std::vector<int> head = {0, 11, 23, 34, 46};
    const std::vector<int> tail = {370, 381, 393, 405};
    EXPECT_EQ(std::vector<int>(positions.begin(), positions.begin() + 5), head);
    EXPECT_EQ(std::vector<int>(positions.end() - 4, positions.end()), tail);
    // Sample 35 is left out because the plain formula fails there: 35 * 758345 = 26542075, which
    // shifts down to 404, while the last position must be 405.
    for (int k = 0; k < 35; ++k)
        EXPECT_EQ(positions[k], int((std::int64_t(k) * 758345) >> 16));
}

TEST(Sampling, LastSampleAlwaysLandsOnTheLastPixel) {
    // With one pixel the step is 0 and every sample shares it; with 36 pixels the step is exactly
    // 65536, one pixel per sample.
    for (int n : {1, 2, 35, 36, 37, 382, 414, kMaxRenderSide}) {
        const int step = SampleStep(n);
        EXPECT_EQ(step, int((std::int64_t(n) * 65536 - 65536) / 35)) << n;
        EXPECT_EQ(SamplePosition(35, step, n), n - 1) << n;
        int previous = 0;
        for (int k = 0; k < 35; ++k) {
            const int at = SamplePosition(k, step, n);
            // Equal neighbours are allowed. For n = 2 the step is 1872, so samples 0 to 34 all sit
            // on pixel 0 and only sample 35 reaches pixel 1.
            EXPECT_GE(at, previous);
            EXPECT_LT(at, n);
            previous = at;
        }
    }
}

TEST(InterpolateRun, KnownRuns) {
    // 0 to 255 over three steps; the ends are untouched.
    std::vector<DibPixel> buffer = {Pixel(0, 255, 10), 1, 2, Pixel(255, 0, 10)};
    // Red rises and green falls by exactly 85 * 65536 per step, and blue stays at 10. The
    // placeholders 1 and 2 must be overwritten completely.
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
    // The first two calls have one step and so no inner pixel, the third has stride 0, and the
    // last runs against its stride for a step count of -2.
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
        // Leaves room for the largest start (2), all the steps and a remainder of up to stride -
        // 1.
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
        // Whole buffers are compared, so a write between strides or beyond the run fails as well.
        ASSERT_EQ(buffer, expected) << "trial " << trial;
    }
    // Backwards with a negative stride.
    std::vector<DibPixel> buffer = {Pixel(200, 0, 30), 0, 0, 0, Pixel(0, 100, 31)};
    // Run from index 4 down to 0, red climbs by 50 per step and green drops by 25. Blue goes from
    // 31 to 30 in quarters, so 30.75 already truncates to 30 at index 3.
    auto expected = buffer;
    ReferenceRun(expected, 4, 0, -1);
    InterpolateRun(buffer.data(), 4, 0, -1);
    EXPECT_EQ(buffer, expected);
}

TEST(LineFill, ReciprocalDivisionIsExact) {
    for (int n = 1; n <= kMaxRenderSide; ++n) {
        const auto divisor = render_detail::MakeRunDivisor(n);
        // Negative differences matter because integer division rounds toward zero: -65536 / 3 is
        // -21845, where a plain right shift of a scaled product would round down to -21846.
        for (int d = -255; d <= 255; ++d)
            ASSERT_EQ(render_detail::RunDelta(d, divisor), d * 65536 / n) << d << " / " << n;
    }
}

// A line as the job procedures describe it, one step at a time.
std::vector<DibPixel> ReferenceLine(const std::vector<DibPixel>& values, int length) {
    std::vector<DibPixel> line(length, 0);
    const int step = int((std::int64_t(length) * 65536 - 65536) / 35);
    // The last sample is pinned to the last pixel, as truncation could leave it one short. The int
    // product is large enough for the lengths used here, at most 1500.
    auto pos = [&](int k) { return k == 35 ? length - 1 : (k * step) >> 16; };
    line[0] = values[0];
    for (int k = 1; k < kSamplesPerAxis; ++k) {
        // The sample has to be stored before its run is filled, since ReferenceRun reads the end
        // pixel. When positions coincide the later sample wins: a line of length 1 ends up as
        // values[35].
        line[pos(k)] = values[k];
        ReferenceRun(line, pos(k - 1), pos(k), 1);
    }
    return line;
}

TEST(LineFill, LinesMatchTheStepwiseFillForShortAndLongRuns) {
    // Lengths below 36 (shared positions), around the table limit of 17
    // steps per run (lengths near 35 * 17) and beyond it.
    std::mt19937 rng(11);
    std::vector<int> lengths;
    for (int n = 1; n <= 80; ++n)
        lengths.push_back(n);
    // At 596 pixels each run has exactly 595 / 35 = 17 steps; at 597 one run needs 18, which
    // crosses the table limit.
    for (int n : {382, 406, 414, 560, 575, 596, 597, 630, 700, 1500})
        lengths.push_back(n);
    const DibPixel untouched = 0xA5A5A5A5u;
    for (int length : lengths) {
        for (int trial = 0; trial < 6; ++trial) {
            std::vector<DibPixel> values(kSamplesPerAxis);
            // Trial 0 uses only all-ones and all-zero pixels, giving the largest channel
            // differences; later trials are fully random.
            for (DibPixel& v : values)
                v = trial == 0 ? (rng() & 1 ? 0xFFFFFFFFu : 0u) : rng();
            const auto expected = ReferenceLine(values, length);
            // FillLine may scribble over the first overshoot area after the line. The second one
            // stays as a guard that must keep the marker value.
            std::vector<DibPixel> line(length + 2 * render_detail::kLineOvershoot, untouched);
            const render_detail::LinePlan plan(length);
            int calls = 0;
            EXPECT_TRUE(render_detail::FillLine(
                line.data(), plan, [&](int k) { return values[k]; },
                [&] {
                    ++calls;
                    return true;
                }));
            // 36 samples bound 35 runs, but the check is called 34 times, so one run has none. The
            // count holds even when runs are empty.
            EXPECT_EQ(calls, 34);
            ASSERT_EQ(std::vector<DibPixel>(line.begin(), line.begin() + length), expected)
                << "length " << length << " trial " << trial;
            for (std::size_t i = length + render_detail::kLineOvershoot; i < line.size(); ++i)
                ASSERT_EQ(line[i], untouched) << "wrote too far past a line of " << length;
        }
    }
}

TEST(LineFill, StopsAfterTheRunWhoseCheckFails) {
    std::vector<DibPixel> values(kSamplesPerAxis, 0x00808080u);
    std::vector<DibPixel> line(406 + render_detail::kLineOvershoot, 0);
    const render_detail::LinePlan plan(406);
    int calls = 0;
    // The check returns false on its fifth call, and FillLine must pass that on as its own result.
    EXPECT_FALSE(render_detail::FillLine(
        line.data(), plan, [&](int k) { return values[k]; }, [&] { return ++calls < 5; }));
    EXPECT_EQ(calls, 5);
    // The fifth run is complete up to sample 5, at pixel 57, while sample 6, at pixel 69, still
    // holds the initial 0.
    EXPECT_EQ(line[plan.pos[5]], 0x00808080u);
    EXPECT_EQ(line[plan.pos[6]], 0u);
}

TEST(Sampling, StripVariesOneChannelAndLeavesItAtOne) {
    ChannelTriple triple;
    triple[0] = 0.5;
    triple[1] = 0.25;
    triple[2] = 0.75;
    DibPixel samples[kSamplesPerAxis];
    SampleStrip(samples, kModelRgb, 0, triple);
    // Sampling writes through the caller's triple, so the varied channel keeps its last value,
    // 1.0, instead of the original 0.5. A caller that needs the old value must save it.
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
    // The horizontal channel changes fastest. Sample 37 is i = 1, j = 1, where 255 / 35 = 7.28
    // truncates to 7, giving Pixel(127, 7, 7).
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
    // Taking a new number and using the one before it makes the request outdated before it starts.
    const int stale = NextRenderGeneration() - 1;
    SamplePlane(samples.data(), kModelRgb, 2, 1, triple, stale);
    // Comparing two booleans checks both sides at once: samples 0 to 35 must be written and all
    // from 36 on must keep the marker.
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

    // Both planes share this number, so it must remain the latest until the second one is filled.
    const int generation = NextRenderGeneration();
    std::vector<DibPixel> a(kSamplesPerAxis * kSamplesPerAxis), b(a.size());
    ChannelTriple hsi;
    RgbToModel(colour, &hsi, kModelHsi, false);
    SamplePlaneFromColor(a.data(), kModelHsi, 0, 2, colour, generation);
    SamplePlane(b.data(), kModelHsi, 0, 2, hsi, generation);
    EXPECT_EQ(a, b);
}

} // namespace
