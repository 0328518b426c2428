// Lane type of four doubles (AVX2); see scalar_lane.h for what a lane type
// provides. Include it between ZORV_AVX2_BEGIN and ZORV_AVX2_END
// (avx2_region.h), after <immintrin.h> and <cstring>.
#ifndef ZORV_FREQUENCY_FAST_AVX2_LANE_H
#define ZORV_FREQUENCY_FAST_AVX2_LANE_H

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace zorv {

struct Avx2Lane {
  using V = __m256d;
  static constexpr int kLanes = 4;
  static V Splat(double x) { return _mm256_set1_pd(x); }
  static V Add(V a, V b) { return _mm256_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
  static V Div(V a, V b) { return _mm256_div_pd(a, b); }
  static V Sqrt(V a) { return _mm256_sqrt_pd(a); }
  static V Min(V a, V b) { return _mm256_min_pd(a, b); }
  static void Truncate(V a, int* out) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_cvttpd_epi32(a));
  }
  static V Load(const double* p) { return _mm256_loadu_pd(p); }
  static void Store(double* p, V v) { _mm256_storeu_pd(p, v); }
  static V Zero() { return _mm256_setzero_pd(); }
  static void Transpose(V* x) {
    const V t0 = _mm256_unpacklo_pd(x[0], x[1]);
    const V t1 = _mm256_unpackhi_pd(x[0], x[1]);
    const V t2 = _mm256_unpacklo_pd(x[2], x[3]);
    const V t3 = _mm256_unpackhi_pd(x[2], x[3]);
    x[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
    x[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
    x[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
    x[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
  }
  // The four rows' bytes interleaved: column n's four pixels at out + 4n.
  static void InterleaveRows(const std::uint8_t* const* rows, int n, std::uint8_t* out) {
    int x = 0;
    for (; x + 16 <= n; x += 16) {
      const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[0] + x));
      const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[1] + x));
      const __m128i a2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2] + x));
      const __m128i a3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[3] + x));
      const __m128i t0 = _mm_unpacklo_epi8(a0, a1), t1 = _mm_unpackhi_epi8(a0, a1);
      const __m128i t2 = _mm_unpacklo_epi8(a2, a3), t3 = _mm_unpackhi_epi8(a2, a3);
      __m128i* dst = reinterpret_cast<__m128i*>(out + 4 * x);
      _mm_storeu_si128(dst, _mm_unpacklo_epi16(t0, t2));
      _mm_storeu_si128(dst + 1, _mm_unpackhi_epi16(t0, t2));
      _mm_storeu_si128(dst + 2, _mm_unpacklo_epi16(t1, t3));
      _mm_storeu_si128(dst + 3, _mm_unpackhi_epi16(t1, t3));
    }
    for (; x < n; ++x)
      for (int l = 0; l < 4; ++l) out[4 * x + l] = rows[l][x];
  }
  // Four floats for estimated_bytes.h: what it needs of a float lane type,
  // F and I (the truncated ints), FromDoubles rounding each double to float,
  // Splat, Add, Sub, Mul, Sqrt, Min, Max and Truncate as for plain floats,
  // Same (every lane equal) and Bytes (values 0 .. 255 stored as kLanes bytes).
  struct Estimate {
    using F = __m128;
    using I = __m128i;
    static F FromDoubles(V v) { return _mm256_cvtpd_ps(v); }
    static F Splat(float x) { return _mm_set1_ps(x); }
    static F Add(F a, F b) { return _mm_add_ps(a, b); }
    static F Sub(F a, F b) { return _mm_sub_ps(a, b); }
    static F Mul(F a, F b) { return _mm_mul_ps(a, b); }
    static F Sqrt(F a) { return _mm_sqrt_ps(a); }
    static F Min(F a, F b) { return _mm_min_ps(a, b); }
    static F Max(F a, F b) { return _mm_max_ps(a, b); }
    static I Truncate(F a) { return _mm_cvttps_epi32(a); }
    static bool Same(I a, I b) { return _mm_movemask_epi8(_mm_cmpeq_epi32(a, b)) == 0xffff; }
    static void Bytes(I a, std::uint8_t* out) {
      const __m128i words = _mm_packs_epi32(a, a);
      const std::int32_t four = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
      std::memcpy(out, &four, 4);
    }
  };
  // The four pixels at p as exact doubles.
  static V Pixel(const std::uint8_t* p) {
    std::int32_t four;
    std::memcpy(&four, p, 4);
    return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(four)));
  }
};

}  // namespace zorv

#endif  // ZORV_FREQUENCY_FAST_AVX2_LANE_H
