// Helpers of the fast path's tests: the SIMD paths and their names, the
// crops whose ring reads are checked, and the spectrum bytes the rings read,
// taken from the position rule itself.
#ifndef ZORV_TESTS_FREQUENCY_FAST_PATH_HELPERS_H
#define ZORV_TESTS_FREQUENCY_FAST_PATH_HELPERS_H

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "frequency/fast/ring_window.h"
#include "frequency/fast/zorv4_path.h"
#include "frequency/ring_rules.h"

namespace zorv_test {

// Every path the dispatch knows, available here or not.
inline std::vector<zorv::SimdPath> AllPaths() {
  return {zorv::SimdPath::kScalar, zorv::SimdPath::kSse2, zorv::SimdPath::kAvx2,
          zorv::SimdPath::kAvx512, zorv::SimdPath::kNeon};
}

inline std::vector<zorv::SimdPath> AvailablePaths() {
  std::vector<zorv::SimdPath> paths;
  for (zorv::SimdPath p : AllPaths())
    if (zorv::SimdPathAvailable(p)) paths.push_back(p);
  return paths;
}

inline std::string PathName(zorv::SimdPath p) {
  return p == zorv::SimdPath::kAvx512 ? "avx512"
         : p == zorv::SimdPath::kAvx2 ? "avx2"
         : p == zorv::SimdPath::kSse2 ? "sse2"
         : p == zorv::SimdPath::kNeon ? "neon"
                                      : "scalar";
}

struct Crop {
  int pw, ph;
};

// Every power-of-two crop up to 4096 x 4096, and for each k in `thin` the
// thin crops of 2^k pixels: one row, one column, 4 and 128 wide or high.
inline std::vector<Crop> RingCrops(const std::vector<int>& thin) {
  std::vector<Crop> crops;
  for (int kw = 0; kw <= 12; ++kw)
    for (int kh = 0; kh <= 12; ++kh) crops.push_back(Crop{1 << kw, 1 << kh});
  for (int k : thin) {
    crops.push_back(Crop{1 << k, 1});
    crops.push_back(Crop{1, 1 << k});
    crops.push_back(Crop{4, 1 << (k - 2)});
    crops.push_back(Crop{1 << (k - 2), 4});
    crops.push_back(Crop{128, 1 << (k - 7)});
    crops.push_back(Crop{1 << (k - 7), 128});
  }
  return crops;
}

// Byte offsets, in a spectrum of pw x ph stored in rows of Stride(pw), of
// every position any ring can read (radii 1..66, so every score's rings),
// sorted, each once.
inline std::vector<std::int64_t> RingReadOffsets(int pw, int ph) {
  std::vector<std::int64_t> offsets;
  for (int j = 0; j < zorv::kRingSamples; ++j) {
    double s = 0.0, c = 0.0;
    zorv::RingSineCosine(j, s, c);
    for (int r = 1; r <= zorv::kRingReach; ++r) {
      const std::int64_t p = zorv::RingSamplePosition(pw, ph, r, s, c);
      if (p >= 0) offsets.push_back(zorv::RingSampleOffset(p, pw));
    }
  }
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  return offsets;
}

}  // namespace zorv_test

#endif  // ZORV_TESTS_FREQUENCY_FAST_PATH_HELPERS_H
