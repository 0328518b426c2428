// Lying, inconsistent or unsupported headers: each is refused with a clear
// reason, before anything is allocated from its numbers.
#include <gtest/gtest.h>
#include "files/image_file.h"
#include "fixtures/bmp_files.h"
#include "fixtures/lying_header_files.h"
#include "fixtures/pictures.h"
#include "fixtures/png_files.h"
#include "fixtures/pnm_files.h"
#include "fixtures/tiff_files.h"
#include "formats/readers.h"
#include "tool/temp_folder.h"

namespace zorv_tool_test {
namespace {

using zorv_io_test::NamedFile;
using zorv_tool::DecodeImage;
using zorv_tool::DecodeStatus;
using zorv_tool::ReadLimits;

struct LyingCase {
  const char* name;      // the file's name in LyingHeaderFiles, less its extension
  const char* expected;  // part of the error message
};

// The file of that name, or null (TIFF files need libtiff).
const Bytes* LyingFile(const std::string& name) {
  static const std::vector<NamedFile> files = LyingHeaderFiles(TempFolder("lying"));
  for (const NamedFile& f : files)
    if (f.name.substr(0, f.name.rfind('.')) == name) return &f.bytes;
  return nullptr;
}

const LyingCase kLying[] = {
    {"bmp_negative_width", "invalid size"},
    {"bmp_int_min_height", "invalid BMP height"},
    {"bmp_zero_height", "invalid size"},
    {"bmp_size_that_wraps_32_bits", "above the limit"},
    {"bmp_huge_but_allowed_size_is_truncated", "truncated"},
    {"bmp_palette_above_256", "palette of 257"},
    {"bmp_palette_past_pixel_offset", "palette"},
    {"bmp_pixel_offset_past_end", "truncated"},
    {"bmp_truncated_rows", "truncated"},
    {"bmp_index_outside_short_palette", "outside the palette"},
    {"bmp_16_bit", "16-bit BMP"},
    {"bmp_jpeg", "JPEG BMP is not supported"},
    {"bmp_rle8_on_24_bits", "invalid RLE8 BMP"},
    {"bmp_odd_header_size", "header size"},
    {"pgm_maxval_above_16_bits", "invalid maxval 65536"},
    {"pgm_maxval_zero", "maxval"},
    {"pgm_sample_above_maxval", "above maxval"},
    {"pgm_overlong_number", "malformed"},
    {"pgm_truncated_binary", "truncated"},
    {"pgm_huge_size_few_bytes", "truncated"},
    {"pbm", "PBM"},
    {"png_bad_crc", "PNG:"},
    {"png_zero_width", "PNG:"},
    {"png_huge_size_little_data", "too little data"},
    // The strips of a 7x5 picture cannot hold 100,000,000 x 1: refused before
    // a row or the picture is allocated from the header.
    {"tiff_strips_too_small_for_the_declared_size", "TIFF: strip"},
    {"tiff_garbage_after_magic", "TIFF"},
    {"unknown_format", "unknown file format"},
    {"empty_file", "empty file"},
};

class LyingHeader : public ::testing::TestWithParam<LyingCase> {};

TEST_P(LyingHeader, IsRefusedWithAClearReason) {
  if (std::string(GetParam().name).rfind("tiff", 0) == 0 && !zorv_tool::TiffSupported())
    GTEST_SKIP() << "built without libtiff";
  const Bytes* found = LyingFile(GetParam().name);
  ASSERT_NE(found, nullptr) << GetParam().name;
  const Bytes& file = *found;
  Picture got;
  const DecodeStatus s = DecodeImage(file.data(), file.size(), ReadLimits{}, got);
  EXPECT_FALSE(s.ok);
  EXPECT_NE(s.error.find(GetParam().expected), std::string::npos) << s.error;
}

INSTANTIATE_TEST_SUITE_P(Readers, LyingHeader, ::testing::ValuesIn(kLying),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorv_tool_test
