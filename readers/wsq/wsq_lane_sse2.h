// The lane type of four floats (SSE2) of the WSQ kernels: those of SSE2,
// and the half vectors of the AVX2 kernels. In an unnamed namespace: each
// kernel file's copy is built for that file's instruction set and shared
// with no other through the linker.
#ifndef ZORV_READERS_WSQ_WSQ_LANE_SSE2_H
#define ZORV_READERS_WSQ_WSQ_LANE_SSE2_H

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "wsq/wsq_inline.h"
#include "wsq/wsq_kernels.h"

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
}  // namespace wsq
}  // namespace zorv_tool

#endif  // ZORV_READERS_WSQ_WSQ_LANE_SSE2_H
