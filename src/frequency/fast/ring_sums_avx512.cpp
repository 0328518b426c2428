// Ring sums with the positions of eight samples at a time (AVX-512F); the
// bytes are read one by one, which on this hardware beats a gather. Called
// only on processors that report AVX-512F.
#include "frequency/fast/ring_kernels.h"

#if defined(ZORV_HAVE_AVX512_RINGS)

// GCC 12's AVX-512 intrinsics start from an undefined vector, which its flow
// analysis takes for an uninitialized value.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "frequency/fast/avx512_region.h"
#include "frequency/fast/ring_window.h"  // plain inline functions: before the region

ZORV_AVX512_BEGIN
#include "frequency/fast/avx512_lane.h"
#include "frequency/ring_position.h"

namespace zorv {
namespace {

// Positions of eight samples in 32 bits: enough below 2^30 values. pw is a
// power of two, so y * pw is y shifted left, also for a negative y.
struct Avx512RingLane : Avx512Lane {
  static __m256i Position(V y, V x, int pw) {
    const __m128i shift = _mm_cvtsi32_si128(__builtin_ctz(static_cast<unsigned>(pw)));
    return _mm256_add_epi32(_mm256_sll_epi32(_mm512_cvttpd_epi32(y), shift),
                            _mm512_cvttpd_epi32(x));
  }
};

}  // namespace

void RingSumsAvx512(const std::uint8_t* spectrum, int pw, int ph, const double* sines,
                    const double* cosines, int first, int last, int* sums) {
  static_assert(kRingSamples % 8 == 0, "whole vectors of samples");
  const __m256i values = _mm256_set1_epi32(pw * ph);
  const __m256i minusOne = _mm256_set1_epi32(-1);
  for (int radius = first; radius <= last; ++radius) {
    const __m512d r = Avx512RingLane::Splat(static_cast<double>(radius));
    alignas(32) int pos[kRingSamples];
    const bool inside = RingsStayInside(pw, ph, radius);
    int sum = 0;
    if (inside) {  // no position to test: straight to the sums, two chains
      for (int j = 0; j < kRingSamples; j += 8)
        _mm256_store_si256(
            reinterpret_cast<__m256i*>(pos + j),
            RingSamplePositions<Avx512RingLane>(r, Avx512RingLane::Load(sines + j),
                                                Avx512RingLane::Load(cosines + j), pw, ph));
      int s0 = 0, s1 = 0;
      for (int j = 0; j < kRingSamples; j += 2) {
        s0 += spectrum[pos[j]];
        s1 += spectrum[pos[j + 1]];
      }
      sum = s0 + s1;
    } else {  // a position outside the spectrum reads byte 0 and counts 0
      alignas(32) int keep[kRingSamples];
      for (int j = 0; j < kRingSamples; j += 8) {
        const __m256i p = RingSamplePositions<Avx512RingLane>(
            r, Avx512RingLane::Load(sines + j), Avx512RingLane::Load(cosines + j), pw, ph);
        const __m256i in =
            _mm256_and_si256(_mm256_cmpgt_epi32(p, minusOne), _mm256_cmpgt_epi32(values, p));
        _mm256_store_si256(reinterpret_cast<__m256i*>(pos + j), _mm256_and_si256(p, in));
        _mm256_store_si256(reinterpret_cast<__m256i*>(keep + j), in);
      }
      for (int j = 0; j < kRingSamples; ++j) sum += spectrum[pos[j]] & keep[j];
    }
    sums[radius] = sum;
  }
}

}  // namespace zorv
ZORV_AVX512_END

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif
