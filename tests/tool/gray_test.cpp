// zorv gray: the picture written is the one the readers give the measures,
// for every kind of input name (a WSQ file, a transaction's record, a TIFF
// page) and every output (PGM, PNG, standard output).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "an2/an2_transaction.h"
#include "files/image_file.h"
#include "fixtures/an2_files.h"
#include "fixtures/bmp_files.h"
#include "fixtures/pictures.h"
#include "fixtures/png_files.h"
#include "fixtures/pnm_files.h"
#include "fixtures/tiff_files.h"
#include "fixtures/wsq_files.h"
#include "formats/readers.h"
#include "tool/run_tool.h"
#include "tool/temp_folder.h"

namespace zorv_tool_test {
namespace {

using zorv_tool::DecodeStatus;
using zorv_tool::ReadLimits;

Picture DecodedWsq(const Bytes& file) {
  Picture p;
  const DecodeStatus s = zorv_tool::DecodeWsq(file.data(), file.size(), ReadLimits{}, p);
  EXPECT_TRUE(s.ok) << s.error;
  return p;
}

// A transaction of a raw Type-4 record, a WSQ Type-14 record and a raw
// Type-14 record that repeats IDC 1 (so it is named #1@5).
struct Transaction {
  Picture raw4 = AsymmetricPicture(23, 17);
  Bytes wsq = EncodeWsq(AsymmetricPicture(41, 33), WsqOptions{});
  Picture raw14 = AsymmetricPicture(9, 14);

  Bytes Build() const {
    return TransactionBuilder()
        .Tagged(2, 0, {{2, "00"}})
        .Type4(1, 3, raw4.width, raw4.height, 0, raw4.gray)
        .Type14(2, 7, 41, 33, "WSQ20", wsq)
        .Type14(1, 12, raw14.width, raw14.height, "NONE", raw14.gray)
        .Build();
  }
};

struct GrayCase {
  const char* name;
  // Writes the input into `dir`; returns the name to pass and the expected picture.
  std::function<std::pair<std::string, Picture>(const std::string& dir)> make;
};

const GrayCase kInputs[] = {
    {"wsq_file",
     [](const std::string& dir) {
       const Bytes file = EncodeWsq(AsymmetricPicture(45, 38), WsqOptions{});
       WriteFile(dir + "/p.wsq", file);
       return std::make_pair(dir + "/p.wsq", DecodedWsq(file));
     }},
    {"type4_raw_record",
     [](const std::string& dir) {
       const Transaction t;
       WriteFile(dir + "/t.an2", t.Build());
       return std::make_pair(dir + "/t.an2#1", t.raw4);
     }},
    {"type14_wsq_record",
     [](const std::string& dir) {
       const Transaction t;
       WriteFile(dir + "/t.an2", t.Build());
       return std::make_pair(dir + "/t.an2#2", DecodedWsq(t.wsq));
     }},
    {"repeated_idc_record",
     [](const std::string& dir) {
       const Transaction t;
       WriteFile(dir + "/t.an2", t.Build());
       return std::make_pair(dir + "/t.an2#1@5", t.raw14);
     }},
    {"tiff_page",
     [](const std::string& dir) {
       if (!zorv_tool::TiffSupported()) return std::make_pair(std::string(), Picture());
       const Picture second = AsymmetricPicture(4, 9);
       WriteFile(dir + "/pages.tif",
                 EncodeTiffPages({AsymmetricPicture(7, 5), second, AsymmetricPicture(6, 3)},
                                 dir + "/scratch.tif"));
       return std::make_pair(dir + "/pages.tif[2]", second);
     }},
    {"png_named_like_an_option",
     [](const std::string& dir) {
       const Picture p = AsymmetricPicture(8, 6);
       WriteFile(dir + "/-o.png", EncodePng(p, PngKind::kGrayAlpha));
       Picture expected;
       EXPECT_TRUE(zorv_tool::ReadImageFile(dir + "/-o.png", ReadLimits{}, expected).ok);
       return std::make_pair(std::string("-o.png"), expected);
     }},
};

class GrayPictures : public ::testing::TestWithParam<GrayCase> {};

Picture FromPgm(const std::string& text) {
  Picture p;
  const DecodeStatus s = zorv_tool::DecodePnm(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size(), ReadLimits{}, p);
  EXPECT_TRUE(s.ok) << s.error;
  return p;
}

Picture FromFile(const std::string& path) {
  Picture p;
  const DecodeStatus s = zorv_tool::ReadImageFile(path, ReadLimits{}, p);
  EXPECT_TRUE(s.ok) << path << ": " << s.error;
  return p;
}

void ExpectSame(const Picture& got, const Picture& expected, const std::string& what) {
  EXPECT_EQ(got.width, expected.width) << what;
  EXPECT_EQ(got.height, expected.height) << what;
  EXPECT_TRUE(got.gray == expected.gray) << what;
}

TEST_P(GrayPictures, WriteThePixelsTheReadersGive) {
  const std::string dir = TempFolder(std::string("gray-") + GetParam().name);
  const auto [input, expected] = GetParam().make(dir);
  if (input.empty()) GTEST_SKIP() << "built without TIFF input";
  ASSERT_GT(expected.width, 0);
  // The tool runs in `dir`, so that a relative name beginning with '-' is
  // read as a name after "--".
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const std::string in = ShellQuote(input);
  const RunResult pgm = RunTool("gray -o " + ShellQuote(dir + "/g.pgm") + " -- " + in);
  const RunResult png = RunTool("gray -o " + ShellQuote(dir + "/g.png") + " -- " + in);
  const RunResult out = RunTool("gray -o - -- " + in);
  std::filesystem::current_path(here);
  ASSERT_EQ(pgm.exitCode, 0) << pgm.err;
  ASSERT_EQ(png.exitCode, 0) << png.err;
  ASSERT_EQ(out.exitCode, 0) << out.err;
  ExpectSame(FromFile(dir + "/g.pgm"), expected, "pgm");
  ExpectSame(FromFile(dir + "/g.png"), expected, "png");
  ExpectSame(FromPgm(out.out), expected, "stdout");
}

INSTANTIATE_TEST_SUITE_P(Gray, GrayPictures, ::testing::ValuesIn(kInputs),
                         [](const auto& info) { return std::string(info.param.name); });

struct GrayFailure {
  const char* name;
  const char* input;  // inside the folder of a transaction t.an2 and pages.tif
  const char* reason;
};

const GrayFailure kFailures[] = {
    {"missing_record", "t.an2#9", "no finger image #9 in the transaction (it holds #1, #2, #1@5)"},
    {"whole_transaction", "t.an2", "3 finger images: name one as FILE#IDC"},
    {"missing_file", "none.wsq", "no such file or folder"},
};

class GrayFailures : public ::testing::TestWithParam<GrayFailure> {};

TEST_P(GrayFailures, ExitWithOneAndNameTheInput) {
  const std::string dir = TempFolder(std::string("gray-fail-") + GetParam().name);
  WriteFile(dir + "/t.an2", Transaction().Build());
  const std::string input = dir + "/" + GetParam().input;
  const RunResult r = RunTool("gray -o " + ShellQuote(dir + "/g.pgm") + " -- " + ShellQuote(input));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("zorv: " + input + ": "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(GetParam().reason), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty());
}

INSTANTIATE_TEST_SUITE_P(Gray, GrayFailures, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorv_tool_test
