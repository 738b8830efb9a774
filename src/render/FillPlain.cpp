// The fill without vector instructions.
#define TINTARA_FILL_ISA isa_plain
#define TINTARA_FILL_WIDTH 1
// FillKernelsFor returns this table's address for FillPath::Plain, and ActiveFillPath compares
// against it.
#define TINTARA_FILL_KERNELS kPlainFillKernels
#define TINTARA_FILL_NAME "plain"
#define TINTARA_FILL_CUBE_INDICES CubeIndicesPlain
#define TINTARA_FILL_DITHER16 Dither16Plain
#include "render/FillKernels.inc"
