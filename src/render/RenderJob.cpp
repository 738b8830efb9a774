#include "render/RenderJob.h"

#include "platform/framework/Thread.h"
#include "platform/gdi/BitmapTakeover.h"
#include "platform/gdi/Gdi.h"
#include "render/DeviceBitmap.h"
#include "render/FillKernels.h"
#include "render/GamutFill.h"
#include "render/LineFill.h"
#include "render/Messages.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace {

std::atomic<RenderCheckpointHook> g_checkpointHook{nullptr};

// The newest generation of a job's kind, which the job compares its own with.
const std::atomic<int>& LatestOf(RenderKind kind) {
    return g_latestRenderGeneration[int(kind)];
}

// Compares the newest generation of the job's kind with the job's; the hook,
// when set, runs first so that a test can start a newer job or hold the job
// here.
bool StillCurrent(RenderKind kind, const RenderJob& job, int generation, RenderCheckpoint where) {
    if (RenderCheckpointHook hook = g_checkpointHook.load(std::memory_order_acquire))
        hook(job, where);
    return LatestOf(kind).load(std::memory_order_relaxed) == generation;
}

bool ValidAssignment(const ChannelAssignment& c) {
    auto inRange = [](int v) { return v >= 0 && v <= 2; };
    return inRange(c.strip) && inRange(c.horizontal) && inRange(c.vertical) &&
           c.strip != c.horizontal && c.strip != c.vertical && c.horizontal != c.vertical;
}

bool ValidSide(int n) {
    return n >= 1 && n <= kMaxRenderSide;
}

bool ValidJob(const RenderJob& job) {
    return job.model >= 0 && job.model < kModelCount && ValidAssignment(job.channels) &&
           ValidSide(job.width) && ValidSide(job.height);
}

using platform::gdi::OwnedPixels;

render_detail::FillCheck CheckFor(RenderKind kind, const RenderJob& job, int generation) {
    render_detail::FillCheck check;
    check.job = &job;
    check.generation = generation;
    check.counter = &LatestOf(kind);
    check.hook = &g_checkpointHook;
    return check;
}

// The last step of both jobs: the bitmap (which may be null) goes to the
// target, or is deleted when the job is stale or the target gone; then the
// context is released.
void HandOff(RenderKind kind, RenderJob& job, int generation, HDC dc, HBITMAP bitmap) {
    const UINT readyMessage = kind == RenderKind::Strip ? UM_STRIPREADY : UM_PLANEREADY;
    if (!StillCurrent(kind, job, generation, RenderCheckpoint::HandOff)) {
        if (bitmap)
            DeleteObject(bitmap);
    } else if (job.synchronous) {
        job.result = bitmap;
    } else if (!PostMessage(job.target, readyMessage, WPARAM(bitmap), LPARAM(generation))) {
        if (bitmap)
            DeleteObject(bitmap);
    }
    ReleaseDC(job.target, dc);
}

// Steps shared by both jobs once the image is complete: the device
// conversion in a context of the target (the screen's for none), then the
// hand-off of the bitmap. The image's memory goes back for the next job
// (or into the bitmap) as soon as the bitmap is made.
void ConvertAndHandOff(RenderKind kind, RenderJob& job, int generation, OwnedPixels image,
                       bool topDown) {
    HDC dc = GetDC(job.target);
    // Without a context the target is gone (or the screen is unavailable);
    // measuring the depth of no context would end the process, so the job is
    // abandoned quietly instead.
    if (!dc)
        return;
    HBITMAP bitmap = CreateDeviceBitmapFromImage(image, job.width, job.height, topDown, dc);
    image = OwnedPixels();
    HandOff(kind, job, generation, dc, bitmap);
}

// The plane's row pass at 8, 15 and 16 bits: a band of rows at a time into
// a small buffer, each band dithered straight into the bitmap's rows while
// its pixels are still in the cache. Bands start at multiples of 8 rows from
// the bottom, so that each band's dither rows line up with the whole
// image's.
constexpr int kBandRows = 16;

struct PlaneBands {
    const render_detail::FillKernels* fill;
    DibPixel* band; // kBandRows rows and the fill's room past the end
    int width, height;
    const DibPixel* columns;
    const std::size_t* shown;
    const render_detail::LinePlan* across;
    render_detail::FillCheck check;
    bool stale = false;
};

// Fills the bands one after the other and hands each, with the bitmap rows
// it becomes (top row first), to dither.
template <typename Dither>
bool FillBands(PlaneBands& p, std::uint8_t* rows, std::size_t stride, Dither&& dither) {
    for (int first = 0; first < p.height; first += kBandRows) {
        const int count = std::min(kBandRows, p.height - first);
        // Image row first + i (from the bottom) reads each column at first + i.
        if (!p.fill->planeRows(p.band, p.width, count, false, p.columns + first, p.shown, *p.across,
                               p.check)) {
            p.stale = true;
            return false;
        }
        dither(p.band, count, rows + std::size_t(p.height - first - count) * stride);
    }
    return true;
}

bool FillPlaneBandsCube(void* context, std::uint8_t* rows, std::size_t stride,
                        const std::uint8_t (&cube)[216]) {
    auto& p = *static_cast<PlaneBands*>(context);
    return FillBands(p, rows, stride, [&](const DibPixel* band, int count, std::uint8_t* out) {
        p.fill->cubeIndices(band, p.width, count, false, out, stride, cube);
    });
}

bool FillPlaneBands16(void* context, std::uint8_t* rows, std::size_t stride, bool rgb565) {
    auto& p = *static_cast<PlaneBands*>(context);
    return FillBands(p, rows, stride, [&](const DibPixel* band, int count, std::uint8_t* out) {
        p.fill->dither16(band, p.width, count, false, out, stride, rgb565);
    });
}

// The display's depth as a context reports it (0 for no live context).
int DepthOf(HDC dc) {
    const int planes = GetDeviceCaps(dc, PLANES);
    return planes <= 0 ? 0 : GetDeviceCaps(dc, BITSPIXEL) * planes;
}

// The plane's row pass and hand-off at 8, 15 and 16 bits, in bands. False
// when the display is at none of them or the bitmap could not be made that
// way (the caller then fills the whole image); true when the job is done,
// delivered or not.
bool BandedPlaneAtLowDepth(RenderJob& job, int generation, PlaneBands& bands) {
    HDC dc = GetDC(job.target);
    if (!dc)
        return true; // the target is gone: abandoned quietly, as ConvertAndHandOff does
    const int depth = DepthOf(dc);
    if (depth != 8 && depth != 15 && depth != 16) {
        ReleaseDC(job.target, dc);
        return false;
    }
    OwnedPixels band;
    if (!band.Resize(std::size_t(kBandRows) * std::size_t(job.width) +
                     render_detail::kLineOvershoot)) {
        ReleaseDC(job.target, dc);
        return false;
    }
    bands.band = band.data();
    HBITMAP bitmap =
        depth == 8
            ? CreateCubeIndexedDeviceBitmap(dc, job.width, job.height, FillPlaneBandsCube, &bands)
            : CreateDirect16DeviceBitmap(dc, job.width, job.height, FillPlaneBands16, &bands);
    if (!bitmap) {
        // A stale job stops at its checkpoint; otherwise the whole image is
        // made the general way.
        ReleaseDC(job.target, dc);
        return bands.stale;
    }
    HandOff(RenderKind::Plane, job, generation, dc, bitmap);
    return true;
}

// The strip at 8, 15 and 16 bits. Every row of the strip is one colour and
// the dither pattern repeats every 8 columns: at 8 bits a row's first 8 (or
// fewer) pixels are dithered and then repeated along it; at 15 and 16 bits
// the rows are dithered straight from the column.
struct StripPattern {
    const DibPixel* pattern; // the first columns of the image, bottom row first
    int columns;             // min(width, 8)
    int width, height;
};

bool FillStripCube(void* context, std::uint8_t* rows, std::size_t stride,
                   const std::uint8_t (&cube)[216]) {
    const auto& s = *static_cast<const StripPattern*>(context);
    DitherToCubeIndices(s.pattern, s.columns, s.height, false, rows, stride, cube);
    if (std::size_t(s.width) > 8) {
        // Whole periods, then the last 8 bytes of the row at once, taken
        // from the pattern twice over at the phase they start at.
        const std::size_t last = std::size_t(s.width) - 8;
        for (int y = 0; y < s.height; ++y) {
            std::uint8_t* row = rows + std::size_t(y) * stride;
            std::uint8_t twice[16];
            std::memcpy(twice, row, 8);
            std::memcpy(twice + 8, row, 8);
            for (std::size_t x = 8; x < last; x += 8)
                std::memcpy(row + x, twice, 8);
            std::memcpy(row + last, twice + last % 8, 8);
        }
    }
    return true;
}

struct StripColumn {
    const DibPixel* column; // bottom row first
    int width, height;
};

bool FillStrip16(void* context, std::uint8_t* rows, std::size_t stride, bool rgb565) {
    const auto& s = *static_cast<const StripColumn*>(context);
    StripTo16BitRows(s.column, s.width, s.height, rows, stride, rgb565);
    return true;
}

// The strip's conversion and hand-off at 8, 15 and 16 bits. False when the
// display is at none of them or the bitmap could not be made that way (the
// caller then makes the whole image); true when the job is done.
bool StripAtLowDepth(RenderJob& job, int generation, const DibPixel* column) {
    HDC dc = GetDC(job.target);
    if (!dc)
        return true; // the target is gone: abandoned quietly, as ConvertAndHandOff does
    const int depth = DepthOf(dc);
    if (depth != 8 && depth != 15 && depth != 16) {
        ReleaseDC(job.target, dc);
        return false;
    }
    HBITMAP bitmap = nullptr;
    if (depth == 8) {
        StripPattern s{nullptr, std::min(job.width, 8), job.width, job.height};
        // The pattern lives on the stack for strips of the usual heights.
        constexpr int kStackRows = 512;
        DibPixel onStack[kStackRows * 8];
        OwnedPixels onHeap;
        DibPixel* pattern = onStack;
        if (s.height > kStackRows) {
            if (!onHeap.Resize(std::size_t(s.columns) * std::size_t(s.height))) {
                ReleaseDC(job.target, dc);
                return false;
            }
            pattern = onHeap.data();
        }
        for (int y = 0; y < s.height; ++y) {
            const DibPixel v = column[y]; // read once: the stores may not change it
            DibPixel* row = pattern + std::size_t(y) * std::size_t(s.columns);
            if (s.columns == 8) {
                for (int x = 0; x < 8; ++x) // a fixed count: two vector stores
                    row[x] = v;
            } else {
                std::fill_n(row, s.columns, v);
            }
        }
        s.pattern = pattern;
        bitmap = CreateCubeIndexedDeviceBitmap(dc, s.width, s.height, FillStripCube, &s);
    } else {
        StripColumn s{column, job.width, job.height};
        bitmap = CreateDirect16DeviceBitmap(dc, s.width, s.height, FillStrip16, &s);
    }
    if (!bitmap) {
        ReleaseDC(job.target, dc);
        return false;
    }
    HandOff(RenderKind::Strip, job, generation, dc, bitmap);
    return true;
}

// What both job procedures do first: take the record (an asynchronous job
// owns it and frees it on every path, when this goes out of scope), clear
// the result and remember the generation.
struct JobStart {
    explicit JobStart(void* param) : job(static_cast<RenderJob*>(param)) {
        if (!job)
            return;
        if (!job->synchronous)
            owned.reset(job);
        job->result = nullptr;
        generation = job->generation;
        valid = ValidJob(*job);
    }
    RenderJob* job;
    std::unique_ptr<RenderJob> owned;
    int generation = 0;
    bool valid = false;
};

// The gamut flags of a plane image, then its marking. False when the job
// went stale or the flags' memory could not be had.
bool MarkPlaneImage(const RenderJob& job, DibPixel* image, bool topDown,
                    const render_detail::FillCheck& check) {
    const std::size_t count = std::size_t(job.width) * std::size_t(job.height);
    std::unique_ptr<std::uint8_t[]> outside(new (std::nothrow) std::uint8_t[count]);
    if (!outside || !render_detail::ExactPlane(job, nullptr, topDown, outside.get(), check))
        return false;
    render_detail::MarkGamut(image, job.width, job.height, topDown, outside.get(), false);
    return true;
}

// The plane of a perceptual model: every pixel converted on its own, the
// gamut marked, then the device conversion and hand-off.
void ExactMarkedPlane(RenderJob& job, int generation) {
    if (!StillCurrent(RenderKind::Plane, job, generation, RenderCheckpoint::A))
        return;
    const bool topDown = platform::gdi::BitmapsTakeOverImages();
    const std::size_t count = std::size_t(job.width) * std::size_t(job.height);
    OwnedPixels image;
    std::unique_ptr<std::uint8_t[]> outside(new (std::nothrow) std::uint8_t[count]);
    if (!outside || !image.Resize(count))
        return;
    if (!render_detail::ExactPlane(job, image.data(), topDown, outside.get(),
                                   CheckFor(RenderKind::Plane, job, generation)))
        return;
    render_detail::MarkGamut(image.data(), job.width, job.height, topDown, outside.get(), false);
    ConvertAndHandOff(RenderKind::Plane, job, generation, std::move(image), topDown);
}

} // namespace

void SetRenderCheckpointHook(RenderCheckpointHook hook) {
    g_checkpointHook.store(hook, std::memory_order_release);
}

UINT RunStripJob(void* param) {
    JobStart start(param);
    RenderJob* job = start.job;
    const int generation = start.generation;
    if (!start.valid)
        return 0;

    DibPixel samples[kSamplesPerAxis];
    if (!StillCurrent(RenderKind::Strip, *job, generation, RenderCheckpoint::A))
        return 0;
    // The perceptual models' strips are exact per row, without samples (and
    // leave the job's triple as it is for a plane job after them).
    const bool exact = IsPerceptualModel(job->model);
    if (!exact && job->color == kNoColor)
        SampleStrip(samples, job->model, job->channels.strip, job->triple);
    else if (!exact)
        SampleStripFromColor(samples, job->model, job->channels.strip, job->color);
    if (!StillCurrent(RenderKind::Strip, *job, generation, RenderCheckpoint::A))
        return 0;

    const int width = job->width;
    const int height = job->height;
    // Where the display stores bitmaps as the image's own pixels, the image
    // is written top row first so that the bitmap can take it over.
    const bool topDown = platform::gdi::BitmapsTakeOverImages();
    // Column 0, bottom to top, is filled on its own (with room for what the
    // fill writes past its end) and then copied across.
    OwnedPixels image, column;
    if (!column.Resize(std::size_t(height) + render_detail::kLineOvershoot))
        return 0;
    const render_detail::FillKernels& fill = render_detail::ActiveFillKernels();
    const render_detail::LinePlan plan(height);
    // A marked strip needs a flag per row; the perceptual models' colours are
    // exact per row, not interpolated.
    const bool mark = render_detail::MarksGamut(*job);
    std::unique_ptr<std::uint8_t[]> outside;
    if (mark) {
        outside.reset(new (std::nothrow) std::uint8_t[std::size_t(height)]);
        if (!outside)
            return 0;
    }
    if (exact) {
        render_detail::ExactStrip(*job, column.data(), outside.get());
    } else {
        if (!fill.stripColumn(column.data(), samples, plan,
                              CheckFor(RenderKind::Strip, *job, generation)))
            return 0;
        if (mark)
            render_detail::ExactStrip(*job, nullptr, outside.get());
    }

    if (!StillCurrent(RenderKind::Strip, *job, generation, RenderCheckpoint::C))
        return 0;
    // At 8, 15 and 16 bits the bitmap is made from the column alone.
    if (!topDown && !mark && StripAtLowDepth(*job, generation, column.data()))
        return 0;
    if (!image.Resize(std::size_t(width) * height))
        return 0;
    fill.spreadStrip(image.data(), width, height, topDown, column.data());
    column = OwnedPixels();
    if (mark)
        render_detail::MarkGamut(image.data(), width, height, topDown, outside.get(), true);

    ConvertAndHandOff(RenderKind::Strip, *job, generation, std::move(image), topDown);
    return 0;
}

UINT RunPlaneJob(void* param) {
    JobStart start(param);
    RenderJob* job = start.job;
    const int generation = start.generation;
    if (!start.valid)
        return 0;

    if (IsPerceptualModel(job->model)) {
        ExactMarkedPlane(*job, generation);
        return 0;
    }

    DibPixel samples[kSamplesPerAxis * kSamplesPerAxis];
    if (!StillCurrent(RenderKind::Plane, *job, generation, RenderCheckpoint::A))
        return 0;
    if (job->color == kNoColor)
        SamplePlane(samples, job->model, job->channels.horizontal, job->channels.vertical,
                    job->triple, generation);
    else
        SamplePlaneFromColor(samples, job->model, job->channels.horizontal, job->channels.vertical,
                             job->color, generation);
    if (!StillCurrent(RenderKind::Plane, *job, generation, RenderCheckpoint::A))
        return 0;

    const int width = job->width;
    const int height = job->height;
    const bool topDown = platform::gdi::BitmapsTakeOverImages();
    // The 36 sample columns, each followed by room for what a fill writes
    // past its end, and (unless the rows go to the bitmap in bands) the
    // image, with such room after it too.
    OwnedPixels image, columns;
    if (!columns.Resize(std::size_t(kSamplesPerAxis) *
                        (std::size_t(height) + render_detail::kLineOvershoot)))
        return 0;
    const render_detail::FillKernels& fill = render_detail::ActiveFillKernels();
    const render_detail::FillCheck check = CheckFor(RenderKind::Plane, *job, generation);
    const render_detail::LinePlan across(width), up(height);

    // Column pass: every sample column, bottom to top, each kept as a line of
    // its own.
    if (!fill.planeColumns(columns.data(), height, samples, up, check))
        return 0;
    // Where several sample columns share an image column, the image shows
    // the later one.
    const std::size_t columnStride = std::size_t(height) + render_detail::kLineOvershoot;
    std::size_t shown[kSamplesPerAxis];
    for (int j = kSamplesPerAxis - 1; j >= 0; --j)
        shown[j] = j + 1 < kSamplesPerAxis && across.pos[j + 1] == across.pos[j]
                       ? shown[j + 1]
                       : std::size_t(j) * columnStride;

    // At 8, 15 and 16 bits the rows go to the bitmap in bands, without the
    // whole image (unless it is marked).
    if (!topDown && !job->markGamut) {
        PlaneBands bands{&fill, nullptr, width, height, columns.data(), shown, &across, check};
        if (BandedPlaneAtLowDepth(*job, generation, bands))
            return 0;
    }

    // Row pass: every row, between the sample columns.
    if (!image.Resize(std::size_t(width) * height + render_detail::kLineOvershoot))
        return 0;
    if (!fill.planeRows(image.data(), width, height, topDown, columns.data(), shown, across, check))
        return 0;
    columns = OwnedPixels();
    if (job->markGamut && !MarkPlaneImage(*job, image.data(), topDown, check))
        return 0;

    image.Resize(std::size_t(width) * height); // the room past the end is not the image's
    ConvertAndHandOff(RenderKind::Plane, *job, generation, std::move(image), topDown);
    return 0;
}

bool StartRenderJob(RenderKind kind, ColorModel model, ChannelAssignment channels, int width,
                    int height, const ChannelTriple& triple, HWND target, bool markGamut) {
    if (!target)
        return false;
    auto job = std::unique_ptr<RenderJob>(new (std::nothrow) RenderJob);
    if (!job)
        return false;
    job->model = model;
    job->channels = channels;
    job->width = width;
    job->height = height;
    job->synchronous = 0;
    job->color = kNoColor;
    job->triple = triple;
    job->result = nullptr;
    job->target = target;
    job->markGamut = markGamut;
    if (!ValidJob(*job))
        return false;
    job->generation = NextRenderGeneration(kind);

    AFX_THREADPROC procedure = kind == RenderKind::Strip ? RunStripJob : RunPlaneJob;
    if (!AfxBeginThread(procedure, job.get(), THREAD_PRIORITY_NORMAL, 0, 0, nullptr))
        return false; // the record is freed here; nothing is posted
    job.release();    // the worker owns it now
    return true;
}
