// The parts of the ring scan that the literal and the fast path share: where
// a sample falls, and what Zorv4 decides from the ring sums.
#ifndef ZORV_FREQUENCY_RING_RULES_H
#define ZORV_FREQUENCY_RING_RULES_H

#include <cstdint>

#include "frequency/frequency.h"
#include "surface/gray_image.h"

namespace zorv {

constexpr int kRingSamples = 360;
// Rings 1..45 are scanned; the score may need one more, up to radius 66.
constexpr int kScannedRings = 45;

// Sum of one ring; angle(j, s, c) gives the sine and cosine of sample j.
// Sample (column x, stored row y) is position p = y * pw + x, read as row
// p / pw, column p % pw; a position outside the pw * ph values counts 0.
template <class Angle>
int SumRing(const std::uint8_t* spectrum, int pw, int ph, int radius, Angle angle) {
  const double r = static_cast<double>(radius);
  const double lastRow = static_cast<double>(ph - 1);
  const double halfH = static_cast<double>(ph / 2);
  const double halfW = static_cast<double>(pw / 2);
  const std::int64_t width = pw;
  const std::int64_t values = width * ph;
  const std::int64_t stride = RowStride64(pw);
  int sum = 0;
  for (int j = 0; j < kRingSamples; ++j) {
    double s = 0.0;
    double c = 0.0;
    angle(j, s, c);
    const int y = static_cast<int>(lastRow - (halfH - r * s));
    const int x = static_cast<int>(r * c + halfW);
    // A column outside the row wraps into the neighbouring stored row.
    const std::int64_t p = static_cast<std::int64_t>(y) * width + x;
    if (p < 0 || p >= values) continue;
    sum += spectrum[stride == width ? p : (p / width) * stride + p % width];
  }
  return sum;
}

// Low band, trough, outer peak, the two rejection tests and the score, from
// sums[r] of the rings r = 1..45 (sums[0] unused); ring(r) gives any larger
// ring the score needs.
template <class Ring>
RingAnalysis JudgeRings(const int (&sums)[kScannedRings + 1], Ring ring) {
  constexpr float kTroughFactor = 0.95f;
  constexpr float kPeakFactor = 1.02f;
  RingAnalysis ra{};
  ra.lowMax = 0;
  ra.lowRadius = 1;
  for (int r = 1; r <= 3; ++r) {
    if (sums[r] > ra.lowMax) {
      ra.lowMax = sums[r];
      ra.lowRadius = r;
    }
  }

  // The trough only looks at radii up to the current peak radius, which starts
  // at 20: the two bands share radius 20.
  ra.peakSum = 0;
  ra.peakRadius = 20;
  ra.trough = 1000000;
  ra.troughRadius = 0;
  for (int r = 4; r <= kScannedRings; ++r) {
    const int s = sums[r];
    if (s > ra.peakSum && r >= ra.peakRadius) {
      ra.peakRadius = r;
      ra.peakSum = s;
    }
    if (s < ra.trough && r <= ra.peakRadius) {
      ra.trough = s;
      ra.troughRadius = r;
    }
  }
  ra.innerRadius = ra.peakRadius / 2;
  ra.outerRadius = 3 * ra.innerRadius;
  ra.score = 0;

  // Compared in double with the single-precision factors; every ring sum is
  // exact as a float, so both products are exact.
  const double trough = static_cast<double>(static_cast<float>(ra.trough));
  if (trough > static_cast<double>(ra.lowMax) * static_cast<double>(kTroughFactor)) {
    ra.status = RingStatus::kNoDip;
    ra.result = -1;
    return ra;
  }
  if (trough * static_cast<double>(kPeakFactor) > static_cast<double>(ra.peakSum)) {
    ra.status = RingStatus::kNoPeak;
    ra.result = -2;
    return ra;
  }
  const auto sumOf = [&](int r) { return r <= kScannedRings ? sums[r] : ring(r); };
  ra.status = RingStatus::kScored;
  ra.score = 2 * ra.peakSum - sumOf(ra.outerRadius) - sumOf(ra.innerRadius);
  ra.result = ra.score;
  return ra;
}

}  // namespace zorv

#endif  // ZORV_FREQUENCY_RING_RULES_H
