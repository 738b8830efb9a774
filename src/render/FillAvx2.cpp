// The fill eight pixels at a time (AVX2). Built with AVX2 enabled for this
// file alone; run only where the processor has it.
#if defined(__AVX2__)
#define TINTARA_FILL_ISA isa_avx2
#define TINTARA_FILL_WIDTH 8
#define TINTARA_FILL_KERNELS kAvx2FillKernels
#define TINTARA_FILL_NAME "avx2"
#define TINTARA_FILL_CUBE_INDICES CubeIndicesAvx2
#define TINTARA_FILL_DITHER16 Dither16Avx2
#include "render/FillKernels.inc"
#endif
