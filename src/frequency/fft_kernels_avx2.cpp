// Spectrum kernel of four lanes (AVX2). Built for AVX2 and never for
// FMA; called only on processors that report AVX2.
#include "frequency/fft_kernels.h"

#if defined(ZORV_HAVE_X86_KERNELS)

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Every function of this file runs AVX2 instructions; the attribute replaces
// a per-file -mavx2, so that any target compiling the file gets it right.
#if defined(__GNUC__)
#define ZORV_KERNEL __attribute__((target("avx2")))
#else
#define ZORV_KERNEL
#endif

struct Ops {
  using V = __m256d;
  static constexpr int kLanes = 4;
  ZORV_KERNEL static V Load(const double* p) { return _mm256_loadu_pd(p); }
  ZORV_KERNEL static void Store(double* p, V v) { _mm256_storeu_pd(p, v); }
  ZORV_KERNEL static V Zero() { return _mm256_setzero_pd(); }
  ZORV_KERNEL static V Add(V a, V b) { return _mm256_add_pd(a, b); }
  ZORV_KERNEL static V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
  ZORV_KERNEL static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
  ZORV_KERNEL static void Transpose(V* x) {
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
  ZORV_KERNEL static void InterleaveRows(const std::uint8_t* const* rows, int n,
                                         std::uint8_t* out) {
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
  // The four pixels at p as exact doubles.
  ZORV_KERNEL static V Pixel(const std::uint8_t* p) {
    std::int32_t four;
    std::memcpy(&four, p, 4);
    return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(four)));
  }
  ZORV_KERNEL static void Bytes(V re, V im, int* out) {
    const V sum = _mm256_add_pd(_mm256_mul_pd(re, re), _mm256_mul_pd(im, im));
    V t = _mm256_div_pd(_mm256_sqrt_pd(sum), _mm256_set1_pd(100.0));
    t = _mm256_min_pd(t, _mm256_set1_pd(255.0));  // t when t < 255, else 255
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_cvttpd_epi32(t));
  }
};

#include "frequency/fft_kernel_body.h"

}  // namespace

namespace zorv {

ZORV_KERNEL void SpectrumKernelAvx2(const SpectrumJob& job) {
  RunSpectrum(job);
}

#if defined(ZORV_HAVE_AVX2_RINGS)
// Per lane: y = (ph - 1) - (ph / 2 - r * sin), x = r * cos + pw / 2, each
// truncated, p = y * pw + x; a position outside the spectrum adds 0 and is
// not read.
ZORV_KERNEL void RingSumsAvx2(const std::uint8_t* spectrum, int pw, int ph, const double* sines,
                              const double* cosines, int first, int last, int* sums) {
  const __m256d lastRow = _mm256_set1_pd(static_cast<double>(ph - 1));
  const __m256d halfH = _mm256_set1_pd(static_cast<double>(ph / 2));
  const __m256d halfW = _mm256_set1_pd(static_cast<double>(pw / 2));
  const __m128i width = _mm_set1_epi32(pw);
  const __m128i values = _mm_set1_epi32(pw * ph);
  const __m128i minusOne = _mm_set1_epi32(-1);
  for (int radius = first; radius <= last; ++radius) {
    const __m256d r = _mm256_set1_pd(static_cast<double>(radius));
    // The positions first, four at a time, -1 for a position outside the
    // spectrum; then a plain sum over them.
    alignas(16) int pos[360];
    __m128i outside = _mm_setzero_si128();
    for (int j = 0; j < 360; j += 4) {
      const __m256d yd = _mm256_sub_pd(
          lastRow, _mm256_sub_pd(halfH, _mm256_mul_pd(r, _mm256_loadu_pd(sines + j))));
      const __m256d xd = _mm256_add_pd(_mm256_mul_pd(r, _mm256_loadu_pd(cosines + j)), halfW);
      const __m128i p =
          _mm_add_epi32(_mm_mullo_epi32(_mm256_cvttpd_epi32(yd), width), _mm256_cvttpd_epi32(xd));
      const __m128i inside =
          _mm_and_si128(_mm_cmpgt_epi32(p, minusOne), _mm_cmpgt_epi32(values, p));
      outside = _mm_or_si128(outside, _mm_xor_si128(inside, minusOne));
      _mm_store_si128(reinterpret_cast<__m128i*>(pos + j), _mm_blendv_epi8(minusOne, p, inside));
    }
    int sum = 0;
    if (_mm_movemask_epi8(outside) == 0) {
      for (int j = 0; j < 360; ++j) sum += spectrum[pos[j]];
    } else {
      for (int j = 0; j < 360; ++j)
        if (pos[j] >= 0) sum += spectrum[pos[j]];
    }
    sums[radius] = sum;
  }
}
#endif

}  // namespace zorv

#endif
