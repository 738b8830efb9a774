// The fill without vector instructions.
#define TINTARA_FILL_ISA isa_plain
#define TINTARA_FILL_WIDTH 1
#define TINTARA_FILL_KERNELS kPlainFillKernels
#define TINTARA_FILL_NAME "plain"
#define TINTARA_FILL_CUBE_INDICES CubeIndicesPlain
#include "render/FillKernels.inc"
