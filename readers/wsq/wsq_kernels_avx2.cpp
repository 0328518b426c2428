// WSQ kernels of eight floats (AVX2), built for AVX2 and never for FMA;
// chosen only on processors that report AVX2.
#include "wsq/wsq_kernels.h"

#if defined(ZORV_HAVE_AVX2_WSQ_KERNELS)

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frequency/fast/avx2_region.h"

ZORV_AVX2_BEGIN
#include "wsq/wsq_kernel_body.h"
#include "wsq/wsq_lane_avx2.h"

namespace zorv_tool {
namespace wsq {

const WsqKernels kAvx2WsqKernels = KernelBody<Avx2FloatLane>::Kernels();

}  // namespace wsq
}  // namespace zorv_tool
ZORV_AVX2_END

#endif
