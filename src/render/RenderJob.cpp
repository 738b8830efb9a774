#include "render/RenderJob.h"

#include "platform/framework/Thread.h"
#include "platform/gdi/Gdi.h"
#include "render/DeviceBitmap.h"
#include "render/Messages.h"
#include "render/RowFill.h"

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

std::unique_ptr<DibPixel[]> AllocateImage(int width, int height) {
    return std::unique_ptr<DibPixel[]>(new (std::nothrow)
                                           DibPixel[std::size_t(width) * std::size_t(height)]);
}

// Steps shared by both jobs once the image is complete: the device
// conversion in a context of the target (the screen's for none), then the
// hand-off of the bitmap. Frees the image as soon as the bitmap is made.
void ConvertAndHandOff(RenderJob& job, int generation, std::unique_ptr<DibPixel[]> image,
                       UINT readyMessage) {
    HDC dc = GetDC(job.target);
    // Without a context the target is gone (or the screen is unavailable);
    // measuring the depth of no context would end the process, so the job is
    // abandoned quietly instead.
    if (!dc)
        return;
    HBITMAP bitmap = CreateDeviceBitmap(image.get(), job.width, job.height, dc);
    image.reset();

    if (!StillCurrent(job, generation, RenderCheckpoint::HandOff)) {
        if (bitmap)
            DeleteObject(bitmap);
    } else if (job.synchronous) {
        job.result = bitmap;
    } else if (!PostMessage(job.target, readyMessage, WPARAM(bitmap), 0)) {
        if (bitmap)
            DeleteObject(bitmap);
    }
    ReleaseDC(job.target, dc);
}

} // namespace

void SetRenderCheckpointHook(RenderCheckpointHook hook) {
    g_checkpointHook.store(hook, std::memory_order_release);
}

UINT RunStripJob(void* param) {
    auto* job = static_cast<RenderJob*>(param);
    if (!job)
        return 0;
    // An asynchronous job owns its record and frees it on every path.
    std::unique_ptr<RenderJob> owned(job->synchronous ? nullptr : job);
    job->result = nullptr;
    const int generation = job->generation;
    if (!ValidJob(*job))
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
    std::unique_ptr<DibPixel[]> image = AllocateImage(width, height);
    if (!image)
        return 0;
    DibPixel* pixels = image.get();
    const int step = SampleStep(height);

    // Column 0, bottom to top.
    pixels[0] = samples[0];
    int previousRow = 0;
    for (int k = 1; k < kSamplesPerAxis - 1; ++k) {
        const int row = SamplePosition(k, step, height);
        pixels[std::size_t(row) * width] = samples[k];
        InterpolateRun(pixels, previousRow * width, row * width, width);
        previousRow = row;
        if (!StillCurrent(*job, generation, RenderCheckpoint::B))
            return 0;
    }
    pixels[std::size_t(height - 1) * width] = samples[kSamplesPerAxis - 1];
    InterpolateRun(pixels, previousRow * width, (height - 1) * width, width);

    if (!StillCurrent(*job, generation, RenderCheckpoint::C))
        return 0;
    for (int row = 0; row < height; ++row) {
        DibPixel* line = pixels + std::size_t(row) * width;
        std::fill(line + 1, line + width, line[0]);
    }

    ConvertAndHandOff(*job, generation, std::move(image), UM_STRIPREADY);
    return 0;
}

UINT RunPlaneJob(void* param) {
    auto* job = static_cast<RenderJob*>(param);
    if (!job)
        return 0;
    std::unique_ptr<RenderJob> owned(job->synchronous ? nullptr : job);
    job->result = nullptr;
    const int generation = job->generation;
    if (!ValidJob(*job))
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
    std::unique_ptr<DibPixel[]> image = AllocateImage(width, height);
    if (!image)
        return 0;
    DibPixel* pixels = image.get();
    const int stepX = SampleStep(width);
    const int stepY = SampleStep(height);
    int columns[kSamplesPerAxis];
    int rows[kSamplesPerAxis];
    for (int k = 0; k < kSamplesPerAxis; ++k) {
        columns[k] = SamplePosition(k, stepX, width);
        rows[k] = SamplePosition(k, stepY, height);
    }

    // Column pass: every sample column, bottom to top.
    for (int j = 0; j < kSamplesPerAxis; ++j) {
        const int column = columns[j];
        pixels[column] = samples[j];
        for (int i = 1; i < kSamplesPerAxis; ++i) {
            const int at = rows[i] * width + column;
            pixels[at] = samples[kSamplesPerAxis * i + j];
            InterpolateRun(pixels, rows[i - 1] * width + column, at, width);
            if (i < kSamplesPerAxis - 1 && !StillCurrent(*job, generation, RenderCheckpoint::B))
                return 0;
        }
    }

    // Row pass: every row, between the sample columns.
    render_detail::RunDivisor divisors[kSamplesPerAxis];
    for (int k = 1; k < kSamplesPerAxis; ++k)
        divisors[k] = render_detail::MakeRunDivisor(std::max(1, columns[k] - columns[k - 1]));
    for (int row = 0; row < height; ++row) {
        DibPixel* line = pixels + std::size_t(row) * width;
        for (int k = 1; k < kSamplesPerAxis; ++k) {
            render_detail::InterpolateRowRun(line, columns[k - 1], columns[k], divisors[k]);
            if (k < kSamplesPerAxis - 1 && !StillCurrent(*job, generation, RenderCheckpoint::C))
                return 0;
        }
    }

    ConvertAndHandOff(*job, generation, std::move(image), UM_PLANEREADY);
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
