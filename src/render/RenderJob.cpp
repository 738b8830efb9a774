#include "render/RenderJob.h"

#include "platform/framework/Thread.h"
#include "platform/gdi/BitmapTakeover.h"
#include "platform/gdi/Gdi.h"
#include "render/DeviceBitmap.h"
#include "render/FillKernels.h"
#include "render/LineFill.h"
#include "render/Messages.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace {

std::atomic<RenderCheckpointHook> g_checkpointHook{nullptr};

// Compares the counter with the job's generation; the hook, when set, runs
// first so that a test can move the counter or hold the job here.
bool StillCurrent(const RenderJob& job, int generation, RenderCheckpoint where) {
    if (RenderCheckpointHook hook = g_checkpointHook.load(std::memory_order_acquire))
        hook(job, where);
    return g_renderGeneration.load(std::memory_order_relaxed) == generation;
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

render_detail::FillCheck CheckFor(const RenderJob& job, int generation) {
    render_detail::FillCheck check;
    check.job = &job;
    check.generation = generation;
    check.counter = &g_renderGeneration;
    check.hook = &g_checkpointHook;
    return check;
}

// Steps shared by both jobs once the image is complete: the device
// conversion in a context of the target (the screen's for none), then the
// hand-off of the bitmap. The image's memory goes back for the next job
// (or into the bitmap) as soon as the bitmap is made.
void ConvertAndHandOff(RenderJob& job, int generation, OwnedPixels image, bool topDown,
                       UINT readyMessage) {
    HDC dc = GetDC(job.target);
    // Without a context the target is gone (or the screen is unavailable);
    // measuring the depth of no context would end the process, so the job is
    // abandoned quietly instead.
    if (!dc)
        return;
    HBITMAP bitmap = CreateDeviceBitmapFromImage(image, job.width, job.height, topDown, dc);
    image = OwnedPixels();

    if (!StillCurrent(job, generation, RenderCheckpoint::HandOff)) {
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
    if (!StillCurrent(*job, generation, RenderCheckpoint::A))
        return 0;
    if (job->color == kNoColor)
        SampleStrip(samples, job->model, job->channels.strip, job->triple);
    else
        SampleStripFromColor(samples, job->model, job->channels.strip, job->color);
    if (!StillCurrent(*job, generation, RenderCheckpoint::A))
        return 0;

    const int width = job->width;
    const int height = job->height;
    // Where the display stores bitmaps as the image's own pixels, the image
    // is written top row first so that the bitmap can take it over.
    const bool topDown = platform::gdi::BitmapsTakeOverImages();
    // Column 0, bottom to top, is filled on its own (with room for what the
    // fill writes past its end) and then copied across.
    OwnedPixels image, column;
    if (!image.Resize(std::size_t(width) * height) ||
        !column.Resize(std::size_t(height) + render_detail::kLineOvershoot))
        return 0;
    const render_detail::FillKernels& fill = render_detail::ActiveFillKernels();
    const render_detail::LinePlan plan(height);
    if (!fill.stripColumn(column.data(), samples, plan, CheckFor(*job, generation)))
        return 0;

    if (!StillCurrent(*job, generation, RenderCheckpoint::C))
        return 0;
    fill.spreadStrip(image.data(), width, height, topDown, column.data());
    column = OwnedPixels();

    ConvertAndHandOff(*job, generation, std::move(image), topDown, UM_STRIPREADY);
    return 0;
}

UINT RunPlaneJob(void* param) {
    JobStart start(param);
    RenderJob* job = start.job;
    const int generation = start.generation;
    if (!start.valid)
        return 0;

    DibPixel samples[kSamplesPerAxis * kSamplesPerAxis];
    if (!StillCurrent(*job, generation, RenderCheckpoint::A))
        return 0;
    if (job->color == kNoColor)
        SamplePlane(samples, job->model, job->channels.horizontal, job->channels.vertical,
                    job->triple, generation);
    else
        SamplePlaneFromColor(samples, job->model, job->channels.horizontal, job->channels.vertical,
                             job->color, generation);
    if (!StillCurrent(*job, generation, RenderCheckpoint::A))
        return 0;

    const int width = job->width;
    const int height = job->height;
    const bool topDown = platform::gdi::BitmapsTakeOverImages();
    // The image, with room after it for what a row fill writes past its
    // end, and the 36 sample columns, each followed by such room too.
    OwnedPixels image, columns;
    if (!image.Resize(std::size_t(width) * height + render_detail::kLineOvershoot) ||
        !columns.Resize(std::size_t(kSamplesPerAxis) *
                        (std::size_t(height) + render_detail::kLineOvershoot)))
        return 0;
    const render_detail::FillKernels& fill = render_detail::ActiveFillKernels();
    const render_detail::FillCheck check = CheckFor(*job, generation);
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

    // Row pass: every row, between the sample columns.
    if (!fill.planeRows(image.data(), width, height, topDown, columns.data(), shown, across, check))
        return 0;
    columns = OwnedPixels();

    image.Resize(std::size_t(width) * height); // the room past the end is not the image's
    ConvertAndHandOff(*job, generation, std::move(image), topDown, UM_PLANEREADY);
    return 0;
}

bool StartRenderJob(RenderKind kind, ColorModel model, ChannelAssignment channels, int width,
                    int height, const ChannelTriple& triple, HWND target) {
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
    if (!ValidJob(*job))
        return false;
    job->generation = NextRenderGeneration();

    AFX_THREADPROC procedure = kind == RenderKind::Strip ? RunStripJob : RunPlaneJob;
    if (!AfxBeginThread(procedure, job.get(), THREAD_PRIORITY_NORMAL, 0, 0, nullptr))
        return false; // the record is freed here; nothing is posted
    job.release();    // the worker owns it now
    return true;
}
