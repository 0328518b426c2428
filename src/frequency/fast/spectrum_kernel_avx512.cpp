// Spectrum kernel of eight lanes (AVX-512F), built for AVX-512F without
// contraction (avx512_region.h); called only on processors that report it.
#include "frequency/fast/spectrum_kernels.h"

#if defined(ZORV_HAVE_X86_KERNELS)

// GCC 12's AVX-512 intrinsics start from an undefined vector, which its flow
// analysis takes for an uninitialized value.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frequency/fast/avx512_region.h"

ZORV_AVX512_BEGIN
#include "frequency/fast/avx512_lane.h"
#include "frequency/fast/spectrum_passes.h"

namespace zorv {

// The bytes of eight values from a single-precision estimate where it
// decides them, and MagnitudeBytes where it may not. The estimate t of
// |F| / 100 (the sum of squares rounded to float, its square root, times
// 0.01f: four roundings to float) is within 2.2e-7 * t of the double
// quotient MagnitudeBytes truncates, under any rounding mode within twice
// that: less than 1.2e-4 for t up to 256. t - kMargin and t + kMargin, each
// off by at most 3.1e-5 in float, therefore bracket the quotient; when both
// truncate, clamped to 0 .. 255, to the same byte, that is its byte. Above
// 256 both give 255. Sums of squares stay far inside the float range (at
// most 2^78 for 2^31 pixels of 255).
template <>
struct LaneBytes<Avx512Lane> {
  static void Of(__m512d re, __m512d im, std::uint8_t* out) {
    const __m512d sum = _mm512_add_pd(_mm512_mul_pd(re, re), _mm512_mul_pd(im, im));
    const __m256 t = _mm256_mul_ps(_mm256_sqrt_ps(_mm512_cvtpd_ps(sum)), _mm256_set1_ps(0.01f));
    const __m256 margin = _mm256_set1_ps(kMargin), top = _mm256_set1_ps(255.0f);
    const __m256i lo = _mm256_cvttps_epi32(
        _mm256_min_ps(_mm256_max_ps(_mm256_sub_ps(t, margin), _mm256_setzero_ps()), top));
    const __m256i hi = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_add_ps(t, margin), top));
    __m256i bytes = lo;
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(lo, hi)) != -1) {
      alignas(32) int exact[8];
      MagnitudeBytes<Avx512Lane>(re, im, exact);
      bytes = _mm256_load_si256(reinterpret_cast<const __m256i*>(exact));
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out),
                     _mm512_cvtepi32_epi8(_mm512_zextsi256_si512(bytes)));
  }
  static constexpr float kMargin = 1.0f / 4096;
};

void SpectrumKernelAvx512(const SpectrumJob& job) {
  RunSpectrum<Avx512Lane>(job);
}

void SpectrumBytesAvx512(const double* re, const double* im, int count, std::uint8_t* out) {
  for (int i = 0; i < count; i += 8)
    LaneBytes<Avx512Lane>::Of(_mm512_loadu_pd(re + i), _mm512_loadu_pd(im + i), out + i);
}

}  // namespace zorv
ZORV_AVX512_END

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif
