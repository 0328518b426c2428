// Sizes beyond the pixel counts up to which 32-bit sums are exact: the exports
// must still give the exact results of the same formulas, with no overflow
// (the sanitizer builds run these too). The images live on zero-filled
// MAP_NORESERVE mappings, so only the rows that a case paints cost memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "reliability/export_calls.h"
#include "reliability/guarded_memory.h"
#include "zorv.h"

namespace {

using zorv_test::Stride;
__extension__ typedef unsigned __int128 u128;

// Pixels x0..x1-1 of one stored row set to value; every other pixel is 0.
struct Paint {
  int storedRow, x0, x1;
  std::uint8_t value;
};

enum Check : unsigned { kPre = 1, kCover = 2, kCentroid = 4, kGray = 8 };

struct LargeCase {
  const char* name;
  int w, h, threshold;
  unsigned checks;
  std::vector<Paint> runs;
};

std::vector<Paint> EveryRow(int h, int period, int phase, int x0, int x1, std::uint8_t v) {
  std::vector<Paint> runs;
  for (int y = phase; y < h; y += period) runs.push_back({y, x0, x1, v});
  return runs;
}

std::vector<Paint> Join(std::vector<Paint> a, const std::vector<Paint>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The exact values, computed from the description of the image: unpainted
// rows are all 0 (dark at every valid threshold) and taken in closed form,
// painted rows pixel by pixel. 128-bit sums, so nothing can wrap.
struct Exact {
  std::int64_t hist[256] = {};
  std::int64_t count = 0;
  u128 sumX = 0, sumY = 0, sumGray = 0, sumSq = 0;
  int otsu = 0, coverage = 0, ok = 0, x = 0, y = 0, mean = 0, variance = 0;
};

Exact Compute(const LargeCase& c) {
  Exact e;
  const std::int64_t w = c.w, h = c.h;
  std::map<int, std::vector<std::uint8_t>> painted;
  for (const Paint& r : c.runs) {
    auto& row = painted.try_emplace(r.storedRow, std::vector<std::uint8_t>(c.w, 0)).first->second;
    for (int x = r.x0; x < r.x1; ++x) row[x] = r.value;
  }
  const std::int64_t plainRows = h - static_cast<std::int64_t>(painted.size());
  e.hist[0] += plainRows * w;
  // Row index i = h - 1 - storedRow; sum of i over the plain rows.
  u128 plainIndexSum = static_cast<u128>(h) * (h - 1) / 2;
  struct Span {
    int first, last;
  };
  std::map<int, Span> spans;
  for (const auto& [stored, row] : painted) {
    plainIndexSum -= static_cast<u128>(h - 1 - stored);
    int first = -1, last = -1;
    for (int x = 0; x < c.w; ++x) {
      ++e.hist[row[x]];
      if (row[x] <= c.threshold) {
        if (first < 0) first = x;
        last = x;
      }
    }
    spans[stored] = {first, last};
    if (first < 0) continue;
    for (int x = first; x <= last; ++x) {
      ++e.count;
      e.sumX += static_cast<u128>(x);
      e.sumY += static_cast<u128>(h - 1 - stored);
      e.sumGray += row[x];
    }
  }
  e.count += plainRows * w;
  e.sumX += static_cast<u128>(plainRows) * (w * (w - 1) / 2);
  e.sumY += plainIndexSum * static_cast<u128>(w);

  e.coverage = static_cast<int>(static_cast<u128>(e.count) * 100 / static_cast<u128>(w * h));
  if (e.count > 0) {
    e.ok = 1;
    e.x = static_cast<int>(e.sumX / static_cast<u128>(e.count)) - c.w / 2;
    e.y = static_cast<int>(e.sumY / static_cast<u128>(e.count)) - c.h / 2;
    e.mean = static_cast<int>(e.sumGray / static_cast<u128>(e.count));
    e.sumSq =
        static_cast<u128>(plainRows) * static_cast<u128>(w) * static_cast<u128>(e.mean * e.mean);
    for (const auto& [stored, span] : spans) {
      if (span.first < 0) continue;
      const auto& row = painted[stored];
      for (int x = span.first; x <= span.last; ++x) {
        const std::int64_t d = row[x] - e.mean;
        e.sumSq += static_cast<u128>(d * d);
      }
    }
    e.variance = static_cast<int>(e.sumSq / static_cast<u128>(e.count));
  }

  // Otsu over the histogram with exact scores.
  std::int64_t total = 0, weighted = 0;
  for (int v = 0; v < 256; ++v) {
    total += e.hist[v];
    weighted += v * e.hist[v];
  }
  u128 best = 0;
  std::int64_t n0 = 0, s0 = 0;
  for (int t = 0; t < 256; ++t) {
    const std::int64_t n1 = total - n0;
    const std::int64_t m0 = n0 ? s0 / n0 : 0, m1 = n1 ? (weighted - s0) / n1 : 0;
    const u128 score =
        static_cast<u128>(n0) * static_cast<u128>(n1) * static_cast<u128>((m0 - m1) * (m0 - m1));
    if (score > best) {
      best = score;
      e.otsu = t;
    }
    n0 += e.hist[t];
    s0 += t * e.hist[t];
  }
  return e;
}

// The level a 32-bit implementation would pick (n0 * n1 wrapping), to show
// that a case really lies beyond the limit.
int Wrapped32Otsu(const Exact& e) {
  std::int64_t total = 0, weighted = 0;
  for (int v = 0; v < 256; ++v) {
    total += e.hist[v];
    weighted += v * e.hist[v];
  }
  double best = 0.0;
  int result = 0;
  std::int64_t n0 = 0, s0 = 0;
  for (int t = 0; t < 256; ++t) {
    const std::int64_t n1 = total - n0;
    const std::int64_t m0 = n0 ? s0 / n0 : 0, m1 = n1 ? (weighted - s0) / n1 : 0;
    const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(
        static_cast<std::uint64_t>(n0) * static_cast<std::uint64_t>(n1)));
    const double d = static_cast<double>(m0 - m1);
    const double score = d * (product * d);
    if (score > best) {
      best = score;
      result = t;
    }
    n0 += e.hist[t];
    s0 += t * e.hist[t];
  }
  return result;
}

void PrintTo(const LargeCase& c, std::ostream* os) {
  *os << c.name;
}

class BeyondLimits : public ::testing::TestWithParam<LargeCase> {};

TEST_P(BeyondLimits, GiveTheExactWideResults) {
  const LargeCase& c = GetParam();
  const std::size_t bytes = static_cast<std::size_t>(c.h) * Stride(c.w);
  zorv_test::ZeroMapping map(bytes);
  if (!map.ok()) GTEST_SKIP() << "cannot map " << bytes << " bytes";
  for (const Paint& r : c.runs)
    for (int x = r.x0; x < r.x1; ++x)
      map.data()[static_cast<std::size_t>(r.storedRow) * Stride(c.w) + x] = r.value;
  const Exact e = Compute(c);
  const std::uint8_t* data = map.data();

  if (c.checks & kPre) {
    EXPECT_EQ(PreZorv(data, c.w, c.h), e.otsu);
    EXPECT_NE(Wrapped32Otsu(e), e.otsu) << "case does not reach beyond the 32-bit limit";
  }
  if (c.checks & kCover) {
    EXPECT_GT(static_cast<std::int64_t>(e.count) * 100, INT32_MAX);
    EXPECT_EQ(Zorv1(data, c.w, c.h, c.threshold), e.coverage);
  }
  if (c.checks & kCentroid) {
    EXPECT_GT(e.sumX > e.sumY ? e.sumX : e.sumY, static_cast<u128>(INT32_MAX));
    int x = zorv_test::kUntouched, y = zorv_test::kUntouched;
    EXPECT_EQ(Zorv2(data, &x, &y, c.w, c.h, c.threshold), e.ok);
    EXPECT_EQ(x, e.x);
    EXPECT_EQ(y, e.y);
  }
  if (c.checks & kGray) {
    EXPECT_GT(e.sumSq, static_cast<u128>(INT32_MAX));
    int mean = zorv_test::kUntouched, variance = zorv_test::kUntouched;
    EXPECT_EQ(Zorv3(data, &mean, &variance, c.w, c.h, c.threshold), e.ok);
    EXPECT_EQ(mean, e.mean);
    EXPECT_EQ(variance, e.variance);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Reliability, BeyondLimits,
    ::testing::Values(
        // Three bands: n0 * n1 leaves 32 bits at the winning split.
        LargeCase{"Bands1000x1000", 1000, 1000, 50, kPre,
                  Join(EveryRow(300, 1, 0, 0, 1000, 40), EveryRow(600, 1, 300, 0, 1000, 90))},
        // A quarter of the rows bright, a quarter bright inside dark ends:
        // sums of positions, grays and squares all beyond 32 bits.
        LargeCase{"Stripes8192x8192", 8192, 8192, 0, kPre | kCover | kCentroid | kGray,
                  Join(EveryRow(8192, 4, 1, 0, 8192, 255), EveryRow(8192, 4, 0, 1, 8191, 255))},
        // 2^32 + 2^16 pixels: the span count itself leaves 32 bits.
        LargeCase{"Rows65536x65537", 65536, 65537, 0, kCover | kCentroid,
                  EveryRow(1000, 1, 0, 0, 30000, 255)},
        // 30 million rows of 3 pixels: the sum of row indices leaves 32 bits
        // long before the pixel count does.
        LargeCase{"Tall3x30M", 3, 30000000, 0, kCover | kCentroid, EveryRow(200, 2, 0, 1, 2, 255)},
        // More than 2^31 pixels: the histogram counts leave int32.
        LargeCase{"Pixels65536x32769", 65536, 32769, 0, kPre,
                  Join(EveryRow(10, 1, 0, 0, 65536, 100), EveryRow(20, 1, 10, 0, 65536, 255))}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
