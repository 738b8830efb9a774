// The pixel-filling passes of the render jobs, built once for each vector
// width and chosen at run time: AVX2 where the processor has it, SSE2
// otherwise; the plain build (no vector instructions) stays for reference
// and tests. Every build writes the same pixels. Internal to render jobs.
#pragma once

#include "render/LineFill.h"
#include "render/RenderJob.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace render_detail {

// What a fill compares at its checkpoints: the hook (called first, when
// set) and the counter against the job's generation.
struct FillCheck {
    const RenderJob* job = nullptr;
    int generation = 0;
    const std::atomic<int>* counter = nullptr;
    const std::atomic<RenderCheckpointHook>* hook = nullptr;
};

struct FillKernels {
    const char* name;
    // Strip: the column of height pixels, bottom to top, from 36 samples;
    // checkpoint B after runs 1..34. False when a checkpoint failed.
    bool (*stripColumn)(DibPixel* column, const DibPixel* samples, const LinePlan& plan,
                        const FillCheck& check);
    // Strip: every image row takes the column's pixel of that row. Rows are
    // stored bottom row first, or top row first when topDown.
    void (*spreadStrip)(DibPixel* image, int width, int height, bool topDown,
                        const DibPixel* column);
    // Plane, column pass: the 36 sample columns, each height pixels (plus
    // the fill's overshoot) apart in columns; checkpoint B after runs 1..34
    // of each.
    bool (*planeColumns)(DibPixel* columns, int height, const DibPixel* samples,
                         const LinePlan& plan, const FillCheck& check);
    // Plane, row pass: every row from the sample columns, sample column j
    // read at columns + shown[j]; checkpoint C after runs 1..34 of each row.
    bool (*planeRows)(DibPixel* image, int width, int height, bool topDown, const DibPixel* columns,
                      const std::size_t* shown, const LinePlan& plan, const FillCheck& check);
    // The 8-bit dither straight to palette indices (DitherToCubeIndices on
    // valid arguments).
    void (*cubeIndices)(const DibPixel* pixels, int width, int height, bool topDown,
                        std::uint8_t* rows, std::size_t stride, const std::uint8_t (&cube)[216]);
    // The 15/16-bit dither straight to the bitmap's pixels (DitherTo16BitRows
    // on valid arguments).
    void (*dither16)(const DibPixel* pixels, int width, int height, bool topDown,
                     std::uint8_t* rows, std::size_t stride, bool rgb565);
};

// The builds of the cube-index dither (Dither.cpp); the SSE2 and AVX2 ones
// exist where the build targets those instruction sets.
void CubeIndicesPlain(const DibPixel* pixels, int width, int height, bool topDown,
                      std::uint8_t* rows, std::size_t stride, const std::uint8_t (&cube)[216]);
void CubeIndicesSse2(const DibPixel* pixels, int width, int height, bool topDown,
                     std::uint8_t* rows, std::size_t stride, const std::uint8_t (&cube)[216]);
void CubeIndicesAvx2(const DibPixel* pixels, int width, int height, bool topDown,
                     std::uint8_t* rows, std::size_t stride, const std::uint8_t (&cube)[216]);

// The builds of the 16-bit dither (Dither.cpp), likewise.
void Dither16Plain(const DibPixel* pixels, int width, int height, bool topDown, std::uint8_t* rows,
                   std::size_t stride, bool rgb565);
void Dither16Sse2(const DibPixel* pixels, int width, int height, bool topDown, std::uint8_t* rows,
                  std::size_t stride, bool rgb565);
void Dither16Avx2(const DibPixel* pixels, int width, int height, bool topDown, std::uint8_t* rows,
                  std::size_t stride, bool rgb565);

enum class FillPath { Plain, Sse2, Avx2 };

// Whether this processor (and this build) can run a path.
bool FillPathAvailable(FillPath path);
// The kernels of a path (null when it is not available).
const FillKernels* FillKernelsFor(FillPath path);
// The kernels the jobs use: the widest available path unless a test chose
// another.
const FillKernels& ActiveFillKernels();
// The path of ActiveFillKernels (which other pixel loops follow too).
FillPath ActiveFillPath();
// Test hook: makes the jobs use path (which must be available). Call it
// only while no job runs.
void UseFillPath(FillPath path);

} // namespace render_detail
