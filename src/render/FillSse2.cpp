// The fill four pixels at a time (SSE2), where the build targets it.
#if defined(__SSE2__)
#define TINTARA_FILL_ISA isa_sse2
#define TINTARA_FILL_WIDTH 4
#define TINTARA_FILL_KERNELS kSse2FillKernels
#define TINTARA_FILL_NAME "sse2"
#define TINTARA_FILL_CUBE_INDICES CubeIndicesSse2
#define TINTARA_FILL_DITHER16 Dither16Sse2
#include "render/FillKernels.inc"
#endif
