// Files read back by a well-known independent reader (Pillow, Debian's
// python3-pil); skipped where it is not installed.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "bitmap_files.h"
#include "support/test_image.h"
#include "zorv.h"

namespace {

using zorv_test::Bytes;
using zorv_test::TempDir;

// The system's own Python, where python3-pil installs; another python3 on
// PATH may lack it.
constexpr const char* kPython = "/usr/bin/python3";

// Pillow opens the BMP, checks what it found and writes the gray values as a
// binary PGM, top row first.
constexpr const char* kScript = R"(import sys
from PIL import Image
im = Image.open(sys.argv[1])
im.load()
assert im.format == "BMP", im.format
assert im.mode in ("L", "P"), im.mode
gray = im.convert("L")
with open(sys.argv[2], "wb") as out:
    out.write(b"P5 %d %d 255\n" % gray.size)
    out.write(gray.tobytes())
)";

bool PillowAvailable() {
  const std::string probe =
      std::string(kPython) + " -c 'import PIL.BmpImagePlugin' >/dev/null 2>&1";
  return std::system(probe.c_str()) == 0;
}

struct Pgm {
  int width = -1, height = -1;
  Bytes pixels;
};

Pgm ReadPgm(const std::string& path) {
  const Bytes raw = zorv_test::ReadBytes(path);
  Pgm pgm;
  std::istringstream head(std::string(raw.begin(), raw.end()));
  std::string magic;
  int maxValue = 0;
  head >> magic >> pgm.width >> pgm.height >> maxValue;
  if (magic != "P5" || maxValue != 255) return Pgm{};
  const auto start = static_cast<std::size_t>(head.tellg()) + 1;
  pgm.pixels.assign(raw.begin() + static_cast<std::ptrdiff_t>(start), raw.end());
  return pgm;
}

struct ReaderCase {
  const char* name;
  int width, height, flip;
};

// Parameters print by name (the raw bytes would include padding).
void PrintTo(const ReaderCase& c, std::ostream* os) {
  *os << c.name;
}

class RealReader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(RealReader, PillowSeesThePictureUpright) {
  if (!PillowAvailable()) GTEST_SKIP() << "python3-pil is not installed";
  const ReaderCase& c = GetParam();
  TempDir dir;
  const std::string script = dir.File("read.py"), bmp = dir.File("image.bmp"),
                    pgm = dir.File("image.pgm");
  { std::ofstream(script) << kScript; }
  const zorv_test::TestImage img = zorv_test::Random(c.width, c.height, 99u + c.width);
  SaveBitmap(img.data(), bmp.c_str(), c.flip, c.width, c.height);
  const std::string command = std::string(kPython) + " " + script + " " + bmp + " " + pgm;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  const Pgm read = ReadPgm(pgm);
  ASSERT_EQ(read.width, c.width);
  ASSERT_EQ(read.height, c.height);
  // Top of the picture: the first stored row with a non-zero flip, the last
  // one with flip 0.
  Bytes expected;
  for (int top = 0; top < c.height; ++top) {
    const int y = c.flip ? top : c.height - 1 - top;
    for (int x = 0; x < c.width; ++x) expected.push_back(img.at(x, y));
  }
  EXPECT_EQ(read.pixels, expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RealReader,
                         ::testing::Values(ReaderCase{"w6h5flip1", 6, 5, 1},
                                           ReaderCase{"w6h5flip0", 6, 5, 0},
                                           ReaderCase{"w1h1flip0", 1, 1, 0},
                                           ReaderCase{"w257h3flip0", 257, 3, 0},
                                           ReaderCase{"w255h64flip1", 255, 64, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#endif  // _WIN32
