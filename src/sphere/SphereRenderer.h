// The sphere's shading arithmetic: 12-bit fixed-point vectors (4096 = 1.0),
// the shading map of a picture size, and the pixel loop that turns a map,
// a colour and three lighting levels into 32-bit pixels.
//
// Vector axes: x grows to the right along a buffer row, y grows with the row
// index of the buffer (upward on the screen, since buffers are bottom-up) and
// z grows toward the viewer.
#pragma once

#include "models/ColorModels.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// --- Fixed-point vectors ------------------------------------------------------

// (a * b) / 4096 in 32-bit arithmetic. When the full product would not fit,
// low bits are dropped from the operands first; the result rounds toward
// minus infinity. Defined for every pair of ints (products past the 32-bit
// range wrap).
int FixedMul(int a, int b);

// Scales the vector to length 4096 in place (each component truncated toward
// zero). A vector whose squared length is zero or does not fit 32 bits is
// left as it is.
void NormalizeFixed(int& x, int& y, int& z);

// Sum of the three component products, each by FixedMul.
int DotFixed(int x1, int y1, int z1, int x2, int y2, int z2);

// The light's direction, from the upper right and in front. RasterizeSphere
// normalises it in place each time it runs; user-interface thread only.
extern int g_lightDirection[3];

// --- Highlight powers -------------------------------------------------------------

inline constexpr int kPowerExponents = 32; // exponent index e = 0..31
inline constexpr int kPowerBases = 255;    // base k = 2..256

// g_highlightPowerTable[e][k - 2] is close to 256 * (k / 256)^(e + 4).
// Filled by BuildPowerTable; read-only afterwards.
extern std::int32_t g_highlightPowerTable[kPowerExponents][kPowerBases];

// Fills g_highlightPowerTable. Safe to call from any thread, any number of
// times: the table is computed once and never written again, so jobs that
// are reading it meanwhile are not disturbed.
void BuildPowerTable();

// --- Shading map --------------------------------------------------------------------

// Word of a pixel that is not on the sphere. A sphere word has the highlight
// cosine (0..254) in its high byte and the diffuse term (0..255) in its low
// byte, so it never equals this.
inline constexpr std::uint16_t kSphereBackgroundWord = 0xFFFF;

// Largest radius whose normals still fit the 32-bit squared length.
inline constexpr int kMaxSphereRadius = 723;

// The shading word of a surface normal (pixel offsets times 4096) for the
// normalised light L and half vector H.
std::uint16_t ShadingWord(int nx, int ny, int nz, const int light[3], const int half[3]);

// Writes the words of the sphere of the given centre and radius into a map
// already filled with kSphereBackgroundWord; stride is the map's width in
// words. The caller guarantees that rows cy - radius .. cy + radius and
// columns cx - radius .. cx + radius lie inside the map. A radius outside
// 0..kMaxSphereRadius writes nothing. Normalises g_lightDirection first.
void RasterizeSphere(int cx, int cy, int radius, std::uint16_t* map, int stride);

// One row of the sphere: row cy + rowOffset, from cx - halfChord to
// cx + halfChord, walked as a midpoint circle in the (horizontal, depth)
// plane. Used by RasterizeSphere.
void ShadeRow(int halfChord, int rowOffset, int cx, int cy, std::uint16_t* map, int stride);

// Where the sphere of a picture lies: centre (width / 2, height / 2) and a
// radius that keeps it at least 10 pixels clear of every edge.
struct SphereGeometry {
    int cx = 0;
    int cy = 0;
    int radius = 0;
};
SphereGeometry SphereGeometryFor(int width, int height);

// A picture size the renderer handles: the radius is 1..kMaxSphereRadius
// (the shorter side is at least 22 pixels).
bool SphereSizeSupported(int width, int height);

// The shading words of one picture size, row-major, row 0 first (the same
// row order as the pixel buffer of a render).
struct ShadingMap {
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> words;
};

// Builds the map of a picture size. Null when the size is not supported or
// the memory cannot be had.
std::shared_ptr<const ShadingMap> MakeShadingMap(int width, int height);

// --- Pixels -------------------------------------------------------------------------

// The parameters a render derives from the three levels (each 0..100; values
// outside are taken as the nearest end).
struct SphereLighting {
    int intensity = 0;  // I, 150..255
    int boost = 0;      // E, ambient boost 0..51
    int strength = 0;   // S, highlight strength 30..255
    int exponent = 0;   // f, exponent index 0..31
    int background = 0; // g, background grey 0..255
};
SphereLighting SphereLightingFor(int lightingLevel, int highlightLevel, int backgroundLevel);

// The pixel loop of a render: one DibPixel per shading word. Reads the power
// table (BuildPowerTable must have run). Runs on the vector path the render
// jobs use (render_detail::ActiveFillKernels); every path writes the same
// pixels.
void ShadeSpherePixels(const std::uint16_t* map, std::size_t count, PackedColor color,
                       const SphereLighting& lighting, DibPixel* out);

// The same for a whole map of width x height words: row y of the map
// becomes row y of out, or row height - 1 - y when topDown.
void ShadeSphereRows(const std::uint16_t* map, int width, int height, bool topDown,
                     PackedColor color, const SphereLighting& lighting, DibPixel* out);
