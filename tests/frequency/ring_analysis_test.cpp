// RingSum sample positions and bounds, and the ring scan of AnalyseRings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "frequency/frequency.h"
#include "support/test_image.h"

namespace {

using zorv::AnalyseRings;
using zorv::RingAnalysis;
using zorv::RingStatus;
using zorv::RingSum;
using zorv_test::Stride;

// A spectrum buffer of exactly ph * Stride(pw) bytes: every value `value`,
// every fill byte `fill`.
struct Plane {
  int pw, ph;
  std::vector<std::uint8_t> bytes;
  Plane(int w, int h, std::uint8_t value, std::uint8_t fill = 0)
      : pw(w), ph(h), bytes(static_cast<std::size_t>(h) * Stride(w), fill) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) at(x, y) = value;
  }
  std::uint8_t& at(int x, int y) { return bytes[static_cast<std::size_t>(y) * Stride(pw) + x]; }
  int centreX() const { return pw / 2; }
  int centreY() const { return ph / 2 - 1; }
  int Ring(int r) const { return RingSum(bytes.data(), pw, ph, r); }
  // Sets every value whose distance from the centre lies in [lo, hi].
  void Annulus(double lo, double hi, std::uint8_t v) {
    for (int y = 0; y < ph; ++y)
      for (int x = 0; x < pw; ++x) {
        const double d = std::hypot(x - centreX(), y - centreY());
        if (d >= lo && d <= hi) at(x, y) = v;
      }
  }
};

TEST(RingSum, RadiusOneHitsTheCentreEightyNineTimes) {
  Plane p(256, 256, 0);
  p.at(p.centreX(), p.centreY()) = 1;
  EXPECT_EQ(p.Ring(1), 89);
  EXPECT_EQ(p.Ring(2), 0);
  EXPECT_EQ(p.Ring(3), 0);
}

TEST(RingSum, RadiusTenSamplesFallAtTheTruncatedOffsets) {
  struct Offset {
    int degrees, dx, dy;
  };
  for (const Offset& o : {Offset{0, 10, 0}, Offset{30, 8, 4}, Offset{60, 5, 8}, Offset{90, 0, 10},
                          Offset{180, -10, 0}, Offset{270, -1, -10}}) {
    Plane p(256, 256, 0);
    p.at(p.centreX() + o.dx, p.centreY() + o.dy) = 1;
    EXPECT_GE(p.Ring(10), 1) << o.degrees << " degrees";
  }
  // Rounding instead of truncating would put 30 degrees at (9, 5), which no
  // sample of radius 10 reaches.
  Plane p(256, 256, 0);
  p.at(p.centreX() + 9, p.centreY() + 5) = 1;
  EXPECT_EQ(p.Ring(10), 0);
}

TEST(RingSum, FullRingsInsideALargeSpectrum) {
  const Plane p(256, 256, 1);
  for (int r = 1; r <= 66; ++r) EXPECT_EQ(p.Ring(r), 360) << r;
  const Plane q(256, 256, 255);
  EXPECT_EQ(q.Ring(45), 360 * 255);
}

TEST(RingSum, ColumnsBeyondTheRowWrapIntoTheNeighbouringRow) {
  // 16 wide: radius 10 at 0 degrees reaches column 18 of stored row 31,
  // which is position 2 of stored row 32.
  Plane marker(16, 64, 0);
  marker.at(2, marker.centreY() + 1) = 1;
  EXPECT_GE(marker.Ring(10), 1);
}

// Positions outside the spectrum count 0; nothing beyond the buffer or in a
// fill byte is read (the buffers are exactly sized for AddressSanitizer).
TEST(RingSum, ReadsNothingOutsideTheSpectrum) {
  struct Size {
    int pw, ph;
  };
  for (const Size& s : {Size{1, 1}, Size{1, 8}, Size{2, 1}, Size{2, 4}, Size{4, 2}, Size{8, 8},
                        Size{64, 16}, Size{256, 64}, Size{32, 128}, Size{1, 1024}}) {
    const Plane zeros(s.pw, s.ph, 0, /*fill=*/255);
    const Plane ones(s.pw, s.ph, 1, /*fill=*/255);
    for (int r : {1, 2, 3, 10, 20, 45, 66}) {
      EXPECT_EQ(zeros.Ring(r), 0) << s.pw << "x" << s.ph << " r=" << r;
      const int inside = ones.Ring(r);
      EXPECT_GE(inside, 0);
      EXPECT_LE(inside, 360);
    }
  }
}

TEST(RingSum, NarrowSpectrumPositionsUseItsOwnWidth) {
  // Pw of 1 or 2: every sample of radius 1 lies within the 8 rows, counted as
  // row p / Pw, column p % Pw; reading by the 4-byte stored rows would pick
  // up the fill bytes of 255.
  EXPECT_EQ(Plane(1, 8, 1, /*fill=*/255).Ring(1), 360);
  EXPECT_EQ(Plane(2, 8, 1, /*fill=*/255).Ring(1), 360);
}

// AnalyseRings against the plain statement of its rules: peak = the largest
// ring of 20..45 (smallest radius of equals, 20 if all are 0), trough = the
// smallest ring of 4..20, lowMax = the largest of 1..3.
void ExpectRuleHolds(const Plane& p) {
  std::vector<int> ring(67);
  for (int r = 1; r <= 66; ++r) ring[r] = p.Ring(r);
  const RingAnalysis a = AnalyseRings(p.bytes.data(), p.pw, p.ph);
  EXPECT_EQ(a.lowMax, *std::max_element(ring.begin() + 1, ring.begin() + 4));
  EXPECT_EQ(a.trough, *std::min_element(ring.begin() + 4, ring.begin() + 21));
  EXPECT_EQ(ring[a.troughRadius], a.trough);
  const int peak = *std::max_element(ring.begin() + 20, ring.begin() + 46);
  EXPECT_EQ(a.peakSum, peak);
  int expectedRadius = 20;
  if (peak > 0)
    expectedRadius =
        static_cast<int>(std::find(ring.begin() + 20, ring.end(), peak) - ring.begin());
  EXPECT_EQ(a.peakRadius, expectedRadius);
  EXPECT_EQ(a.innerRadius, a.peakRadius / 2);
  EXPECT_EQ(a.outerRadius, 3 * (a.peakRadius / 2));
  if (a.status == RingStatus::kScored) {
    EXPECT_EQ(a.score, 2 * a.peakSum - ring[a.outerRadius] - ring[a.innerRadius]);
    EXPECT_EQ(a.result, a.score);
  }
}

TEST(AnalyseRings, EqualPeaksKeepTheSmallestRadius) {
  Plane p(256, 256, 0);
  p.Annulus(24.0, 36.0, 5);  // rings 26..34 or so all read only 5s
  const RingAnalysis a = AnalyseRings(p.bytes.data(), 256, 256);
  ASSERT_EQ(p.Ring(a.peakRadius + 1), a.peakSum);  // a genuine tie
  EXPECT_LT(p.Ring(a.peakRadius - 1), a.peakSum);
  EXPECT_EQ(a.peakSum, 360 * 5);
  ExpectRuleHolds(p);
}

TEST(AnalyseRings, RadiiAboveTwentyNeverLowerTheTrough) {
  Plane p(256, 256, 0);
  p.Annulus(0.0, 22.5, 1);  // rings 4..20 sum 360, rings from 24 on 0
  const RingAnalysis a = AnalyseRings(p.bytes.data(), 256, 256);
  EXPECT_EQ(a.trough, 360);
  EXPECT_LE(a.troughRadius, 20);
  EXPECT_EQ(p.Ring(30), 0);
  ExpectRuleHolds(p);
}

TEST(AnalyseRings, RulesHoldOnRandomSpectra) {
  std::mt19937 rng(99);
  for (int i = 0; i < 20; ++i) {
    Plane p(256, 256, 0);
    std::uniform_int_distribution<int> v(0, i % 2 ? 255 : 3);
    for (auto& b : p.bytes) b = static_cast<std::uint8_t>(v(rng));
    ExpectRuleHolds(p);
  }
}

// Rejection boundaries. The factors are the single-precision values, a
// little below 0.95 and 1.02, so a trough of exactly 95 % of lowMax rejects
// and a peak of exactly 102 % of the trough passes.
TEST(AnalyseRings, RejectionBoundaries) {
  struct Case {
    int low, trough, peak;  // sample values of the three annuli; ring sums are 360 times
    RingStatus status;
  };
  for (const Case& c :
       {Case{20, 18, 40, RingStatus::kScored},
        Case{20, 19, 40, RingStatus::kNoDip},   // 6840 = 95 % of 7200
        Case{60, 50, 51, RingStatus::kScored},  // 18360 = 102 % of 18000
        Case{60, 50, 50, RingStatus::kNoPeak}, Case{0, 0, 0, RingStatus::kScored}}) {
    Plane p(256, 256, 0);
    p.Annulus(0.0, 3.9, static_cast<std::uint8_t>(c.low));
    p.Annulus(3.9, 19.0, static_cast<std::uint8_t>(c.trough));
    p.Annulus(19.0, 200.0, static_cast<std::uint8_t>(c.peak));
    const RingAnalysis a = AnalyseRings(p.bytes.data(), 256, 256);
    SCOPED_TRACE(::testing::Message() << c.low << "/" << c.trough << "/" << c.peak);
    EXPECT_EQ(a.lowMax, 360 * c.low);
    EXPECT_EQ(a.trough, 360 * c.trough);
    EXPECT_EQ(a.peakSum, 360 * c.peak);
    EXPECT_EQ(a.status, c.status);
    EXPECT_EQ(a.result, c.status == RingStatus::kNoDip    ? -1
                        : c.status == RingStatus::kNoPeak ? -2
                                                          : a.score);
    ExpectRuleHolds(p);
  }
}

}  // namespace
