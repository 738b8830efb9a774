// Ordered dithering to the 6 x 6 x 6 colour cube and to 5-5-5 pixels,
// checked against straightforward per-pixel versions written here.
#include "render/DeviceBitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Channels count up from the low byte: 0 is blue, 1 green and 2 red.
int Channel(DibPixel p, int c) {
    return int((p >> (8 * c)) & 0xFF);
}

DibPixel Pixel(int r, int g, int b) {
    return DibPixel(r) << 16 | DibPixel(g) << 8 | DibPixel(b);
}

std::vector<DibPixel> RandomImage(int width, int height, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<DibPixel> image(std::size_t(width) * height);
    for (DibPixel& p : image)
        p = rng(); // bits 24..31 set at random too
    return image;
}

// The matrix by the textbook recursion, independently of the table.
std::vector<std::vector<int>> Bayer(int size) {
    // Size must be a power of two for the halving to end here and the four quadrants to fill the
    // matrix.
    if (size == 1)
        return {{0}};
    auto m = Bayer(size / 2);
    std::vector<std::vector<int>> out(size, std::vector<int>(size));
    const int h = size / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < h; ++x) {
            // Four times the smaller matrix plus 0, 2, 3 or 1 gives every cell its own value. Size
            // 2 is {0, 2}, {3, 1}, and the first row of size 4 is 0, 8, 2, 10.
            out[y][x] = 4 * m[y][x];
            out[y][x + h] = 4 * m[y][x] + 2;
            out[y + h][x] = 4 * m[y][x] + 3;
            out[y + h][x + h] = 4 * m[y][x] + 1;
        }
    return out;
}

// Row first, as in the table. Thresholds run from 0 to 63 and repeat every 8 pixels; x and y must
// not be negative.
int Threshold(int x, int y) {
    return BayerMatrix[y % 8][x % 8];
}

std::vector<DibPixel> ReferenceCube(std::vector<DibPixel> image, int width, int height) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            DibPixel& p = image[std::size_t(y) * width + x];
            // Starting from zero drops bits 24 to 31, which RandomImage fills, so the tested
            // conversion has to clear them too.
            DibPixel out = 0;
            for (int c = 0; c < 3; ++c) {
                const int v = Channel(p, c);
                int q = v / 51;
                // The remainder scaled to 0 to 62, to be set against thresholds of 0 to 63. For
                // 230, q is 4 and f is 32: the result is 255 where the threshold is below 32 and
                // 204 elsewhere.
                const int f = ((v % 51) * 64) / 51;
                // The strict comparison keeps exact cube levels as they are: f is 0 for them,
                // which is above no threshold.
                if (f > Threshold(x, y))
                    ++q;
                q = std::min(std::max(q, 0), 5);
                out |= DibPixel(q * 51) << (8 * c);
            }
            p = out;
        }
    return image;
}

// Reference 5-5-5 conversion into a separate buffer of padded rows.
std::vector<std::uint16_t> Reference555(const std::vector<DibPixel>& image, int width, int height) {
    // Rows are rounded up to an even number of 16-bit pixels, which makes them a multiple of 4
    // bytes as a DIB requires: 3 becomes 4.
    const int rowPixels = width + (width & 1);
    std::vector<std::uint16_t> out(std::size_t(rowPixels) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const DibPixel p = image[std::size_t(y) * width + x];
            int q[3];
            for (int c = 0; c < 3; ++c) {
                const int v = Channel(p, c);
                q[c] = v >> 3;
                if ((v & 7) * 8 > Threshold(x, y))
                    ++q[c];
                // 255 gives 31 with a scaled remainder of 56, and a raise to 32 would carry into
                // the next field, or into bit 15 for red.
                q[c] = std::min(q[c], 31);
            }
            out[std::size_t(y) * rowPixels + x] = std::uint16_t(q[2] << 10 | q[1] << 5 | q[0]);
        }
    return out;
}

// Reads output pixel x of row y of a converted buffer.
std::uint16_t Read555(const std::vector<DibPixel>& buffer, int width, int x, int y) {
    // A byte offset: at width 3, pixel 1 of row 2 is at 2 * 2 * 4 + 2 = 18.
    const std::size_t offset = std::size_t(y) * 2 * (width + (width & 1)) + 2 * std::size_t(x);
    std::uint16_t v;
    // Copied rather than read through a cast pointer, because the storage holds 32-bit pixels and
    // the aliasing rules forbid the direct read.
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(buffer.data()) + offset, 2);
    return v;
}

TEST(BayerMatrix, IsTheRecursiveMatrixWithTheKnownFirstRowAndColumn) {
    const auto expected = Bayer(8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(BayerMatrix[y][x], expected[y][x]) << y << "," << x;
    // Literal numbers catch a mistake shared by the table and Bayer, and a transposed table, which
    // would begin 0, 48.
    const int firstRow[8] = {0, 32, 8, 40, 2, 34, 10, 42};
    const int firstColumn[8] = {0, 48, 12, 60, 3, 51, 15, 63};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(BayerMatrix[0][i], firstRow[i]);
        EXPECT_EQ(BayerMatrix[i][0], firstColumn[i]);
    }
}

TEST(DitherToCube, MatchesThePerPixelFormulaForAllWidths) {
    // Widths around the vector block of 8 and an odd tall image, so that
    // every threshold cell meets every tail position.
    for (int width : {1, 3, 7, 8, 9, 15, 16, 17, 31, 382}) {
        for (int height : {1, 2, 9}) {
            auto image = RandomImage(width, height, unsigned(width * 100 + height));
            const auto expected = ReferenceCube(image, width, height);
            DitherToCube(image.data(), width, height);
            ASSERT_EQ(image, expected) << width << " x " << height;
        }
    }
}

// Eight rows of 8 x 256 pixels: each channel value meets each threshold
// once, in all three channels.
constexpr int kEveryByteWidth = 8 * 256;
std::vector<DibPixel> EveryByteAndThresholdImage() {
    std::vector<DibPixel> image(std::size_t(kEveryByteWidth) * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < kEveryByteWidth; ++x) {
            // Eight neighbouring columns share a value and so meet all eight thresholds of each
            // row; over eight rows that makes 64. Multiplying by the odd number 7 modulo 256 also
            // hits every byte value once, so blue is covered like red and green.
            const int v = x / 8;
            image[std::size_t(y) * kEveryByteWidth + x] = Pixel(v, 255 - v, (v * 7) & 255);
        }
    return image;
}

TEST(DitherToCube, EveryByteAndThreshold) {
    const int width = kEveryByteWidth;
    auto image = EveryByteAndThresholdImage();
    const auto expected = ReferenceCube(image, width, 8);
    DitherToCube(image.data(), width, 8);
    EXPECT_EQ(image, expected);
}

TEST(DitherToCube, LevelsAndPatternAnchoredAtRowAndColumnZero) {
    const int size = 16;
    std::vector<DibPixel> image(size * size, Pixel(25, 204, 255));
    DitherToCube(image.data(), size, size);
    int raised = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const DibPixel p = image[std::size_t(y) * size + x];
            // Red 25 (f = 31) rounds up exactly where the threshold is below 31.
            EXPECT_EQ(Channel(p, 2), Threshold(x, y) < 31 ? 51 : 0) << x << "," << y;
            EXPECT_EQ(Channel(p, 1), 204);
            EXPECT_EQ(Channel(p, 0), 255);
            EXPECT_EQ(p >> 24, 0u);
            if (x < 8 && y < 8 && Channel(p, 2) == 51)
                ++raised;
        }
    // Thresholds 0 to 30 each occur once in an 8 x 8 block.
    EXPECT_EQ(raised, 31);
}

TEST(DitherToCube, CubeColoursAreNeverChanged) {
    for (DibPixel colour : {Pixel(0, 0, 0), Pixel(255, 255, 255), Pixel(204, 51, 102)}) {
        // The top byte is filled to show that it comes out zero while the colour, whose channels
        // are multiples of 51, stays.
        std::vector<DibPixel> image(64, colour | 0xAB000000u);
        DitherToCube(image.data(), 8, 8);
        for (DibPixel p : image)
            ASSERT_EQ(p, colour);
    }
}

// One buffer is enough even at width 1, where the padded row of two 16-bit pixels takes exactly
// the 4 bytes of the input pixel.
TEST(DitherTo555, MatchesThePerPixelFormulaInPlaceForOddAndEvenWidths) {
    for (int width : {1, 2, 3, 7, 8, 9, 15, 16, 17, 33, 382}) {
        for (int height : {1, 2, 3, 9}) {
            auto image = RandomImage(width, height, unsigned(width * 7 + height));
            const auto expected = Reference555(image, width, height);
            DitherTo555(image.data(), width, height);
            const int rowPixels = width + (width & 1);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(Read555(image, width, x, y), expected[std::size_t(y) * rowPixels + x])
                        << width << " x " << height << " at " << x << "," << y;
        }
    }
}

TEST(DitherTo555, EveryByteAndThreshold) {
    const int width = kEveryByteWidth;
    auto image = EveryByteAndThresholdImage();
    const auto expected = Reference555(image, width, 8);
    DitherTo555(image.data(), width, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(Read555(image, width, x, y), expected[std::size_t(y) * width + x]);
}

TEST(DitherTo555, FullChannelsClampAndLowChannelsFollowThePattern) {
    const int size = 16;
    std::vector<DibPixel> image(size * size, Pixel(255, 4, 0));
    DitherTo555(image.data(), size, size);
    int raised = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const std::uint16_t v = Read555(image, size, x, y);
            EXPECT_EQ(v >> 15, 0);
            EXPECT_EQ((v >> 10) & 31, 31) << x << "," << y; // 255 is 31 everywhere
            EXPECT_EQ((v >> 5) & 31, Threshold(x, y) < 32 ? 1 : 0) << x << "," << y;
            EXPECT_EQ(v & 31, 0);
            if (x < 8 && y < 8)
                raised += (v >> 5) & 31;
        }
    // Green 4 has a scaled remainder of 32, above thresholds 0 to 31, one cell each.
    EXPECT_EQ(raised, 32);
}

TEST(DitherTo555, OddWidthRowsArePaddedToAnEvenPixelCount) {
    // Width 3: rows start 8 bytes apart; width 1: 4 bytes apart, each output
    // pixel over the first half of its own row's input pixel.
    for (int width : {1, 3}) {
        const int height = 4;
        std::vector<DibPixel> image(std::size_t(width) * height);
        // Red marks the row and green the column, so a misplaced pixel shows. Row 2, column 1
        // packs to the fields 3, 1, 31.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image[std::size_t(y) * width + x] = Pixel(8 * (y + 1), 8 * x, 248);
        DitherTo555(image.data(), width, height);
        const auto* bytes = reinterpret_cast<const unsigned char*>(image.data());
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::uint16_t v;
                std::memcpy(&v, bytes + y * 2 * (width + 1) + 2 * x, 2);
                // Multiples of 8 have no remainder, so the threshold never matters.
                EXPECT_EQ(v, std::uint16_t((y + 1) << 10 | x << 5 | 31))
                    << width << ": " << x << "," << y;
            }
            // At width 3, the first row's spare slot lies over the red byte of input pixel 1,
            // which is 8, so a zero here must have been written.
            std::uint16_t spare;
            std::memcpy(&spare, bytes + y * 2 * (width + 1) + 2 * width, 2);
            EXPECT_EQ(spare, 0) << "spare slot of row " << y;
        }
    }
}

TEST(Dither, BadBuffersAreLeftAlone) {
    // The bytes 18, 52 and 86 are not cube levels, so a cube conversion that ran by mistake would
    // change the pixel. The null calls pass by returning at all.
    DibPixel pixel = 0x00123456;
    DitherToCube(&pixel, 0, 1);
    DitherTo555(&pixel, 1, -1);
    DitherToCube(nullptr, 4, 4);
    DitherTo555(nullptr, 4, 4);
    EXPECT_EQ(pixel, 0x00123456u);
}

} // namespace
