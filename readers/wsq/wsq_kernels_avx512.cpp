// WSQ kernels of sixteen floats (AVX-512F), built for AVX-512F and never for
// FMA; chosen only on processors that report AVX-512F.
#include "wsq/wsq_kernels.h"

#if defined(ZORV_HAVE_AVX512_WSQ_KERNELS)

// GCC 12's AVX-512 intrinsics start from _mm512_undefined_ps, which its
// flow analysis takes for an uninitialized value.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f")
#endif
#include "wsq/wsq_kernel_body.h"
#include "wsq/wsq_lane_avx2.h"

namespace zorv_tool {
namespace wsq {
namespace {

struct Avx512FloatLane {
  using V = __m512;
  static constexpr int kLanes = 16;
  using Half = Avx2FloatLane;
  static ZORV_WSQ_INLINE V Zero() { return _mm512_setzero_ps(); }
  static ZORV_WSQ_INLINE V Splat(float x) { return _mm512_set1_ps(x); }
  static ZORV_WSQ_INLINE V Load(const float* p) { return _mm512_loadu_ps(p); }
  static ZORV_WSQ_INLINE void Store(float* p, V v) { _mm512_storeu_ps(p, v); }
  static ZORV_WSQ_INLINE V Add(V a, V b) { return _mm512_add_ps(a, b); }
  static ZORV_WSQ_INLINE V Mul(V a, V b) { return _mm512_mul_ps(a, b); }
  static ZORV_WSQ_INLINE V InterleaveLow(V even, V odd) {
    const __m512i lo = _mm512_set_epi32(23, 7, 22, 6, 21, 5, 20, 4, 19, 3, 18, 2, 17, 1, 16, 0);
    return _mm512_permutex2var_ps(even, lo, odd);
  }
  static ZORV_WSQ_INLINE V InterleaveHigh(V even, V odd) {
    const __m512i hi =
        _mm512_set_epi32(31, 15, 30, 14, 29, 13, 28, 12, 27, 11, 26, 10, 25, 9, 24, 8);
    return _mm512_permutex2var_ps(even, hi, odd);
  }
  // VMAXPS and VMINPS return their second operand for a NaN or equal
  // operands, which makes them v > 0 ? v : 0 and v < 255 ? v : 255.
  static ZORV_WSQ_INLINE void StoreLevels(std::uint8_t* out, V v, ByteRule rule) {
    v = _mm512_add_ps(_mm512_mul_ps(v, _mm512_set1_ps(rule.scale)), _mm512_set1_ps(rule.shift));
    v = _mm512_min_ps(_mm512_max_ps(v, _mm512_setzero_ps()), _mm512_set1_ps(255.0f));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm512_cvtepi32_epi8(_mm512_cvttps_epi32(v)));
  }
};

}  // namespace

const WsqKernels kAvx512WsqKernels = KernelBody<Avx512FloatLane>::Kernels();

}  // namespace wsq
}  // namespace zorv_tool
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif
