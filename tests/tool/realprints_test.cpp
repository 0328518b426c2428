// The real captures (when present): `zorv measure` over a folder of them in
// mixed formats gives the numbers of direct library calls.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/bmp_files.h"
#include "fixtures/pictures.h"
#include "fixtures/png_files.h"
#include "fixtures/pnm_files.h"
#include "fixtures/tiff_files.h"
#include "formats/readers.h"
#include "pictures/gray_writers.h"
#include "support/realprints.h"
#include "tool/run_tool.h"
#include "tool/temp_folder.h"
#include "zorv.h"

namespace zorv_tool_test {
namespace {

// The test image (bottom-up, as the tool stores it) back as a top-first picture.
Picture ToPicture(const zorv_test::TestImage& img) {
  Picture p = zorv_tool::MakePicture(img.width, img.height, 0);
  for (int row = 0; row < img.height; ++row)
    for (int x = 0; x < img.width; ++x) p.at(x, row) = img.at(x, img.height - 1 - row);
  return p;
}

TEST(RealPrints, MeasureInMixedFormatsEqualsDirectLibraryCalls) {
  const auto files = zorv_test::RealprintFiles();
  if (files.empty()) GTEST_SKIP() << "real captures not available (ZORV_REALPRINTS)";
  const std::string dir = TempFolder("realprints");
  std::map<std::string, zorv_test::TestImage> images;
  int n = 0;
  for (const auto& f : files) {
    zorv_test::TestImage img;
    ASSERT_TRUE(zorv_test::ReadPgm(f, img)) << f;
    const Picture p = ToPicture(img);
    const std::string stem = dir + "/" + f.stem().string();
    std::string error, path;
    // Every fourth image as TIFF when the tool reads TIFF.
    switch (n++ % (zorv_tool::TiffSupported() ? 4 : 3)) {
      case 0:
        path = stem + ".pgm";
        std::filesystem::copy_file(f, path);
        break;
      case 1:
        path = stem + ".png";
        ASSERT_TRUE(zorv_tool::WriteGrayPng(path, p, error)) << error;
        break;
      case 2:
        path = stem + ".bmp";
        ASSERT_TRUE(zorv_tool::WriteBmp(path, p, error)) << error;
        break;
      default:
        path = stem + ".tif";
        WriteFile(path, EncodeTiff(p, TiffKind::kGrayLzw, dir + "/scratch.tmp"));
        break;
    }
    images[path] = img;
  }
  std::filesystem::remove(dir + "/scratch.tmp");

  const RunResult r = RunTool("measure -q -j 4 --format csv " + ShellQuote(dir));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto rows = ParseCsv(r.out);
  ASSERT_EQ(rows.size(), images.size() + 1);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const auto& row = rows[i];
    const auto& img = images.at(row[0]);
    const auto* d = img.data();
    const int w = img.width, h = img.height;
    const int t = PreZorv(d, w, h);
    int x = 0, y = 0, mean = 0, var = 0;
    const bool offset = Zorv2(d, &x, &y, w, h, t) == 1;
    const bool stats = Zorv3(d, &mean, &var, w, h, t) == 1;
    const std::vector<std::string> expected = {row[0],
                                               std::to_string(w),
                                               std::to_string(h),
                                               std::to_string(t),
                                               std::to_string(Zorv1(d, w, h, t)),
                                               offset ? std::to_string(x) : "",
                                               offset ? std::to_string(y) : "",
                                               stats ? std::to_string(mean) : "",
                                               stats ? std::to_string(var) : "",
                                               std::to_string(Zorv4(d, w, h))};
    EXPECT_EQ(std::vector<std::string>(row.begin(), row.begin() + 10), expected) << row[0];
  }
}

}  // namespace
}  // namespace zorv_tool_test
