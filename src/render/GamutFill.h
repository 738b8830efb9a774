// Exact per-pixel images and the gamut marking. The perceptual models are
// not filled by interpolation between samples: every pixel is converted on
// its own, exactly as ModelToRgb converts it. Out-of-gamut pixels (those
// whose unclamped RGB leaves 0..1) are marked with a neutral checker, and
// the gamut's edge with a 1-pixel line; the flags are exact per pixel too.
// Internal to render jobs.
#pragma once

#include "render/FillKernels.h"
#include "render/RenderJob.h"

#include <cstdint>

namespace render_detail {

// Whether a job's image marks the gamut: always for the perceptual models,
// for the device models when the job asks for it.
bool MarksGamut(const RenderJob& job);

// The channels a job holds: its triple, or its colour converted into its
// model unless that is kNoColor.
ChannelTriple HeldTriple(const RenderJob& job);

// The channel value of pixel i of a side of n pixels: i / (n - 1), or 0 on
// a side of one pixel (as the explorer turns positions into values).
double PixelValue(int i, int n);

// The strip of a job, bottom to top: each pixel's colour when colors is not
// null (exact conversions; meant for the perceptual models), and whether it
// lies outside the gamut into outside. height entries each.
void ExactStrip(const RenderJob& job, DibPixel* colors, std::uint8_t* outside);

// The plane of a job: colours into image (width x height, rows bottom first,
// or top first when topDown) when image is not null, and the out-of-gamut
// flags into outside (rows always bottom first). Checkpoint C after every
// row; false when one failed.
bool ExactPlane(const RenderJob& job, DibPixel* image, bool topDown, std::uint8_t* outside,
                const FillCheck& check);

// Marks an image (rows bottom first, or top first when topDown). outside
// holds one flag per pixel (rows bottom first) for a plane, or one per row
// for a strip (perRow). An out-of-gamut pixel beside an in-gamut one (left,
// right, above or below) becomes the edge line, black or white against its
// colour; the other out-of-gamut pixels show a checker of 2 x 2 cells,
// mid-grey and their clamped colour.
void MarkGamut(DibPixel* image, int width, int height, bool topDown, const std::uint8_t* outside,
               bool perRow);

// The mid-grey of the checker.
inline constexpr DibPixel kGamutCheckerGrey = 0x999999u;

} // namespace render_detail
