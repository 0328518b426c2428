// Spectrum kernel of eight lanes (AVX-512F). Built for AVX-512F and never
// for FMA; called only on processors that report AVX-512F.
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

void SpectrumKernelAvx512(const SpectrumJob& job) {
  RunSpectrum<Avx512Lane>(job);
}

}  // namespace zorv
ZORV_AVX512_END

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif
