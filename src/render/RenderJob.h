// Render jobs: the strip and plane gradients of a colour model, sampled on a
// grid of 36 values per axis, filled in by 16.16 fixed-point interpolation in
// RGB and turned into a device bitmap, on a worker thread or synchronously.
#pragma once

#include "models/ColorModels.h"
#include "platform/core/Types.h"

#include <atomic>

// Samples per axis; sample k stands for channel value k / 35.
inline constexpr int kSamplesPerAxis = 36;
// Largest image side a job accepts: the 16.16 sample step of the side must
// fit a signed 32-bit integer.
inline constexpr int kMaxRenderSide = 32768;
// RenderJob::color when the held channels come from RenderJob::triple.
inline constexpr PackedColor kNoColor = 0xFFFFFFFFu;

// One strip or plane computation. The fields keep this order.
struct RenderJob {
    ColorModel model = kModelRgb;
    ChannelAssignment channels;
    int width = 1;
    int height = 1;
    // Zero: runs on a worker thread and owns (and finally frees) this
    // record, which must then come from new. Non-zero: runs on the caller's
    // thread, the caller owns the record and the bitmap is left in result.
    int synchronous = 0;
    // g_renderGeneration when the job was started.
    int generation = 0;
    // Unless kNoColor, the held channels come from this colour converted into
    // model, and triple is ignored.
    PackedColor color = kNoColor;
    // The current colour in model; the job overwrites the varying channels.
    ChannelTriple triple;
    // Null when the procedure starts; the bitmap of a synchronous job that
    // completed while current.
    HBITMAP result = nullptr;
    // Receives the ready message, and lends its client device context for the
    // conversion; not owned. Null for a synchronous job (the screen's context
    // is used then).
    HWND target = nullptr;
    // Marks the pixels outside the RGB gamut (the perceptual models always
    // do): a checker of mid-grey and the clamped colour, the edge a line.
    bool markGamut = false;
};

enum class RenderKind { Strip, Plane };

// Incremented on the user-interface thread whenever a job starts; it issues
// the generations of strip and plane jobs alike, so that any two images
// compare by age. Starts at -1, so the first job has generation 0.
extern std::atomic<int> g_renderGeneration;
// The generation of the newest job of each kind (indexed by RenderKind): a
// job is current while its kind's entry equals its generation, so a strip job
// leaves a running plane job alone and the other way round. Workers only
// read these.
extern std::atomic<int> g_latestRenderGeneration[2];

// Makes every running job stale and returns the generation for a new one
// (a synchronous rendering of both images). User-interface thread only.
int NextRenderGeneration();
// Makes the running jobs of one kind stale and returns the generation for a
// new job of that kind. User-interface thread only.
int NextRenderGeneration(RenderKind kind);

// Starts an asynchronous job on a detached worker that posts UM_STRIPREADY or
// UM_PLANEREADY (lParam: the job's generation) to target when it finishes
// while current; running jobs of the same kind go stale. Returns false when
// nothing was started: a model outside 0..13, a channel assignment that is not
// three different channels 0..2, a side outside 1..kMaxRenderSide or a null
// target start nothing and leave the counters alone; a worker that cannot be
// started frees the record (the counters have moved on by then).
bool StartRenderJob(RenderKind kind, ColorModel model, ChannelAssignment channels, int width,
                    int height, const ChannelTriple& triple, HWND target, bool markGamut = false);

// The job procedures, in the form of worker-thread functions: param is the
// RenderJob. They return 0. A job whose fields are out of range (as listed for
// StartRenderJob) delivers nothing: result stays null, and an asynchronous
// record is freed.
UINT RunStripJob(void* param);
UINT RunPlaneJob(void* param);

// --- Sampling and interpolation --------------------------------------------

// Channel value of sample k: k times the double nearest to 1/35 (sample 7 is
// 0.19999999999999998, sample 35 exactly 1.0).
double SampleValue(int k);
// 16.16 distance between samples along a side of n pixels.
int SampleStep(int n);
// Pixel of sample k (0..35) along a side of n pixels with the given step: the
// last sample always lies on pixel n - 1.
int SamplePosition(int k, int step, int n);

// 36 samples of the varying channel from 0 to 1, the other two channels held
// at triple's values. Leaves triple[channel] at 1.0.
void SampleStrip(DibPixel* samples, ColorModel model, int channel, ChannelTriple& triple);
void SampleStripFromColor(DibPixel* samples, ColorModel model, int channel, PackedColor color);
// 36 x 36 samples, sample (i, j) at 36 * i + j with i the vertical and j the
// horizontal channel's index. Stops after a row of 36 when the generation is
// no longer the newest plane job's; the remaining samples stay unset.
void SamplePlane(DibPixel* samples, ColorModel model, int horizontal, int vertical,
                 ChannelTriple& triple, int generation);
void SamplePlaneFromColor(DibPixel* samples, ColorModel model, int horizontal, int vertical,
                          PackedColor color, int generation);

// Fills the pixels strictly between buffer[from] and buffer[to], which lie
// (to - from) / stride steps of stride apart, by 16.16 linear interpolation of
// blue, green and red; bits 24..31 are copied from buffer[from]. Fewer than
// two steps (or a zero stride) write nothing.
void InterpolateRun(DibPixel* buffer, int from, int to, int stride);

// --- Test hook ----------------------------------------------------------------

// Where a job compares its generation with its kind's newest: A around
// sampling, B in the column pass, C after the samples are freed and in the
// row pass, and HandOff once the bitmap is made.
enum class RenderCheckpoint { A, B, C, HandOff };
using RenderCheckpointHook = void (*)(const RenderJob& job, RenderCheckpoint where);
// Called on the job's thread at each checkpoint, before the comparison. Null
// (the default) for none.
void SetRenderCheckpointHook(RenderCheckpointHook hook);
