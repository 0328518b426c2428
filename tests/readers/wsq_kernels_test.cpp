// The WSQ kernels of every instruction set on this processor against their
// one-float-at-a-time definition, on every run length up to past five blocks
// of the widest set: every way a run's tail is covered. Each tap reads a
// buffer of exactly the run's length (a read past it is the sanitizers' to
// find) and each result lies between guard values that must stay untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "synth/synth.h"
#include "wsq/wsq_kernels.h"

namespace zorv_tool_test {
namespace {

using zorv::SimdPath;
using zorv_tool::wsq::ByteRule;
using zorv_tool::wsq::KernelsFor;
using zorv_tool::wsq::Level;
using zorv_tool::wsq::TapSet;
using zorv_tool::wsq::TapSum;

constexpr std::size_t kGuard = 64;
constexpr float kGuardFloat = -12345.5f;
constexpr std::uint8_t kGuardByte = 0xa5;

// Taps over runs of n floats, each in a buffer of its own of exactly n.
struct Taps {
  std::vector<std::vector<float>> runs;
  std::vector<const float*> src;
  std::vector<float> coef;

  Taps(int taps, std::size_t n, zorv_tool::SplitMix64& rng) : runs(static_cast<std::size_t>(taps)) {
    for (auto& run : runs) {
      run.resize(n);
      // Values and coefficients of the sizes a synthesis meets, both signs,
      // with zeros among them.
      for (float& v : run)
        v = rng.Next() % 7 == 0 ? 0.0f : static_cast<float>(rng.Between(-40000, 40000)) / 64.0f;
      src.push_back(run.data());
      coef.push_back(static_cast<float>(rng.Between(-1000, 1000)) / 1024.0f);
    }
  }
  TapSet Set() const { return TapSet{src.data(), coef.data(), static_cast<int>(coef.size())}; }
};

std::vector<SimdPath> Paths() {
  std::vector<SimdPath> paths;
  for (const SimdPath p :
       {SimdPath::kScalar, SimdPath::kSse2, SimdPath::kAvx2, SimdPath::kAvx512, SimdPath::kNeon})
    if (zorv::SimdPathAvailable(p)) paths.push_back(p);
  return paths;
}

template <class T>
bool GuardsKept(const std::vector<T>& out, std::size_t used, T guard) {
  for (std::size_t i = 0; i < kGuard; ++i)
    if (out[i] != guard || out[kGuard + used + i] != guard) return false;
  return true;
}

bool SameBits(const float* a, const float* b, std::size_t n) {
  return n == 0 || std::memcmp(a, b, n * sizeof(float)) == 0;
}

TEST(WsqKernels, EveryRunLengthGivesTheSumsOfItsDefinitionAndWritesOnlyItsRun) {
  const ByteRule rule{0.37f, 117.5f};
  zorv_tool::SplitMix64 rng(11);
  for (const SimdPath path : Paths()) {
    const auto& k = KernelsFor(path);
    for (std::size_t n = 0; n <= 5 * 4 * 16 + 17; ++n) {
      for (const int taps : {1, 4, 5}) {
        const std::string where = "path " + std::to_string(static_cast<int>(path)) + ", n " +
                                  std::to_string(n) + ", taps " + std::to_string(taps);
        const Taps even(taps, n, rng), odd(taps, n, rng);
        std::vector<float> want(2 * n);
        std::vector<std::uint8_t> wantLevels(2 * n);
        for (std::size_t i = 0; i < n; ++i) {
          want[2 * i] = TapSum(even.Set(), i);
          want[2 * i + 1] = TapSum(odd.Set(), i);
          wantLevels[2 * i] = Level(want[2 * i], rule);
          wantLevels[2 * i + 1] = Level(want[2 * i + 1], rule);
        }

        std::vector<float> sum(n + 2 * kGuard, kGuardFloat);
        k.sum(sum.data() + kGuard, even.Set(), n);
        std::vector<float> sumWant(n);
        for (std::size_t i = 0; i < n; ++i) sumWant[i] = want[2 * i];
        EXPECT_TRUE(SameBits(sum.data() + kGuard, sumWant.data(), n)) << where << ": sum";
        EXPECT_TRUE(GuardsKept(sum, n, kGuardFloat)) << where << ": sum";

        std::vector<float> pairs(2 * n + 2 * kGuard, kGuardFloat);
        k.sumInterleaved(pairs.data() + kGuard, even.Set(), odd.Set(), n);
        EXPECT_TRUE(SameBits(pairs.data() + kGuard, want.data(), 2 * n)) << where << ": pairs";
        EXPECT_TRUE(GuardsKept(pairs, 2 * n, kGuardFloat)) << where << ": pairs";

        std::vector<std::uint8_t> levels(2 * n + 2 * kGuard, kGuardByte);
        k.sumInterleavedBytes(levels.data() + kGuard, even.Set(), odd.Set(), n, rule);
        EXPECT_TRUE(std::equal(wantLevels.begin(), wantLevels.end(), levels.begin() + kGuard))
            << where << ": levels";
        EXPECT_TRUE(GuardsKept(levels, 2 * n, kGuardByte)) << where << ": levels";

        std::vector<std::uint8_t> bytes(n + 2 * kGuard, kGuardByte);
        k.bytes(bytes.data() + kGuard, even.runs.front().data(), n, rule);
        for (std::size_t i = 0; i < n; ++i)
          if (bytes[kGuard + i] != Level(even.runs.front()[i], rule)) {
            ADD_FAILURE() << where << ": bytes at " << i;
            break;
          }
        EXPECT_TRUE(GuardsKept(bytes, n, kGuardByte)) << where << ": bytes";
        if (HasFailure()) return;
      }
    }
  }
}

}  // namespace
}  // namespace zorv_tool_test
