// Spectrum kernel of two lanes (SSE2, the x86-64 baseline).
#include "frequency/fft_kernels.h"

#if defined(ZORV_HAVE_X86_KERNELS)

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace {

#define ZORV_KERNEL

struct Ops {
  using V = __m128d;
  static constexpr int kLanes = 2;
  static V Load(const double* p) { return _mm_loadu_pd(p); }
  static void Store(double* p, V v) { _mm_storeu_pd(p, v); }
  static V Zero() { return _mm_setzero_pd(); }
  static V Add(V a, V b) { return _mm_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm_mul_pd(a, b); }
  static void Transpose(V* x) {
    const V lo = _mm_unpacklo_pd(x[0], x[1]);
    const V hi = _mm_unpackhi_pd(x[0], x[1]);
    x[0] = lo;
    x[1] = hi;
  }
  // Columns n and n + 1 of both rows: out = column n, column n + 1.
  static void LoadPixels(const std::uint8_t* const* rows, int n, double* out) {
    const V a = _mm_set_pd(rows[0][n + 1], rows[0][n]);
    const V b = _mm_set_pd(rows[1][n + 1], rows[1][n]);
    _mm_storeu_pd(out, _mm_unpacklo_pd(a, b));
    _mm_storeu_pd(out + 2, _mm_unpackhi_pd(a, b));
  }
  static void Bytes(V re, V im, int* out) {
    const V sum = _mm_add_pd(_mm_mul_pd(re, re), _mm_mul_pd(im, im));
    V t = _mm_div_pd(_mm_sqrt_pd(sum), _mm_set1_pd(100.0));
    t = _mm_min_pd(t, _mm_set1_pd(255.0));  // t when t < 255, else 255
    const __m128i bytes = _mm_cvttpd_epi32(t);
    out[0] = _mm_cvtsi128_si32(bytes);
    out[1] = _mm_cvtsi128_si32(_mm_shuffle_epi32(bytes, 1));
  }
};

#include "frequency/fft_kernel_body.h"

}  // namespace

namespace zorv {

void SpectrumKernelSse2(const SpectrumJob& job) {
  RunSpectrum(job);
}

}  // namespace zorv

#endif
