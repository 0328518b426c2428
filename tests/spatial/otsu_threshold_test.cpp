#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "support/realprints.h"
#include "support/test_image.h"
#include "zorv.h"

namespace {

using zorv_test::FromRows;
using zorv_test::TestImage;

struct OtsuCase {
  const char* name;
  std::vector<std::vector<int>> rows;
  int expected;
};

// gtest would otherwise print the raw bytes, padding included, which valgrind
// reports as a read of uninitialised memory.
void PrintTo(const OtsuCase& c, std::ostream* os) {
  *os << c.name;
}

class OtsuExamples : public ::testing::TestWithParam<OtsuCase> {};

TEST_P(OtsuExamples, GivesExpectedLevel) {
  const OtsuCase& c = GetParam();
  for (std::uint8_t fill : {0, 255}) {
    const TestImage img = FromRows(c.rows, fill);
    EXPECT_EQ(PreZorv(img.data(), img.width, img.height), c.expected) << "fill " << int(fill);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Worked, OtsuExamples,
    ::testing::Values(
        OtsuCase{"BlackWhite", {{0, 255}}, 1}, OtsuCase{"TwoBlackOneWhite", {{0, 0, 255}}, 1},
        OtsuCase{"AdjacentLevels", {{100, 101}}, 101},
        // Rounded-down means make the second plateau win (588 > 507).
        OtsuCase{"IntegerMeansDecide", {{10, 20, 20, 30}}, 21},
        // Equal scores at t = 1 and t = 129: the smaller wins.
        OtsuCase{"TieGoesToSmallest", {{0, 128, 255}}, 1},
        // t = 2 and t = 3 score 18 alike; candidates are searched two at a
        // time, and these two fall in different halves of one pair.
        OtsuCase{"TieWithinAPair", {{0, 1, 3}}, 2}, OtsuCase{"OneValue", {{7, 7, 7}}, 0},
        OtsuCase{"SinglePixel", {{42}}, 0},
        OtsuCase{"TwoValuesAnyCounts", {{30, 30, 30, 30, 30, 200}, {30, 30, 30, 30, 30, 30}}, 31},
        OtsuCase{"TwoValuesFewDark", {{9, 250, 250, 250, 250, 250, 250}}, 10},
        OtsuCase{"SeveralRows", {{0, 0}, {255, 255}, {0, 255}}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PreZorv, RejectsEmptyAndNegativeSizesWithoutReading) {
  // A null buffer proves that nothing is read.
  for (auto [w, h] : std::vector<std::pair<int, int>>{
           {0, 5}, {5, 0}, {0, 0}, {-1, 5}, {5, -1}, {-3, -3}, {INT_MIN, 1}, {1, INT_MIN}}) {
    EXPECT_EQ(PreZorv(nullptr, w, h), 0) << w << "x" << h;
  }
}

// Exact score (m0 - m1)^2 * n0 * n1 in 64-bit integers, straight from the
// definition, with per-candidate sums over the bins.
int BruteForceOtsu(const TestImage& img) {
  std::int64_t hist[256] = {};
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) ++hist[img.at(x, y)];
  std::int64_t bestScore = 0;
  int best = 0;
  for (int t = 0; t < 256; ++t) {
    std::int64_t n0 = 0, s0 = 0, n1 = 0, s1 = 0;
    for (int v = 0; v < 256; ++v) {
      (v < t ? n0 : n1) += hist[v];
      (v < t ? s0 : s1) += v * hist[v];
    }
    const std::int64_t m0 = n0 ? s0 / n0 : 0, m1 = n1 ? s1 / n1 : 0;
    const std::int64_t score = (m0 - m1) * (m0 - m1) * n0 * n1;
    if (score > bestScore) {
      bestScore = score;
      best = t;
    }
  }
  return best;
}

TEST(PreZorv, MatchesExactBruteForceOnRandomImages) {
  struct Size {
    int w, h;
  };
  // Includes sizes above 92,681 pixels, where a 32-bit n0 * n1 would wrap.
  const Size sizes[] = {{1, 1}, {3, 7}, {17, 5}, {64, 64}, {257, 3}, {300, 400}, {304, 618}};
  std::uint32_t seed = 1;
  for (const Size s : sizes) {
    for (int variant = 0; variant < 6; ++variant, ++seed) {
      // Narrow ranges give few bins and many near-ties; wide ones the general case.
      const int lo = variant % 3 == 0 ? 100 : 0;
      const int hi = variant % 3 == 0 ? 104 : (variant % 3 == 1 ? 255 : 40);
      const TestImage img = zorv_test::Random(s.w, s.h, seed, lo, hi);
      EXPECT_EQ(PreZorv(img.data(), img.width, img.height), BruteForceOtsu(img))
          << s.w << "x" << s.h << " seed " << seed;
    }
  }
}

TEST(PreZorv, MatchesExactBruteForceOnEitherSideOfTheWidthSwitches) {
  // Below 2^19 pixels the search runs in doubles, from 2^19 on in integers;
  // the counts are 32-bit below 2^23 pixels and 64-bit from 2^23 on.
  const int sizes[][2] = {{724, 724}, {725, 724}, {2896, 2896}, {4096, 2048}};
  std::uint32_t seed = 77;
  for (const auto& s : sizes) {
    const TestImage img = zorv_test::Random(s[0], s[1], seed++, 0, 255);
    EXPECT_EQ(PreZorv(img.data(), img.width, img.height), BruteForceOtsu(img))
        << s[0] << "x" << s[1];
  }
}

TEST(PreZorv, LargeTwoLevelImageIsNotWrapped) {
  // 300 x 400: n0 * n1 = 60,000^2 leaves the 32-bit range.
  TestImage img = zorv_test::Filled(300, 400, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) img.at(x, y) = 50;
  EXPECT_EQ(PreZorv(img.data(), img.width, img.height), 51);
}

TEST(PreZorv, RealCapturesMatchBruteForce) {
  const auto files = zorv_test::RealprintFiles();
  if (files.empty()) GTEST_SKIP() << "no real captures available";
  for (const auto& file : files) {
    TestImage img;
    ASSERT_TRUE(zorv_test::ReadPgm(file, img)) << file;
    EXPECT_EQ(PreZorv(img.data(), img.width, img.height), BruteForceOtsu(img)) << file;
  }
}

}  // namespace
