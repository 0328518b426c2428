// Ring scan of Zorv4 on the literal ring sums.
#include <cstdint>

#include "frequency/frequency.h"
#include "frequency/ring_rules.h"

namespace zorv {

RingAnalysis AnalyseRings(const std::uint8_t* spectrum, int pw, int ph) {
  int sums[kScannedRings + 1] = {};
  for (int r = 1; r <= kScannedRings; ++r) sums[r] = RingSum(spectrum, pw, ph, r);
  return JudgeRings(sums, [&](int r) { return RingSum(spectrum, pw, ph, r); });
}

}  // namespace zorv
