// The lane type of eight floats (AVX2) of the WSQ kernels: those of AVX2,
// and the half vectors of the AVX-512 kernels. Included where AVX2 code is
// built (ZORV_AVX2_BEGIN, or a file built for AVX-512F); in an unnamed
// namespace, as the SSE2 lane type is.
#ifndef ZORV_READERS_WSQ_WSQ_LANE_AVX2_H
#define ZORV_READERS_WSQ_WSQ_LANE_AVX2_H

#include <immintrin.h>

#include <cstdint>

#include "wsq/wsq_inline.h"
#include "wsq/wsq_kernels.h"
#include "wsq/wsq_lane_sse2.h"

namespace zorv_tool {
namespace wsq {
namespace {

struct Avx2FloatLane {
  using V = __m256;
  static constexpr int kLanes = 8;
  using Half = Sse2FloatLane;
  static ZORV_WSQ_INLINE V Zero() { return _mm256_setzero_ps(); }
  static ZORV_WSQ_INLINE V Splat(float x) { return _mm256_set1_ps(x); }
  static ZORV_WSQ_INLINE V Load(const float* p) { return _mm256_loadu_ps(p); }
  static ZORV_WSQ_INLINE void Store(float* p, V v) { _mm256_storeu_ps(p, v); }
  static ZORV_WSQ_INLINE V Add(V a, V b) { return _mm256_add_ps(a, b); }
  static ZORV_WSQ_INLINE V Mul(V a, V b) { return _mm256_mul_ps(a, b); }
  // UNPCKLPS and UNPCKHPS interleave within each 128-bit half: pairs 0, 1
  // and 4, 5 in the low result, 2, 3 and 6, 7 in the high one.
  static ZORV_WSQ_INLINE V InterleaveLow(V even, V odd) {
    return _mm256_permute2f128_ps(_mm256_unpacklo_ps(even, odd), _mm256_unpackhi_ps(even, odd),
                                  0x20);
  }
  static ZORV_WSQ_INLINE V InterleaveHigh(V even, V odd) {
    return _mm256_permute2f128_ps(_mm256_unpacklo_ps(even, odd), _mm256_unpackhi_ps(even, odd),
                                  0x31);
  }
  // VMAXPS and VMINPS return their second operand for a NaN or equal
  // operands, which makes them v > 0 ? v : 0 and v < 255 ? v : 255.
  static ZORV_WSQ_INLINE void StoreLevels(std::uint8_t* out, V v, ByteRule rule) {
    v = _mm256_add_ps(_mm256_mul_ps(v, _mm256_set1_ps(rule.scale)), _mm256_set1_ps(rule.shift));
    v = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
    const __m256i n = _mm256_cvttps_epi32(v);
    __m128i p = _mm_packs_epi32(_mm256_castsi256_si128(n), _mm256_extracti128_si256(n, 1));
    p = _mm_packus_epi16(p, p);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), p);
  }
};

}  // namespace
}  // namespace wsq
}  // namespace zorv_tool

#endif  // ZORV_READERS_WSQ_WSQ_LANE_AVX2_H
