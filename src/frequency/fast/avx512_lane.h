// Lane type of eight doubles (AVX-512F); see scalar_lane.h for what a lane
// type provides. Include it between ZORV_AVX512_BEGIN and ZORV_AVX512_END
// (avx512_region.h), after <immintrin.h> and <cstring>.
#ifndef ZORV_FREQUENCY_FAST_AVX512_LANE_H
#define ZORV_FREQUENCY_FAST_AVX512_LANE_H

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace zorv {

struct Avx512Lane {
  using V = __m512d;
  static constexpr int kLanes = 8;
  static V Splat(double x) { return _mm512_set1_pd(x); }
  static V Add(V a, V b) { return _mm512_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm512_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm512_mul_pd(a, b); }
  static V Div(V a, V b) { return _mm512_div_pd(a, b); }
  static V Sqrt(V a) { return _mm512_sqrt_pd(a); }
  static V Min(V a, V b) { return _mm512_min_pd(a, b); }
  static void Truncate(V a, int* out) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm512_cvttpd_epi32(a));
  }
  static V Load(const double* p) { return _mm512_loadu_pd(p); }
  static void Store(double* p, V v) { _mm512_storeu_pd(p, v); }
  static V Zero() { return _mm512_setzero_pd(); }
  static void Transpose(V* x) {
    // Pairs of rows within each 128-bit part, then pairs of parts, then halves.
    const V t0 = _mm512_unpacklo_pd(x[0], x[1]), t1 = _mm512_unpackhi_pd(x[0], x[1]);
    const V t2 = _mm512_unpacklo_pd(x[2], x[3]), t3 = _mm512_unpackhi_pd(x[2], x[3]);
    const V t4 = _mm512_unpacklo_pd(x[4], x[5]), t5 = _mm512_unpackhi_pd(x[4], x[5]);
    const V t6 = _mm512_unpacklo_pd(x[6], x[7]), t7 = _mm512_unpackhi_pd(x[6], x[7]);
    const V u0 = _mm512_shuffle_f64x2(t0, t2, 0x88), u1 = _mm512_shuffle_f64x2(t1, t3, 0x88);
    const V u2 = _mm512_shuffle_f64x2(t0, t2, 0xdd), u3 = _mm512_shuffle_f64x2(t1, t3, 0xdd);
    const V u4 = _mm512_shuffle_f64x2(t4, t6, 0x88), u5 = _mm512_shuffle_f64x2(t5, t7, 0x88);
    const V u6 = _mm512_shuffle_f64x2(t4, t6, 0xdd), u7 = _mm512_shuffle_f64x2(t5, t7, 0xdd);
    x[0] = _mm512_shuffle_f64x2(u0, u4, 0x88);
    x[1] = _mm512_shuffle_f64x2(u1, u5, 0x88);
    x[2] = _mm512_shuffle_f64x2(u2, u6, 0x88);
    x[3] = _mm512_shuffle_f64x2(u3, u7, 0x88);
    x[4] = _mm512_shuffle_f64x2(u0, u4, 0xdd);
    x[5] = _mm512_shuffle_f64x2(u1, u5, 0xdd);
    x[6] = _mm512_shuffle_f64x2(u2, u6, 0xdd);
    x[7] = _mm512_shuffle_f64x2(u3, u7, 0xdd);
  }
  // The eight rows' bytes interleaved: column n's eight pixels at out + 8n.
  static void InterleaveRows(const std::uint8_t* const* rows, int n, std::uint8_t* out) {
    int x = 0;
    for (; x + 16 <= n; x += 16) {
      __m128i a[8];
      for (int l = 0; l < 8; ++l)
        a[l] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[l] + x));
      __m128i b[8], c[8];
      for (int l = 0; l < 4; ++l) {
        b[2 * l] = _mm_unpacklo_epi8(a[2 * l], a[2 * l + 1]);
        b[2 * l + 1] = _mm_unpackhi_epi8(a[2 * l], a[2 * l + 1]);
      }
      // c: rows 0-3 and 4-7 of columns x .. x + 3, x + 4 .. x + 7, ...
      for (int h = 0; h < 2; ++h) {
        c[4 * h + 0] = _mm_unpacklo_epi16(b[4 * h + 0], b[4 * h + 2]);
        c[4 * h + 1] = _mm_unpackhi_epi16(b[4 * h + 0], b[4 * h + 2]);
        c[4 * h + 2] = _mm_unpacklo_epi16(b[4 * h + 1], b[4 * h + 3]);
        c[4 * h + 3] = _mm_unpackhi_epi16(b[4 * h + 1], b[4 * h + 3]);
      }
      __m128i* dst = reinterpret_cast<__m128i*>(out + 8 * x);
      for (int q = 0; q < 4; ++q) {
        _mm_storeu_si128(dst + 2 * q, _mm_unpacklo_epi32(c[q], c[4 + q]));
        _mm_storeu_si128(dst + 2 * q + 1, _mm_unpackhi_epi32(c[q], c[4 + q]));
      }
    }
    for (; x < n; ++x)
      for (int l = 0; l < 8; ++l) out[8 * x + l] = rows[l][x];
  }
  // Eight floats for estimated_bytes.h.
  struct Estimate {
    using F = __m256;
    using I = __m256i;
    static F FromDoubles(V v) { return _mm512_cvtpd_ps(v); }
    static F Splat(float x) { return _mm256_set1_ps(x); }
    static F Add(F a, F b) { return _mm256_add_ps(a, b); }
    static F Sub(F a, F b) { return _mm256_sub_ps(a, b); }
    static F Mul(F a, F b) { return _mm256_mul_ps(a, b); }
    static F Sqrt(F a) { return _mm256_sqrt_ps(a); }
    static F Min(F a, F b) { return _mm256_min_ps(a, b); }
    static F Max(F a, F b) { return _mm256_max_ps(a, b); }
    static I Truncate(F a) { return _mm256_cvttps_epi32(a); }
    static bool Same(I a, I b) { return _mm256_movemask_epi8(_mm256_cmpeq_epi32(a, b)) == -1; }
    // Eight values of 0 .. 255 as bytes.
    static void Bytes(I a, std::uint8_t* out) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out),
                       _mm512_cvtepi32_epi8(_mm512_zextsi256_si512(a)));
    }
  };
  // The eight pixels at p as exact doubles.
  static V Pixel(const std::uint8_t* p) {
    std::int64_t eight;
    std::memcpy(&eight, p, 8);
    return _mm512_cvtepi32_pd(_mm256_cvtepu8_epi32(_mm_cvtsi64_si128(eight)));
  }
};

}  // namespace zorv

#endif  // ZORV_FREQUENCY_FAST_AVX512_LANE_H
