#include "sphere/SphereJob.h"

#include "platform/framework/Thread.h"
#include "platform/gdi/BitmapTakeover.h"
#include "platform/gdi/Gdi.h"
#include "render/DeviceBitmap.h"

#include <new>
#include <utility>

std::atomic<int> g_sphereGeneration{-1};

namespace {

std::atomic<SphereJobHook> g_jobHook{nullptr};

// Whether the job's map is there and has the job's size.
bool MapFits(const SphereJob& job) {
    const ShadingMap* map = job.shadingMap.get();
    return map != nullptr && job.width > 0 && job.height > 0 && map->width == job.width &&
           map->height == job.height &&
           map->words.size() == std::size_t(job.width) * std::size_t(job.height);
}

// A pixel buffer of one picture size.
struct PixelBuffer {
    std::size_t count = 0;
    std::unique_ptr<DibPixel[]> pixels;
};

// The buffer of the last job that finished, kept for the next one: pages
// fresh from the system fault on first touch, which can cost more than the
// pixel loop itself. Whoever exchanges the buffer out owns it alone, so jobs
// never share one. Never freed at exit, so a worker still running then finds
// nothing destroyed under it.
std::atomic<PixelBuffer*> g_spareBuffer{nullptr};

std::unique_ptr<PixelBuffer> TakePixelBuffer(std::size_t count) {
    std::unique_ptr<PixelBuffer> buffer(g_spareBuffer.exchange(nullptr, std::memory_order_acquire));
    if (buffer && buffer->count == count)
        return buffer;
    buffer.reset(new (std::nothrow) PixelBuffer);
    if (!buffer)
        return nullptr;
    buffer->count = count;
    buffer->pixels.reset(new (std::nothrow) DibPixel[count]);
    if (!buffer->pixels)
        return nullptr;
    return buffer;
}

void KeepPixelBuffer(std::unique_ptr<PixelBuffer> buffer) {
    delete g_spareBuffer.exchange(buffer.release(), std::memory_order_acq_rel);
}

void DeleteBitmap(HBITMAP bitmap) {
    if (bitmap != nullptr)
        DeleteObject(bitmap);
}

} // namespace

void SetSphereJobHook(SphereJobHook hook) {
    g_jobHook.store(hook);
}

UINT RenderSphereProc(void* param) {
    auto* job = static_cast<SphereJob*>(param);
    if (job == nullptr)
        return 0;
    // An asynchronous job owns its record; it goes on every return below.
    const std::unique_ptr<SphereJob> owned(job->synchronous ? nullptr : job);
    job->result = nullptr;
    if (SphereJobHook hook = g_jobHook.load())
        hook(*job);
    if (!MapFits(*job))
        return 0;

    BuildPowerTable(); // filled once; normally done long before by the view
    const std::size_t count = std::size_t(job->width) * std::size_t(job->height);
    const SphereLighting lighting =
        SphereLightingFor(job->lightingLevel, job->highlightLevel, job->backgroundLevel);
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    // Where the display stores bitmaps as the image's own pixels, the
    // picture is written top row first and the bitmap takes it over; at the
    // other depths the dither writes the bitmap's pixels from it directly.
    platform::gdi::OwnedPixels image;
    if (image.Resize(count)) {
        const bool topDown = platform::gdi::BitmapsTakeOverImages();
        ShadeSphereRows(job->shadingMap->words.data(), job->width, job->height, topDown, job->color,
                        lighting, image.data());
        // The conversion needs a context of the view. When the view's window
        // is gone there is none, and nobody is left to show the picture.
        dc = GetDC(job->view);
        if (dc == nullptr)
            return 0;
        bitmap = CreateDeviceBitmapFromImage(image, job->width, job->height, topDown, dc);
    } else {
        // No recycled pixel memory: the picture in a buffer of the jobs' own,
        // made into a bitmap the general way.
        std::unique_ptr<PixelBuffer> buffer = TakePixelBuffer(count);
        if (!buffer)
            return 0;
        DibPixel* pixels = buffer->pixels.get();
        ShadeSpherePixels(job->shadingMap->words.data(), count, job->color, lighting, pixels);
        dc = GetDC(job->view);
        if (dc == nullptr) {
            KeepPixelBuffer(std::move(buffer));
            return 0;
        }
        bitmap = CreateDeviceBitmap(pixels, job->width, job->height, dc);
        KeepPixelBuffer(std::move(buffer));
    }

    if (job->generation != g_sphereGeneration.load(std::memory_order_relaxed)) {
        DeleteBitmap(bitmap); // overtaken by a newer job
    } else if (job->synchronous) {
        job->result = bitmap;
    } else if (job->notifyWnd == nullptr || !PostMessage(job->notifyWnd, UM_SPHEREREADY,
                                                         WPARAM(bitmap), LPARAM(job->generation))) {
        DeleteBitmap(bitmap); // nobody to take it
    }
    ReleaseDC(job->view, dc);
    return 0;
}

void FillSphereJob(SphereJob& job, const int (&levels)[3], PackedColor color,
                   std::shared_ptr<const ShadingMap> map, HWND view) {
    job.backgroundLevel = levels[kSphereBackground];
    job.lightingLevel = levels[kSphereLighting];
    job.highlightLevel = levels[kSpherePhongHighlight];
    job.width = map ? map->width : 0;
    job.height = map ? map->height : 0;
    // Only this thread writes the counter; the increment wraps rather than
    // overflowing.
    const unsigned next = unsigned(g_sphereGeneration.load(std::memory_order_relaxed)) + 1u;
    g_sphereGeneration.store(int(next), std::memory_order_relaxed);
    job.generation = int(next);
    job.color = color;
    job.shadingMap = std::move(map);
    job.result = nullptr;
    job.view = view;
}

HBITMAP RenderSphereNow(const int (&levels)[3], PackedColor color,
                        std::shared_ptr<const ShadingMap> map, HWND view) {
    SphereJob job;
    FillSphereJob(job, levels, color, std::move(map), view);
    job.synchronous = 1;
    job.notifyWnd = nullptr;
    RenderSphereProc(&job);
    return job.result;
}

bool StartSphereRender(const int (&levels)[3], PackedColor color,
                       std::shared_ptr<const ShadingMap> map, HWND view, HWND notifyWnd) {
    auto* job = new (std::nothrow) SphereJob;
    if (job == nullptr)
        return false;
    FillSphereJob(*job, levels, color, std::move(map), view);
    job->synchronous = 0;
    job->notifyWnd = notifyWnd;
    if (AfxBeginThread(RenderSphereProc, job, THREAD_PRIORITY_NORMAL, 0, 0, nullptr) == nullptr) {
        delete job;
        return false;
    }
    return true;
}
