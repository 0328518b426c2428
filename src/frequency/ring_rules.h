// The rules of the ring scan that the literal and the fast path share: the
// angle of a sample, where a sample falls, and what Zorv4 decides from the
// ring sums.
#ifndef ZORV_FREQUENCY_RING_RULES_H
#define ZORV_FREQUENCY_RING_RULES_H

#include <cmath>
#include <cstdint>

#include "frequency/double_ops.h"
#include "frequency/frequency.h"
#include "frequency/ring_position.h"
#include "surface/gray_image.h"

namespace zorv {

// Rings 1..45 are scanned; the score may need one more, up to radius 66.
constexpr int kScannedRings = 45;
static_assert(kScannedRings * kRingSamples == kRingScanSamples, "the rings the scan reads");

// Angle of sample j (whole degrees) of every ring: j / 180 * pi, divided
// first, then multiplied, both rounded. The fast path reads the sine and
// cosine of this same double from ring_angle_table.h.
inline double RingAngle(int j) {
  return static_cast<double>(j) / 180.0 * PiTenDecimals;
}

// Sine and cosine of sample j of every ring.
inline void RingSineCosine(int j, double& s, double& c) {
  const double a = RingAngle(j);
  s = std::sin(a);
  c = std::cos(a);
}

// The sine and cosine of every sample angle, from one call each, as RingSum
// takes them for each ring.
struct RingTable {
  double sine[kRingSamples];
  double cosine[kRingSamples];
};

inline void FillRingTable(RingTable& t) {
  for (int j = 0; j < kRingSamples; ++j) RingSineCosine(j, t.sine[j], t.cosine[j]);
}

// DoubleOps with the position of one sample in 64 bits.
struct RingOps : DoubleOps {
  static std::int64_t Position(V y, V x, int pw) {
    return static_cast<std::int64_t>(static_cast<int>(y)) * pw + static_cast<int>(x);
  }
};

// Position p of sample (sine, cosine) of `radius` on a spectrum of pw x ph,
// read as row p / pw, column p % pw; -1 when p lies outside the pw * ph
// values (such a sample counts 0). A column outside the row wraps into the
// neighbouring stored row.
inline std::int64_t RingSamplePosition(int pw, int ph, int radius, double sine, double cosine) {
  const std::int64_t p =
      RingSamplePositions<RingOps>(static_cast<double>(radius), sine, cosine, pw, ph);
  return p < 0 || p >= static_cast<std::int64_t>(pw) * ph ? -1 : p;
}

// Byte offset of position p in a spectrum of pw columns stored in rows of
// RowStride(pw).
inline std::int64_t RingSampleOffset(std::int64_t p, int pw) {
  const std::int64_t stride = RowStride64(pw);
  return stride == pw ? p : (p / pw) * stride + p % pw;
}

// Sum of the ring of `radius` with sample j at sines[j], cosines[j] (the
// values of a RingTable); a sample outside the spectrum counts 0. RingSum
// fills its own table.
inline int RingSum(const std::uint8_t* spectrum, int pw, int ph, int radius, const double* sines,
                   const double* cosines) {
  int sum = 0;
  for (int j = 0; j < kRingSamples; ++j) {
    const std::int64_t p = RingSamplePosition(pw, ph, radius, sines[j], cosines[j]);
    if (p >= 0) sum += spectrum[RingSampleOffset(p, pw)];
  }
  return sum;
}

// Samples of the rings 1..45 (of kScannedRings * kRingSamples) that read
// 255, the spectrum's ceiling: where most do, clipping makes the rings alike
// and the scan cannot tell them apart. Same positions as RingSum.
inline int SaturatedRingSamples(const std::uint8_t* spectrum, int pw, int ph, const double* sines,
                                const double* cosines) {
  int count = 0;
  for (int r = 1; r <= kScannedRings; ++r)
    for (int j = 0; j < kRingSamples; ++j) {
      const std::int64_t p = RingSamplePosition(pw, ph, r, sines[j], cosines[j]);
      if (p >= 0 && spectrum[RingSampleOffset(p, pw)] == 255) ++count;
    }
  return count;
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
