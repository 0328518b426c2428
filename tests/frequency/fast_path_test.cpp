// The fast path against the literal MagnitudeSpectrum and AnalyseRings, bit
// for bit, under every SIMD path the processor offers, on images where one
// rounding decides a byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "frequency/fast/spectrum_kernels.h"
#include "frequency/fast/zorv4_path.h"
#include "frequency/fast_path_helpers.h"
#include "frequency/fft_rules.h"
#include "frequency/frequency.h"
#include "frequency/ring_rules.h"
#include "frequency/spectrum_rules.h"
#include "support/realprints.h"
#include "support/test_image.h"
#include "zorv.h"

namespace {

using zorv::SimdPath;
using zorv::SpectrumExtent;
using zorv_test::TestImage;

// An image with its literal spectrum and ring analysis, computed once.
struct NamedImage {
  std::string name;
  TestImage img;
  int pw = 0, ph = 0;
  std::vector<std::uint8_t> literal;
  zorv::RingAnalysis rings{};
};

int PowerOfTwoFloor(int n) {
  int p = 1;
  while (2 * p <= n) p *= 2;
  return p;
}

// Buffer of Zorv4's size, pre-filled so that unwritten bytes can be told.
std::vector<std::uint8_t> Buffer(const TestImage& img, std::uint8_t fill) {
  return std::vector<std::uint8_t>(
      static_cast<std::size_t>(img.height) * zorv_test::Stride(img.width), fill);
}

std::vector<std::uint8_t> Literal(const TestImage& img, int& pw, int& ph) {
  std::vector<std::uint8_t> out = Buffer(img, 0);
  pw = img.width;
  ph = img.height;
  zorv::MagnitudeSpectrum(img.data(), out.data(), pw, ph);
  return out;
}

std::vector<std::uint8_t> Fast(const TestImage& img, SimdPath path, SpectrumExtent extent,
                               std::uint8_t fill, int& pw, int& ph) {
  std::vector<std::uint8_t> out = Buffer(img, fill);
  pw = img.width;
  ph = img.height;
  zorv::FastMagnitudeSpectrum(img.data(), out.data(), pw, ph, path, extent);
  return out;
}

TestImage SinglePixel(int w, int h, int x, int y, int value) {
  TestImage img = zorv_test::Filled(w, h, 0, 0x5a);
  img.at(x, y) = static_cast<std::uint8_t>(value);
  return img;
}

// Two-level stripes of `cycles` periods across the crop, along x, y or both.
TestImage Stripes(int w, int h, int cycles, int direction, int lo, int hi) {
  TestImage img = zorv_test::Filled(w, h, 0);
  const int pw = PowerOfTwoFloor(w), ph = PowerOfTwoFloor(h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int along = direction == 0   ? x * cycles * 2 / pw
                        : direction == 1 ? y * cycles * 2 / ph
                                         : (x * cycles * 2 / pw + y * cycles * 2 / ph);
      img.at(x, y) = static_cast<std::uint8_t>(along % 2 ? hi : lo);
    }
  return img;
}

TestImage TwoLevelBlocks(int w, int h, std::uint32_t seed, int lo, int hi) {
  TestImage img = zorv_test::Random(w, h, seed, 0, 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.at(x, y) = static_cast<std::uint8_t>(img.at(x, y) ? hi : lo);
  return img;
}

// Ridges at a chosen period inside an ellipse, with noise: a print-like image.
TestImage Ridges(int w, int h, double period, std::uint32_t seed) {
  TestImage img = zorv_test::Random(w, h, seed, 0, 30);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double dx = (x - w / 2.0) / (0.4 * w), dy = (y - h / 2.0) / (0.45 * h);
      const bool inside = dx * dx + dy * dy <= 1.0;
      const double ridge = 100.0 + 90.0 * std::cos(6.2831853 * (0.8 * x + 0.6 * y) / period);
      const double v = (inside ? ridge : 200.0) + img.at(x, y) - 15.0;
      img.at(x, y) = static_cast<std::uint8_t>(std::fmax(0.0, std::fmin(255.0, v)));
    }
  return img;
}

void Add(std::vector<NamedImage>& c, std::string name, TestImage img) {
  NamedImage n;
  n.name = std::move(name);
  n.img = std::move(img);
  c.push_back(std::move(n));
}

std::vector<NamedImage> Corpus() {
  std::vector<NamedImage> c;
  // Every |F| is an exact multiple of 100: one ulp decides each byte.
  for (int value : {100, 200})
    for (const auto& s : std::vector<std::vector<int>>{{256, 256, 0, 0},
                                                       {256, 256, 17, 200},
                                                       {300, 280, 5, 279},
                                                       {64, 32, 63, 1},
                                                       {8, 8, 3, 4},
                                                       {5, 3, 4, 0}}) {
      Add(c,
          "pixel" + std::to_string(value) + "_" + std::to_string(s[0]) + "x" +
              std::to_string(s[1]) + "_at" + std::to_string(s[2]) + "_" + std::to_string(s[3]),
          SinglePixel(s[0], s[1], s[2], s[3], value));
    }
  for (int r = 1; r <= zorv::kRingReach; ++r)
    Add(c, "stripes" + std::to_string(r), Stripes(256, 256, r, r % 3, 40, 200));
  Add(c, "stripes_300x400", Stripes(300, 400, 24, 2, 0, 255));
  Add(c, "two_level_256", TwoLevelBlocks(256, 256, 7, 0, 200));
  Add(c, "two_level_152x309", TwoLevelBlocks(152, 309, 8, 50, 150));
  Add(c, "noise_256", zorv_test::Random(256, 256, 11));
  Add(c, "noise_300x400", zorv_test::Random(300, 400, 12));
  Add(c, "noise_512x256", zorv_test::Random(512, 256, 13));
  Add(c, "ridges_256", Ridges(256, 256, 9.0, 14));
  Add(c, "ridges_300x400", Ridges(300, 400, 7.0, 15));
  Add(c, "ridges_152x309", Ridges(152, 309, 8.0, 16));
  for (const auto& s : std::vector<std::pair<int, int>>{
           {1, 1},     {1, 7},     {7, 1},     {2, 2},     {3, 2},    {4, 4},
           {5, 3},     {7, 9},     {17, 33},   {31, 255},  {255, 31}, {100, 1151},
           {257, 129}, {288, 118}, {216, 235}, {1, 300},   {2, 1030}, {3, 4100},
           {1000, 1},  {4100, 2},  {70000, 1}, {1, 70000}, {16400, 4}})
    Add(c, "noise_" + std::to_string(s.first) + "x" + std::to_string(s.second),
        zorv_test::Random(s.first, s.second, 100 + s.first * 7 + s.second));
  for (const auto& path : zorv_test::RealprintFiles()) {
    TestImage img;
    if (zorv_test::ReadPgm(path, img)) Add(c, "real_" + path.stem().string(), img);
  }
  for (NamedImage& n : c) {
    n.literal = Literal(n.img, n.pw, n.ph);
    n.rings = zorv::AnalyseRings(n.literal.data(), n.pw, n.ph);
  }
  return c;
}

const std::vector<NamedImage>& TheCorpus() {
  static const std::vector<NamedImage> corpus = Corpus();
  return corpus;
}

bool SameAnalysis(const zorv::RingAnalysis& a, const zorv::RingAnalysis& b) {
  return a.lowMax == b.lowMax && a.lowRadius == b.lowRadius && a.trough == b.trough &&
         a.troughRadius == b.troughRadius && a.peakSum == b.peakSum &&
         a.peakRadius == b.peakRadius && a.innerRadius == b.innerRadius &&
         a.outerRadius == b.outerRadius && a.status == b.status && a.score == b.score &&
         a.result == b.result;
}

class FastPath : public testing::TestWithParam<SimdPath> {};

// Every byte of the full spectrum equals the literal one.
TEST_P(FastPath, FullSpectrumEqualsLiteral) {
  for (const NamedImage& n : TheCorpus()) {
    int fpw = 0, fph = 0;
    const int lpw = n.pw, lph = n.ph;
    const std::vector<std::uint8_t>& literal = n.literal;
    const std::vector<std::uint8_t> fast =
        Fast(n.img, GetParam(), SpectrumExtent::kFull, 0, fpw, fph);
    ASSERT_EQ(fpw, lpw) << n.name;
    ASSERT_EQ(fph, lph) << n.name;
    const int stride = zorv_test::Stride(lpw);
    int differing = 0;
    for (int y = 0; y < lph; ++y)
      for (int x = 0; x < lpw; ++x) differing += literal[y * stride + x] != fast[y * stride + x];
    EXPECT_EQ(differing, 0) << n.name;
  }
}

// Every position any ring can read, as a flag per byte of a spectrum of
// pw x ph.
std::vector<bool> ReadPositions(int pw, int ph) {
  std::vector<bool> read(static_cast<std::size_t>(ph) * zorv_test::Stride(pw), false);
  for (std::int64_t i : zorv_test::RingReadOffsets(pw, ph))
    read[static_cast<std::size_t>(i)] = true;
  return read;
}

// Every byte a ring can read is written and equals the literal one; any
// further byte written equals it too. Two fills show what was written.
TEST_P(FastPath, RingsWindowEqualsLiteralWhereWritten) {
  for (const NamedImage& n : TheCorpus()) {
    int pw = 0, ph = 0;
    const std::vector<std::uint8_t>& literal = n.literal;
    const auto a = Fast(n.img, GetParam(), SpectrumExtent::kRingsWindow, 0x00, pw, ph);
    const auto b = Fast(n.img, GetParam(), SpectrumExtent::kRingsWindow, 0xff, pw, ph);
    const std::vector<bool> needed = ReadPositions(pw, ph);
    const int stride = zorv_test::Stride(pw);
    int wrong = 0, missing = 0;
    for (int y = 0; y < ph; ++y)
      for (int x = 0; x < pw; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * stride + x;
        const bool written = a[i] == b[i];
        missing += needed[i] && !written;
        wrong += written && a[i] != literal[i];
      }
    EXPECT_EQ(missing, 0) << n.name;
    EXPECT_EQ(wrong, 0) << n.name;
    // The rings read nothing outside what was written.
    EXPECT_TRUE(SameAnalysis(zorv::AnalyseRings(a.data(), pw, ph), n.rings)) << n.name;
    EXPECT_TRUE(SameAnalysis(zorv::AnalyseRings(b.data(), pw, ph), n.rings)) << n.name;
  }
}

TEST_P(FastPath, AnalyseRingsEqualsLiteralInEveryField) {
  for (const NamedImage& n : TheCorpus()) {
    EXPECT_TRUE(
        SameAnalysis(zorv::FastAnalyseRings(n.literal.data(), n.pw, n.ph, GetParam()), n.rings))
        << n.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, FastPath, testing::ValuesIn(zorv_test::AvailablePaths()),
                         [](const testing::TestParamInfo<SimdPath>& info) {
                           return zorv_test::PathName(info.param);
                         });

TEST(FastZorv4, ExportEqualsLiteralComposition) {
  for (const NamedImage& n : TheCorpus()) {
    EXPECT_EQ(Zorv4(n.img.data(), n.img.width, n.img.height), n.rings.result) << n.name;
  }
}

// The details' saturated samples come from the window the fast path writes;
// they must be those of the whole literal spectrum.
TEST(FastZorv4, RingFiguresEqualLiteral) {
  int saturatedSomewhere = 0;
  for (const NamedImage& n : TheCorpus()) {
    const zorv::RingFigures f = zorv::Zorv4RingFigures(n.img.data(), n.img.width, n.img.height);
    EXPECT_TRUE(SameAnalysis(f.rings, n.rings)) << n.name;
    const int literal = zorv::SaturatedRingSamples(n.literal.data(), n.pw, n.ph);
    EXPECT_EQ(f.saturatedSamples, literal) << n.name;
    saturatedSomewhere += literal > 0;
  }
  EXPECT_GT(saturatedSomewhere, 0);  // the corpus reaches the ceiling somewhere
}

// The AVX2 and AVX-512 kernels take most bytes from a single-precision
// estimate. At and around every value where the byte steps, and over the
// whole range of magnitudes, their bytes must be those of the double rule.
TEST(SpectrumBytes, EstimateEqualsTheDoubleRuleAroundEveryStep) {
#if defined(ZORV_HAVE_X86_KERNELS)
  std::vector<double> re, im;
  const auto add = [&](double r, double i) {
    re.push_back(r);
    im.push_back(i);
  };
  const auto bits = [](double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
  };
  const auto value = [](std::uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
  };
  for (int step = 1; step <= 255; ++step) {
    // The least re (im 0) whose byte reaches `step`: non-negative doubles
    // order as their bits.
    std::uint64_t lo = 0, hi = bits(1e6);
    while (lo < hi) {
      const std::uint64_t mid = lo + (hi - lo) / 2;
      if (zorv::MagnitudeByte(value(mid), 0.0) >= step)
        hi = mid;
      else
        lo = mid + 1;
    }
    ASSERT_EQ(zorv::MagnitudeByte(value(lo), 0.0), step);
    ASSERT_EQ(zorv::MagnitudeByte(value(lo - 1), 0.0), step - 1);
    for (int k = -4; k <= 4; ++k) {
      const double x = value(lo + static_cast<std::uint64_t>(k));
      add(x, 0.0);
      add(-x, 0.0);
      add(0.6 * x, -0.8 * x);  // both parts, the sum of squares rounded
    }
    for (double d : {1e-7, 1e-6, 1e-5, 1e-4, 5e-4, 1e-3, 2e-3, 1e-2})
      for (double f : {1 - d, 1 + d}) add(value(lo) * f, 0.0);
  }
  std::mt19937_64 random(20);
  std::uniform_real_distribution<double> exponent(-40.0, 40.0), sign(-1.0, 1.0);
  for (int i = 0; i < 100000; ++i)
    add(sign(random) * std::exp2(exponent(random)), sign(random) * std::exp2(exponent(random)));
  for (double x : {0.0, -0.0, 4.9e-324, 1e-160, 99.99999999999999, 100.0, 25499.999999999996,
                   25500.0, 0x1p39, 1e30, 1e200})
    add(x, x / 3);
  while (re.size() % 8 != 0) add(0.0, 0.0);
  using Bytes = void (*)(const double*, const double*, int, std::uint8_t*);
  const std::pair<SimdPath, Bytes> kernels[] = {{SimdPath::kAvx2, zorv::SpectrumBytesAvx2},
                                                {SimdPath::kAvx512, zorv::SpectrumBytesAvx512}};
  int tested = 0;
  for (const auto& [path, bytes] : kernels) {
    if (!zorv::SimdPathAvailable(path)) continue;
    ++tested;
    std::vector<std::uint8_t> fast(re.size());
    bytes(re.data(), im.data(), static_cast<int>(re.size()), fast.data());
    int differing = 0;
    for (std::size_t i = 0; i < re.size(); ++i) {
      differing += fast[i] != zorv::MagnitudeByte(re[i], im[i]);
      if (differing == 1 && fast[i] != zorv::MagnitudeByte(re[i], im[i]))
        ADD_FAILURE() << zorv_test::PathName(path) << ": first difference at " << re[i] << " + i*"
                      << im[i];
    }
    EXPECT_EQ(differing, 0) << zorv_test::PathName(path);
  }
  if (tested == 0) GTEST_SKIP() << "neither AVX2 nor AVX-512F here";
#else
  GTEST_SKIP() << "no x86 kernels in this build";
#endif
}

// Stage s of a transform of n reads entry k * 2^s of its own table; the fast
// path reads entry k * 2^s * m of the table for n * m. The angles agree only
// because m is a power of two; every entry must be the identical double.
TEST(SharedTwiddleTable, StrideIntoLargerTableGivesIdenticalDoubles) {
  const auto entry = [](int k, int n, bool cosine) {
    const zorv::Complex t = zorv::Twiddle(static_cast<std::size_t>(k), static_cast<std::size_t>(n));
    return cosine ? t.re : t.im;
  };
  for (int big = 2; big <= 1 << 14; big *= 2)
    for (int n = 1; n <= big; n *= 2)
      for (int k = 0; k < n / 2; ++k)
        for (bool cosine : {true, false}) {
          const double own = entry(k, n, cosine), shared = entry(k * (big / n), big, cosine);
          ASSERT_EQ(std::memcmp(&own, &shared, sizeof own), 0)
              << "k " << k << " n " << n << " table " << big;
        }
}

// A crop too small for the vectors, or one whose vector scratch would pass
// the literal path's or the bound, runs a narrower kernel; no call exceeds
// the literal.
TEST(FastPathScratch, NeverExceedsLiteral) {
  for (int pw = 1; pw <= 4096; pw *= 2)
    for (int ph = 1; ph <= 4096; ph *= 2)
      for (SimdPath path : zorv_test::AllPaths())
        for (SpectrumExtent e : {SpectrumExtent::kFull, SpectrumExtent::kRingsWindow})
          EXPECT_LE(zorv::FastSpectrumScratchBytes(pw, ph, path, e),
                    zorv::LiteralSpectrumScratchBytes(pw, ph))
              << pw << "x" << ph << " " << zorv_test::PathName(path);
  // Zorv4's spectrum buffer and the fast spectrum's scratch together stay
  // within 20 bytes per crop pixel and 4 KiB for every shape.
  for (int kw = 0; kw <= 30; ++kw)
    for (int kh = 0; kh + kw <= 30; ++kh) {
      const int pw = 1 << kw, ph = 1 << kh;
      EXPECT_LE(zorv::FastSpectrumScratchBytes(pw, ph, zorv::ChosenKernels().spectrum,
                                               SpectrumExtent::kRingsWindow) +
                    zorv::SpectrumBytes(pw, ph),
                zorv::ScratchBound(pw, ph))
          << pw << "x" << ph;
    }
  // The window of a 256 x 256 crop holds about a quarter of the columns.
  EXPECT_LT(zorv::FastSpectrumScratchBytes(256, 256, SimdPath::kAvx2, SpectrumExtent::kRingsWindow),
            zorv::LiteralSpectrumScratchBytes(256, 256) / 3);
}

}  // namespace
