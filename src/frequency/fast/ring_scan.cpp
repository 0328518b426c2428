// FastAnalyseRings: AnalyseRings with the 360 sines and cosines of RingSum
// from a constant table of the same doubles, and each ring summed once.
#include <cstdint>

#include "frequency/fast/ring_angle_table.h"
#include "frequency/fast/ring_kernels.h"
#include "frequency/fast/zorv4_path.h"
#include "frequency/ring_rules.h"

namespace zorv {

RingAnalysis FastAnalyseRings(const std::uint8_t* spectrum, int pw, int ph,
                              [[maybe_unused]] SimdPath path) {
  int sums[kScannedRings + 1];
#if defined(ZORV_HAVE_AVX2_RINGS)
  if (pw >= 4 && static_cast<std::int64_t>(pw) * ph < (std::int64_t{1} << 30)) {
    using Kernel =
        void (*)(const std::uint8_t*, int, int, const double*, const double*, int, int, int*);
    Kernel kernel = nullptr;
    if (path == SimdPath::kAvx512 && SimdPathAvailable(SimdPath::kAvx512))
      kernel = RingSumsAvx512;
    else if ((path == SimdPath::kAvx2 || path == SimdPath::kAvx512) &&
             SimdPathAvailable(SimdPath::kAvx2))
      kernel = RingSumsAvx2;
    if (kernel != nullptr) {
      kernel(spectrum, pw, ph, kRingSines, kRingCosines, 1, kScannedRings, sums);
      return JudgeRings(sums, [&](int r) {
        int one[kRingReach + 1];
        kernel(spectrum, pw, ph, kRingSines, kRingCosines, r, r, one);
        return one[r];
      });
    }
  }
#endif
  for (int r = 1; r <= kScannedRings; ++r)
    sums[r] = RingSum(spectrum, pw, ph, r, kRingSines, kRingCosines);
  return JudgeRings(sums,
                    [&](int r) { return RingSum(spectrum, pw, ph, r, kRingSines, kRingCosines); });
}

}  // namespace zorv
