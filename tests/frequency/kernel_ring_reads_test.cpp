// Every spectrum kernel the processor runs, through the dispatch of
// FastMagnitudeSpectrum, writes every byte the rings read, for every
// power-of-two crop up to 4096 x 4096 and the thin crops of 2^24 pixels; on
// the crops whose literal spectrum is cheap those bytes are the literal ones.
// ring_window_test checks the window against the ring positions; this checks
// what the kernels write against them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "frequency/fast/zorv4_path.h"
#include "frequency/fast_path_helpers.h"
#include "frequency/frequency.h"
#include "support/test_image.h"

namespace {

using zorv::SimdPath;
using zorv_test::Crop;
using zorv_test::TestImage;

// Thin crops of 2^24 pixels: those of 2^26 and 2^30 (ring_window_test's
// others) would hold over a GiB each, and take seconds per kernel.
const std::vector<int> kThin = {24};

// The literal spectrum is compared on crops of at most this many pixels
// (half a second in all, each crop once for every kernel); beyond them this
// test holds only that every read byte is written, and the values rest on
// fast_path_test's literal comparisons, which include crops of 4096 x 2,
// 1 x 65536 and 16384 x 4.
constexpr std::int64_t kLiteralPixels = std::int64_t{1} << 20;

// No byte of these images' spectra can be this: see SparseNoise.
constexpr std::uint8_t kUnwritten = 255;

// Up to 200 pixels of 1..127 on 0: every |F| is at most their sum, 25400,
// so every byte is at most 254 and a kUnwritten byte was never written.
TestImage SparseNoise(const Crop& c) {
  TestImage img = zorv_test::Filled(c.pw, c.ph, 0, 0x5a);
  std::mt19937 rng(static_cast<std::uint32_t>(c.pw * 31 + c.ph));
  std::uniform_int_distribution<int> x(0, c.pw - 1), y(0, c.ph - 1), value(1, 127);
  const std::int64_t count = std::min<std::int64_t>(200, std::int64_t{c.pw} * c.ph);
  for (std::int64_t i = 0; i < count; ++i)
    img.at(x(rng), y(rng)) = static_cast<std::uint8_t>(value(rng));
  return img;
}

// The literal spectrum of the crop's image, computed once per crop for all
// kernels; none where it is not cheap.
const std::vector<std::uint8_t>* CheapLiteral(const Crop& c, const TestImage& img) {
  static std::map<std::pair<int, int>, std::vector<std::uint8_t>> literals;
  if (std::int64_t{c.pw} * c.ph > kLiteralPixels) return nullptr;
  const auto key = std::make_pair(c.pw, c.ph);
  auto it = literals.find(key);
  if (it == literals.end()) {
    std::vector<std::uint8_t> bytes(zorv::SpectrumBytes(c.pw, c.ph), 0);
    int pw = c.pw, ph = c.ph;
    zorv::MagnitudeSpectrum(img.data(), bytes.data(), pw, ph);
    it = literals.emplace(key, std::move(bytes)).first;
  }
  return &it->second;
}

class KernelRingReads : public testing::TestWithParam<SimdPath> {};

TEST_P(KernelRingReads, EveryReadByteIsWrittenWithTheLiteralValue) {
  const SimdPath path = GetParam();
  if (!zorv::SimdPathAvailable(path))
    GTEST_SKIP() << zorv_test::PathName(path) << " is not available on this processor or build";
  for (const Crop c : zorv_test::RingCrops(kThin)) {
    const TestImage img = SparseNoise(c);
    std::vector<std::uint8_t> out(zorv::SpectrumBytes(c.pw, c.ph), kUnwritten);
    int pw = c.pw, ph = c.ph;
    zorv::FastMagnitudeSpectrum(img.data(), out.data(), pw, ph, path,
                                zorv::SpectrumExtent::kRingsWindow);
    ASSERT_EQ(pw, c.pw);
    ASSERT_EQ(ph, c.ph);
    const std::vector<std::uint8_t>* literal = CheapLiteral(c, img);
    int missing = 0, wrong = 0, literalUnwritten = 0;
    for (const std::int64_t i : zorv_test::RingReadOffsets(c.pw, c.ph)) {
      const std::size_t at = static_cast<std::size_t>(i);
      missing += out[at] == kUnwritten;
      if (literal == nullptr) continue;
      // The bound of SparseNoise, wherever it can be seen.
      literalUnwritten += (*literal)[at] == kUnwritten;
      wrong += out[at] != kUnwritten && out[at] != (*literal)[at];
    }
    EXPECT_EQ(missing, 0) << c.pw << "x" << c.ph;
    EXPECT_EQ(wrong, 0) << c.pw << "x" << c.ph;
    EXPECT_EQ(literalUnwritten, 0) << c.pw << "x" << c.ph;
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelRingReads, testing::ValuesIn(zorv_test::AllPaths()),
                         [](const testing::TestParamInfo<SimdPath>& info) {
                           return zorv_test::PathName(info.param);
                         });

}  // namespace
