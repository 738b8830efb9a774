// The images of synchronous strip and plane jobs against the per-pixel
// reference, on every fill path the processor offers and at every kind of
// display depth; and the ways the jobs hand their images to bitmaps (taken
// over at 24 and 32 bits, dithered straight to palette indices at 8 bits,
// memory recycled within its bound). No worker threads here.
#include "render/DeviceBitmap.h"
#include "render/FillKernels.h"
#include "render/Reference.h"
#include "render/RenderJob.h"

#include "platform/display/Display.h"
#include "platform/gdi/BitmapTakeover.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/PixelRecycler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace render_test;
using render_detail::FillPath;

class RenderImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::display::SetDepth(32);
        total_ = GdiLiveTotal();
    }
    void TearDown() override {
        render_detail::UseFillPath(FillPath::Plain);
        render_detail::UseFillPath(Widest());
        platform::display::SetDepth(32);
        EXPECT_EQ(GdiLiveTotal(), total_) << "a GDI object was left behind";
    }
    static FillPath Widest() {
        return render_detail::FillPathAvailable(FillPath::Avx2) ? FillPath::Avx2 : FillPath::Sse2;
    }
    static RenderJob SyncJob(ColorModel model, int strip, int width, int height,
                             PackedColor colour) {
        RenderJob job;
        job.model = model;
        job.channels = AssignmentFor(model, strip);
        job.width = width;
        job.height = height;
        job.synchronous = 1;
        job.color = colour;
        job.target = nullptr;
        job.generation = NextRenderGeneration();
        return job;
    }
    int total_ = 0;
};

struct ImageCase {
    ColorModel model;
    int strip;
    int width, height;
    PackedColor colour;
};

// One case per fill path, so that ctest and the sanitizer runs report each
// path on its own.
class RenderImagePathTest : public RenderImageTest,
                            public ::testing::WithParamInterface<FillPath> {};

TEST_P(RenderImagePathTest, SynchronousImagesEqualTheReferenceAtEveryDepthKind) {
    if (!render_detail::FillPathAvailable(GetParam()))
        GTEST_SKIP() << "this processor lacks the path";
    render_detail::UseFillPath(GetParam());
    const ImageCase cases[] = {
        {kModelRgb, 0, 382, 414, RGB(200, 100, 50)}, // the plane's and strip's real sizes
        {kModelHsi, 1, 382, 406, RGB(30, 180, 90)},
        {kModelHls, 2, 37, 36, RGB(255, 255, 255)}, // one pixel per cell and a little more
        {kModelYiq, 0, 35, 20, RGB(10, 20, 30)},    // fewer pixels than samples
        {kModelCmyk, 1, 1, 1, RGB(0, 0, 0)},        // one pixel: the last sample shows
        {kModelHrt, 2, 9, 1, RGB(1, 2, 3)},
        // Runs of more than 17 steps, down the columns and along the rows,
        // and widths that leave every remainder of the vector widths.
        {kModelRtp, 0, 8, 650, RGB(250, 5, 128)},
        {kModelHsi, 2, 700, 12, RGB(128, 250, 5)},
        {kModelYuv, 1, 1203, 7, RGB(7, 77, 177)},
    };
    for (const ImageCase& c : cases) {
        const ChannelAssignment ch = AssignmentFor(c.model, c.strip);
        const ChannelTriple t = TripleOf(c.colour, c.model);
        const auto plane = ReferencePlane(c.model, ch, t, c.width, c.height);
        const auto strip = ReferenceStrip(c.model, ch.strip, t, c.width, c.height);
        for (int depth : {32, 24, 16, 15, 8}) {
            SCOPED_TRACE(::testing::Message() << "depth " << depth << " model " << c.model << " "
                                              << c.width << " x " << c.height);
            platform::display::SetDepth(depth);
            RenderJob job = SyncJob(c.model, c.strip, c.width, c.height, c.colour);
            RunPlaneJob(&job);
            ASSERT_NE(job.result, nullptr);
            EXPECT_EQ(BitmapPixels(job.result, c.width, c.height),
                      AsShown(plane, c.width, c.height));
            DeleteObject(job.result);

            // The same record again, for the strip (as the explorer reuses it).
            job.generation = NextRenderGeneration();
            RunStripJob(&job);
            ASSERT_NE(job.result, nullptr);
            EXPECT_EQ(BitmapPixels(job.result, c.width, c.height),
                      AsShown(strip, c.width, c.height));
            DeleteObject(job.result);
        }
    }
}

// The 8-bit dither straight to palette indices: what DitherToCube gives, looked
// up in the cube table, whatever the table's shape.
TEST_P(RenderImagePathTest, CubeIndicesEqualTheCubeDitherLookedUp) {
    if (!render_detail::FillPathAvailable(GetParam()))
        GTEST_SKIP() << "this processor lacks the path";
    render_detail::UseFillPath(GetParam());
    std::mt19937 rng(5);
    std::uint8_t consecutive[216], wrapping[216], shuffled[216], halftone[216], nineApart[216];
    std::iota(consecutive, consecutive + 216, std::uint8_t(10));
    // Consecutive modulo 256: the indices pass 255 and start again at 0.
    for (int k = 0; k < 216; ++k)
        wrapping[k] = std::uint8_t(100 + k);
    std::iota(shuffled, shuffled + 216, std::uint8_t(20));
    std::shuffle(shuffled, shuffled + 216, rng);
    // Consecutive but for the eight cube colours that are static colours, as
    // the halftone palette lands, and the same with one more exception.
    std::iota(halftone, halftone + 216, std::uint8_t(10));
    const int statics[][2] = {{0, 0},     {5, 252},   {30, 250},  {35, 254},
                              {180, 249}, {185, 253}, {210, 251}, {215, 255}};
    for (const auto& s : statics)
        halftone[s[0]] = std::uint8_t(s[1]);
    std::copy_n(halftone, 216, nineApart);
    nineApart[100] = 3;
    const std::uint8_t(*tables[])[216] = {&consecutive, &wrapping, &shuffled, &halftone,
                                          &nineApart};
    for (int table = 0; table < 5; ++table) {
        const auto* cube = tables[table];
        // Every remainder of the vector widths (8, 16, 32 pixels) on its own
        // and after full blocks.
        for (int width : {1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 63, 64, 72, 382}) {
            const int height = 11;
            std::vector<DibPixel> image(std::size_t(width) * height);
            for (DibPixel& p : image)
                p = rng(); // bits 24..31 too: they mean nothing
            std::vector<DibPixel> dithered = image;
            DitherToCube(dithered.data(), width, height);
            for (bool topDown : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "width " << width << " topDown " << topDown
                                                  << " cube table " << table);
                // The same pixels stored the other way up.
                std::vector<DibPixel> stored = image;
                if (topDown)
                    for (int r = 0; r < height; ++r)
                        std::copy_n(&image[std::size_t(height - 1 - r) * width], width,
                                    &stored[std::size_t(r) * width]);
                const std::size_t stride = std::size_t(width) + 3;
                std::vector<std::uint8_t> rows(stride * height, 0xEE);
                DitherToCubeIndices(stored.data(), width, height, topDown, rows.data(), stride,
                                    *cube);
                for (int out = 0; out < height; ++out) {
                    for (int x = 0; x < width; ++x) {
                        const DibPixel p = dithered[std::size_t(height - 1 - out) * width + x];
                        const int k = int((p >> 16) & 0xFF) / 51 * 36 +
                                      int((p >> 8) & 0xFF) / 51 * 6 + int(p & 0xFF) / 51;
                        ASSERT_EQ(rows[std::size_t(out) * stride + x], (*cube)[k])
                            << "row " << out << " column " << x;
                    }
                    for (std::size_t x = std::size_t(width); x < stride; ++x)
                        ASSERT_EQ(rows[std::size_t(out) * stride + x], 0xEE) << "wrote past a row";
                }
            }
        }
    }
}

// The 15/16-bit dither straight to bitmap pixels: what DitherTo555 gives,
// stored as x-5-5-5 or as 5-6-5 with green widened by its top bit.
TEST_P(RenderImagePathTest, SixteenBitRowsEqualTheFiveFiveFiveDitherStored) {
    if (!render_detail::FillPathAvailable(GetParam()))
        GTEST_SKIP() << "this processor lacks the path";
    render_detail::UseFillPath(GetParam());
    std::mt19937 rng(9);
    for (int width : {1, 7, 8, 9, 15, 16, 17, 24, 31, 33, 382}) {
        const int height = 11;
        std::vector<DibPixel> image(std::size_t(width) * height);
        for (DibPixel& p : image)
            p = rng(); // bits 24..31 too: they mean nothing
        std::vector<DibPixel> dithered = image;
        DitherTo555(dithered.data(), width, height);
        const auto* packed = reinterpret_cast<const std::uint16_t*>(dithered.data());
        const std::size_t packedRow = std::size_t(width + (width & 1));
        for (bool topDown : {false, true})
            for (bool rgb565 : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << "width " << width << " topDown " << topDown << " 565 " << rgb565);
                std::vector<DibPixel> stored = image;
                if (topDown)
                    for (int r = 0; r < height; ++r)
                        std::copy_n(&image[std::size_t(height - 1 - r) * width], width,
                                    &stored[std::size_t(r) * width]);
                const std::size_t stride = 2 * std::size_t(width) + 6;
                std::vector<std::uint8_t> rows(stride * height, 0xEE);
                DitherTo16BitRows(stored.data(), width, height, topDown, rows.data(), stride,
                                  rgb565);
                for (int out = 0; out < height; ++out) {
                    for (int x = 0; x < width; ++x) {
                        const std::uint32_t v =
                            packed[std::size_t(height - 1 - out) * packedRow + x];
                        const std::uint32_t g5 = (v >> 5) & 31;
                        const std::uint16_t want =
                            rgb565 ? std::uint16_t(((v & 0x7C00) << 1) |
                                                   (((g5 << 1) | (g5 >> 4)) << 5) | (v & 31))
                                   : std::uint16_t(v);
                        std::uint16_t got;
                        std::memcpy(&got, &rows[std::size_t(out) * stride + 2 * x], 2);
                        ASSERT_EQ(got, want) << "row " << out << " column " << x;
                    }
                    for (std::size_t b = 2 * std::size_t(width); b < stride; ++b)
                        ASSERT_EQ(rows[std::size_t(out) * stride + b], 0xEE) << "wrote past a row";
                }
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, RenderImagePathTest,
                         ::testing::Values(FillPath::Plain, FillPath::Sse2, FillPath::Avx2),
                         [](const ::testing::TestParamInfo<FillPath>& info) {
                             return std::string(info.param == FillPath::Plain  ? "Plain"
                                                : info.param == FillPath::Sse2 ? "Sse2"
                                                                               : "Avx2");
                         });

// A strip's 16-bit rows dithered straight from its column: the same bytes
// as the dither of the whole image, for every width's phase and every byte
// of every channel (the clamp at 31 and 5-6-5's widened green included);
// nothing written past a row.
TEST(StripRows, EqualTheDitherOfTheWholeImage) {
    std::mt19937 rng(11);
    const int height = 264; // every byte in each channel, at every dither row
    std::vector<DibPixel> column(height);
    for (int y = 0; y < height; ++y)
        column[std::size_t(y)] = DibPixel(rng() & 0xFF000000u) | DibPixel(y * 7 % 256) << 16 |
                                 DibPixel(y % 256) << 8 | DibPixel((300 - y) % 256);
    for (int width : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 20, 23, 382}) {
        SCOPED_TRACE(::testing::Message() << "width " << width);
        std::vector<DibPixel> image(std::size_t(width) * height);
        for (int y = 0; y < height; ++y)
            std::fill_n(&image[std::size_t(y) * width], width, column[std::size_t(y)]);

        for (bool rgb565 : {false, true}) {
            const std::size_t stride16 = 2 * std::size_t(width) + 6;
            std::vector<std::uint8_t> want16(stride16 * height, 0xEE), got16(want16);
            DitherTo16BitRows(image.data(), width, height, false, want16.data(), stride16, rgb565);
            StripTo16BitRows(column.data(), width, height, got16.data(), stride16, rgb565);
            EXPECT_EQ(got16, want16) << "565 " << rgb565;
        }
    }
}

TEST_F(RenderImageTest, ATripleIsUsedWhenNoColourIsGiven) {
    ChannelTriple t;
    t[0] = 0.3;
    t[1] = 0.6;
    t[2] = 0.9;
    RenderJob job = SyncJob(kModelYuv, 0, 50, 60, kNoColor);
    job.triple = t;
    RunPlaneJob(&job);
    ASSERT_NE(job.result, nullptr);
    EXPECT_EQ(BitmapPixels(job.result, 50, 60), ReferencePlane(kModelYuv, job.channels, t, 50, 60));
    DeleteObject(job.result);
    // The plane overwrote its two varying channels; the strip channel stayed.
    EXPECT_EQ(job.triple[job.channels.strip], t[job.channels.strip]);
    EXPECT_EQ(job.triple[job.channels.horizontal], 1.0);
    EXPECT_EQ(job.triple[job.channels.vertical], 1.0);
}

// A grey on HRT: the radius keeps the rounding residue the stated steps
// give, and the strip's bytes follow from it (row 7 of this strip differs
// by one in a byte from a radius of exactly 0).
TEST_F(RenderImageTest, HrtGreyStripFollowsTheStatedSteps) {
    const double c = 128 * 0.00392156862745098;
    const double y = (c + c) * 0.7071067811865476;
    const double height = c * 0.5773502691896257 + y * 0.8164965809277259;
    const double y2 = y * 0.5773502691896257 - c * 0.8164965809277259;
    ChannelTriple stated;
    stated[0] = height * 0.5773502691896258;
    stated[1] = std::sqrt(y2 * y2) * 1.1547005383792517;
    stated[2] = 7.0 / 12.0;
    ASSERT_NE(stated[1], 0.0) << "the residue this test is about";

    RenderJob job = SyncJob(kModelHrt, 0, 1, 36, 0x808080);
    RunStripJob(&job);
    ASSERT_NE(job.result, nullptr);
    const auto got = BitmapPixels(job.result, 1, 36);
    DeleteObject(job.result);
    const auto want = ReferenceStrip(kModelHrt, AssignmentFor(kModelHrt, 0).strip, stated, 1, 36);
    EXPECT_EQ(got, want);
}

// The cube table behind the 8-bit dither is shared by every thread and kept
// while the palette state stays the same: bitmaps made with and without the
// halftone palette realised, in turn and on two threads, show the colours
// CreateDIBitmap matches for the cube in the same context.
TEST_F(RenderImageTest, CubeIndexedBitmapsFollowThePaletteRealisedInTheirContext) {
    platform::display::SetDepth(8);
    std::vector<DibPixel> cubeColours(216);
    for (int k = 0; k < 216; ++k)
        cubeColours[std::size_t(k)] =
            DibPixel((k / 36) * 51) << 16 | DibPixel((k / 6 % 6) * 51) << 8 | DibPixel(k % 6 * 51);
    auto writeCube = [](void*, std::uint8_t* rows, std::size_t, const std::uint8_t(&cube)[216]) {
        std::copy_n(cube, 216, rows);
        return true;
    };
    // The pixels of the cube through the dither's table and through
    // CreateDIBitmap in a context with the halftone palette realised or not.
    auto shown = [&](bool halftone, std::vector<DibPixel>* viaTable,
                     std::vector<DibPixel>* viaDib) {
        HDC screen = GetDC(nullptr);
        HPALETTE old = nullptr;
        if (halftone) {
            old = SelectPalette(screen, platform::gdi::SharedHalftonePalette(), FALSE);
            RealizePalette(screen);
        }
        HBITMAP a = platform::gdi::CreateCubeIndexedBitmap(screen, 216, 1, writeCube, nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 216;
        info.bmiHeader.biHeight = 1;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        HBITMAP b = CreateDIBitmap(screen, &info.bmiHeader, CBM_INIT, cubeColours.data(), &info,
                                   DIB_RGB_COLORS);
        if (halftone)
            SelectPalette(screen, old, TRUE);
        ReleaseDC(nullptr, screen);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        *viaTable = BitmapPixels(a, 216, 1);
        *viaDib = BitmapPixels(b, 216, 1);
        DeleteObject(a);
        DeleteObject(b);
    };
    std::vector<DibPixel> table, dib;
    for (bool halftone : {false, true, false, true}) {
        SCOPED_TRACE(::testing::Message() << "halftone " << halftone);
        shown(halftone, &table, &dib);
        EXPECT_EQ(table, dib);
        if (halftone)
            EXPECT_EQ(table, cubeColours) << "the halftone palette holds every cube colour";
        else
            EXPECT_NE(table, cubeColours) << "the static colours hold only a few";
    }
    // The same from another thread, which sees the table this one left.
    std::vector<DibPixel> otherTable, otherDib;
    std::thread([&] { shown(false, &otherTable, &otherDib); }).join();
    EXPECT_EQ(otherTable, otherDib);
    shown(true, &table, &dib);
    EXPECT_EQ(table, cubeColours);
}

// --- Bitmaps that take over an image --------------------------------------------------

TEST_F(RenderImageTest, ABitmapTakesOverATopDownImageOnlyAtTrueColourDepths) {
    const int width = 5, height = 3;
    auto filled = [&] {
        platform::gdi::OwnedPixels pixels;
        EXPECT_TRUE(pixels.Resize(std::size_t(width) * height));
        for (int i = 0; i < width * height; ++i)
            pixels.data()[i] = DibPixel(0x010203 * i);
        return pixels;
    };
    HDC screen = GetDC(nullptr);
    for (int depth : {32, 24}) {
        platform::display::SetDepth(depth);
        platform::gdi::OwnedPixels pixels = filled();
        HBITMAP bitmap = platform::gdi::CreateBitmapFromOwnedPixels(screen, width, height, pixels);
        ASSERT_NE(bitmap, nullptr) << depth;
        EXPECT_EQ(pixels.size(), 0u) << "the image now belongs to the bitmap";
        std::vector<std::uint32_t> read(std::size_t(width) * height);
        int w = 0, h = 0;
        ASSERT_TRUE(ReadBitmapPixels(bitmap, &w, &h, read.data()));
        for (int i = 0; i < width * height; ++i)
            EXPECT_EQ(read[std::size_t(i)], DibPixel(0x010203 * i)) << "top row first, as given";
        DeleteObject(bitmap);
    }
    // Every other case makes nothing and leaves the image as it was.
    for (int depth : {16, 15, 8}) {
        platform::display::SetDepth(depth);
        platform::gdi::OwnedPixels pixels = filled();
        EXPECT_EQ(platform::gdi::CreateBitmapFromOwnedPixels(screen, width, height, pixels),
                  nullptr);
        EXPECT_EQ(pixels.size(), std::size_t(width) * height);
        EXPECT_EQ(pixels.data()[4], DibPixel(0x010203 * 4));
    }
    platform::display::SetDepth(32);
    platform::gdi::OwnedPixels pixels = filled();
    EXPECT_EQ(platform::gdi::CreateBitmapFromOwnedPixels(screen, width + 1, height, pixels),
              nullptr);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(platform::gdi::CreateBitmapFromOwnedPixels(screen, width, height, pixels), nullptr)
        << "a released context";
    EXPECT_EQ(pixels.size(), std::size_t(width) * height);
}

TEST_F(RenderImageTest, AFullHandleTableLeavesTheImageWithItsOwner) {
    // The caller falls back to copying the image when the take-over fails,
    // so the image must still be there.
    platform::display::SetDepth(32);
    std::vector<HPEN> pens;
    while (HPEN pen = CreatePen(PS_SOLID, 1, 0))
        pens.push_back(pen);
    platform::gdi::OwnedPixels pixels;
    ASSERT_TRUE(pixels.Resize(4));
    for (int i = 0; i < 4; ++i)
        pixels.data()[i] = DibPixel(0x112233 * (i + 1));
    EXPECT_EQ(platform::gdi::CreateBitmapFromOwnedPixels(nullptr, 2, 2, pixels), nullptr);
    ASSERT_EQ(pixels.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pixels.data()[i], DibPixel(0x112233 * (i + 1)));
    for (HPEN pen : pens)
        DeleteObject(pen);
    HBITMAP bitmap = platform::gdi::CreateBitmapFromOwnedPixels(nullptr, 2, 2, pixels);
    EXPECT_NE(bitmap, nullptr) << "room again";
    DeleteObject(bitmap);
}

TEST(PixelRecycler, KeepsFreedBlocksForTheNextOfTheSameSizeWithinItsBound) {
    using namespace platform::gdi;
    const std::size_t size = std::size_t(600) << 10;
    void* first = AllocatePixelBlock(size);
    FreePixelBlock(first, size);
    void* again = AllocatePixelBlock(size);
    EXPECT_EQ(again, first) << "the kept block comes back";
    FreePixelBlock(again, size);

    // Many freed blocks, large and small: the store never holds more than
    // its bound, and small blocks are not kept at all.
    std::vector<void*> blocks;
    for (int i = 0; i < 20; ++i)
        blocks.push_back(AllocatePixelBlock(std::size_t(30) << 20));
    for (void* b : blocks)
        FreePixelBlock(b, std::size_t(30) << 20);
    EXPECT_LE(RecycledPixelBytes(), kRecycledBytesMax);
    EXPECT_LE(RecycledPixelBlocks(), kRecycledBlockCount);
    const std::size_t kept = RecycledPixelBlocks();
    void* small = AllocatePixelBlock(100);
    FreePixelBlock(small, 100);
    EXPECT_EQ(RecycledPixelBlocks(), kept);
}

// --- The counter -------------------------------------------------------------------------

TEST(RenderGeneration, WrapsFromTheLargestIntToTheSmallest) {
    const int saved = g_renderGeneration.load();
    g_renderGeneration.store(INT_MAX);
    EXPECT_EQ(NextRenderGeneration(), INT_MIN);
    EXPECT_EQ(g_renderGeneration.load(), INT_MIN);
    EXPECT_EQ(NextRenderGeneration(), INT_MIN + 1);
    g_renderGeneration.store(-1);
    EXPECT_EQ(NextRenderGeneration(), 0);
    g_renderGeneration.store(saved);
}

} // namespace
