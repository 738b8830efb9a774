/*
 * Picks at run time which build of the fill kernels the jobs call. The choice is one atomic
 * pointer, null until ActiveFillKernels first sets it to the widest table this processor runs;
 * UseFillPath can replace it. ActiveFillPath tells the path from the table's address alone.
 */
#include "render/FillKernels.h"

namespace render_detail {

extern const FillKernels kPlainFillKernels;
#if defined(__SSE2__)
extern const FillKernels kSse2FillKernels;
#endif
#if defined(TINTARA_AVX2_FILL)
extern const FillKernels kAvx2FillKernels;
#endif

namespace {

const FillKernels* Widest() {
#if defined(TINTARA_AVX2_FILL)
    if (__builtin_cpu_supports("avx2"))
        return &kAvx2FillKernels;
#endif
#if defined(__SSE2__)
    return &kSse2FillKernels;
#else
    return &kPlainFillKernels;
#endif
}

// Trivially destructible, so that workers still filling while the process
// exits find it in place.
std::atomic<const FillKernels*> g_active{nullptr};

} // namespace

bool FillPathAvailable(FillPath path) {
    return FillKernelsFor(path) != nullptr;
}

const FillKernels* FillKernelsFor(FillPath path) {
    switch (path) {
    case FillPath::Plain:
        return &kPlainFillKernels;
    case FillPath::Sse2:
#if defined(__SSE2__)
        return &kSse2FillKernels;
#else
        return nullptr;
#endif
    case FillPath::Avx2:
#if defined(TINTARA_AVX2_FILL)
        return __builtin_cpu_supports("avx2") ? &kAvx2FillKernels : nullptr;
#else
        return nullptr;
#endif
    }
    return nullptr;
}

const FillKernels& ActiveFillKernels() {
    const FillKernels* k = g_active.load(std::memory_order_acquire);
    // Several threads may find null at once; each stores the same pointer from Widest, so no lock
    // is needed.
    if (!k) {
        k = Widest();
        g_active.store(k, std::memory_order_release);
    }
    return *k;
}

FillPath ActiveFillPath() {
    const FillKernels* k = &ActiveFillKernels();
    if (k == &kPlainFillKernels)
        return FillPath::Plain;
#if defined(TINTARA_AVX2_FILL)
    if (k == &kAvx2FillKernels)
        return FillPath::Avx2;
#endif
    // Neither plain nor AVX2 leaves SSE2, since g_active holds only these tables' addresses.
    return FillPath::Sse2;
}

void UseFillPath(FillPath path) {
    // An unavailable path gives null here and leaves the current choice as it was.
    if (const FillKernels* k = FillKernelsFor(path))
        g_active.store(k, std::memory_order_release);
}

} // namespace render_detail
