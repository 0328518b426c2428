// Lying, inconsistent or unsupported headers: each is refused with a clear
// reason, before anything is allocated from its numbers.
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

#include "formats/readers.h"
#include "tool/fixtures.h"

namespace zorv_tool_test {
namespace {

using zorv_tool::DecodeImage;
using zorv_tool::DecodeStatus;
using zorv_tool::ReadLimits;

std::string Scratch() {
  return TempFolder("lying") + "/scratch.tif";
}

// Sets a SHORT or LONG tag of the first IFD of a little-endian TIFF.
Bytes WithTiffTag(Bytes b, std::uint16_t tag, std::uint32_t value) {
  const auto get16 = [&](std::size_t at) { return b[at] | (b[at + 1] << 8); };
  const std::size_t ifd =
      b[4] | (b[5] << 8) | (b[6] << 16) | (static_cast<std::size_t>(b[7]) << 24);
  for (int i = 0, n = get16(ifd); i < n; ++i) {
    const std::size_t entry = ifd + 2 + 12 * static_cast<std::size_t>(i);
    if (get16(entry) != tag) continue;
    Put16(b, entry + 2, 4);  // LONG
    Put32(b, entry + 4, 1);
    Put32(b, entry + 8, value);
  }
  return b;
}

Bytes ValidBmp() {
  return EncodeBmp(AsymmetricPicture(), BmpKind::kPalette8, false);
}

struct LyingCase {
  const char* name;
  std::function<Bytes()> make;
  const char* expected;  // part of the error message
};

const LyingCase kLying[] = {
    {"bmp_negative_width",
     [] {
       Bytes b = ValidBmp();
       Put32(b, 18, static_cast<std::uint32_t>(-7));
       return b;
     },
     "invalid size"},
    {"bmp_int_min_height",
     [] {
       Bytes b = ValidBmp();
       Put32(b, 22, 0x80000000u);
       return b;
     },
     "invalid BMP height"},
    {"bmp_zero_height",
     [] {
       Bytes b = ValidBmp();
       Put32(b, 22, 0);
       return b;
     },
     "invalid size"},
    {"bmp_size_that_wraps_32_bits",
     [] {
       Bytes b = ValidBmp();
       Put32(b, 18, 65536);
       Put32(b, 22, 65536);
       return b;
     },
     "above the limit"},
    {"bmp_huge_but_allowed_size_is_truncated",
     [] {
       Bytes b = ValidBmp();
       Put32(b, 18, 9000);
       Put32(b, 22, 9000);
       return b;
     },
     "truncated"},
    {"bmp_palette_above_256",
     [] {
       Bytes b = ValidBmp();
       Put32(b, 46, 257);
       return b;
     },
     "palette of 257"},
    {"bmp_palette_past_pixel_offset",
     [] {
       Bytes b = ValidBmp();
       Put32(b, 10, 100);
       return b;
     },
     "palette"},
    {"bmp_pixel_offset_past_end",
     [] {
       Bytes b = ValidBmp();
       Put32(b, 10, 0xfffffff0u);
       return b;
     },
     "truncated"},
    {"bmp_truncated_rows",
     [] {
       Bytes b = ValidBmp();
       b.resize(b.size() - 3);
       return b;
     },
     "truncated"},
    {"bmp_index_outside_short_palette",
     [] {
       Bytes b = ValidBmp();
       Put32(b, 46, 2);
       return b;
     },
     "outside the palette"},
    {"bmp_16_bit",
     [] {
       Bytes b = ValidBmp();
       Put16(b, 28, 16);
       return b;
     },
     "16-bit BMP"},
    {"bmp_jpeg",
     [] {
       Bytes b = ValidBmp();
       Put32(b, 30, 4);
       return b;
     },
     "JPEG BMP is not supported"},
    {"bmp_rle8_on_24_bits",
     [] {
       Bytes b = EncodeBmp(AsymmetricPicture(), BmpKind::kRgb24, false);
       Put32(b, 30, 1);
       return b;
     },
     "invalid RLE8 BMP"},
    {"bmp_odd_header_size",
     [] {
       Bytes b = ValidBmp();
       Put32(b, 14, 41);
       return b;
     },
     "header size"},
    {"pgm_maxval_above_16_bits",
     [] {
       return Bytes{'P', '5', ' ', '2', ' ', '1', ' ', '6', '5', '5', '3', '6', '\n', 0, 1, 0, 2};
     },
     "invalid maxval 65536"},
    {"pgm_maxval_zero",
     [] {
       const std::string s = "P5 1 1 0\n\x01";
       return Bytes(s.begin(), s.end());
     },
     "maxval"},
    {"pgm_sample_above_maxval",
     [] {
       const std::string s = "P2 2 1 10\n3 11\n";
       return Bytes(s.begin(), s.end());
     },
     "above maxval"},
    {"pgm_overlong_number",
     [] {
       const std::string s = "P5 99999999999999999999 1 255\n";
       return Bytes(s.begin(), s.end());
     },
     "malformed"},
    {"pgm_truncated_binary",
     [] {
       Bytes b = EncodePgm(AsymmetricPicture(), false);
       b.pop_back();
       return b;
     },
     "truncated"},
    {"pgm_huge_size_few_bytes",
     [] {
       const std::string s = "P5 9000 9000 255\n";
       return Bytes(s.begin(), s.end());
     },
     "truncated"},
    {"pbm",
     [] {
       const std::string s = "P4 8 1\n\x0f";
       return Bytes(s.begin(), s.end());
     },
     "PBM"},
    {"png_bad_crc",
     [] {
       Bytes b = EncodePng(AsymmetricPicture(), PngKind::kGray);
       b[29] ^= 0xff;
       return b;
     },
     "PNG:"},
    {"png_zero_width",
     [] {
       Bytes b = EncodePng(AsymmetricPicture(), PngKind::kGray);
       Put32(b, 16, 0);
       return b;
     },
     "PNG:"},
    {"png_huge_size_little_data",
     [] {
       Bytes b = EncodePng(AsymmetricPicture(), PngKind::kGray);
       const auto be32 = [&](std::size_t at, std::uint32_t v) {
         for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
       };
       be32(16, 10000);                                             // IHDR width
       be32(20, 10000);                                             // IHDR height
       be32(29, static_cast<std::uint32_t>(crc32(0, &b[12], 17)));  // a valid CRC again
       return b;
     },
     "too little data"},
    // The strips of a 7x5 picture cannot hold 100,000,000 x 1: refused before
    // a row or the picture is allocated from the header.
    {"tiff_strips_too_small_for_the_declared_size",
     [] {
       Bytes b = EncodeTiff(AsymmetricPicture(), TiffKind::kRgb, Scratch());
       return WithTiffTag(WithTiffTag(b, 256, 100000000), 257, 1);
     },
     "TIFF: strip"},
    {"tiff_garbage_after_magic", [] { return Bytes{'I', 'I', 42, 0, 0xff, 0xff, 0xff, 0x7f}; },
     "TIFF"},
    {"unknown_format", [] { return Bytes{'G', 'I', 'F', '8', '9', 'a'}; }, "unknown file format"},
    {"empty_file", [] { return Bytes{}; }, "empty file"},
};

class LyingHeader : public ::testing::TestWithParam<LyingCase> {};

TEST_P(LyingHeader, IsRefusedWithAClearReason) {
  if (std::string(GetParam().name).rfind("tiff", 0) == 0 && !zorv_tool::TiffSupported())
    GTEST_SKIP() << "built without libtiff";
  const Bytes file = GetParam().make();
  Picture got;
  const DecodeStatus s = DecodeImage(file.data(), file.size(), ReadLimits{}, got);
  EXPECT_FALSE(s.ok);
  EXPECT_NE(s.error.find(GetParam().expected), std::string::npos) << s.error;
}

INSTANTIATE_TEST_SUITE_P(Readers, LyingHeader, ::testing::ValuesIn(kLying),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorv_tool_test
