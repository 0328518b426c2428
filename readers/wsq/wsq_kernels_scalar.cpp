// WSQ kernels one float at a time, for any processor.
#include "wsq/wsq_kernel_body.h"

namespace zorv_tool {
namespace wsq {
namespace {

// Runs the shared kernel body one float at a time, and picks the kernel set for a requested path.
// With one lane no partial vector is ever left over: seven positions go as a block of four, then
// one of three.
struct ScalarFloatLane {
  using V = float;
  static constexpr int kLanes = 1;
  static ZORV_WSQ_INLINE V Zero() { return 0.0f; }
  static ZORV_WSQ_INLINE V Splat(float x) { return x; }
  static ZORV_WSQ_INLINE V Load(const float* p) { return *p; }
  static ZORV_WSQ_INLINE void Store(float* p, V v) { *p = v; }
  static ZORV_WSQ_INLINE V Add(V a, V b) { return a + b; }
  static ZORV_WSQ_INLINE V Mul(V a, V b) { return a * b; }
  // A pair even[0], odd[0] has halves of one value each, so the low half is even and the high half
  // odd.
  static ZORV_WSQ_INLINE V InterleaveLow(V even, V) { return even; }
  static ZORV_WSQ_INLINE V InterleaveHigh(V, V odd) { return odd; }
  static ZORV_WSQ_INLINE void StoreLevels(std::uint8_t* out, V v, ByteRule rule) {
    *out = Level(v, rule);
  }
};

}  // namespace

const WsqKernels kScalarWsqKernels = KernelBody<ScalarFloatLane>::Kernels();

const WsqKernels& KernelsFor(zorv::SimdPath path) {
#if defined(ZORV_HAVE_AVX512_WSQ_KERNELS)
  // An AVX-512 request the processor cannot run falls through to the scalar set, not to AVX2.
  if (path == zorv::SimdPath::kAvx512 && zorv::SimdPathAvailable(path)) return kAvx512WsqKernels;
#endif
#if defined(ZORV_HAVE_AVX2_WSQ_KERNELS)
  if (path == zorv::SimdPath::kAvx2 && zorv::SimdPathAvailable(path)) return kAvx2WsqKernels;
#endif
#if defined(ZORV_HAVE_X86_WSQ_KERNELS)
  // Needs no processor check, as x86-64 includes SSE2.
  if (path == zorv::SimdPath::kSse2) return kSse2WsqKernels;
#endif
#if defined(ZORV_HAVE_NEON_WSQ_KERNELS)
  if (path == zorv::SimdPath::kNeon) return kNeonWsqKernels;
#endif
  (void)path;
  return kScalarWsqKernels;
}

}  // namespace wsq
}  // namespace zorv_tool
