// MagnitudeSpectrum: crop, quadrant shift, stored-row numbering, truncation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frequency/frequency.h"
#include "frequency/spectrum_helpers.h"
#include "support/test_image.h"

namespace {

using zorv_test::FromRows;
using zorv_test::Spectrum;
using zorv_test::SpectrumOf;
using zorv_test::TestImage;

struct SmallCase {
  const char* name;
  std::vector<std::vector<int>> rows;      // stored rows, first stored row first
  std::vector<std::vector<int>> expected;  // spectrum stored rows, first first
};

class SmallSpectrum : public ::testing::TestWithParam<SmallCase> {};

TEST_P(SmallSpectrum, HasTheExpectedBytes) {
  const SmallCase& c = GetParam();
  const Spectrum s = SpectrumOf(FromRows(c.rows, /*fill=*/255));
  ASSERT_EQ(s.height, static_cast<int>(c.expected.size()));
  ASSERT_EQ(s.width, static_cast<int>(c.expected[0].size()));
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      EXPECT_EQ(s.at(x, y), c.expected[y][x]) << "column " << x << ", stored row " << y;
}

std::vector<std::vector<int>> Rows(int w, int h, int v) {
  return std::vector<std::vector<int>>(h, std::vector<int>(w, v));
}

// Stored row y, column x holds 10 * y + x.
std::vector<std::vector<int>> Ramp(int w, int h) {
  std::vector<std::vector<int>> rows(h, std::vector<int>(w));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) rows[y][x] = 10 * y + x;
  return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmallSpectrum,
    ::testing::Values(SmallCase{"Flat4x2", Rows(4, 2, 100), {{0, 0, 8, 0}, {0, 0, 0, 0}}},
                      SmallCase{"Flat5x3CropsTo4x2", Rows(5, 3, 100), {{0, 0, 8, 0}, {0, 0, 0, 0}}},
                      SmallCase{"ColumnStripes",
                                std::vector<std::vector<int>>(4, std::vector<int>{0, 255, 0, 255}),
                                {{0, 0, 0, 0}, {20, 0, 20, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
                      SmallCase{
                          "RowStripes",
                          {{0, 0, 0, 0}, {255, 255, 255, 255}, {0, 0, 0, 0}, {255, 255, 255, 255}},
                          {{0, 0, 0, 0}, {0, 0, 20, 0}, {0, 0, 0, 0}, {0, 0, 20, 0}}},
                      // The crop is the last four stored rows and the first four columns:
                      // pixel sum 424 gives the centre 4 (the first four rows would give 2);
                      // the row sums 166, 126, 86, 46 give |F(1, 0)| = |F(3, 0)| = 113.
                      SmallCase{"RampCropsLastRowsFirstColumns",
                                Ramp(6, 5),
                                {{0, 0, 1, 0}, {0, 0, 4, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}}},
                      // A side of 1 has no shift.
                      SmallCase{"OneByOne", {{199}}, {{1}}},
                      SmallCase{"WideOneRow", {{255, 255, 255}}, {{0, 5}}},
                      // Crop rows 55 (row index 0) and 200: F(0) = 255 at row index 1,
                      // |F(1)| = 145 at row index 0.
                      SmallCase{"TallOneColumn", {{255}, {200}, {55}}, {{2}, {1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MagnitudeSpectrum, ReturnsCropSizes) {
  struct Size {
    int w, h, pw, ph;
  };
  for (const Size& c : {Size{1, 1, 1, 1}, Size{2, 3, 2, 2}, Size{3, 1, 2, 1}, Size{5, 3, 4, 2},
                        Size{255, 256, 128, 256}, Size{300, 280, 256, 256},
                        Size{100, 1151, 64, 1024}, Size{257, 129, 256, 128}}) {
    const Spectrum s = SpectrumOf(zorv_test::Random(c.w, c.h, 1));
    EXPECT_EQ(s.width, c.pw) << c.w << "x" << c.h;
    EXPECT_EQ(s.height, c.ph) << c.w << "x" << c.h;
  }
}

TEST(MagnitudeSpectrum, LeavesFillBytesOfNarrowSpectraAlone) {
  for (int w : {1, 2, 3}) {
    const Spectrum s = SpectrumOf(zorv_test::Random(w, 4, 3), /*fill=*/0xAB);
    for (int y = 0; y < s.height; ++y)
      for (int x = s.width; x < 4; ++x) EXPECT_EQ(s.bytes[y * 4 + x], 0xAB) << w;
  }
}

TEST(MagnitudeSpectrum, IgnoresFillBytesAndRowsOutsideTheCrop) {
  TestImage a = zorv_test::Random(7, 11, 5);  // crop 4 x 8: last 8 rows, first 4 columns
  TestImage b = zorv_test::WithFill(a, 0x5A);
  for (int x = 4; x < 7; ++x) b.at(x, 6) = static_cast<std::uint8_t>(x * 31);
  for (int x = 0; x < 7; ++x) b.at(x, 0) = b.at(x, 2) = 255;  // stored rows 0..2 are outside
  EXPECT_EQ(SpectrumOf(a).bytes, SpectrumOf(b).bytes);
  b.at(0, 3) ^= 0x80;  // stored row 3 is in the crop: the pixel sum moves by 128
  EXPECT_NE(SpectrumOf(a).bytes, SpectrumOf(b).bytes);
}

// Magnitudes that are whole numbers, reached at the zero frequency (the pixel
// sum) or by a 4-sample row: truncation, not rounding, and the clamp.
struct TruncationCase {
  const char* name;
  std::vector<int> row;  // one stored row
  std::vector<int> expected;
};

std::vector<int> SumRow(int width, int sum) {
  std::vector<int> row(width, 0);
  for (int& p : row) {
    p = sum > 255 ? 255 : sum;
    sum -= p;
  }
  return row;
}

std::vector<int> CentreOnly(int width, int value) {
  std::vector<int> row(width, 0);
  row[width / 2] = value;
  return row;
}

class Truncation : public ::testing::TestWithParam<TruncationCase> {};

TEST_P(Truncation, KeepsTheIntegerPart) {
  const TruncationCase& c = GetParam();
  const Spectrum s = SpectrumOf(FromRows({c.row}));
  if (c.expected.size() == 4) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(s.at(x, 0), c.expected[x]) << x;
  } else {
    EXPECT_EQ(s.at(s.width / 2, 0), c.expected[s.width / 2]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Truncation,
    ::testing::Values(TruncationCase{"Sum25500", SumRow(128, 25500), CentreOnly(128, 255)},
                      TruncationCase{"Sum25499", SumRow(128, 25499), CentreOnly(128, 254)},
                      TruncationCase{"Sum32640Clamps", SumRow(128, 32640), CentreOnly(128, 255)},
                      // A single pixel: every |F| is the pixel value.
                      TruncationCase{"Pixel199", {199, 0, 0, 0}, {1, 1, 1, 1}},
                      TruncationCase{"Pixel99", {99, 0, 0, 0}, {0, 0, 0, 0}},
                      // |F(1)| = |F(3)| = sqrt(99^2 + 14^2) = 99.985: below 100 gives 0.
                      TruncationCase{"JustBelow100", {99, 14, 0, 0}, {0, 0, 1, 0}},
                      // |F(2)| = 200 exactly: no twiddle other than (1, 0) is used.
                      TruncationCase{"Alternating", {100, 0, 100, 0}, {2, 0, 2, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every byte against a direct two-dimensional DFT in long double, except where
// the exact magnitude lies too close to a whole hundred to decide.
TEST(MagnitudeSpectrum, MatchesDirectTransformOnRandomImages) {
  struct Size {
    int w, h;
  };
  for (const Size& size :
       {Size{8, 4}, Size{5, 7}, Size{16, 2}, Size{1, 8}, Size{8, 1}, Size{3, 3}, Size{17, 9}}) {
    const TestImage img =
        zorv_test::Random(size.w, size.h, static_cast<std::uint32_t>(size.w * 31 + size.h));
    const Spectrum s = SpectrumOf(img);
    const int pw = s.width, ph = s.height;
    for (int u = 0; u < ph; ++u)
      for (int v = 0; v < pw; ++v) {
        long double re = 0, im = 0;
        for (int r = 0; r < ph; ++r)
          for (int x = 0; x < pw; ++x) {
            const long double a = -2.0L * zorv::PiTenDecimals *
                                  (static_cast<long double>((u * r) % ph) / ph +
                                   static_cast<long double>((v * x) % pw) / pw);
            const long double p = img.at(x, size.h - 1 - r);
            re += p * std::cos(a);
            im += p * std::sin(a);
          }
        long double t = std::sqrt(re * re + im * im) / 100;
        if (std::fabs(t - std::round(t)) < 1e-9L) continue;
        if (t > 255) t = 255;
        const int row = (u + ph / 2) % ph, column = (v + pw / 2) % pw;
        EXPECT_EQ(s.at(column, ph - 1 - row), static_cast<int>(t))
            << size.w << "x" << size.h << " u=" << u << " v=" << v;
      }
  }
}

}  // namespace
