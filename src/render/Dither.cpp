#include "render/DeviceBitmap.h"
#include "render/FillKernels.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The AVX2 path is built for its function alone and run only where the
// processor has AVX2.
#define TINTARA_CUBE_AVX2 1
#include <immintrin.h>
#endif

const std::uint8_t BayerMatrix[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

namespace {

using Matrix8 = std::array<std::array<int, 8>, 8>;

// The recursive construction: from 0, 2 / 3, 1 each doubling puts 4M, 4M + 2
// in the upper half and 4M + 3, 4M + 1 in the lower half.
constexpr Matrix8 BuildBayer() {
    Matrix8 m{};
    m[0][0] = 0;
    m[0][1] = 2;
    m[1][0] = 3;
    m[1][1] = 1;
    for (int size = 2; size < 8; size *= 2) {
        Matrix8 next{};
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const int v = 4 * m[y][x];
                next[y][x] = v;
                next[y][x + size] = v + 2;
                next[y + size][x] = v + 3;
                next[y + size][x + size] = v + 1;
            }
        }
        m = next;
    }
    return m;
}

constexpr bool TableMatchesRecursion() {
    constexpr Matrix8 built = BuildBayer();
    constexpr std::uint8_t table[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
        {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
        {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
    };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (built[y][x] != table[y][x])
                return false;
    return true;
}
static_assert(TableMatchesRecursion());

// --- Cube dither ---------------------------------------------------------------
//
// A channel c becomes q * 51 or (q + 1) * 51 with q = c div 51. With
// r = c mod 51 the rounding up happens when ((r * 64) div 51) > T, which is
// the same as r >= ceil(51 * (T + 1) / 64): one comparison per channel.

constexpr int CubeRoundUpFrom(int t) {
    return (51 * (t + 1) + 63) / 64;
}

constexpr bool CubeThresholdsExact() {
    for (int t = 0; t < 64; ++t)
        for (int r = 0; r < 51; ++r)
            if (((r * 64) / 51 > t) != (r >= CubeRoundUpFrom(t)))
                return false;
    return true;
}
static_assert(CubeThresholdsExact());

// c div 51 as (c * 1286) >> 16, exact for every byte.
constexpr bool CubeQuotientExact() {
    for (int c = 0; c < 256; ++c)
        if ((c * 1286) >> 16 != c / 51)
            return false;
    return true;
}
static_assert(CubeQuotientExact());

inline std::uint32_t CubeChannel(std::uint32_t c, int roundUpFrom) {
    const std::uint32_t q = c / 51;
    const std::uint32_t r = c - q * 51;
    // Only 255 has q = 5, and its r is 0: the level never passes 5.
    return (q + (int(r) >= roundUpFrom ? 1u : 0u)) * 51u;
}

inline DibPixel CubePixel(DibPixel p, int roundUpFrom) {
    return CubeChannel(p & 0xFFu, roundUpFrom) | (CubeChannel((p >> 8) & 0xFFu, roundUpFrom) << 8) |
           (CubeChannel((p >> 16) & 0xFFu, roundUpFrom) << 16);
}

// --- 5-5-5 dither ----------------------------------------------------------------
//
// q = c >> 3 rounds up when (c & 7) * 8 > T, that is when (c & 7) > T >> 3.
// All three channels are handled at once in their byte lanes: adding
// 7 - (T >> 3) to (c & 7) carries into bit 3 exactly when it rounds up, and
// no lane overflows.

inline std::uint32_t Bias555(int t) {
    return 0x070707u - std::uint32_t(t >> 3) * 0x010101u;
}

inline std::uint16_t Pixel555(DibPixel p, std::uint32_t bias) {
    std::uint32_t q = (p >> 3) & 0x1F1F1Fu;
    q += (((p & 0x070707u) + bias) >> 3) & 0x010101u;
    q -= (q >> 5) & 0x010101u; // 32 -> 31
    return std::uint16_t(((q >> 6) & 0x7C00u) | ((q >> 3) & 0x03E0u) | (q & 0x1Fu));
}

bool ValidBuffer(const DibPixel* pixels, int width, int height) {
    return pixels != nullptr && width > 0 && height > 0;
}

} // namespace

void DitherToCube(DibPixel* pixels, int width, int height) {
    if (!ValidBuffer(pixels, width, height))
        return;
    for (int y = 0; y < height; ++y) {
        DibPixel* row = pixels + std::size_t(y) * std::size_t(width);
        const std::uint8_t* thresholds = BayerMatrix[y & 7];
        int roundUpFrom[8];
        for (int i = 0; i < 8; ++i)
            roundUpFrom[i] = CubeRoundUpFrom(thresholds[i]);
        int x = 0;
#if defined(__SSE2__)
        // Four pixels at a time in 16-bit lanes (b, g, r, x per pixel); the
        // fourth lane of each pixel is cleared at the end.
        alignas(16) std::int16_t limitLanes[4][8];
        for (int pair = 0; pair < 4; ++pair)
            for (int p = 0; p < 2; ++p)
                for (int c = 0; c < 4; ++c)
                    limitLanes[pair][p * 4 + c] = std::int16_t(roundUpFrom[pair * 2 + p] - 1);
        const __m128i limits[4] = {
            _mm_load_si128(reinterpret_cast<const __m128i*>(limitLanes[0])),
            _mm_load_si128(reinterpret_cast<const __m128i*>(limitLanes[1])),
            _mm_load_si128(reinterpret_cast<const __m128i*>(limitLanes[2])),
            _mm_load_si128(reinterpret_cast<const __m128i*>(limitLanes[3])),
        };
        const __m128i zero = _mm_setzero_si128();
        const __m128i reciprocal = _mm_set1_epi16(1286);
        const __m128i fiftyOne = _mm_set1_epi16(51);
        const __m128i rgbMask = _mm_set1_epi32(0x00FFFFFF);
        auto convertPair = [&](__m128i v, __m128i lim) {
            const __m128i q = _mm_mulhi_epu16(v, reciprocal);
            const __m128i base = _mm_mullo_epi16(q, fiftyOne);
            const __m128i r = _mm_sub_epi16(v, base);
            const __m128i up = _mm_and_si128(_mm_cmpgt_epi16(r, lim), fiftyOne);
            return _mm_add_epi16(base, up);
        };
        for (; x + 8 <= width; x += 8) {
            for (int quad = 0; quad < 2; ++quad) {
                __m128i* at = reinterpret_cast<__m128i*>(row + x + quad * 4);
                const __m128i in = _mm_loadu_si128(at);
                const __m128i lo = convertPair(_mm_unpacklo_epi8(in, zero), limits[quad * 2]);
                const __m128i hi = convertPair(_mm_unpackhi_epi8(in, zero), limits[quad * 2 + 1]);
                _mm_storeu_si128(at, _mm_and_si128(_mm_packus_epi16(lo, hi), rgbMask));
            }
        }
#endif
        for (; x < width; ++x)
            row[x] = CubePixel(row[x], roundUpFrom[x & 7]);
    }
}

void DitherTo555(DibPixel* pixels, int width, int height) {
    if (!ValidBuffer(pixels, width, height))
        return;
    // The 16-bit rows are written over the 32-bit rows from the start of the
    // buffer. Output row y starts at y * outStride bytes, input row y at
    // y * 4 * width: no output byte lies past an input pixel not yet read, so
    // reading each block before writing it keeps the pass safe in place.
    unsigned char* bytes = reinterpret_cast<unsigned char*>(pixels);
    const std::size_t w = std::size_t(width);
    const std::size_t outStride = 2 * (w + (w & 1));
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = bytes + std::size_t(y) * 4 * w;
        unsigned char* out = bytes + std::size_t(y) * outStride;
        const std::uint8_t* thresholds = BayerMatrix[y & 7];
        std::uint32_t bias[8];
        for (int i = 0; i < 8; ++i)
            bias[i] = Bias555(thresholds[i]);
        int x = 0;
#if defined(__SSE2__)
        const __m128i biasLo =
            _mm_setr_epi32(int(bias[0]), int(bias[1]), int(bias[2]), int(bias[3]));
        const __m128i biasHi =
            _mm_setr_epi32(int(bias[4]), int(bias[5]), int(bias[6]), int(bias[7]));
        const __m128i quotientMask = _mm_set1_epi32(0x1F1F1F);
        const __m128i remainderMask = _mm_set1_epi32(0x070707);
        const __m128i ones = _mm_set1_epi32(0x010101);
        const __m128i redMask = _mm_set1_epi32(0x7C00);
        const __m128i greenMask = _mm_set1_epi32(0x03E0);
        const __m128i blueMask = _mm_set1_epi32(0x1F);
        auto convertQuad = [&](__m128i p, __m128i b) {
            __m128i q = _mm_and_si128(_mm_srli_epi32(p, 3), quotientMask);
            const __m128i up = _mm_and_si128(
                _mm_srli_epi32(_mm_add_epi32(_mm_and_si128(p, remainderMask), b), 3), ones);
            q = _mm_add_epi32(q, up);
            q = _mm_sub_epi32(q, _mm_and_si128(_mm_srli_epi32(q, 5), ones));
            return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(q, 6), redMask),
                                             _mm_and_si128(_mm_srli_epi32(q, 3), greenMask)),
                                _mm_and_si128(q, blueMask));
        };
        for (; x + 8 <= width; x += 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * x));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * x + 16));
            const __m128i packed = _mm_packs_epi32(convertQuad(a, biasLo), convertQuad(b, biasHi));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x), packed);
        }
#endif
        for (; x < width; ++x) {
            DibPixel p;
            std::memcpy(&p, in + 4 * std::size_t(x), 4);
            const std::uint16_t v = Pixel555(p, bias[x & 7]);
            std::memcpy(out + 2 * std::size_t(x), &v, 2);
        }
        if (w & 1)
            std::memset(out + 2 * w, 0, 2); // the spare slot of an odd row
    }
}

namespace {

// Cube level 0..5 of channel byte c at a threshold whose round-up point is
// roundUpFrom. With q = c div 51 and r = c mod 51 the level is q + (r >=
// roundUpFrom), and since 1 <= roundUpFrom <= 51 that is
// (c + 51 - roundUpFrom) div 51, a sum of at most 305.
inline int CubeLevel(std::uint32_t c, int roundUpFrom) {
    return int((c + 51u - std::uint32_t(roundUpFrom)) * 1286u >> 16);
}

constexpr bool CubeLevelExact() {
    for (int t = 0; t < 64; ++t) {
        const int from = CubeRoundUpFrom(t);
        if (from < 1 || from > 51)
            return false;
        for (int c = 0; c < 256; ++c)
            if (((c + 51 - from) * 1286) >> 16 != c / 51 + (c % 51 >= from ? 1 : 0))
                return false;
    }
    return true;
}
static_assert(CubeLevelExact());

} // namespace

namespace {

// What the row kernels need of the matrix, worked out at compile time and
// read per row from constant memory: by dither row (y mod 8) and column.
struct DitherTables {
    // The cube dither's round-up points.
    int roundUpFrom[8][8];
    // 51 - roundUpFrom, four 16-bit lanes per column: for SSE2, columns 2c
    // and 2c + 1 in sse[y][c]; for AVX2, columns 0, 1, 4, 5 in avxLo[y] and
    // 2, 3, 6, 7 in avxHi[y] (the order of its unpacking within halves).
    std::int16_t sse[8][4][8];
    std::int16_t avxLo[8][16];
    std::int16_t avxHi[8][16];
    // The 5-5-5 dither's per-pixel biases.
    std::uint32_t bias555[8][8];
};

constexpr DitherTables BuildDitherTables() {
    constexpr Matrix8 bayer = BuildBayer();
    DitherTables t{};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            t.roundUpFrom[y][x] = CubeRoundUpFrom(bayer[y][x]);
            t.bias555[y][x] = 0x070707u - std::uint32_t(bayer[y][x] >> 3) * 0x010101u;
        }
        auto bias = [&](int x) { return std::int16_t(51 - t.roundUpFrom[y][x]); };
        for (int c = 0; c < 4; ++c)
            for (int lane = 0; lane < 8; ++lane)
                t.sse[y][c][lane] = bias(2 * c + lane / 4);
        constexpr int lo[4] = {0, 1, 4, 5}, hi[4] = {2, 3, 6, 7};
        for (int lane = 0; lane < 16; ++lane) {
            t.avxLo[y][lane] = bias(lo[lane / 4]);
            t.avxHi[y][lane] = bias(hi[lane / 4]);
        }
    }
    return t;
}

alignas(32) constexpr DitherTables kDither = BuildDitherTables();

// Cube numbers become palette indices as base + k (mod 256) but for at most
// kMaxExceptions numbers, which the vector paths patch with one comparison
// each. The halftone palette's cube lands this way: consecutive entries
// but for the corners that are static colours.
constexpr int kMaxExceptions = 8;

struct CubeOffsets {
    std::uint8_t base = 0;
    int exceptions = 0;
    std::uint8_t number[kMaxExceptions] = {};
    std::uint8_t flip[kMaxExceptions] = {}; // (base + number) ^ cube[number]
    bool vector = true;                     // false: too many exceptions
};

CubeOffsets ComputeOffsets(const std::uint8_t (&cube)[216]) {
    int count[256] = {};
    for (int k = 0; k < 216; ++k)
        ++count[(cube[k] - k) & 0xFF];
    CubeOffsets o;
    o.base = std::uint8_t(std::max_element(count, count + 256) - count);
    for (int k = 0; k < 216; ++k) {
        const std::uint8_t plain = std::uint8_t(o.base + k);
        if (cube[k] == plain)
            continue;
        if (o.exceptions == kMaxExceptions) {
            o.vector = false;
            break;
        }
        o.number[o.exceptions] = std::uint8_t(k);
        o.flip[o.exceptions] = std::uint8_t(plain ^ cube[k]);
        ++o.exceptions;
    }
    return o;
}

// A plane job dithers band after band with the same table: the last table
// a thread met and its offsets are kept.
const CubeOffsets& OffsetsOf(const std::uint8_t (&cube)[216]) {
    thread_local std::uint8_t lastCube[216];
    thread_local bool known = false;
    thread_local CubeOffsets offsets;
    if (!known || std::memcmp(lastCube, cube, sizeof lastCube) != 0) {
        offsets = ComputeOffsets(cube);
        std::memcpy(lastCube, cube, sizeof lastCube);
        known = true;
    }
    return offsets;
}

// One bitmap row: its dither row y (counted from the bottom), its pixels
// and where its indices go.
struct CubeRow {
    int y;
    const DibPixel* pixels;
    std::uint8_t* out;
    const int* roundUpFrom;
};

// Bitmap row out (row 0 at the top).
inline CubeRow CubeRowAt(const DibPixel* pixels, int width, int height, bool topDown,
                         std::uint8_t* rows, std::size_t stride, int out) {
    CubeRow r;
    r.y = height - 1 - out;
    r.pixels = pixels + std::size_t(topDown ? out : r.y) * std::size_t(width);
    r.out = rows + std::size_t(out) * stride;
    r.roundUpFrom = kDither.roundUpFrom[r.y & 7];
    return r;
}

// Columns from..width-1 of a row, one pixel at a time.
inline void CubeIndicesFrom(const CubeRow& r, int from, int width,
                            const std::uint8_t (&cube)[216]) {
    for (int x = from; x < width; ++x) {
        const DibPixel p = r.pixels[x];
        const int t = r.roundUpFrom[x & 7];
        r.out[x] = cube[36 * CubeLevel((p >> 16) & 0xFFu, t) + 6 * CubeLevel((p >> 8) & 0xFFu, t) +
                        CubeLevel(p & 0xFFu, t)];
    }
}

} // namespace

namespace render_detail {

void CubeIndicesPlain(const DibPixel* pixels, int width, int height, bool topDown,
                      std::uint8_t* rows, std::size_t stride, const std::uint8_t (&cube)[216]) {
    for (int out = 0; out < height; ++out)
        CubeIndicesFrom(CubeRowAt(pixels, width, height, topDown, rows, stride, out), 0, width,
                        cube);
}

#if defined(__SSE2__)
// Sixteen pixels at a time. Each channel's level is (c + 51 - roundUpFrom)
// * 1286 >> 16 in a 16-bit lane (four lanes per pixel: b, g, r and the
// unused byte, whose weight is 0); a multiply-add by 1, 6, 36, 0 and the sum
// of a pixel's two halves give its cube number.
void CubeIndicesSse2(const DibPixel* pixels, int width, int height, bool topDown,
                     std::uint8_t* rows, std::size_t stride, const std::uint8_t (&cube)[216]) {
    const CubeOffsets o = OffsetsOf(cube);
    if (!o.vector) {
        CubeIndicesPlain(pixels, width, height, topDown, rows, stride, cube);
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i reciprocal = _mm_set1_epi16(1286);
    const __m128i weights = _mm_setr_epi16(1, 6, 36, 0, 1, 6, 36, 0);
    const __m128i base = _mm_set1_epi8(char(o.base));
    __m128i number[kMaxExceptions], flip[kMaxExceptions];
    for (int i = 0; i < o.exceptions; ++i) {
        number[i] = _mm_set1_epi8(char(o.number[i]));
        flip[i] = _mm_set1_epi8(char(o.flip[i]));
    }
    for (int out = 0; out < height; ++out) {
        const CubeRow r = CubeRowAt(pixels, width, height, topDown, rows, stride, out);
        // bias[c] holds the biases of columns 2c and 2c + 1 (mod 8), one per
        // pixel's four lanes.
        const auto* sse = kDither.sse[r.y & 7];
        __m128i bias[4];
        for (int c = 0; c < 4; ++c)
            bias[c] = _mm_load_si128(reinterpret_cast<const __m128i*>(sse[c]));
        auto numbers4 = [&](const DibPixel* at, __m128i biasLo, __m128i biasHi) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const __m128i lo = _mm_madd_epi16(
                _mm_mulhi_epu16(_mm_add_epi16(_mm_unpacklo_epi8(v, zero), biasLo), reciprocal),
                weights);
            const __m128i hi = _mm_madd_epi16(
                _mm_mulhi_epu16(_mm_add_epi16(_mm_unpackhi_epi8(v, zero), biasHi), reciprocal),
                weights);
            const __m128 l = _mm_castsi128_ps(lo), h = _mm_castsi128_ps(hi);
            return _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(l, h, _MM_SHUFFLE(2, 0, 2, 0))),
                                 _mm_castps_si128(_mm_shuffle_ps(l, h, _MM_SHUFFLE(3, 1, 3, 1))));
        };
        int x = 0;
        for (; x + 16 <= width; x += 16) {
            const DibPixel* at = r.pixels + x;
            const __m128i k = _mm_packus_epi16(
                _mm_packs_epi32(numbers4(at, bias[0], bias[1]), numbers4(at + 4, bias[2], bias[3])),
                _mm_packs_epi32(numbers4(at + 8, bias[0], bias[1]),
                                numbers4(at + 12, bias[2], bias[3])));
            __m128i index = _mm_add_epi8(k, base);
            for (int i = 0; i < o.exceptions; ++i)
                index = _mm_xor_si128(index, _mm_and_si128(_mm_cmpeq_epi8(k, number[i]), flip[i]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(r.out + x), index);
        }
        CubeIndicesFrom(r, x, width, cube);
    }
}
#endif

#if defined(TINTARA_CUBE_AVX2)
} // namespace render_detail

namespace {

// The AVX2 path's steps, each built for AVX2 alone (no lambdas: they would
// not inherit the instruction set).
struct Avx2Cube {
    __m256i zero, reciprocal, weights, ones, order, base;
    // Every slot is compared; unused ones hold 255, which no cube number is.
    __m256i number[kMaxExceptions], value[kMaxExceptions];
};

// The cube numbers of eight pixels (columns 0..7 of the matrix), one per
// 32-bit lane in order. Unpacking works within 128-bit halves: the low
// unpack holds columns 0, 1 | 4, 5 and the high one 2, 3 | 6, 7, and the
// byte pack puts them back in order.
[[gnu::target("avx2")]] inline __m256i CubeNumbers8(const Avx2Cube& c, const DibPixel* at,
                                                    __m256i biasLo, __m256i biasHi) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i lo =
        _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_unpacklo_epi8(v, c.zero), biasLo), c.reciprocal);
    const __m256i hi =
        _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_unpackhi_epi8(v, c.zero), biasHi), c.reciprocal);
    const __m256i levels = _mm256_packus_epi16(lo, hi);
    return _mm256_madd_epi16(_mm256_maddubs_epi16(levels, c.weights), c.ones);
}

// Palette indices from cube numbers: base + k, patched where k is an
// exception (when Patch: without exceptions nothing is compared).
template <bool Patch>
[[gnu::target("avx2")]] inline __m256i CubePatch(const Avx2Cube& c, __m256i k) {
    __m256i index = _mm256_add_epi8(k, c.base);
    if (Patch)
        for (int i = 0; i < kMaxExceptions; ++i)
            index = _mm256_blendv_epi8(index, c.value[i], _mm256_cmpeq_epi8(k, c.number[i]));
    return index;
}

} // namespace

namespace render_detail {

template <bool Patch>
[[gnu::target("avx2")]] void CubeRowsAvx2(const Avx2Cube& c, const DibPixel* pixels, int width,
                                          int height, bool topDown, std::uint8_t* rows,
                                          std::size_t stride, const std::uint8_t (&cube)[216]) {
    int out = 0;
    if (width == 8) {
        // Rows of eight pixels (a strip's repeated pattern): four rows to a
        // register, each with its own row of the matrix.
        for (; out + 4 <= height; out += 4) {
            CubeRow r[4];
            __m256i n[4];
            for (int i = 0; i < 4; ++i) {
                r[i] = CubeRowAt(pixels, width, height, topDown, rows, stride, out + i);
                n[i] = CubeNumbers8(
                    c, r[i].pixels,
                    _mm256_load_si256(reinterpret_cast<const __m256i*>(kDither.avxLo[r[i].y & 7])),
                    _mm256_load_si256(reinterpret_cast<const __m256i*>(kDither.avxHi[r[i].y & 7])));
            }
            const __m256i index = CubePatch<Patch>(
                c, _mm256_permutevar8x32_epi32(_mm256_packus_epi16(_mm256_packs_epi32(n[0], n[1]),
                                                                   _mm256_packs_epi32(n[2], n[3])),
                                               c.order));
            alignas(32) std::uint8_t four[32];
            _mm256_store_si256(reinterpret_cast<__m256i*>(four), index);
            for (int i = 0; i < 4; ++i)
                std::memcpy(r[i].out, four + 8 * i, 8);
        }
    }
    for (; out < height; ++out) {
        const CubeRow r = CubeRowAt(pixels, width, height, topDown, rows, stride, out);
        const __m256i biasLo = _mm256_load_si256(
                          reinterpret_cast<const __m256i*>(kDither.avxLo[r.y & 7])),
                      biasHi = _mm256_load_si256(
                          reinterpret_cast<const __m256i*>(kDither.avxHi[r.y & 7]));
        int x = 0;
        for (; x + 32 <= width; x += 32) {
            const DibPixel* at = r.pixels + x;
            const __m256i k = _mm256_permutevar8x32_epi32(
                _mm256_packus_epi16(_mm256_packs_epi32(CubeNumbers8(c, at, biasLo, biasHi),
                                                       CubeNumbers8(c, at + 8, biasLo, biasHi)),
                                    _mm256_packs_epi32(CubeNumbers8(c, at + 16, biasLo, biasHi),
                                                       CubeNumbers8(c, at + 24, biasLo, biasHi))),
                c.order);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.out + x), CubePatch<Patch>(c, k));
        }
        for (; x + 8 <= width; x += 8) {
            const __m256i n = CubeNumbers8(c, r.pixels + x, biasLo, biasHi);
            const __m256i k = _mm256_permutevar8x32_epi32(
                _mm256_packus_epi16(_mm256_packs_epi32(n, n), c.zero), c.order);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(r.out + x),
                             _mm256_castsi256_si128(CubePatch<Patch>(c, k)));
        }
        CubeIndicesFrom(r, x, width, cube);
    }
}

} // namespace render_detail

namespace render_detail {

// Thirty-two pixels at a time, as the SSE2 path but eight pixels to a
// register: the levels are packed to bytes and weighted by one byte
// multiply-add, then summed per pixel.
[[gnu::target("avx2")]] void CubeIndicesAvx2(const DibPixel* pixels, int width, int height,
                                             bool topDown, std::uint8_t* rows, std::size_t stride,
                                             const std::uint8_t (&cube)[216]) {
    const CubeOffsets o = OffsetsOf(cube);
    if (!o.vector) {
        CubeIndicesPlain(pixels, width, height, topDown, rows, stride, cube);
        return;
    }
    Avx2Cube c;
    c.zero = _mm256_setzero_si256();
    c.reciprocal = _mm256_set1_epi16(1286);
    c.weights = _mm256_set1_epi32(0x00240601); // b 1, g 6, r 36, unused 0
    c.ones = _mm256_set1_epi16(1);
    c.order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    c.base = _mm256_set1_epi8(char(o.base));
    for (int i = 0; i < kMaxExceptions; ++i) {
        c.number[i] = _mm256_set1_epi8(char(i < o.exceptions ? o.number[i] : 255));
        c.value[i] = _mm256_set1_epi8(char(i < o.exceptions ? cube[o.number[i]] : 0));
    }
    if (o.exceptions)
        CubeRowsAvx2<true>(c, pixels, width, height, topDown, rows, stride, cube);
    else
        CubeRowsAvx2<false>(c, pixels, width, height, topDown, rows, stride, cube);
}
#endif

} // namespace render_detail

// --- The 5-5-5 dither straight into 16-bit bitmap rows ---------------------------
//
// DitherTo555's pixel, then stored as the display keeps it: x-5-5-5 as it
// is, or 5-6-5 with green widened from 5 to 6 bits by repeating its top bit.

namespace {

inline std::uint16_t As565(std::uint16_t v) {
    const std::uint32_t g5 = (v >> 5) & 31u;
    return std::uint16_t(((v & 0x7C00u) << 1) | (((g5 << 1) | (g5 >> 4)) << 5) | (v & 31u));
}

// Bitmap row out (row 0 at the top): its dither row, its pixels, its biases
// and where its pixels go.
struct Row16 {
    const DibPixel* pixels;
    std::uint8_t* out;
    const std::uint32_t* bias;
};

inline Row16 Row16At(const DibPixel* pixels, int width, int height, bool topDown,
                     std::uint8_t* rows, std::size_t stride, int out) {
    Row16 r;
    const int y = height - 1 - out;
    r.pixels = pixels + std::size_t(topDown ? out : y) * std::size_t(width);
    r.out = rows + std::size_t(out) * stride;
    r.bias = kDither.bias555[y & 7];
    return r;
}

inline void Pixels16From(const Row16& r, int from, int width, bool rgb565) {
    for (int x = from; x < width; ++x) {
        std::uint16_t v = Pixel555(r.pixels[x], r.bias[x & 7]);
        if (rgb565)
            v = As565(v);
        std::memcpy(r.out + 2 * std::size_t(x), &v, 2);
    }
}

} // namespace

namespace render_detail {

void Dither16Plain(const DibPixel* pixels, int width, int height, bool topDown, std::uint8_t* rows,
                   std::size_t stride, bool rgb565) {
    for (int out = 0; out < height; ++out)
        Pixels16From(Row16At(pixels, width, height, topDown, rows, stride, out), 0, width, rgb565);
}

#if defined(__SSE2__)
// Eight pixels at a time: the channel quotients and round-ups of all three
// channels at once in their byte lanes (as Pixel555), then the format's
// fields cut out and packed to 16 bits.
void Dither16Sse2(const DibPixel* pixels, int width, int height, bool topDown, std::uint8_t* rows,
                  std::size_t stride, bool rgb565) {
    const __m128i quotientMask = _mm_set1_epi32(0x1F1F1F);
    const __m128i remainderMask = _mm_set1_epi32(0x070707);
    const __m128i ones = _mm_set1_epi32(0x010101);
    const __m128i blueMask = _mm_set1_epi32(0x1F);
    // x-5-5-5: red from bits 16..20 to 10..14, green from 8..12 to 5..9.
    const __m128i red555 = _mm_set1_epi32(0x7C00), green555 = _mm_set1_epi32(0x03E0);
    // 5-6-5: red to 11..15, green to 6..10 and its top bit again to 5.
    const __m128i red565 = _mm_set1_epi32(0xF800), green565 = _mm_set1_epi32(0x07C0),
                  greenLow = _mm_set1_epi32(0x0020);
    for (int out = 0; out < height; ++out) {
        const Row16 r = Row16At(pixels, width, height, topDown, rows, stride, out);
        const __m128i biasLo = _mm_load_si128(reinterpret_cast<const __m128i*>(r.bias));
        const __m128i biasHi = _mm_load_si128(reinterpret_cast<const __m128i*>(r.bias + 4));
        auto quad = [&](const DibPixel* at, __m128i b) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            __m128i q = _mm_and_si128(_mm_srli_epi32(p, 3), quotientMask);
            q = _mm_add_epi32(
                q, _mm_and_si128(
                       _mm_srli_epi32(_mm_add_epi32(_mm_and_si128(p, remainderMask), b), 3), ones));
            q = _mm_sub_epi32(q, _mm_and_si128(_mm_srli_epi32(q, 5), ones));
            __m128i v;
            if (rgb565) {
                v = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(q, 5), red565),
                                              _mm_and_si128(_mm_srli_epi32(q, 2), green565)),
                                 _mm_or_si128(_mm_and_si128(_mm_srli_epi32(q, 7), greenLow),
                                              _mm_and_si128(q, blueMask)));
                // Sign-extended from bit 15, so that the signed pack keeps
                // the 16 bits as they are.
                v = _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
            } else {
                v = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(q, 6), red555),
                                              _mm_and_si128(_mm_srli_epi32(q, 3), green555)),
                                 _mm_and_si128(q, blueMask));
            }
            return v;
        };
        int x = 0;
        for (; x + 8 <= width; x += 8)
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(r.out + 2 * x),
                _mm_packs_epi32(quad(r.pixels + x, biasLo), quad(r.pixels + x + 4, biasHi)));
        Pixels16From(r, x, width, rgb565);
    }
}
#endif

#if defined(TINTARA_CUBE_AVX2)
} // namespace render_detail

namespace {

struct Avx2Dither16 {
    __m256i quotientMask, remainderMask, ones, blueMask, redMask, greenMask, greenLow;
};

// Eight pixels (columns 0..7 of the matrix) as 16-bit values in the low
// half of each 32-bit lane.
template <bool Rgb565>
[[gnu::target("avx2")]] inline __m256i Dither16x8(const Avx2Dither16& c, const DibPixel* at,
                                                  __m256i bias) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    __m256i q = _mm256_and_si256(_mm256_srli_epi32(p, 3), c.quotientMask);
    q = _mm256_add_epi32(
        q, _mm256_and_si256(
               _mm256_srli_epi32(_mm256_add_epi32(_mm256_and_si256(p, c.remainderMask), bias), 3),
               c.ones));
    q = _mm256_sub_epi32(q, _mm256_and_si256(_mm256_srli_epi32(q, 5), c.ones));
    if (Rgb565)
        return _mm256_or_si256(
            _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(q, 5), c.redMask),
                            _mm256_and_si256(_mm256_srli_epi32(q, 2), c.greenMask)),
            _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(q, 7), c.greenLow),
                            _mm256_and_si256(q, c.blueMask)));
    return _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(q, 6), c.redMask),
                                           _mm256_and_si256(_mm256_srli_epi32(q, 3), c.greenMask)),
                           _mm256_and_si256(q, c.blueMask));
}

template <bool Rgb565>
[[gnu::target("avx2")]] void Dither16RowsAvx2(const Avx2Dither16& c, const DibPixel* pixels,
                                              int width, int height, bool topDown,
                                              std::uint8_t* rows, std::size_t stride) {
    int out = 0;
    if (width == 8) {
        // Rows of eight pixels (a strip's repeated pattern): two rows to a
        // register, each with its own row of the matrix.
        for (; out + 2 <= height; out += 2) {
            const Row16 a = Row16At(pixels, width, height, topDown, rows, stride, out);
            const Row16 b = Row16At(pixels, width, height, topDown, rows, stride, out + 1);
            const __m256i both = _mm256_permute4x64_epi64(
                _mm256_packus_epi32(
                    Dither16x8<Rgb565>(c, a.pixels,
                                       _mm256_load_si256(reinterpret_cast<const __m256i*>(a.bias))),
                    Dither16x8<Rgb565>(
                        c, b.pixels, _mm256_load_si256(reinterpret_cast<const __m256i*>(b.bias)))),
                0xD8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(a.out), _mm256_castsi256_si128(both));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(b.out), _mm256_extracti128_si256(both, 1));
        }
    }
    for (; out < height; ++out) {
        const Row16 r = Row16At(pixels, width, height, topDown, rows, stride, out);
        const __m256i bias = _mm256_load_si256(reinterpret_cast<const __m256i*>(r.bias));
        int x = 0;
        for (; x + 16 <= width; x += 16) {
            // The pack works within 128-bit halves: 0..3, 8..11 | 4..7, 12..15.
            const __m256i packed =
                _mm256_packus_epi32(Dither16x8<Rgb565>(c, r.pixels + x, bias),
                                    Dither16x8<Rgb565>(c, r.pixels + x + 8, bias));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.out + 2 * x),
                                _mm256_permute4x64_epi64(packed, 0xD8));
        }
        if (x + 8 <= width) {
            const __m256i v = Dither16x8<Rgb565>(c, r.pixels + x, bias);
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(r.out + 2 * x),
                _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
            x += 8;
        }
        Pixels16From(r, x, width, Rgb565);
    }
}

} // namespace

namespace render_detail {

// Sixteen pixels at a time, as the SSE2 path but eight to a register.
[[gnu::target("avx2")]] void Dither16Avx2(const DibPixel* pixels, int width, int height,
                                          bool topDown, std::uint8_t* rows, std::size_t stride,
                                          bool rgb565) {
    Avx2Dither16 c;
    c.quotientMask = _mm256_set1_epi32(0x1F1F1F);
    c.remainderMask = _mm256_set1_epi32(0x070707);
    c.ones = _mm256_set1_epi32(0x010101);
    c.blueMask = _mm256_set1_epi32(0x1F);
    c.redMask = _mm256_set1_epi32(rgb565 ? 0xF800 : 0x7C00);
    c.greenMask = _mm256_set1_epi32(rgb565 ? 0x07C0 : 0x03E0);
    c.greenLow = _mm256_set1_epi32(0x0020);
    if (rgb565)
        Dither16RowsAvx2<true>(c, pixels, width, height, topDown, rows, stride);
    else
        Dither16RowsAvx2<false>(c, pixels, width, height, topDown, rows, stride);
}

} // namespace render_detail

namespace render_detail {
#endif

} // namespace render_detail

void DitherTo16BitRows(const DibPixel* pixels, int width, int height, bool topDown,
                       std::uint8_t* rows, std::size_t stride, bool rgb565) {
    if (!ValidBuffer(pixels, width, height) || !rows)
        return;
    render_detail::ActiveFillKernels().dither16(pixels, width, height, topDown, rows, stride,
                                                rgb565);
}

void DitherToCubeIndices(const DibPixel* pixels, int width, int height, bool topDown,
                         std::uint8_t* rows, std::size_t stride, const std::uint8_t (&cube)[216]) {
    if (!ValidBuffer(pixels, width, height) || !rows)
        return;
    render_detail::ActiveFillKernels().cubeIndices(pixels, width, height, topDown, rows, stride,
                                                   cube);
}

// --- Strips: one colour per row -------------------------------------------------
//
// Along a row of one colour the dither depends on the column only through the
// matrix, so a row is eight pixels repeated. For each channel the round-up
// happens in the columns whose threshold its remainder passes; a table gives
// those columns as ones in the 16-bit lanes of two 64-bit words, and the
// eight pixels are then made four at a time, no lane carrying into the next.

namespace {

constexpr std::uint64_t kWords = 0x0001000100010001ull;
// Eight 16-bit pixels.
__extension__ typedef unsigned __int128 Pattern16;

struct StripTables {
    // 16-bit lane x (x < 4 in [0], the rest in [1]) of word[y][e] is 1 when
    // a channel with c & 7 = e rounds up in column x of dither row y.
    std::uint64_t word[8][8][2];
};

constexpr StripTables BuildStripTables() {
    constexpr Matrix8 bayer = BuildBayer();
    StripTables t{};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            for (int e = 0; e < 8; ++e)
                if (e > (bayer[y][x] >> 3))
                    t.word[y][e][x / 4] |= std::uint64_t(1) << (16 * (x % 4));
        }
    }
    return t;
}

constexpr StripTables kStrip = BuildStripTables();
// No round-up in any column.
constexpr std::uint64_t kNoRoundUp[2] = {0, 0};

// A row's first eight pixels of Unit bytes each (pixel x at byte Unit * x of
// pattern) repeated along its width: whole patterns, then the last eight
// pixels at once from the pattern turned by the phase they start at (or, for
// a row narrower than eight, its first pixels).
template <int Unit, typename Pattern>
inline void RepeatPattern(std::uint8_t* out, int width, Pattern pattern) {
    constexpr int kBytesPer8 = 8 * Unit;
    if (width < 8) {
        std::memcpy(out, &pattern, std::size_t(width) * Unit);
        return;
    }
    int x = 0;
    for (; x + 8 <= width; x += 8)
        std::memcpy(out + std::size_t(x) * Unit, &pattern, kBytesPer8);
    if (const int phase = width & 7) {
        const int bits = 8 * Unit * phase;
        const Pattern turned = Pattern(pattern >> bits) | Pattern(pattern << (8 * kBytesPer8 - bits));
        std::memcpy(out + std::size_t(width - 8) * Unit, &turned, kBytesPer8);
    }
}

} // namespace

namespace {

template <bool Rgb565>
void StripRows16(const DibPixel* column, int width, int height, std::uint8_t* rows,
                 std::size_t stride) {
    for (int out = 0; out < height; ++out) {
        const int y = height - 1 - out;
        const DibPixel p = column[y];
        const auto& masks = kStrip.word[y & 7];
        const std::uint32_t b = p & 0xFFu, g = (p >> 8) & 0xFFu, r = (p >> 16) & 0xFFu;
        const std::uint32_t qb = b >> 3, qg = g >> 3, qr = r >> 3;
        // A quotient of 31 stays 31: its round-ups are dropped.
        const auto* mb = qb == 31 ? kNoRoundUp : masks[b & 7];
        const auto* mg = qg == 31 ? kNoRoundUp : masks[g & 7];
        const auto* mr = qr == 31 ? kNoRoundUp : masks[r & 7];
        std::uint64_t half[2];
        if constexpr (Rgb565) {
            // Green widened to six bits by repeating its top bit: 2q + (q >= 16),
            // and a round-up adds 2, or 3 where it takes 15 to 16.
            const std::uint64_t base = qb | (2 * qg + (qg >= 16 ? 1 : 0)) << 5 | qr << 11;
            const std::uint64_t greenStep = qg == 15 ? 3 : 2;
            for (int h = 0; h < 2; ++h)
                half[h] = base * kWords + mb[h] + ((mg[h] * greenStep) << 5) + (mr[h] << 11);
        } else {
            const std::uint64_t base = qb | qg << 5 | qr << 10;
            for (int h = 0; h < 2; ++h)
                half[h] = base * kWords + mb[h] + (mg[h] << 5) + (mr[h] << 10);
        }
        RepeatPattern<2>(rows + std::size_t(out) * stride, width,
                         Pattern16(half[0]) | Pattern16(half[1]) << 64);
    }
}

} // namespace

void StripTo16BitRows(const DibPixel* column, int width, int height, std::uint8_t* rows,
                      std::size_t stride, bool rgb565) {
    if (!ValidBuffer(column, width, height) || !rows)
        return;
    if (rgb565)
        StripRows16<true>(column, width, height, rows, stride);
    else
        StripRows16<false>(column, width, height, rows, stride);
}
