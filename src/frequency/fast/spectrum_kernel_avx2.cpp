// Spectrum kernel of four lanes (AVX2). Built for AVX2 and never for FMA;
// called only on processors that report AVX2.
#include "frequency/fast/spectrum_kernels.h"

#if defined(ZORV_HAVE_X86_KERNELS)

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frequency/fast/avx2_region.h"

// The region replaces a per-file -mavx2, so that any target compiling this
// file gets it right, and keeps AVX2 code out of everything else.
ZORV_AVX2_BEGIN
#include "frequency/fast/avx2_lane.h"
#include "frequency/fast/estimated_bytes.h"
#include "frequency/fast/spectrum_passes.h"

namespace zorv {

// The bytes from the float estimate where it decides them.
template <>
struct LaneBytes<Avx2Lane> {
  static void Of(__m256d re, __m256d im, std::uint8_t* out) {
    EstimatedBytes<Avx2Lane>(re, im, out);
  }
};

void SpectrumKernelAvx2(const SpectrumJob& job) {
  RunSpectrum<Avx2Lane>(job);
}

void SpectrumBytesAvx2(const double* re, const double* im, int count, std::uint8_t* out) {
  for (int i = 0; i < count; i += 4)
    LaneBytes<Avx2Lane>::Of(_mm256_loadu_pd(re + i), _mm256_loadu_pd(im + i), out + i);
}

}  // namespace zorv
ZORV_AVX2_END

#endif
