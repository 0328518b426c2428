// The readers: every format and variant decodes to the same pixels; lying or
// truncated headers give a clear error and never a crash.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "files/image_file.h"
#include "fixtures/bmp_files.h"
#include "fixtures/pictures.h"
#include "fixtures/png_files.h"
#include "fixtures/pnm_files.h"
#include "fixtures/tiff_files.h"
#include "formats/readers.h"
#include "surface/gray_image.h"
#include "tool/temp_folder.h"
#include "zorv.h"

namespace zorv_tool_test {
namespace {

using zorv_tool::DecodeImage;
using zorv_tool::DecodeStatus;
using zorv_tool::ReadLimits;

struct FormatCase {
  const char* name;
  std::function<Bytes(const Picture&)> encode;
};

std::string Scratch() {
  return TempFolder("readers") + "/scratch.tif";
}

const FormatCase kFormats[] = {
    {"pgm_binary", [](const Picture& p) { return EncodePgm(p, false); }},
    {"pgm_ascii_with_comments", [](const Picture& p) { return EncodePgm(p, true, true); }},
    {"ppm_binary", [](const Picture& p) { return EncodePpm(p, false); }},
    {"ppm_ascii", [](const Picture& p) { return EncodePpm(p, true); }},
    {"bmp8_bottom_up", [](const Picture& p) { return EncodeBmp(p, BmpKind::kPalette8, false); }},
    {"bmp8_top_down", [](const Picture& p) { return EncodeBmp(p, BmpKind::kPalette8, true); }},
    {"bmp8_core_header", [](const Picture& p) { return EncodeBmp(p, BmpKind::kCore8, false); }},
    {"bmp24_bottom_up", [](const Picture& p) { return EncodeBmp(p, BmpKind::kRgb24, false); }},
    {"bmp24_top_down", [](const Picture& p) { return EncodeBmp(p, BmpKind::kRgb24, true); }},
    {"bmp32", [](const Picture& p) { return EncodeBmp(p, BmpKind::kRgb32, false); }},
    {"bmp32_bitfields", [](const Picture& p) { return EncodeBmp(p, BmpKind::kBitfields32, true); }},
    {"png_gray", [](const Picture& p) { return EncodePng(p, PngKind::kGray); }},
    {"png_gray_alpha", [](const Picture& p) { return EncodePng(p, PngKind::kGrayAlpha); }},
    {"png_palette", [](const Picture& p) { return EncodePng(p, PngKind::kPalette); }},
    {"png_rgb", [](const Picture& p) { return EncodePng(p, PngKind::kRgb); }},
    {"png_rgba", [](const Picture& p) { return EncodePng(p, PngKind::kRgba); }},
    {"png_interlaced", [](const Picture& p) { return EncodePng(p, PngKind::kGrayInterlaced); }},
    // Wider samples and further layouts hold the same pixels.
    {"pgm_16_bit", [](const Picture& p) { return EncodePgm16(p); }},
    {"bmp8_rle8", [](const Picture& p) { return EncodeBmp(p, BmpKind::kRle8, false); }},
    {"png_gray_16_bit", [](const Picture& p) { return EncodePng(p, PngKind::kGray16); }},
    {"tiff_gray_16_bit",
     [](const Picture& p) { return EncodeTiff(p, TiffKind::kGray16, Scratch()); }},
    {"tiff_tiled", [](const Picture& p) { return EncodeTiff(p, TiffKind::kTiled, Scratch()); }},
    {"tiff_separate_planes",
     [](const Picture& p) { return EncodeTiff(p, TiffKind::kRgbSeparate, Scratch()); }},
    {"tiff_gray", [](const Picture& p) { return EncodeTiff(p, TiffKind::kGray, Scratch()); }},
    {"tiff_gray_lzw",
     [](const Picture& p) { return EncodeTiff(p, TiffKind::kGrayLzw, Scratch()); }},
    {"tiff_min_is_white",
     [](const Picture& p) { return EncodeTiff(p, TiffKind::kMinIsWhite, Scratch()); }},
    {"tiff_rgb", [](const Picture& p) { return EncodeTiff(p, TiffKind::kRgb, Scratch()); }},
    {"tiff_palette", [](const Picture& p) { return EncodeTiff(p, TiffKind::kPalette, Scratch()); }},
};

class EveryFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(EveryFormat, DecodesToTheSamePixels) {
  if (std::string(GetParam().name).rfind("tiff", 0) == 0 && !zorv_tool::TiffSupported())
    GTEST_SKIP() << "built without libtiff";
  // An odd width exercises row padding in BMP; two sizes catch row/column mix-ups.
  for (const Picture& expected : {AsymmetricPicture(7, 5), AsymmetricPicture(4, 9)}) {
    const Bytes file = GetParam().encode(expected);
    Picture got;
    const DecodeStatus s = DecodeImage(file.data(), file.size(), ReadLimits{}, got);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(got.width, expected.width);
    EXPECT_EQ(got.height, expected.height);
    EXPECT_EQ(got.gray, expected.gray);
  }
}

// Every prefix of a valid file is either refused or decoded, never a crash or
// a read past the end (run under the sanitizer preset to see the latter).
TEST_P(EveryFormat, EveryTruncationIsRefusedCleanly) {
  if (std::string(GetParam().name).rfind("tiff", 0) == 0 && !zorv_tool::TiffSupported())
    GTEST_SKIP() << "built without libtiff";
  const Bytes file = GetParam().encode(AsymmetricPicture());
  for (std::size_t n = 0; n < file.size(); ++n) {
    const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
    Picture got;
    const DecodeStatus s = DecodeImage(cut.data(), cut.size(), ReadLimits{}, got);
    if (!s.ok) {
      EXPECT_FALSE(s.error.empty()) << "prefix " << n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Readers, EveryFormat, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PixelLimit, IsRefusedBeforeDecodingInEveryFormat) {
  const Picture p = AsymmetricPicture(10, 10);
  const ReadLimits limits{99};
  std::vector<Bytes> files = {EncodePgm(p, false), EncodeBmp(p, BmpKind::kRgb24, false),
                              EncodePng(p, PngKind::kGray)};
  if (zorv_tool::TiffSupported()) files.push_back(EncodeTiff(p, TiffKind::kGray, Scratch()));
  for (const Bytes& file : files) {
    Picture got;
    const DecodeStatus refused = DecodeImage(file.data(), file.size(), limits, got);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("above the limit of 99"), std::string::npos) << refused.error;
    EXPECT_TRUE(DecodeImage(file.data(), file.size(), ReadLimits{100}, got).ok);
  }
}

// Files of the widest layouts a reader takes, stored uncompressed at the
// pixel limit, are read; a file one byte a pixel wider is refused unread.
TEST(FileSizeCap, TakesEveryUncompressedLayoutAtThePixelLimit) {
  struct Layout {
    const char* name;
    std::uint64_t bytesPerPixel;
    // Bytes beside the pixels of a width x height file.
    std::function<std::uint64_t(std::uint64_t width, std::uint64_t height)> overhead;
  };
  const Layout layouts[] = {
      {"ppm_16_bit_rgb", 6, [](std::uint64_t, std::uint64_t) { return 32; }},
      {"bmp_32_bit", 4, [](std::uint64_t, std::uint64_t) { return 138; }},
      // An IFD, and a strip of one row each with its offset and count.
      {"tiff_16_bit_rgba_a_strip_a_row", 8,
       [](std::uint64_t, std::uint64_t h) { return 4096 + 16 * h; }},
      // A filter byte a row, a stored deflate block header every 65535
      // bytes, an IDAT chunk every 8192 bytes.
      {"png_16_bit_rgba_stored", 8,
       [](std::uint64_t w, std::uint64_t h) {
         const std::uint64_t raw = (8 * w + 1) * h;
         return h + 5 * (raw / 65535 + 1) + 12 * ((raw + 6) / 8192 + 1) + 57 + 6;
       }},
  };
  for (const std::int64_t maxPixels : {zorv_tool::kDefaultMaxPixels, std::int64_t{400'000'000}}) {
    ReadLimits limits;
    limits.maxPixels = maxPixels;
    const std::uint64_t cap = zorv_tool::MaxFileBytes(limits);
    const auto pixels = static_cast<std::uint64_t>(maxPixels);
    for (const Layout& l : layouts) {
      for (const std::uint64_t width : {std::uint64_t{10000}, pixels / 1000}) {
        SCOPED_TRACE(std::string(l.name) + " " + std::to_string(width) + " wide");
        const std::uint64_t height = pixels / width;
        EXPECT_LE(l.bytesPerPixel * width * height + l.overhead(width, height), cap);
      }
    }
    EXPECT_GT(9 * pixels, cap);
  }
}

TEST(PgmMaxval, BelowEightBitsIsScaledToFullRange) {
  const std::string s = "P2 3 1 15\n0 7 15\n";
  Picture got;
  ASSERT_TRUE(zorv_tool::DecodePnm(reinterpret_cast<const std::uint8_t*>(s.data()), s.size(),
                                   ReadLimits{}, got)
                  .ok);
  EXPECT_EQ(got.gray, (std::vector<std::uint8_t>{0, 119, 255}));
}

TEST(Luma, IsExactForGrayAndWeightsColourByBt601) {
  for (int v = 0; v < 256; ++v) EXPECT_EQ(zorv_tool::Luma(v, v, v), v);
  EXPECT_EQ(zorv_tool::Luma(255, 0, 0), 76);   // 0.299 * 255 = 76.2
  EXPECT_EQ(zorv_tool::Luma(0, 255, 0), 150);  // 0.587 * 255 = 149.7
  EXPECT_EQ(zorv_tool::Luma(0, 0, 255), 29);   // 0.114 * 255 = 29.1
}

// SaveBitmap's file read back through the BMP reader gives the picture back,
// for both row orders of the buffer and widths with and without padding.
TEST(SaveBitmapRoundTrip, ReadsBackTheSamePicture) {
  const std::string dir = TempFolder("roundtrip");
  for (int width : {1, 4, 5, 7, 256}) {
    const Picture p = AsymmetricPicture(width, 6);
    for (auto order : {zorv_tool::RowOrder::kBottomUp, zorv_tool::RowOrder::kTopDown}) {
      const zorv_tool::PixelBuffer buffer = zorv_tool::ToBuffer(p, order);
      const std::string path = dir + "/rt.bmp";
      // A top-down buffer needs flip to be written upright.
      SaveBitmap(buffer.data(), path.c_str(), order == zorv_tool::RowOrder::kTopDown, width, 6);
      Picture got;
      const DecodeStatus s = zorv_tool::ReadImageFile(path, ReadLimits{}, got);
      ASSERT_TRUE(s.ok) << s.error;
      EXPECT_EQ(got.gray, p.gray) << "width " << width;
    }
  }
}

TEST(ToBuffer, BottomUpStoresTheTopRowLastWithZeroFill) {
  const Picture p = AsymmetricPicture(5, 3);
  const auto up = zorv_tool::ToBuffer(p, zorv_tool::RowOrder::kBottomUp);
  const auto down = zorv_tool::ToBuffer(p, zorv_tool::RowOrder::kTopDown);
  ASSERT_EQ(up.bytes.size(), 24u);
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(up.bytes[16 + x], p.at(x, 0));  // last stored row = top row
    EXPECT_EQ(down.bytes[x], p.at(x, 0));     // first stored row = top row
  }
  for (int y = 0; y < 3; ++y)
    for (int x = 5; x < 8; ++x) EXPECT_EQ(up.bytes[y * 8 + x], 0);
}

}  // namespace
}  // namespace zorv_tool_test
