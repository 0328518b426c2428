// Ring scan of Zorv4: low band, trough and outer peak, rejection tests, score.
#include <cstdint>

#include "frequency/frequency.h"

namespace zorv {
namespace {

constexpr float kTroughFactor = 0.95f;
constexpr float kPeakFactor = 1.02f;

}  // namespace

RingAnalysis AnalyseRings(const std::uint8_t* spectrum, int pw, int ph) {
  RingAnalysis ra{};
  ra.lowMax = 0;
  ra.lowRadius = 1;
  for (int r = 1; r <= 3; ++r) {
    const int s = RingSum(spectrum, pw, ph, r);
    if (s > ra.lowMax) {
      ra.lowMax = s;
      ra.lowRadius = r;
    }
  }

  // The trough only looks at radii up to the current peak radius, which starts
  // at 20: the two bands share radius 20.
  ra.peakSum = 0;
  ra.peakRadius = 20;
  ra.trough = 1000000;
  ra.troughRadius = 0;
  for (int r = 4; r <= 45; ++r) {
    const int s = RingSum(spectrum, pw, ph, r);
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
  ra.status = RingStatus::kScored;
  ra.score = 2 * ra.peakSum - RingSum(spectrum, pw, ph, ra.outerRadius) -
             RingSum(spectrum, pw, ph, ra.innerRadius);
  ra.result = ra.score;
  return ra;
}

}  // namespace zorv
