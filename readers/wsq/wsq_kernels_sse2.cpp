// WSQ kernels of four floats (SSE2, the x86-64 baseline).
#include "wsq/wsq_kernels.h"

#if defined(ZORV_HAVE_X86_WSQ_KERNELS)

#include <emmintrin.h>

#include <cstring>

#include "wsq/wsq_kernel_body.h"
#include "wsq/wsq_lane_sse2.h"

namespace zorv_tool {
namespace wsq {

const WsqKernels kSse2WsqKernels = KernelBody<Sse2FloatLane>::Kernels();

}  // namespace wsq
}  // namespace zorv_tool

#endif
