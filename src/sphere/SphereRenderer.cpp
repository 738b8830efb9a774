#include "sphere/SphereRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>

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

void ShadeSpherePixels(const std::uint16_t* map, std::size_t count, PackedColor color,
                       const SphereLighting& lighting, DibPixel* out) {
    const int intensity = Clamp(lighting.intensity, 0, 255);
    const int boost = Clamp(lighting.boost, 0, 255);
    const int strength = Clamp(lighting.strength, 0, 255);
    const int exponent = Clamp(lighting.exponent, 0, kPowerExponents - 1);
    const std::uint32_t grey = std::uint32_t(Clamp(lighting.background, 0, 255));
    const DibPixel background = grey | (grey << 8) | (grey << 16);

    // Everything that depends on one byte of the word is worked out once per
    // render: by highlight cosine s the weight w, as 255 - w and as w * I;
    // by diffuse term D the lit colour C1 of each channel.
    //
    // The three channels are then blended at once in 16-bit lanes of one
    // 64-bit integer: blue in bits 0..15, red in 16..31, green in 32..47.
    // (255 - w) * C1 + w * I is at most 255 * 255, so no lane carries into
    // the next, and the bytes land at 0..7, 16..23 and 32..39 after >> 8.
    constexpr std::uint64_t kLanes = 0x0000000100010001ull;
    constexpr std::uint64_t kLaneBytes = 0x000000FF00FF00FFull;
    std::uint64_t keep[256];
    std::uint64_t shine[256];
    const std::int32_t* powers = g_highlightPowerTable[exponent];
    for (int s = 0; s < 256; ++s) {
        // T[f][s + 2]; cosine 255 never occurs in a map the rasteriser made
        // and is read as 254.
        const int w = (powers[std::min(s, 254)] * strength) / 255;
        keep[s] = std::uint64_t(255 - w);
        shine[s] = std::uint64_t(w * intensity) * kLanes;
    }
    std::uint64_t lit[256];
    const int blue = int((color >> 16) & 0xFF);
    const int green = int((color >> 8) & 0xFF);
    const int red = int(color & 0xFF);
    auto litChannel = [&](int c, int D) {
        int c1 = (c * D * intensity) >> 16;
        if (boost > 0)
            c1 = std::min(c1 + boost, 255);
        return std::uint64_t(c1);
    };
    for (int D = 0; D < 256; ++D)
        lit[D] = litChannel(blue, D) | (litChannel(red, D) << 16) | (litChannel(green, D) << 32);

    auto shade = [&](unsigned word) {
        if (word == kSphereBackgroundWord)
            return background;
        const unsigned s = word >> 8;
        const std::uint64_t blended = ((keep[s] * lit[word & 0xFF] + shine[s]) >> 8) & kLaneBytes;
        return DibPixel(blended | (blended >> 24)); // green from 32..39 to 8..15
    };

    // Four words at a time: blocks wholly off the sphere, some 40 per cent
    // of a picture, are filled without looking at each word.
    const std::uint64_t backgroundPair = std::uint64_t(background) * 0x0000000100000001ull;
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        std::uint64_t four;
        std::memcpy(&four, map + i, sizeof four);
        if (four == ~std::uint64_t(0)) {
            std::memcpy(out + i, &backgroundPair, sizeof backgroundPair);
            std::memcpy(out + i + 2, &backgroundPair, sizeof backgroundPair);
            continue;
        }
        out[i] = shade(map[i]);
        out[i + 1] = shade(map[i + 1]);
        out[i + 2] = shade(map[i + 2]);
        out[i + 3] = shade(map[i + 3]);
    }
    for (; i < count; ++i)
        out[i] = shade(map[i]);
}
