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
#include "frequency/fast/estimated_bytes.h"
#include "frequency/fast/spectrum_passes.h"

namespace zorv {

// The bytes from the float estimate where it decides them.
template <>
struct LaneBytes<Avx512Lane> {
  static void Of(__m512d re, __m512d im, std::uint8_t* out) {
    EstimatedBytes<Avx512Lane>(re, im, out);
  }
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
