// JPEG and JPEG 2000 files written by another program (Pillow) read as the
// pixels that program decodes, under the tool's rules for colour, depth and
// alpha; lossless JPEG 2000 exactly as the source.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "an2/an2_transaction.h"
#include "files/image_file.h"
#include "fixtures/an2_files.h"
#include "fixtures/bmp_files.h"
#include "fixtures/pictures.h"
#include "fixtures/png_files.h"
#include "fixtures/pnm_files.h"
#include "fixtures/tiff_files.h"
#include "formats/readers.h"
#include "tool/run_tool.h"
#include "tool/temp_folder.h"

namespace zorv_tool_test {
namespace {

using zorv_tool::DecodeStatus;
using zorv_tool::ReadLimits;

// Runs an external Python script once to write a folder of JPEG and JPEG 2000 files, then reads
// them in several ways: whole, cut short, under a pixel limit, with a refusing callback and inside
// transaction records. The folder and the script's exit status are shared by the tests through
// static members, and SetUp looks at that status before each test body. Each name here needs a
// partner from the script with ".expected.pgm" added, and the pictures are 37 x 23 pixels.
const char* const kFiles[] = {
    "gray.jpg",
    "colour.jpg",
    "colour-444.jpg",
    "progressive.jpg",
    "gray-progressive.jpg",
    "gray-lossless.jp2",
    "gray-lossless.j2k",
    "colour-lossless.jp2",
    "gray16-lossless.jp2",
    "rgba-lossless.jp2",
    "gray-alpha-lossless.jp2",
    "gray-lossy.jp2",
    "colour-lossy.jp2",
};

class PillowFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new std::string(TempFolder("pillow"));
    const std::string command = ShellQuote(ZORV_TEST_PYTHON) + " " +
                                ShellQuote(ZORV_PILLOW_WRITER) + " " + ShellQuote(*dir_);
    // The status is only stored here, because SetUp is where it can skip or fail each test.
    status_ = std::system(command.c_str());
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*dir_);
    delete dir_;
  }
  void SetUp() override {
    // Exit code 77 is the script's way of saying that it cannot run here. It has to be tested
    // before the check for 0, or a skip would turn into a failure.
    if (WIFEXITED(status_) && WEXITSTATUS(status_) == 77)
      GTEST_SKIP() << "Pillow with JPEG and JPEG 2000 codecs not available";
    ASSERT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == 0) << "the Pillow writer failed";
    if (!zorv_tool::JpegSupported() || !zorv_tool::Jpeg2000Supported())
      GTEST_SKIP() << "built without libjpeg or OpenJPEG";
  }
  static std::string* dir_;
  static int status_;
};
std::string* PillowFiles::dir_ = nullptr;
// Stays -1, the value system() gives when it cannot start a process, until the suite's setup has
// run.
int PillowFiles::status_ = -1;

TEST_F(PillowFiles, DecodeToTheExpectedPixels) {
  for (const char* name : kFiles) {
    const std::string path = *dir_ + "/" + name;
    Picture expected, actual;
    // The expected pixels come through the tool's own PGM reader, so a fault there would show up
    // here as well.
    ASSERT_TRUE(zorv_tool::ReadImageFile(path + ".expected.pgm", ReadLimits{}, expected).ok);
    const DecodeStatus s = zorv_tool::ReadImageFile(path, ReadLimits{}, actual);
    ASSERT_TRUE(s.ok) << name << ": " << s.error;
    EXPECT_EQ(actual.width, expected.width) << name;
    EXPECT_EQ(actual.height, expected.height) << name;
    // The comparison is exact for the lossy files too, with no tolerance.
    EXPECT_EQ(actual.gray, expected.gray) << name;
  }
}

TEST_F(PillowFiles, EveryTruncationIsRefusedWithAReason) {
  for (const char* name : {"gray.jpg", "progressive.jpg", "gray-lossless.jp2", "gray-lossless.j2k",
                           "colour-lossy.jp2"}) {
    const Bytes whole = ReadFile(*dir_ + "/" + name);
    // The step grows with n: every length up to 16 is tried, then 18, and from 160 the next cut is
    // 171. Large files thus need few cuts, and the whole file is not among them.
    for (std::size_t n = 0; n < whole.size(); n += 1 + n / 16) {
      Picture p;
      const DecodeStatus s = zorv_tool::DecodeImage(whole.data(), n, ReadLimits{}, p);
      EXPECT_FALSE(s.ok) << name << " cut at " << n;
      EXPECT_FALSE(s.error.empty());
      // A reason has to fit on one line.
      EXPECT_EQ(s.error.find('\n'), std::string::npos) << s.error;
    }
  }
}

TEST_F(PillowFiles, ThePixelLimitRefusesBeforeDecoding) {
  for (const char* name : {"gray.jpg", "gray-lossless.jp2", "gray-lossless.j2k"}) {
    Picture p;
    ReadLimits small;
    // The pictures have 37 * 23 = 851 pixels, so a limit of 850 is too low by exactly one.
    small.maxPixels = 37 * 23 - 1;
    const DecodeStatus s = zorv_tool::ReadImageFile(*dir_ + "/" + name, small, p);
    EXPECT_FALSE(s.ok) << name;
    EXPECT_NE(s.error.find("above the limit"), std::string::npos) << s.error;
  }
}

// The batch reserves a picture's memory there (see ReadLimits).
TEST_F(PillowFiles, AskBeforeAllocatingThePixelsAndStopWhenRefused) {
  for (const char* name : kFiles) {
    const Bytes file = ReadFile(*dir_ + "/" + name);
    // The refused round must fail although the file is sound, which shows that the callback's
    // answer is obeyed.
    for (const bool granted : {true, false}) {
      int asked = 0;
      ReadLimits limits;
      limits.beforeAllocating = [&](std::int64_t w, std::int64_t h) {
        EXPECT_EQ(w, 37) << name;
        EXPECT_EQ(h, 23) << name;
        ++asked;
        return granted;
      };
      Picture p;
      const DecodeStatus s = zorv_tool::DecodeImage(file.data(), file.size(), limits, p);
      EXPECT_EQ(s.ok, granted) << name << ": " << s.error;
      // Being asked more than once is allowed; not being asked at all is the failure.
      EXPECT_GT(asked, 0) << name;
    }
  }
}

TEST_F(PillowFiles, ReadTheSameInsideTransactionRecords) {
  const std::pair<const char*, const char*> cases[] = {
      {"colour.jpg", "JPEGB"},       {"progressive.jpg", "JPEGB"},    {"gray-lossless.jp2", "JP2L"},
      {"gray-lossless.j2k", "JP2L"}, {"gray16-lossless.jp2", "JP2L"}, {"colour-lossy.jp2", "JP2"},
  };
  TransactionBuilder builder;
  // The bound must match the number of cases. Records are added in that order, so t.images[i]
  // below belongs to cases[i].
  for (int i = 0; i < 6; ++i) {
    const auto& [name, compression] = cases[i];
    builder.Type14(i + 1, i + 1, 37, 23, compression, ReadFile(*dir_ + "/" + name));
  }
  const Bytes bytes = builder.Build();
  zorv_tool::An2Transaction t;
  ASSERT_TRUE(zorv_tool::ParseTransaction(bytes.data(), bytes.size(), t).ok);
  // An assertion rather than an expectation, because the loop below indexes six images.
  ASSERT_EQ(t.images.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    Picture fromRecord, fromFile;
    const DecodeStatus s = zorv_tool::DecodeTransactionImage(t.images[i], ReadLimits{}, fromRecord);
    ASSERT_TRUE(s.ok) << cases[i].first << ": " << s.error;
    ASSERT_TRUE(zorv_tool::ReadImageFile(*dir_ + "/" + cases[i].first, ReadLimits{}, fromFile).ok);
    EXPECT_EQ(fromRecord.gray, fromFile.gray) << cases[i].first;
  }
}

}  // namespace
}  // namespace zorv_tool_test
