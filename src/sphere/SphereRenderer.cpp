#include "sphere/SphereRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>

#include "render/FillKernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The AVX2 pixel loop is built for its function alone and run only where
// the processor has AVX2 (the render jobs' path choice says so).
#define TINTARA_SHADE_AVX2 1
#include <immintrin.h>
#endif

int g_lightDirection[3] = {4096, 4096, 4096};
std::int32_t g_highlightPowerTable[kPowerExponents][kPowerBases];

namespace {

// 1 + the position of the highest set bit among bits 0..30 of |v|; 0 for 0.
int BitLength(int v) {
    std::uint32_t magnitude = v < 0 ? 0u - std::uint32_t(v) : std::uint32_t(v);
    magnitude &= 0x7FFFFFFFu;
    return magnitude == 0 ? 0 : 32 - std::countl_zero(magnitude);
}

// 32-bit operations that wrap instead of overflowing.
int WrapMul(int a, int b) {
    return int(std::uint32_t(a) * std::uint32_t(b));
}
int WrapAdd(int a, int b) {
    return int(std::uint32_t(a) + std::uint32_t(b));
}

// Truncation toward zero, with the int range as the limits.
int TruncToInt(double v) {
    if (v >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return int(v);
}

int Clamp(int v, int lo, int hi) {
    return std::min(std::max(v, lo), hi);
}

// A dot product scaled to 0..limit: (dot * limit) >> 12, clamped.
int ScaledTerm(int dot, int limit) {
    return int(std::clamp<std::int64_t>((std::int64_t(dot) * limit) >> 12, 0, limit));
}

#if defined(TINTARA_SHADE_AVX2)
// One channel of sixteen pixels in 16-bit lanes; the background grey where
// off is set.
[[gnu::target("avx2")]] inline __m256i ShadeChannelAvx2(__m256i D, __m256i cI, __m256i boost,
                                                        __m256i full, __m256i keep, __m256i shine,
                                                        __m256i off, __m256i grey) {
    const __m256i c1 = _mm256_min_epu16(_mm256_adds_epu16(_mm256_mulhi_epu16(D, cI), boost), full);
    const __m256i v = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(keep, c1), shine), 8);
    return _mm256_blendv_epi8(v, grey, off);
}
#endif

void HalfVector(const int light[3], int half[3]) {
    half[0] = light[0];
    half[1] = light[1];
    half[2] = WrapAdd(light[2], 4096);
    NormalizeFixed(half[0], half[1], half[2]);
}

} // namespace

int FixedMul(int a, int b) {
    const int excess = BitLength(a) + BitLength(b) - 31;
    int s1 = excess >> 1; // floor(excess / 2)
    int s2 = excess - s1;
    if (s1 < 0)
        s1 = 0;
    else
        a >>= s1;
    if (s2 < 0)
        s2 = 0;
    else
        b >>= s2;
    const int p = WrapMul(a, b);
    const int t = s1 + s2 - 12; // -12..19
    return t > 0 ? int(std::uint32_t(p) << t) : p >> -t;
}

void NormalizeFixed(int& x, int& y, int& z) {
    const int squared = WrapAdd(WrapAdd(FixedMul(y, y), FixedMul(z, z)), FixedMul(x, x));
    const double length = std::sqrt(double(squared)) * 0.015625;
    if (!(length > 0.0))
        return; // zero, or a squared length past the 32-bit range
    x = TruncToInt(double(x) / length);
    y = TruncToInt(double(y) / length);
    z = TruncToInt(double(z) / length);
}

int DotFixed(int x1, int y1, int z1, int x2, int y2, int z2) {
    return WrapAdd(WrapAdd(FixedMul(x1, x2), FixedMul(y1, y2)), FixedMul(z1, z2));
}

void BuildPowerTable() {
    static std::once_flag filled;
    std::call_once(filled, [] {
        for (int e = 0; e < kPowerExponents; ++e) {
            for (int k = 2; k <= 256; ++k) {
                int v = k * (k - 1);
                for (int i = 0; i < e + 2; ++i)
                    v = (k * v) >> 8;
                g_highlightPowerTable[e][k - 2] = v >> 8;
            }
        }
    });
}

std::uint16_t ShadingWord(int nx, int ny, int nz, const int light[3], const int half[3]) {
    NormalizeFixed(nx, ny, nz);
    const int diffuse = ScaledTerm(DotFixed(nx, ny, nz, light[0], light[1], light[2]), 255);
    const int highlight = ScaledTerm(DotFixed(nx, ny, nz, half[0], half[1], half[2]), 254);
    return std::uint16_t(highlight * 256 + diffuse);
}

void ShadeRow(int halfChord, int rowOffset, int cx, int cy, std::uint16_t* map, int stride) {
    const int* light = g_lightDirection;
    int half[3];
    HalfVector(light, half);
    std::uint16_t* row = map + std::ptrdiff_t(cy + rowOffset) * stride;
    const int ny = rowOffset * 4096;
    auto write = [&](int column, int x, int z) {
        row[column] = ShadingWord(x * 4096, ny, z * 4096, light, half);
    };

    // Midpoint circle of radius halfChord: X is the horizontal offset, P the
    // depth. F tells that X changed in the last step; the outer columns are
    // written only then, so they keep the word of the shallowest step.
    int X = halfChord;
    int P = 0;
    int d = 1 - halfChord;
    int stepA = 3;
    int stepB = 5 - 2 * halfChord;
    bool moved = true;
    do {
        if (moved)
            write(cx - X, -X, P);
        write(cx - P, -P, X);
        if (P > 0)
            write(cx + P, P, X);
        if (moved)
            write(cx + X, X, P);
        ++P;
        if (d < 0) {
            moved = false;
            d += stepA;
            stepA += 2;
            stepB += 2;
        } else {
            moved = true;
            --X;
            d += stepB;
            stepA += 2;
            stepB += 4;
        }
    } while (X >= P);
}

void RasterizeSphere(int cx, int cy, int radius, std::uint16_t* map, int stride) {
    if (radius < 0 || radius > kMaxSphereRadius)
        return;
    NormalizeFixed(g_lightDirection[0], g_lightDirection[1], g_lightDirection[2]);

    // Midpoint circle in the picture plane; each step shades the four rows
    // it reaches, each across its whole chord. Rows cy +- x are met several
    // times with growing chords; the widest one is written last and stands.
    int x = radius;
    int y = 0;
    int d = 1 - radius;
    int stepA = 3;
    int stepB = 5 - 2 * radius;
    do {
        ShadeRow(x, y, cx, cy, map, stride);
        ShadeRow(x, -y, cx, cy, map, stride);
        ShadeRow(y, x, cx, cy, map, stride);
        ShadeRow(y, -x, cx, cy, map, stride);
        ++y;
        if (d < 0) {
            d += stepA;
            stepA += 2;
            stepB += 2;
        } else {
            d += stepB;
            stepA += 2;
            stepB += 4;
            --x;
        }
    } while (x >= y);
}

SphereGeometry SphereGeometryFor(int width, int height) {
    return {width / 2, height / 2, int((std::int64_t(std::min(width, height)) - 20) / 2)};
}

bool SphereSizeSupported(int width, int height) {
    if (width <= 0 || height <= 0)
        return false;
    const int radius = SphereGeometryFor(width, height).radius;
    return radius >= 1 && radius <= kMaxSphereRadius;
}

std::shared_ptr<const ShadingMap> MakeShadingMap(int width, int height) {
    if (!SphereSizeSupported(width, height))
        return nullptr;
    try {
        auto map = std::make_shared<ShadingMap>();
        map->width = width;
        map->height = height;
        map->words.assign(std::size_t(width) * std::size_t(height), kSphereBackgroundWord);
        const SphereGeometry g = SphereGeometryFor(width, height);
        RasterizeSphere(g.cx, g.cy, g.radius, map->words.data(), width);
        return map;
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::length_error&) {
        return nullptr;
    }
}

SphereLighting SphereLightingFor(int lightingLevel, int highlightLevel, int backgroundLevel) {
    lightingLevel = Clamp(lightingLevel, 0, 100);
    highlightLevel = Clamp(highlightLevel, 0, 100);
    backgroundLevel = Clamp(backgroundLevel, 0, 100);
    SphereLighting l;
    l.intensity = 150 + (156 * lightingLevel) / 100;
    if (l.intensity > 255) {
        l.boost = l.intensity - 255;
        l.intensity = 255;
    }
    l.strength = (225 * highlightLevel) / 100 + 30;
    l.exponent = (31 * highlightLevel) / 100;
    l.background = (255 * backgroundLevel) / 100;
    return l;
}

namespace {

// Everything a render works out once from its colour and levels.
//
// By highlight cosine s the weight w, as 255 - w and as w * I; by diffuse
// term D the lit colour C1 of each channel. The plain loop blends the three
// channels at once in 16-bit lanes of one 64-bit integer: blue in bits
// 0..15, red in 16..31, green in 32..47. (255 - w) * C1 + w * I is at most
// 255 * 255, so no lane carries into the next, and the bytes land at 0..7,
// 16..23 and 32..39 after >> 8.
struct ShadeTables {
    DibPixel background;
    int intensity, boost;
    int blue, green, red;
    std::int32_t weight[256];
    std::uint64_t keep[256];
    std::uint64_t shine[256];
    std::uint64_t lit[256];
};

constexpr std::uint64_t kLanes = 0x0000000100010001ull;
constexpr std::uint64_t kLaneBytes = 0x000000FF00FF00FFull;

void MakeShadeTables(PackedColor color, const SphereLighting& lighting, ShadeTables& t) {
    t.intensity = Clamp(lighting.intensity, 0, 255);
    t.boost = Clamp(lighting.boost, 0, 255);
    const int strength = Clamp(lighting.strength, 0, 255);
    const int exponent = Clamp(lighting.exponent, 0, kPowerExponents - 1);
    const std::uint32_t grey = std::uint32_t(Clamp(lighting.background, 0, 255));
    t.background = grey | (grey << 8) | (grey << 16);
    const std::int32_t* powers = g_highlightPowerTable[exponent];
    for (int s = 0; s < 256; ++s) {
        // T[f][s + 2]; cosine 255 never occurs in a map the rasteriser made
        // and is read as 254.
        const int w = (powers[std::min(s, 254)] * strength) / 255;
        t.weight[s] = w;
        t.keep[s] = std::uint64_t(255 - w);
        t.shine[s] = std::uint64_t(w * t.intensity) * kLanes;
    }
    t.blue = int((color >> 16) & 0xFF);
    t.green = int((color >> 8) & 0xFF);
    t.red = int(color & 0xFF);
    auto litChannel = [&](int c, int D) {
        int c1 = (c * D * t.intensity) >> 16;
        if (t.boost > 0)
            c1 = std::min(c1 + t.boost, 255);
        return std::uint64_t(c1);
    };
    for (int D = 0; D < 256; ++D)
        t.lit[D] =
            litChannel(t.blue, D) | (litChannel(t.red, D) << 16) | (litChannel(t.green, D) << 32);
}

inline DibPixel ShadeWord(const ShadeTables& t, unsigned word) {
    if (word == kSphereBackgroundWord)
        return t.background;
    const unsigned s = word >> 8;
    const std::uint64_t blended = ((t.keep[s] * t.lit[word & 0xFF] + t.shine[s]) >> 8) & kLaneBytes;
    return DibPixel(blended | (blended >> 24)); // green from 32..39 to 8..15
}

void ShadePlain(const ShadeTables& t, const std::uint16_t* map, std::size_t count, DibPixel* out) {
    // Four words at a time: blocks wholly off the sphere, some 40 per cent
    // of a picture, are filled without looking at each word.
    const std::uint64_t backgroundPair = std::uint64_t(t.background) * 0x0000000100000001ull;
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        std::uint64_t four;
        std::memcpy(&four, map + i, sizeof four);
        if (four == ~std::uint64_t(0)) {
            std::memcpy(out + i, &backgroundPair, sizeof backgroundPair);
            std::memcpy(out + i + 2, &backgroundPair, sizeof backgroundPair);
            continue;
        }
        out[i] = ShadeWord(t, map[i]);
        out[i + 1] = ShadeWord(t, map[i + 1]);
        out[i + 2] = ShadeWord(t, map[i + 2]);
        out[i + 3] = ShadeWord(t, map[i + 3]);
    }
    for (; i < count; ++i)
        out[i] = ShadeWord(t, map[i]);
}

// The vector paths work on the words' bytes in 16-bit lanes, one channel to
// a register: C1 = (D * (C * I)) >> 16 as an unsigned high multiply (C * I
// fits 16 bits), plus the boost and capped at 255, and
// ((255 - w) * C1 + w * I) >> 8, whose sum stays below 65536. Only the
// weight needs a table by word; background words are replaced at the end.

#if defined(__SSE2__)
void ShadeSse2(const ShadeTables& t, const std::uint16_t* map, std::size_t count, DibPixel* out) {
    const __m128i ones = _mm_set1_epi16(-1);
    const __m128i low = _mm_set1_epi16(0xFF);
    const __m128i full = _mm_set1_epi16(255);
    const __m128i intensity = _mm_set1_epi16(short(t.intensity));
    const __m128i boost = _mm_set1_epi16(short(t.boost));
    const __m128i blueI = _mm_set1_epi16(short(t.blue * t.intensity));
    const __m128i greenI = _mm_set1_epi16(short(t.green * t.intensity));
    const __m128i redI = _mm_set1_epi16(short(t.red * t.intensity));
    const __m128i grey = _mm_set1_epi16(short(t.background & 0xFF));
    const __m128i backgroundFour = _mm_set1_epi32(int(t.background));
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(map + i));
        const __m128i off = _mm_cmpeq_epi16(words, ones);
        if (_mm_movemask_epi8(off) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), backgroundFour);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), backgroundFour);
            continue;
        }
        __m128i w = _mm_setzero_si128();
        w = _mm_insert_epi16(w, t.weight[map[i] >> 8], 0);
        w = _mm_insert_epi16(w, t.weight[map[i + 1] >> 8], 1);
        w = _mm_insert_epi16(w, t.weight[map[i + 2] >> 8], 2);
        w = _mm_insert_epi16(w, t.weight[map[i + 3] >> 8], 3);
        w = _mm_insert_epi16(w, t.weight[map[i + 4] >> 8], 4);
        w = _mm_insert_epi16(w, t.weight[map[i + 5] >> 8], 5);
        w = _mm_insert_epi16(w, t.weight[map[i + 6] >> 8], 6);
        w = _mm_insert_epi16(w, t.weight[map[i + 7] >> 8], 7);
        const __m128i D = _mm_and_si128(words, low);
        const __m128i keep = _mm_sub_epi16(full, w);
        const __m128i shine = _mm_mullo_epi16(w, intensity);
        auto channel = [&](__m128i cI) {
            const __m128i c1 = _mm_min_epi16(_mm_adds_epu16(_mm_mulhi_epu16(D, cI), boost), full);
            const __m128i v = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(keep, c1), shine), 8);
            return _mm_or_si128(_mm_and_si128(off, grey), _mm_andnot_si128(off, v));
        };
        const __m128i blueGreen = _mm_or_si128(channel(blueI), _mm_slli_epi16(channel(greenI), 8));
        const __m128i red = channel(redI);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi16(blueGreen, red));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4),
                         _mm_unpackhi_epi16(blueGreen, red));
    }
    for (; i < count; ++i)
        out[i] = ShadeWord(t, map[i]);
}
#endif

#if defined(TINTARA_SHADE_AVX2)
// Sixteen words at a time; the weights by two gathers.
[[gnu::target("avx2")]] void ShadeAvx2(const ShadeTables& t, const std::uint16_t* map,
                                       std::size_t count, DibPixel* out) {
    const __m256i ones = _mm256_set1_epi16(-1);
    const __m256i low = _mm256_set1_epi16(0xFF);
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i intensity = _mm256_set1_epi16(short(t.intensity));
    const __m256i boost = _mm256_set1_epi16(short(t.boost));
    const __m256i blueI = _mm256_set1_epi16(short(t.blue * t.intensity));
    const __m256i greenI = _mm256_set1_epi16(short(t.green * t.intensity));
    const __m256i redI = _mm256_set1_epi16(short(t.red * t.intensity));
    const __m256i grey = _mm256_set1_epi16(short(t.background & 0xFF));
    const __m256i backgroundEight = _mm256_set1_epi32(int(t.background));
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(map + i));
        const __m256i off = _mm256_cmpeq_epi16(words, ones);
        if (_mm256_movemask_epi8(off) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), backgroundEight);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 8), backgroundEight);
            continue;
        }
        const __m256i s = _mm256_srli_epi16(words, 8);
        const __m256i wLo =
            _mm256_i32gather_epi32(t.weight, _mm256_cvtepu16_epi32(_mm256_castsi256_si128(s)), 4);
        const __m256i wHi = _mm256_i32gather_epi32(
            t.weight, _mm256_cvtepu16_epi32(_mm256_extracti128_si256(s, 1)), 4);
        // The pack works within halves: 0..3, 8..11 | 4..7, 12..15.
        const __m256i w = _mm256_permute4x64_epi64(_mm256_packus_epi32(wLo, wHi), 0xD8);
        const __m256i D = _mm256_and_si256(words, low);
        const __m256i keep = _mm256_sub_epi16(full, w);
        const __m256i shine = _mm256_mullo_epi16(w, intensity);
        const __m256i blue = ShadeChannelAvx2(D, blueI, boost, full, keep, shine, off, grey);
        const __m256i green = ShadeChannelAvx2(D, greenI, boost, full, keep, shine, off, grey);
        const __m256i red = ShadeChannelAvx2(D, redI, boost, full, keep, shine, off, grey);
        const __m256i blueGreen = _mm256_or_si256(blue, _mm256_slli_epi16(green, 8));
        // Unpacking works within halves too: 0..3, 8..11 and 4..7, 12..15.
        const __m256i lo = _mm256_unpacklo_epi16(blueGreen, red);
        const __m256i hi = _mm256_unpackhi_epi16(blueGreen, red);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 8),
                            _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    for (; i < count; ++i)
        out[i] = ShadeWord(t, map[i]);
}
#endif

using ShadeKernel = void (*)(const ShadeTables&, const std::uint16_t*, std::size_t, DibPixel*);

ShadeKernel ActiveShadeKernel() {
    switch (render_detail::ActiveFillPath()) {
    case render_detail::FillPath::Avx2:
#if defined(TINTARA_SHADE_AVX2)
        return ShadeAvx2;
#else
        break;
#endif
    case render_detail::FillPath::Sse2:
#if defined(__SSE2__)
        return ShadeSse2;
#else
        break;
#endif
    case render_detail::FillPath::Plain:
        break;
    }
    return ShadePlain;
}

} // namespace

void ShadeSpherePixels(const std::uint16_t* map, std::size_t count, PackedColor color,
                       const SphereLighting& lighting, DibPixel* out) {
    ShadeTables t;
    MakeShadeTables(color, lighting, t);
    ActiveShadeKernel()(t, map, count, out);
}

void ShadeSphereRows(const std::uint16_t* map, int width, int height, bool topDown,
                     PackedColor color, const SphereLighting& lighting, DibPixel* out) {
    if (width <= 0 || height <= 0)
        return;
    ShadeTables t;
    MakeShadeTables(color, lighting, t);
    const ShadeKernel shade = ActiveShadeKernel();
    if (!topDown) {
        shade(t, map, std::size_t(width) * std::size_t(height), out);
        return;
    }
    for (int y = 0; y < height; ++y)
        shade(t, map + std::size_t(y) * std::size_t(width), std::size_t(width),
              out + std::size_t(height - 1 - y) * std::size_t(width));
}
