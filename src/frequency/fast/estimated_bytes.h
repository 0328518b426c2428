// The bytes of spectrum values from a single-precision estimate where it
// decides them, and MagnitudeBytes where it may not: a correctly rounded
// double square root and division per value cost several times the float
// square root. Templates only, over a lane type with an Estimate companion
// (see avx2_lane.h); a kernel file compiled for an instruction set
// instantiates them there.
//
// The estimate t of |F| / 100 (the double sum of squares rounded to float,
// its square root, times 0.01f: four roundings to float) is within
// 2.2e-7 * t of the double quotient MagnitudeBytes truncates, under any
// rounding mode within twice that: less than 1.2e-4 for t up to 256.
// t - kEstimateMargin and t + kEstimateMargin, each off by at most 3.1e-5 in
// float, therefore bracket the quotient; when both truncate, clamped to
// 0 .. 255, to the same byte, that is its byte. Above 256 both give 255. Sums
// of squares stay far inside the float range (at most 2^78 for 2^31 pixels of
// 255), and one beyond it would become infinity and 255 all the same.
#ifndef ZORV_FREQUENCY_FAST_ESTIMATED_BYTES_H
#define ZORV_FREQUENCY_FAST_ESTIMATED_BYTES_H

#include <cstdint>

#include "frequency/magnitude_bytes.h"

namespace zorv {

constexpr float kEstimateMargin = 1.0f / 4096;

template <class Lane>
inline void EstimatedBytes(typename Lane::V re, typename Lane::V im, std::uint8_t* out) {
  using E = typename Lane::Estimate;
  const typename Lane::V sum = Lane::Add(Lane::Mul(re, re), Lane::Mul(im, im));
  const typename E::F t = E::Mul(E::Sqrt(E::FromDoubles(sum)), E::Splat(0.01f));
  const typename E::F margin = E::Splat(kEstimateMargin), top = E::Splat(255.0f);
  const typename E::I lo = E::Truncate(E::Min(E::Max(E::Sub(t, margin), E::Splat(0.0f)), top));
  const typename E::I hi = E::Truncate(E::Min(E::Add(t, margin), top));
  if (E::Same(lo, hi)) {
    E::Bytes(lo, out);
    return;
  }
  int exact[Lane::kLanes];
  MagnitudeBytes<Lane>(re, im, exact);
  for (int l = 0; l < Lane::kLanes; ++l) out[l] = static_cast<std::uint8_t>(exact[l]);
}

}  // namespace zorv

#endif  // ZORV_FREQUENCY_FAST_ESTIMATED_BYTES_H
