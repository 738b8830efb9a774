// The gamut marking and the perceptual models' exact images: every pixel of
// synchronous strip and plane jobs against colours and gamut flags worked
// out here pixel by pixel, at 32 and at 8 bits.
#include "render/Reference.h"
#include "render/RenderJob.h"

#include "models/Perceptual.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace render_test;

constexpr DibPixel kGrey = 0x999999u;

double At(int i, int n) {
    return n > 1 ? double(i) / double(n - 1) : 0.0;
}

// An image and its out-of-gamut flags, both bottom row first.
struct Expected {
    std::vector<DibPixel> image;
    std::vector<bool> outside;
};

// The marking as seen: an out-of-gamut pixel with an in-gamut neighbour
// (left, right, below, above) is black on a light colour and white on a dark
// one; the others show mid-grey in every other 2 x 2 cell.
std::vector<DibPixel> Marked(Expected e, int w, int h) {
    auto out = [&](int x, int y) { return bool(e.outside[std::size_t(y) * w + x]); };
    std::vector<DibPixel> image = e.image;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!out(x, y))
                continue;
            DibPixel& p = image[std::size_t(y) * w + x];
            const bool edge = (x > 0 && !out(x - 1, y)) || (x + 1 < w && !out(x + 1, y)) ||
                              (y > 0 && !out(x, y - 1)) || (y + 1 < h && !out(x, y + 1));
            if (edge) {
                const int luma =
                    (2 * int((p >> 16) & 0xFF) + 5 * int((p >> 8) & 0xFF) + int(p & 0xFF)) / 8;
                p = luma >= 128 ? 0 : 0xFFFFFF;
            } else if ((x / 2 + y / 2) % 2 == 1) {
                p = kGrey;
            }
        }
    return image;
}

// Each pixel's triple: the held channel from t, the others from its place.
Expected PlaneByPixel(ColorModel m, ChannelAssignment ch, ChannelTriple t, int w, int h,
                      bool exactColours) {
    Expected e;
    e.image = exactColours ? std::vector<DibPixel>(std::size_t(w) * h)
                           : ReferencePlane(m, ch, t, w, h);
    e.outside.resize(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            t[ch.horizontal] = At(x, w);
            t[ch.vertical] = At(y, h);
            e.outside[std::size_t(y) * w + x] = !ModelInGamut(t, m);
            if (exactColours)
                ModelToRgb(t, &e.image[std::size_t(y) * w + x], m);
        }
    return e;
}

Expected StripByPixel(ColorModel m, int channel, ChannelTriple t, int w, int h,
                      bool exactColours) {
    Expected e;
    e.image = exactColours ? std::vector<DibPixel>(std::size_t(w) * h)
                           : ReferenceStrip(m, channel, t, w, h);
    e.outside.resize(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        t[channel] = At(y, h);
        DibPixel colour = 0;
        ModelToRgb(t, &colour, m);
        const bool outside = !ModelInGamut(t, m);
        for (int x = 0; x < w; ++x) {
            e.outside[std::size_t(y) * w + x] = outside;
            if (exactColours)
                e.image[std::size_t(y) * w + x] = colour;
        }
    }
    return e;
}

class GamutImageTest : public ::testing::Test {
protected:
    void SetUp() override { platform::display::SetDepth(32); }
    void TearDown() override { platform::display::SetDepth(32); }

    static RenderJob Job(ColorModel m, ChannelAssignment ch, const ChannelTriple& t, int w, int h,
                         bool mark) {
        RenderJob job;
        job.model = m;
        job.channels = ch;
        job.width = w;
        job.height = h;
        job.synchronous = 1;
        job.color = kNoColor;
        job.triple = t;
        job.markGamut = mark;
        job.target = nullptr;
        return job;
    }
    // Runs the plane and strip jobs and compares both with the expectations.
    static void ExpectJobs(ColorModel m, ChannelAssignment ch, const ChannelTriple& t, int w, int h,
                           bool mark, const std::vector<DibPixel>& plane,
                           const std::vector<DibPixel>& strip) {
        RenderJob job = Job(m, ch, t, w, h, mark);
        job.generation = NextRenderGeneration();
        RunPlaneJob(&job);
        ASSERT_NE(job.result, nullptr);
        EXPECT_EQ(BitmapPixels(job.result, w, h), AsShown(plane, w, h)) << "plane";
        DeleteObject(job.result);
        job = Job(m, ch, t, w, h, mark);
        job.generation = NextRenderGeneration();
        RunStripJob(&job);
        ASSERT_NE(job.result, nullptr);
        EXPECT_EQ(BitmapPixels(job.result, w, h), AsShown(strip, w, h)) << "strip";
        DeleteObject(job.result);
    }
};

// The perceptual models: every slice at a few strip positions, each pixel
// the exact conversion of its own values, the marking exactly where those
// values leave the gamut.
TEST_F(GamutImageTest, PerceptualSlicesAreExactAndMarkedPerPixel) {
    constexpr int w = 61, h = 57;
    std::size_t inside = 0, outside = 0;
    for (ColorModel m : {kModelLab, kModelLch, kModelOklab, kModelOklch})
        for (int s = 0; s < 3; ++s)
            for (double held : {0.2, 0.5, 0.8}) {
                SCOPED_TRACE(::testing::Message() << "model " << m << " strip " << s << " at "
                                                  << held);
                const ChannelAssignment ch = AssignmentFor(m, s);
                const ChannelTriple t{{held, held, held}};
                const Expected plane = PlaneByPixel(m, ch, t, w, h, true);
                const Expected strip = StripByPixel(m, s, t, w, h, true);
                for (bool o : plane.outside)
                    ++(o ? outside : inside);
                for (int depth : {32, 8}) {
                    platform::display::SetDepth(depth);
                    // Marked whether the job asks or not.
                    for (bool ask : {false, true})
                        ExpectJobs(m, ch, t, w, h, ask, Marked(plane, w, h), Marked(strip, w, h));
                }
                platform::display::SetDepth(32);
            }
    // Both sides of the edge were seen.
    EXPECT_GT(inside, 10000u);
    EXPECT_GT(outside, 10000u);
}

// The device models: unmarked, their images are the specified ones; marked,
// the same images with the marking where each pixel's own values leave the
// RGB cube.
TEST_F(GamutImageTest, DeviceModelsMarkOnlyWhenAsked) {
    constexpr int w = 83, h = 71;
    for (ColorModel m : {kModelRgb, kModelYuv, kModelYcbcr, kModelYiq, kModelRtp, kModelHrt})
        for (int s = 0; s < 3; ++s) {
            SCOPED_TRACE(::testing::Message() << "model " << m << " strip " << s);
            const ChannelAssignment ch = AssignmentFor(m, s);
            const ChannelTriple t{{0.3, 0.6, 0.9}};
            const Expected plane = PlaneByPixel(m, ch, t, w, h, false);
            const Expected strip = StripByPixel(m, s, t, w, h, false);
            ExpectJobs(m, ch, t, w, h, false, plane.image, strip.image);
            ExpectJobs(m, ch, t, w, h, true, Marked(plane, w, h), Marked(strip, w, h));
        }
}

// At the plane's real size, from a colour rather than a triple: the held
// channel is the colour's.
TEST_F(GamutImageTest, RealSizePlaneFromAColour) {
    constexpr int w = 382, h = 414;
    const PackedColor colour = RGB(200, 60, 30);
    RenderJob job = Job(kModelOklch, AssignmentFor(kModelOklch, 2), {}, w, h, false);
    job.color = colour;
    job.generation = NextRenderGeneration();
    RunPlaneJob(&job);
    ASSERT_NE(job.result, nullptr);
    ChannelTriple t;
    RgbToModel(colour, &t, kModelOklch);
    const Expected e = PlaneByPixel(kModelOklch, job.channels, t, w, h, true);
    EXPECT_EQ(BitmapPixels(job.result, w, h), Marked(e, w, h));
    DeleteObject(job.result);
}

} // namespace
