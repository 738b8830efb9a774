// Sphere render jobs: one colour and three lighting levels rendered from a
// shading map into a device bitmap, on the caller's thread or on a worker
// thread that posts the bitmap to a window.
#pragma once

#include "models/ColorModels.h"
#include "platform/core/Types.h"
#include "render/Messages.h"
#include "sphere/SphereRenderer.h"

#include <atomic>
#include <memory>

// UM_SPHEREREADY is posted by an asynchronous sphere job that finishes while
// current (render/Messages.h).

// Index of an adjustable lighting property in a levels array.
enum SphereProperty : int {
    kSphereLighting = 0,
    kSphereBackground = 1,
    kSpherePhongHighlight = 2,
};

// One render request. The fields keep this order.
struct SphereJob {
    int backgroundLevel = 0; // 0..100
    int lightingLevel = 0;   // 0..100
    int highlightLevel = 0;  // 0..100
    int width = 0;           // picture size; must match the shading map's
    int height = 0;
    // Non-zero: runs on the caller's thread and leaves its bitmap in result;
    // the caller owns the record. Zero: runs on a worker thread and owns
    // (and finally frees) the record, which must then come from new.
    int synchronous = 0;
    // g_sphereGeneration when the job was issued.
    int generation = 0;
    PackedColor color = 0;
    // A share in the map, so the map outlives every job still reading it,
    // whatever becomes of the view that built it.
    std::shared_ptr<const ShadingMap> shadingMap;
    // Out: the bitmap of a synchronous job that finished while current.
    HBITMAP result = nullptr;
    // Window whose client device context the device conversion uses (null:
    // the screen's). A window destroyed meanwhile abandons the job.
    HWND view = nullptr;
    // Receives UM_SPHEREREADY from an asynchronous job; unused otherwise.
    HWND notifyWnd = nullptr;
};

// Incremented on the user-interface thread whenever a job is issued; a job is
// current while the counter equals its generation. Jobs only read it. Starts
// at -1, so the first job has generation 0.
extern std::atomic<int> g_sphereGeneration;

// The job procedure, in the form of a worker-thread function taking the
// SphereJob. Renders the pixels, makes the device bitmap and, if the job is
// still current, hands the bitmap over (result, or UM_SPHEREREADY); a bitmap
// not handed over is deleted, and an asynchronous job frees its record on
// every path. A job whose map is missing or of another size, or whose view
// window is gone, delivers nothing. Returns 0.
UINT RenderSphereProc(void* job);

// Fills a job from a view's state: levels indexed by SphereProperty, the
// size from the map, and a fresh generation (which makes every running job
// stale). User-interface thread only.
void FillSphereJob(SphereJob& job, const int (&levels)[3], PackedColor color,
                   std::shared_ptr<const ShadingMap> map, HWND view);

// Renders at once on the calling (user-interface) thread and returns the
// bitmap, owned by the caller; null when none could be made.
HBITMAP RenderSphereNow(const int (&levels)[3], PackedColor color,
                        std::shared_ptr<const ShadingMap> map, HWND view);

// Issues an asynchronous job on a new worker thread that posts UM_SPHEREREADY
// to notifyWnd. False when the thread cannot be started (the job is freed and
// nothing will be posted).
bool StartSphereRender(const int (&levels)[3], PackedColor color,
                       std::shared_ptr<const ShadingMap> map, HWND view, HWND notifyWnd);

// Test support: a function every job calls as it starts, on its own thread,
// before it reads the map. Null removes it. Set it only while no job runs.
using SphereJobHook = void (*)(const SphereJob& job);
void SetSphereJobHook(SphereJobHook hook);
