// Zorv4 as a host calls it: the reference images, sizes, determinism.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "frequency/frequency.h"
#include "frequency/spectrum_helpers.h"
#include "support/realprints.h"
#include "support/test_image.h"
#include "zorv.h"

namespace {

using zorv_test::Filled;
using zorv_test::TestImage;

TestImage WithPixel(TestImage img, int x, int storedRow, std::uint8_t v) {
  img.at(x, storedRow) = v;
  return img;
}

struct ImageCase {
  const char* name;
  TestImage image;
  int expected;
  int lowMax, trough, peakSum, peakRadius;  // -1: not checked
};

class Zorv4Images : public ::testing::TestWithParam<ImageCase> {};

TEST_P(Zorv4Images, GiveTheExpectedResult) {
  const ImageCase& c = GetParam();
  EXPECT_EQ(Zorv4(c.image.data(), c.image.width, c.image.height), c.expected);
  const zorv_test::Spectrum s = zorv_test::SpectrumOf(c.image);
  const zorv::RingAnalysis a = zorv::AnalyseRings(s.bytes.data(), s.width, s.height);
  EXPECT_EQ(a.result, c.expected);
  if (c.lowMax >= 0) {
    EXPECT_EQ(a.lowMax, c.lowMax);
  }
  if (c.trough >= 0) {
    EXPECT_EQ(a.trough, c.trough);
  }
  if (c.peakSum >= 0) {
    EXPECT_EQ(a.peakSum, c.peakSum);
  }
  if (c.peakRadius >= 0) {
    EXPECT_EQ(a.peakRadius, c.peakRadius);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Zorv4Images,
    ::testing::Values(
        // Centre 255, everything else 0: lowMax 89 * 255, score 0 - 0 - 0.
        ImageCase{"Flat50", Filled(256, 256, 50), 0, 22695, 0, 0, 20},
        ImageCase{"AllZero", Filled(256, 256, 0), 0, 0, 0, 0, 20},
        // |F| = 250 everywhere: every byte 2, every ring 720.
        ImageCase{"OnePixel250", WithPixel(Filled(256, 256, 0), 17, 200, 250), -1, 720, 720, 720,
                  20},
        // The pixel lies in the crop: the last 256 rows, the first 256 columns.
        ImageCase{"OnePixel250In300x280", WithPixel(Filled(300, 280, 0), 255, 24, 250), -1, 720,
                  720, 720, 20},
        // Centre 255, the rest 2: lowMax 89 * 255 + 271 * 2, flat rings of 720.
        ImageCase{"Flat5OnePixel255", WithPixel(Filled(256, 256, 5), 3, 3, 255), -2, 23237, 720,
                  720, 20}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Zorv4, SizesBelowOneGiveZeroWithoutReading) {
  for (const auto& size : std::vector<std::pair<int, int>>{
           {0, 0}, {0, 5}, {5, 0}, {-1, 5}, {5, -1}, {INT_MIN, INT_MIN}, {INT_MIN, 100}})
    EXPECT_EQ(Zorv4(nullptr, size.first, size.second), 0) << size.first << "x" << size.second;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZORV_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define ZORV_TEST_SANITIZED 1
#endif
#endif

TEST(Zorv4, UnobtainableScratchGivesZero) {
#ifdef ZORV_TEST_SANITIZED
  GTEST_SKIP() << "sanitizer allocators abort on impossible sizes";
#else
  // The spectrum buffer of about 4.6e18 bytes cannot be had; nothing is read
  // before it is obtained.
  const unsigned char pixel = 0;
  EXPECT_EQ(Zorv4(&pixel, INT_MAX, INT_MAX), 0);
#endif
}

// A spread of small, odd and swipe-sensor sizes; run under AddressSanitizer
// this also proves that neither the export nor the literal spectrum and ring
// scan (on a buffer of exactly the spectrum's size) read outside their data.
TEST(Zorv4, EverySizeIsDeterministicAndIgnoresFillBytes) {
  std::vector<std::pair<int, int>> sizes = {{100, 1151}, {152, 309}, {216, 235}, {288, 118}};
  for (int w : {1, 2, 3, 4, 5, 7, 8, 15, 16, 31, 33, 64, 100, 127, 128, 129, 255, 256, 300})
    for (int h : {1, 2, 3, 5, 8, 17, 63, 64, 127, 128, 200, 255, 256, 300})
      if (w * h <= 64 * 300 || w == h || w == 300 || h == 300) sizes.emplace_back(w, h);
  for (const auto& [w, h] : sizes) {
    SCOPED_TRACE(::testing::Message() << w << "x" << h);
    const TestImage img =
        zorv_test::Random(w, h, static_cast<std::uint32_t>(w * 1000 + h), 60, 200);
    const int first = Zorv4(img.data(), w, h);
    EXPECT_EQ(Zorv4(img.data(), w, h), first);
    const TestImage refilled = zorv_test::WithFill(img, 0xFF);
    EXPECT_EQ(Zorv4(refilled.data(), w, h), first);
    const zorv_test::Spectrum s = zorv_test::SpectrumOf(img);
    EXPECT_EQ(zorv::AnalyseRings(s.bytes.data(), s.width, s.height).result, first);
  }
}

// Results recorded from the literal functions (and confirmed by a separate
// implementation written from the same rules); captures not listed only need
// to give the same result twice.
const std::map<std::string, int>& RecordedCaptureResults() {
  static const std::map<std::string, int> results = {
      {"libfprint_aes2501_0d570518.pgm", 10006},
      {"libfprint_aes2501_bfec71d0.pgm", 19035},
      {"libfprint_aes3500_cf37c90e.pgm", -2},
      {"libfprint_egis0570_107fd6a6.pgm", 21106},
      {"libfprint_egis0570_df09a628.pgm", -2},
      {"libfprint_elan-cobo_b5780d9c.pgm", -2},
      {"libfprint_elan_6295abf9.pgm", -2},
      {"libfprint_elanspi_3e861cb0.pgm", -2},
      {"libfprint_nb1010_3acf3051.pgm", -2},
      {"libfprint_upektc_img-tcs1s_cf510a54.pgm", -2341},
      {"libfprint_upektc_img_7d32689e.pgm", 11488},
      {"libfprint_uru4000-4500_0e13efc6.pgm", -5489},
      {"libfprint_uru4000-msv2_9ecf43e6.pgm", -2},
      {"libfprint_uru4000-msv2_f6a43863.pgm", -2},
      {"libfprint_uru4000-uru4500_98809fb8.pgm", -1423},
      {"libfprint_vfs0050_076fc234.pgm", -2},
      {"libfprint_vfs301_273a18d7.pgm", -2},
      {"libfprint_vfs5011_969f9d92.pgm", -2},
      {"libfprint_vfs7552_6a418997.pgm", -2},
      {"minex_sd29_a001_03p.pgm", 13096},
      {"minex_sd29_a001_04p.pgm", 41613},
      {"minex_sd29_a001_05p.pgm", 22434},
      {"minex_sd29_a001_06p.pgm", 1277},
      {"minex_sd29_a001_07p.pgm", 38414},
      {"minex_sd29_a004_05p.pgm", 29278},
      {"minex_sd29_a999_01p.pgm", 0},
      {"minex_sd29_b001_04p.pgm", 44366},
      {"minex_sd29_b001_06p.pgm", 5971},
      {"minex_sd29_b001_08p.pgm", -3782},
  };
  return results;
}

TEST(Zorv4, RealCapturesGiveTheRecordedResults) {
  const auto files = zorv_test::RealprintFiles();
  if (files.empty()) GTEST_SKIP() << "no real captures (set ZORV_REALPRINTS)";
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    TestImage img;
    ASSERT_TRUE(zorv_test::ReadPgm(path, img));
    const int first = Zorv4(img.data(), img.width, img.height);
    EXPECT_EQ(Zorv4(img.data(), img.width, img.height), first);
    const auto recorded = RecordedCaptureResults().find(path.filename().string());
    if (recorded != RecordedCaptureResults().end()) {
      EXPECT_EQ(first, recorded->second);
    }
  }
}

}  // namespace
