// Scratch folders and whole-file reads for the BMP writer tests, plus a small
// reader of the files it writes that works from the BMP layout alone.
#ifndef ZORV_TESTS_BITMAP_BITMAP_FILES_H
#define ZORV_TESTS_BITMAP_BITMAP_FILES_H

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bitmap/bitmap.h"
#include "support/test_image.h"
#include "zorv.h"

namespace zorv_test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A fresh folder per test, removed with everything in it afterwards.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("zorv_bitmap_") + (info ? info->name() : "x");
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    path_ = fs::temp_directory_path() / (name + "_" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline std::uint32_t Le32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

// The picture of an 8-bit bottom-up BMP, top row first, one string of gray
// values per row; empty when the file is not such a BMP.
inline std::vector<Bytes> DecodePicture(const Bytes& file) {
  if (file.size() < 1078 || file[0] != 'B' || file[1] != 'M') return {};
  const auto width = static_cast<std::int32_t>(Le32(file, 18));
  const auto height = static_cast<std::int32_t>(Le32(file, 22));
  const std::size_t offset = Le32(file, 10);
  const std::size_t rowBytes = (static_cast<std::size_t>(width) * 8 + 31) / 32 * 4;
  if (width < 0 || height < 0 || file.size() < offset + rowBytes * height) return {};
  std::vector<Bytes> picture;
  for (std::int32_t top = 0; top < height; ++top) {
    const std::size_t row = offset + rowBytes * (height - 1 - top);
    Bytes line;
    for (std::int32_t x = 0; x < width; ++x) line.push_back(file[54 + 4 * file[row + x]]);
    picture.push_back(line);
  }
  return picture;
}

// The file SaveBitmap should produce, assembled here from the stored rows.
struct Writer {
  zorv_test::TestImage image;
  int flip;
  Bytes expected;
};

inline Writer MakeWriter(int width, int height, int flip, std::uint32_t seed) {
  Writer w{zorv_test::Random(width, height, seed), flip, {}};
  const auto h = zorv::BitmapHeaders(width, height);
  w.expected.assign(h.begin(), h.end());
  const std::size_t stride = zorv_test::Stride(width);
  for (int i = 0; i < height; ++i) {
    const int y = flip ? height - 1 - i : i;
    const auto row = w.image.bytes.begin() + static_cast<std::ptrdiff_t>(y * stride);
    w.expected.insert(w.expected.end(), row, row + static_cast<std::ptrdiff_t>(stride));
  }
  return w;
}

inline void Save(const Writer& w, const std::string& path) {
  SaveBitmap(w.image.data(), path.c_str(), w.flip, w.image.width, w.image.height);
}

}  // namespace zorv_test

#endif  // ZORV_TESTS_BITMAP_BITMAP_FILES_H
