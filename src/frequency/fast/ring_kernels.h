// Vector ring sums of the fast path.
#ifndef ZORV_FREQUENCY_FAST_RING_KERNELS_H
#define ZORV_FREQUENCY_FAST_RING_KERNELS_H

#include <cstdint>

#include "frequency/fast/spectrum_kernels.h"

namespace zorv {

// Ring sums of RingSum for radii first .. last into sums[first .. last], four
// samples at a time, for spectra with pw >= 4 and pw * ph below 2^30; sines
// and cosines are RingSum's 360 values.
#if defined(ZORV_HAVE_X86_KERNELS) && defined(__GNUC__)
#define ZORV_HAVE_AVX2_RINGS 1
void RingSumsAvx2(const std::uint8_t* spectrum, int pw, int ph, const double* sines,
                  const double* cosines, int first, int last, int* sums);
// The same eight samples at a time, their bytes gathered (AVX-512F).
#define ZORV_HAVE_AVX512_RINGS 1
void RingSumsAvx512(const std::uint8_t* spectrum, int pw, int ph, const double* sines,
                    const double* cosines, int first, int last, int* sums);
#endif

}  // namespace zorv

#endif  // ZORV_FREQUENCY_FAST_RING_KERNELS_H
