// Header and palette bytes, checked against the BMP field tables written out
// as literals.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "bitmap/bitmap.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// 5 x 3 image, RowStride 8: the 54 header bytes of a 1,102-byte file.
const Bytes kHeader5x3 = {
    0x42, 0x4d,              // "BM"
    0x4e, 0x04, 0x00, 0x00,  // bfSize 1102
    0x00, 0x00, 0x00, 0x00,  // reserved
    0x36, 0x04, 0x00, 0x00,  // bfOffBits 1078
    0x28, 0x00, 0x00, 0x00,  // biSize 40
    0x05, 0x00, 0x00, 0x00,  // biWidth 5
    0x03, 0x00, 0x00, 0x00,  // biHeight 3
    0x01, 0x00,              // biPlanes
    0x08, 0x00,              // biBitCount
    0x00, 0x00, 0x00, 0x00,  // biCompression
    0x00, 0x00, 0x00, 0x00,  // biSizeImage
    0x00, 0x00, 0x00, 0x00,  // biXPelsPerMeter
    0x00, 0x00, 0x00, 0x00,  // biYPelsPerMeter
    0x00, 0x00, 0x00, 0x00,  // biClrUsed
    0x00, 0x00, 0x00, 0x00,  // biClrImportant
};

Bytes Prefix(const std::array<std::uint8_t, zorv::kBitmapHeaderBytes>& h, std::size_t n) {
  return Bytes(h.begin(), h.begin() + static_cast<std::ptrdiff_t>(n));
}

TEST(BitmapHeaders, FiveByThreeMatchesTheFieldTable) {
  EXPECT_EQ(Prefix(zorv::BitmapHeaders(5, 3), 54), kHeader5x3);
}

// Only bfSize, biWidth and biHeight depend on the sizes.
struct SizeCase {
  const char* name;
  int width, height;
  Bytes bfSize, biWidth, biHeight;
};

// Parameters print by name (the raw bytes would include padding).
void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << c.name;
}

class HeaderSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(HeaderSizes, SizeFieldsLittleEndianRestFixed) {
  const SizeCase& c = GetParam();
  Bytes expected = kHeader5x3;
  std::copy(c.bfSize.begin(), c.bfSize.end(), expected.begin() + 2);
  std::copy(c.biWidth.begin(), c.biWidth.end(), expected.begin() + 18);
  std::copy(c.biHeight.begin(), c.biHeight.end(), expected.begin() + 22);
  EXPECT_EQ(Prefix(zorv::BitmapHeaders(c.width, c.height), 54), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, HeaderSizes,
    ::testing::Values(
        SizeCase{"w4h2", 4, 2, {0x3e, 0x04, 0, 0}, {4, 0, 0, 0}, {2, 0, 0, 0}},
        SizeCase{"w1h1", 1, 1, {0x3a, 0x04, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}},
        SizeCase{"w0h7", 0, 7, {0x36, 0x04, 0, 0}, {0, 0, 0, 0}, {7, 0, 0, 0}},
        SizeCase{"w7h0", 7, 0, {0x36, 0x04, 0, 0}, {7, 0, 0, 0}, {0, 0, 0, 0}},
        // RowStride 260, not the width: 260 * 3 + 1078 = 1858.
        SizeCase{"w257h3", 257, 3, {0x42, 0x07, 0, 0}, {0x01, 0x01, 0, 0}, {3, 0, 0, 0}},
        // 512 * 300 + 1078 = 154678 = 0x25c36: every byte of a field is placed.
        SizeCase{"w512h300", 512, 300, {0x36, 0x5c, 0x02, 0}, {0, 2, 0, 0}, {0x2c, 1, 0, 0}},
        // 2^31 + 1078: the top bit of bfSize, beyond a signed 32-bit int.
        SizeCase{
            "wMaxh1", INT_MAX, 1, {0x36, 0x04, 0, 0x80}, {0xff, 0xff, 0xff, 0x7f}, {1, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapHeaders, PaletteIsTheGrayRamp) {
  const auto h = zorv::BitmapHeaders(5, 3);
  EXPECT_EQ(Bytes(h.begin() + 54, h.begin() + 58), (Bytes{0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(Bytes(h.begin() + 854, h.begin() + 858), (Bytes{0xc8, 0xc8, 0xc8, 0x00}));
  EXPECT_EQ(Bytes(h.begin() + 1074, h.begin() + 1078), (Bytes{0xff, 0xff, 0xff, 0x00}));
  for (int i = 0; i < 256; ++i) {
    const std::uint8_t* e = h.data() + 54 + 4 * i;
    ASSERT_TRUE(e[0] == i && e[1] == i && e[2] == i && e[3] == 0) << "entry " << i;
  }
}

TEST(BitmapHeaders, PaletteDoesNotDependOnTheSizes) {
  const auto a = zorv::BitmapHeaders(5, 3), b = zorv::BitmapHeaders(INT_MAX, 0);
  EXPECT_TRUE(std::equal(a.begin() + 54, a.end(), b.begin() + 54));
}

TEST(BitmapFileSize, ExactLengthOrRejected) {
  struct Case {
    int width, height;
    std::int64_t expected;
  };
  const Case cases[] = {
      {5, 3, 1102},
      {4, 2, 1086},
      {1, 1, 1082},
      {0, 0, 1078},
      {0, INT_MAX, 1078},
      {INT_MAX, 0, 1078},
      {-1, 3, -1},
      {3, -1, -1},
      {INT_MIN, INT_MIN, -1},
      {INT_MAX, 1, 2147484726},
      {INT_MAX, 2, -1},
      // The largest length that bfSize holds: 4 * 1073741554 + 1078.
      {1, 1073741554, 4294967294},
      {4, 1073741555, -1},
      {65536, 65536, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zorv::BitmapFileSize(c.width, c.height), c.expected) << c.width << " x " << c.height;
}

}  // namespace
