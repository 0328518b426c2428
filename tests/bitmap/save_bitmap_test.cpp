// Files written by SaveBitmap: their bytes, row order and fill bytes, and the
// calls that must leave the file system as it was.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bitmap/bitmap.h"
#include "bitmap_files.h"
#include "support/test_image.h"
#include "zorv.h"

namespace {

using zorv_test::Bytes;
using zorv_test::ReadBytes;
using zorv_test::TempDir;
using zorv_test::WriteBytes;

Bytes Concat(const std::vector<std::uint8_t>& buffer,
             const std::vector<std::pair<int, int>>& ranges) {
  Bytes out;
  for (const auto& r : ranges)
    out.insert(out.end(), buffer.begin() + r.first, buffer.begin() + r.second);
  return out;
}

struct FileCase {
  const char* name;
  int width, height, flip;
  std::size_t fileSize;
  // The pixel array as [begin, end) byte ranges of the buffer, in file order.
  std::vector<std::pair<int, int>> rows;
};

// Parameters print by name (the raw bytes would include padding).
void PrintTo(const FileCase& c, std::ostream* os) {
  *os << c.name;
}

class SavedFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(SavedFile, HeadersThenStoredRowsWithFill) {
  const FileCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.File("image.bmp");
  // Random pixels and random fill bytes: the fill must reach the file as is.
  const zorv_test::TestImage img = zorv_test::Random(c.width, c.height, 7u + c.width);
  EXPECT_EQ(SaveBitmap(img.data(), path.c_str(), c.flip, c.width, c.height), 0);

  const Bytes file = ReadBytes(path);
  ASSERT_EQ(file.size(), c.fileSize);
  const auto headers = zorv::BitmapHeaders(c.width, c.height);
  EXPECT_TRUE(std::equal(headers.begin(), headers.end(), file.begin()));
  EXPECT_EQ(Bytes(file.begin() + 1078, file.end()), Concat(img.bytes, c.rows));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SavedFile,
    ::testing::Values(
        FileCase{"w5h3flip0", 5, 3, 0, 1102, {{0, 24}}},
        FileCase{"w5h3flip1", 5, 3, 1, 1102, {{16, 24}, {8, 16}, {0, 8}}},
        FileCase{"w5h3flip5", 5, 3, 5, 1102, {{16, 24}, {8, 16}, {0, 8}}},
        FileCase{"w5h3flipMinus1", 5, 3, -1, 1102, {{16, 24}, {8, 16}, {0, 8}}},
        FileCase{"w5h3flipIntMin", 5, 3, INT_MIN, 1102, {{16, 24}, {8, 16}, {0, 8}}},
        FileCase{"w4h2flip0", 4, 2, 0, 1086, {{0, 8}}},
        FileCase{"w4h2flip1", 4, 2, 1, 1086, {{4, 8}, {0, 4}}},
        FileCase{"w1h1flip0", 1, 1, 0, 1082, {{0, 4}}},
        FileCase{"w1h1flip1", 1, 1, 1, 1082, {{0, 4}}},
        FileCase{"w7h1flip1", 7, 1, 1, 1086, {{0, 8}}}, FileCase{"w0h3flip0", 0, 3, 0, 1078, {}},
        FileCase{"w0h3flip1", 0, 3, 1, 1078, {}}, FileCase{"w5h0flip0", 5, 0, 0, 1078, {}},
        FileCase{"w5h0flip1", 5, 0, 1, 1078, {}}, FileCase{"w0h0flip1", 0, 0, 1, 1078, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SaveBitmap, OnePixelFileEndsWithTheThreeFillBytes) {
  TempDir dir;
  const std::string path = dir.File("one.bmp");
  const std::uint8_t buffer[4] = {0x80, 0xab, 0xcd, 0xef};
  SaveBitmap(buffer, path.c_str(), 1, 1, 1);
  const Bytes file = ReadBytes(path);
  ASSERT_EQ(file.size(), 1082u);
  EXPECT_EQ(Bytes(file.end() - 4, file.end()), (Bytes{0x80, 0xab, 0xcd, 0xef}));
}

// 6 x 5, no symmetry, RowStride 8: a row order or padding fault shows.
const std::vector<std::string> kLetterF = {
    "######", "#.....", "####..", "#.....", "#.....",
};

zorv_test::TestImage LetterF(bool topFirst) {
  std::vector<std::vector<int>> rows;
  for (const std::string& line : kLetterF) {
    std::vector<int> row;
    for (char c : line) row.push_back(c == '#' ? 20 : 230);
    rows.push_back(row);
  }
  if (!topFirst) std::reverse(rows.begin(), rows.end());
  return zorv_test::FromRows(rows, 0x5a);
}

std::vector<std::string> AsLetters(const std::vector<Bytes>& picture) {
  std::vector<std::string> lines;
  for (const Bytes& row : picture) {
    std::string line;
    for (std::uint8_t v : row) line += v == 20 ? '#' : v == 230 ? '.' : '?';
    lines.push_back(line);
  }
  return lines;
}

TEST(SaveBitmap, FlipChoosesWhichStoredRowIsTheTop) {
  TempDir dir;
  const zorv_test::TestImage topFirst = LetterF(true), bottomFirst = LetterF(false);
  const std::string a = dir.File("top_first.bmp"), b = dir.File("bottom_first.bmp");
  SaveBitmap(topFirst.data(), a.c_str(), 1, 6, 5);
  SaveBitmap(bottomFirst.data(), b.c_str(), 0, 6, 5);
  EXPECT_EQ(AsLetters(zorv_test::DecodePicture(ReadBytes(a))), kLetterF);
  EXPECT_EQ(ReadBytes(a), ReadBytes(b));
  // The other flip turns the picture upside down.
  SaveBitmap(topFirst.data(), a.c_str(), 0, 6, 5);
  const std::vector<std::string> upsideDown(kLetterF.rbegin(), kLetterF.rend());
  EXPECT_EQ(AsLetters(zorv_test::DecodePicture(ReadBytes(a))), upsideDown);
}

TEST(SaveBitmap, ReplacesALongerFileAndEndsAtBfSize) {
  TempDir dir;
  const std::string path = dir.File("old.bmp");
  WriteBytes(path, Bytes(5000, 0x77));
  const zorv_test::TestImage img = zorv_test::Random(5, 3, 11);
  SaveBitmap(img.data(), path.c_str(), 0, 5, 3);
  const Bytes file = ReadBytes(path);
  ASSERT_EQ(file.size(), 1102u);
  EXPECT_EQ(zorv_test::Le32(file, 2), 1102u);
  EXPECT_EQ(Bytes(file.begin() + 1078, file.end()), img.bytes);
}

TEST(SaveBitmap, NullDataIsFineWithoutPixelBytes) {
  TempDir dir;
  const std::string a = dir.File("w0.bmp"), b = dir.File("h0.bmp");
  SaveBitmap(nullptr, a.c_str(), 1, 0, 9);
  SaveBitmap(nullptr, b.c_str(), 0, 9, 0);
  EXPECT_EQ(ReadBytes(a).size(), 1078u);
  EXPECT_EQ(ReadBytes(b).size(), 1078u);
}

// Calls that must create nothing and change nothing; the buffer is far too
// small for the sizes, so a call that went ahead would read out of bounds.
struct RejectedCase {
  const char* name;
  bool nullData;
  int width, height;
};

// Parameters print by name (the raw bytes would include padding).
void PrintTo(const RejectedCase& c, std::ostream* os) {
  *os << c.name;
}

class Rejected : public ::testing::TestWithParam<RejectedCase> {};

TEST_P(Rejected, NoFileCreatedOrChanged) {
  const RejectedCase& c = GetParam();
  TempDir dir;
  const std::uint8_t buffer[24] = {1, 2, 3};
  const std::uint8_t* data = c.nullData ? nullptr : buffer;
  const std::string fresh = dir.File("fresh.bmp"), existing = dir.File("existing.bmp");
  const Bytes before(3000, 0x42);
  WriteBytes(existing, before);

  EXPECT_EQ(SaveBitmap(data, fresh.c_str(), 0, c.width, c.height), 0);
  EXPECT_EQ(SaveBitmap(data, existing.c_str(), 1, c.width, c.height), 0);
  EXPECT_FALSE(zorv_test::fs::exists(fresh));
  EXPECT_EQ(ReadBytes(existing), before);
}

INSTANTIATE_TEST_SUITE_P(Arguments, Rejected,
                         ::testing::Values(RejectedCase{"negativeWidth", false, -5, 3},
                                           RejectedCase{"negativeHeight", false, 5, -3},
                                           RejectedCase{"bothNegative", false, -1, -1},
                                           RejectedCase{"negativeWidthZeroHeight", false, -4, 0},
                                           RejectedCase{"intMinHeight", false, 0, INT_MIN},
                                           RejectedCase{"nullDataWithPixels", true, 5, 3},
                                           RejectedCase{"bfSizeBeyond32Bits", false, INT_MAX, 3},
                                           RejectedCase{"bfSizeJustBeyond32Bits", false, 4,
                                                        1073741555}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaveBitmap, UnopenablePathsLeaveNoTrace) {
  TempDir dir;
  const zorv_test::TestImage img = zorv_test::Random(5, 3, 3);
  const std::string missing = (dir.path() / "no_such_folder" / "image.bmp").string();
  EXPECT_EQ(SaveBitmap(img.data(), missing.c_str(), 0, 5, 3), 0);
  EXPECT_FALSE(zorv_test::fs::exists(dir.path() / "no_such_folder"));

  EXPECT_EQ(SaveBitmap(img.data(), "", 0, 5, 3), 0);
  EXPECT_EQ(SaveBitmap(img.data(), nullptr, 0, 5, 3), 0);

  // A folder at the path stays a folder.
  const std::string folder = dir.File("folder.bmp");
  zorv_test::fs::create_directory(folder);
  EXPECT_EQ(SaveBitmap(img.data(), folder.c_str(), 0, 5, 3), 0);
  EXPECT_TRUE(zorv_test::fs::is_directory(folder));
  EXPECT_TRUE(zorv_test::fs::is_empty(folder));
}

}  // namespace
