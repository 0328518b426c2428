// `zorv measure` end to end: the three output formats agree with each other
// and with direct library calls; order, errors and exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fixtures/bmp_files.h"
#include "fixtures/pictures.h"
#include "fixtures/png_files.h"
#include "fixtures/pnm_files.h"
#include "fixtures/tiff_files.h"
#include "formats/readers.h"
#include "frequency/frequency.h"
#include "measure/library_internals.h"
#include "pictures/gray_writers.h"
#include "surface/gray_image.h"
#include "synth/synth.h"
#include "tool/result_columns.h"
#include "tool/run_tool.h"
#include "tool/temp_folder.h"
#include "zorv.h"

namespace zorv_tool_test {
namespace {

using zorv_tool::PixelBuffer;
using zorv_tool::RowOrder;

// What a host gets from the six exports for this picture, as the tool's cells.
std::map<std::string, std::string> DirectCells(const Picture& picture, RowOrder order,
                                               int threshold = -1) {
  const PixelBuffer b = zorv_tool::ToBuffer(picture, order);
  const int w = b.width, h = b.height;
  std::map<std::string, std::string> c;
  const int t = threshold >= 0 ? threshold : PreZorv(b.data(), w, h);
  c["width"] = std::to_string(w);
  c["height"] = std::to_string(h);
  c["threshold"] = std::to_string(t);
  c["coverage"] = std::to_string(Zorv1(b.data(), w, h, t));
  int x = 0, y = 0, mean = 0, var = 0;
  const bool offset = Zorv2(b.data(), &x, &y, w, h, t) == 1;
  const bool stats = Zorv3(b.data(), &mean, &var, w, h, t) == 1;
  c["offset_x"] = offset ? std::to_string(x) : "";
  c["offset_y"] = offset ? std::to_string(y) : "";
  c["mean"] = stats ? std::to_string(mean) : "";
  c["variance"] = stats ? std::to_string(var) : "";
  c["ring_score"] = std::to_string(Zorv4(b.data(), w, h));
  c["status"] = offset && stats ? "ok" : "no_dark_pixel";
  std::vector<std::uint8_t> spectrum(b.bytes.size());
  int pw = w, ph = h;
  zorv::MagnitudeSpectrum(b.data(), spectrum.data(), pw, ph);
  const zorv::RingAnalysis a = zorv::AnalyseRings(spectrum.data(), pw, ph);
  c["low_max"] = std::to_string(a.lowMax);
  c["trough"] = std::to_string(a.trough);
  c["peak_sum"] = std::to_string(a.peakSum);
  c["peak_radius"] = std::to_string(a.peakRadius);
  c["ring_status"] = a.status == zorv::RingStatus::kScored  ? "scored"
                     : a.status == zorv::RingStatus::kNoDip ? "no_dip"
                                                            : "no_peak";
  // Counted straight from the literal spectrum's bytes at RingSum's positions.
  int saturated = 0;
  for (int r = 1; r <= 45; ++r)
    for (const std::int64_t q : zorv_tool::RingSamplePositions(pw, ph, r))
      saturated += spectrum[static_cast<std::size_t>(q / pw) * zorv::RowStride(pw) +
                            static_cast<std::size_t>(q % pw)] == 255;
  c["saturated_samples"] = std::to_string(saturated);
  c["low_saturated"] = a.lowMax == 360 * 255 ? "1" : "0";
  c["crop_width"] = std::to_string(pw);
  c["crop_height"] = std::to_string(ph);
  return c;
}

Picture Print(int w, int h, std::uint64_t seed) {
  zorv_tool::SynthParams p;
  p.width = w;
  p.height = h;
  p.seed = seed;
  return zorv_tool::Synthesize(p);
}

class MeasureEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new std::string(TempFolder("measure"));
    files_ = new std::vector<std::pair<std::string, Picture>>();
    auto add = [](const std::string& name, const Picture& p, const Bytes& bytes) {
      WriteFile(*dir_ + "/" + name, bytes);
      files_->emplace_back(*dir_ + "/" + name, p);
    };
    const Picture a = Print(96, 80, 1), b = Print(100, 90, 2), c = Print(64, 130, 3),
                  d = Print(140, 70, 4);
    const Picture white = zorv_tool::MakePicture(33, 17, 255);
    add("a.pgm", a, EncodePgm(a, false));
    add("b.png", b, EncodePng(b, PngKind::kRgb));
    add("c.bmp", c, EncodeBmp(c, BmpKind::kRgb24, false));
    if (zorv_tool::TiffSupported())
      add("d.tif", d, EncodeTiff(d, TiffKind::kGrayLzw, *dir_ + "/scratch.tiff.tmp"));
    add("white.pgm", white, EncodePgm(white, false));
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*dir_);
    delete dir_;
    delete files_;
  }
  static std::string Paths() {
    std::string s;
    for (const auto& f : *files_) s += " " + ShellQuote(f.first);
    return s;
  }
  static std::string* dir_;
  static std::vector<std::pair<std::string, Picture>>* files_;
};
std::string* MeasureEndToEnd::dir_ = nullptr;
std::vector<std::pair<std::string, Picture>>* MeasureEndToEnd::files_ = nullptr;

TEST_F(MeasureEndToEnd, CsvJsonAndTableAgreeWithDirectLibraryCalls) {
  const RunResult csv = RunTool("measure -q --details --format csv" + Paths());
  const RunResult json = RunTool("measure -q --details --format json" + Paths());
  const RunResult table = RunTool("measure -q --details" + Paths());
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  ASSERT_EQ(json.exitCode, 0) << json.err;
  ASSERT_EQ(table.exitCode, 0) << table.err;

  const auto rows = ParseCsv(csv.out);
  const auto objects = ParseJsonLines(json.out);
  std::vector<std::vector<std::string>> tableRows;
  std::istringstream lines(table.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> cells;
    for (std::string w; words >> w;) cells.push_back(w == "-" ? "" : w);
    tableRows.push_back(cells);
  }
  ASSERT_EQ(rows.size(), files_->size() + 1);
  ASSERT_EQ(objects.size(), files_->size());
  ASSERT_EQ(tableRows.size(), files_->size() + 1);
  EXPECT_EQ(rows[0], kColumns);
  EXPECT_EQ(tableRows[0], kColumns);

  for (std::size_t i = 0; i < files_->size(); ++i) {
    const auto& [path, picture] = (*files_)[i];
    auto expected = DirectCells(picture, RowOrder::kBottomUp);
    expected["file"] = path;
    const bool dark = expected["status"] == "ok";
    expected["reason"] = dark ? "" : "no pixel at or below threshold " + expected["threshold"];
    const CsvRow& row = rows[i + 1];
    if (dark) {
      EXPECT_EQ(tableRows[i + 1].size(), kColumns.size() - 1);
    }
    ASSERT_EQ(row.size(), kColumns.size());
    for (std::size_t k = 0; k < kColumns.size(); ++k) {
      const std::string& col = kColumns[k];
      EXPECT_EQ(row[k], expected[col]) << path << " " << col;
      const JsonValue& v = objects[i].at(col);
      EXPECT_EQ(v.isNull, expected[col].empty() && col != "reason") << path << " " << col;
      if (!v.isNull) {
        EXPECT_EQ(v.text, expected[col]) << path << " " << col;
      }
      // The table's reason column is free text at the end of the line.
      if (k + 1 < kColumns.size()) {
        EXPECT_EQ(tableRows[i + 1].at(k), expected[col]) << col;
      }
    }
  }
  EXPECT_EQ(rows.back()[10], "no_dark_pixel");  // the white picture
}

TEST_F(MeasureEndToEnd, OrderIsKeptWithEightJobs) {
  // Large pictures first, so that later inputs finish earlier.
  std::string paths;
  std::vector<std::string> order;
  for (int i = 0; i < 24; ++i) {
    const int side = 400 - 15 * i;
    const std::string path = *dir_ + "/order" + std::to_string(i) + ".pgm";
    WriteFile(path, EncodePgm(Print(side, side, static_cast<std::uint64_t>(i)), false));
    paths += " " + ShellQuote(path);
    order.push_back(path);
  }
  const RunResult parallel = RunTool("measure -q -j 8 --format csv" + paths);
  const RunResult serial = RunTool("measure -q -j 1 --format csv" + paths);
  ASSERT_EQ(parallel.exitCode, 0) << parallel.err;
  EXPECT_EQ(parallel.out, serial.out);
  const auto rows = ParseCsv(parallel.out);
  ASSERT_EQ(rows.size(), order.size() + 1);
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(rows[i + 1][0], order[i]);
}

TEST_F(MeasureEndToEnd, ABrokenFileIsReportedAndTheRestMeasured) {
  Bytes broken = EncodeBmp(Print(50, 50, 9), BmpKind::kPalette8, false);
  broken.resize(broken.size() / 2);
  const std::string bad = *dir_ + "/broken.bmp", missing = *dir_ + "/missing.pgm";
  WriteFile(bad, broken);
  const std::string good = (*files_)[0].first;
  const RunResult r = RunTool("measure -q --format csv " + ShellQuote(good) + " " +
                              ShellQuote(bad) + " " + ShellQuote(missing) + " " + ShellQuote(good));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("zorv: " + bad + ": truncated pixel data"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("zorv: " + missing + ": "), std::string::npos) << r.err;
  const auto rows = ParseCsv(r.out);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1][10], "ok");
  EXPECT_EQ(rows[4][10], "ok");
  for (int i : {2, 3}) {
    EXPECT_EQ(rows[i][10], "error");
    EXPECT_FALSE(rows[i].back().empty());  // the reason
    // The broken file's header was read: its size is given, nothing else.
    for (int k = i == 2 ? 3 : 1; k < 10; ++k) EXPECT_EQ(rows[i][k], "") << kColumns[k];
  }
  EXPECT_EQ(rows[2][1], "50");
  EXPECT_EQ(rows[2][2], "50");
  // The input is never modified.
  EXPECT_EQ(ReadFile(bad), broken);
}

TEST_F(MeasureEndToEnd, RowOrderDecidesTheSignOfTheVerticalOffset) {
  // A dark block in the top left quarter of a light picture.
  Picture p = zorv_tool::MakePicture(40, 30, 220);
  for (int y = 2; y < 10; ++y)
    for (int x = 3; x < 12; ++x) p.at(x, y) = 20;
  const std::string path = *dir_ + "/top-left.pgm";
  WriteFile(path, EncodePgm(p, false));
  const auto up = ParseCsv(RunTool("measure --format csv " + ShellQuote(path)).out);
  const auto down =
      ParseCsv(RunTool("measure --format csv --rows top-down " + ShellQuote(path)).out);
  ASSERT_EQ(up.size(), 2u);
  ASSERT_EQ(down.size(), 2u);
  const auto expectedUp = DirectCells(p, RowOrder::kBottomUp);
  const auto expectedDown = DirectCells(p, RowOrder::kTopDown);
  EXPECT_EQ(up[1][6], expectedUp.at("offset_y"));
  EXPECT_EQ(down[1][6], expectedDown.at("offset_y"));
  EXPECT_LT(std::stoi(up[1][6]), 0);  // above the centre: negative when bottom-up
  EXPECT_GT(std::stoi(down[1][6]), 0);
  EXPECT_EQ(up[1][5], down[1][5]);
  EXPECT_LT(std::stoi(up[1][5]), 0);  // left of the centre
}

TEST_F(MeasureEndToEnd, ThresholdOverridesPreZorvForTheSpanMeasures) {
  const auto& [path, picture] = (*files_)[0];
  const auto rows = ParseCsv(RunTool("measure --format csv -t 90 " + ShellQuote(path)).out);
  ASSERT_EQ(rows.size(), 2u);
  const auto expected = DirectCells(picture, RowOrder::kBottomUp, 90);
  for (int k = 3; k <= 9; ++k) EXPECT_EQ(rows[1][k], expected.at(kColumns[k])) << kColumns[k];
}

TEST_F(MeasureEndToEnd, FoldersListTheirImagesSortedAndRecurseOnRequest) {
  const std::string root = *dir_ + "/tree";
  std::filesystem::create_directories(root + "/sub");
  const Picture p = Print(40, 40, 5);
  WriteFile(root + "/b.pgm", EncodePgm(p, false));
  WriteFile(root + "/a.PNG", EncodePng(p, PngKind::kGray));
  WriteFile(root + "/notes.txt", Bytes{'h', 'i'});
  WriteFile(root + "/sub/c.bmp", EncodeBmp(p, BmpKind::kPalette8, false));
  const auto flat = ParseCsv(RunTool("measure --format csv " + ShellQuote(root)).out);
  const auto deep = ParseCsv(RunTool("measure --format csv -r " + ShellQuote(root)).out);
  ASSERT_EQ(flat.size(), 3u);
  EXPECT_EQ(flat[1][0], root + "/a.PNG");
  EXPECT_EQ(flat[2][0], root + "/b.pgm");
  ASSERT_EQ(deep.size(), 4u);
  EXPECT_EQ(deep[3][0], root + "/sub/c.bmp");
  EXPECT_EQ(deep[3][3], deep[1][3]);  // same picture, same threshold
}

TEST_F(MeasureEndToEnd, FileNamesAreQuotedInCsvAndEscapedInJson) {
  const std::string name = *dir_ + "/odd, \"name\" \\ here.pgm";
  WriteFile(name, EncodePgm(Print(32, 32, 6), false));
  const auto rows = ParseCsv(RunTool("measure --format csv " + ShellQuote(name)).out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][0], name);
  const auto objects = ParseJsonLines(RunTool("measure --format json " + ShellQuote(name)).out);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].at("file").text, name);
}

}  // namespace
}  // namespace zorv_tool_test
