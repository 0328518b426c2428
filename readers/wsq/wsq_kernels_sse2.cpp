// WSQ kernels of four floats (SSE2, the x86-64 baseline).
#include "wsq/wsq_kernels.h"

#if defined(ZORV_HAVE_X86_WSQ_KERNELS)

#include <emmintrin.h>

#include <cstring>

#include "wsq/wsq_kernel_body.h"

namespace zorv_tool {
namespace wsq {
namespace {

struct Sse2FloatLane {
  using V = __m128;
  static constexpr int kLanes = 4;
  static ZORV_WSQ_INLINE V Zero() { return _mm_setzero_ps(); }
  static ZORV_WSQ_INLINE V Splat(float x) { return _mm_set1_ps(x); }
  static ZORV_WSQ_INLINE V Load(const float* p) { return _mm_loadu_ps(p); }
  static ZORV_WSQ_INLINE void Store(float* p, V v) { _mm_storeu_ps(p, v); }
  static ZORV_WSQ_INLINE V Add(V a, V b) { return _mm_add_ps(a, b); }
  static ZORV_WSQ_INLINE V Mul(V a, V b) { return _mm_mul_ps(a, b); }
  static ZORV_WSQ_INLINE V InterleaveLow(V even, V odd) { return _mm_unpacklo_ps(even, odd); }
  static ZORV_WSQ_INLINE V InterleaveHigh(V even, V odd) { return _mm_unpackhi_ps(even, odd); }
  // MAXPS and MINPS return their second operand for a NaN or equal
  // operands, which makes them v > 0 ? v : 0 and v < 255 ? v : 255.
  static ZORV_WSQ_INLINE void StoreLevels(std::uint8_t* out, V v, ByteRule rule) {
    v = _mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(rule.scale)), _mm_set1_ps(rule.shift));
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    __m128i n = _mm_cvttps_epi32(v);
    n = _mm_packs_epi32(n, n);
    n = _mm_packus_epi16(n, n);
    const int four = _mm_cvtsi128_si32(n);
    std::memcpy(out, &four, 4);
  }
};

}  // namespace

const WsqKernels kSse2WsqKernels = KernelBody<Sse2FloatLane>::Kernels();

}  // namespace wsq
}  // namespace zorv_tool

#endif
