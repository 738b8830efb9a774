/*
 * Samples a colour model along one or two channels, gives the pixels on which the samples lie, and
 * blends the pixels in between. The held channels come from a triple or a converted colour, while
 * the varying ones step through SampleValue and ModelToRgb converts each point. SampleStep and
 * SamplePosition share one 16.16 scale, and InterpolateRun fills the gap between two known pixels.
 * SamplePlane polls the plane entry that NextRenderGeneration writes, which is how a newer job
 * cuts an older one short.
 */
#include "render/RenderJob.h"

#include <cstdint>

std::atomic<int> g_renderGeneration{-1};
std::atomic<int> g_latestRenderGeneration[2]{-1, -1};

namespace {

// The double nearest to 1/35; samples are multiples of it, not quotients.
constexpr double kSampleSpacing = 0.02857142857142857;
static_assert(kSampleSpacing == 1.0 / 35.0);

} // namespace

int NextRenderGeneration(RenderKind kind) {
    // Only this thread writes the counters; the increment wraps (from INT_MAX
    // to INT_MIN) rather than overflowing.
    const int next = int(unsigned(g_renderGeneration.load(std::memory_order_relaxed)) + 1u);
    g_renderGeneration.store(next, std::memory_order_relaxed);
    // Both kinds draw on one counter but keep separate entries: strip job 5 followed by plane job
    // 6 leaves 5 and 6, so both stay current.
    g_latestRenderGeneration[int(kind)].store(next, std::memory_order_relaxed);
    return next;
}

int NextRenderGeneration() {
    const int next = NextRenderGeneration(RenderKind::Strip);
    g_latestRenderGeneration[int(RenderKind::Plane)].store(next, std::memory_order_relaxed);
    return next;
}

double SampleValue(int k) {
    return double(k) * kSampleSpacing;
}

int SampleStep(int n) {
    // Widened first because 32768 * 65536 is 2^31, one more than int holds. A side of 256 gives
    // 255 * 65536 / 35 = 477476, rounded down.
    return int((std::int64_t(n) * 65536 - 65536) / 35);
}

int SamplePosition(int k, int step, int n) {
    // The rounded-down step falls short by the end: for n = 256, (35 * 477476) >> 16 is 254, so
    // the last sample is pinned to 255.
    return k >= kSamplesPerAxis - 1 ? n - 1 : (k * step) >> 16;
}

void SampleStrip(DibPixel* samples, ColorModel model, int channel, ChannelTriple& triple) {
    if (!samples || channel < 0 || channel > 2)
        return;
    for (int k = 0; k < kSamplesPerAxis; ++k) {
        triple[channel] = SampleValue(k);
        ModelToRgb(triple, &samples[k], model);
    }
}

void SampleStripFromColor(DibPixel* samples, ColorModel model, int channel, PackedColor color) {
    ChannelTriple triple;
    RgbToModel(color, &triple, model, false);
    SampleStrip(samples, model, channel, triple);
}

void SamplePlane(DibPixel* samples, ColorModel model, int horizontal, int vertical,
                 ChannelTriple& triple, int generation) {
    if (!samples || horizontal < 0 || horizontal > 2 || vertical < 0 || vertical > 2)
        return;
    for (int i = 0; i < kSamplesPerAxis; ++i) {
        triple[vertical] = SampleValue(i);
        DibPixel* row = samples + kSamplesPerAxis * i;
        for (int j = 0; j < kSamplesPerAxis; ++j) {
            triple[horizontal] = SampleValue(j);
            ModelToRgb(triple, &row[j], model);
        }
        if (g_latestRenderGeneration[int(RenderKind::Plane)].load(std::memory_order_relaxed) !=
            generation)
            return;
    }
}

void SamplePlaneFromColor(DibPixel* samples, ColorModel model, int horizontal, int vertical,
                          PackedColor color, int generation) {
    ChannelTriple triple;
    RgbToModel(color, &triple, model, false);
    SamplePlane(samples, model, horizontal, vertical, triple, generation);
}

void InterpolateRun(DibPixel* buffer, int from, int to, int stride) {
    if (!buffer || stride == 0)
        return;
    const std::int64_t n = (std::int64_t(to) - from) / stride;
    if (n < 2)
        return;
    const DibPixel first = buffer[from];
    const DibPixel last = buffer[to];
    int acc[3];
    int delta[3];
    for (int c = 0; c < 3; ++c) {
        const int start = int((first >> (8 * c)) & 0xFF);
        const int end = int((last >> (8 * c)) & 0xFF);
        // Truncation toward zero keeps the accumulator from passing the end value. From 0 to 255
        // in 7 steps the delta is 2387382 and the first pixel written gets 36. RunDelta has to
        // round the same way.
        delta[c] = int((end - start) * 65536 / n);
        acc[c] = start * 65536;
    }
    const DibPixel high = first & 0xFF000000u;
    DibPixel* p = buffer + from;
    for (std::int64_t m = 1; m < n; ++m) {
        p += stride;
        DibPixel v = high;
        for (int c = 0; c < 3; ++c) {
            acc[c] += delta[c];
            v |= DibPixel((acc[c] >> 16) & 0xFF) << (8 * c);
        }
        *p = v;
    }
}
