// Builds pixel buffers in the library's layout for tests: rows of RowStride
// bytes, fill bytes set to a chosen value so tests can prove they are ignored.
#ifndef ZORV_TESTS_SUPPORT_TEST_IMAGE_H
#define ZORV_TESTS_SUPPORT_TEST_IMAGE_H

#include <cstdint>
#include <random>
#include <vector>

namespace zorv_test {

inline int Stride(int width) {
  return (width + 3) / 4 * 4;
}

struct TestImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;  // height * Stride(width)

  const std::uint8_t* data() const { return bytes.data(); }
  std::uint8_t& at(int x, int storedRow) { return bytes[storedRow * Stride(width) + x]; }
  std::uint8_t at(int x, int storedRow) const { return bytes[storedRow * Stride(width) + x]; }
};

// Stored rows given first stored row first; every row has `width` pixels.
inline TestImage FromRows(const std::vector<std::vector<int>>& rows, std::uint8_t fill = 0) {
  TestImage img;
  img.height = static_cast<int>(rows.size());
  img.width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  img.bytes.assign(static_cast<std::size_t>(img.height) * Stride(img.width), fill);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) img.at(x, y) = static_cast<std::uint8_t>(rows[y][x]);
  return img;
}

inline TestImage Filled(int width, int height, std::uint8_t value, std::uint8_t fill = 0) {
  TestImage img;
  img.width = width;
  img.height = height;
  img.bytes.assign(static_cast<std::size_t>(height) * Stride(width), fill);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) img.at(x, y) = value;
  return img;
}

inline TestImage Random(int width, int height, std::uint32_t seed, int lo = 0, int hi = 255) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> value(lo, hi);
  std::uniform_int_distribution<int> byte(0, 255);
  TestImage img = Filled(width, height, 0);
  for (auto& b : img.bytes) b = static_cast<std::uint8_t>(byte(rng));  // fill bytes too
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) img.at(x, y) = static_cast<std::uint8_t>(value(rng));
  return img;
}

// Same pixels, every fill byte replaced.
inline TestImage WithFill(TestImage img, std::uint8_t fill) {
  for (int y = 0; y < img.height; ++y)
    for (int x = img.width; x < Stride(img.width); ++x) img.at(x, y) = fill;
  return img;
}

}  // namespace zorv_test

#endif  // ZORV_TESTS_SUPPORT_TEST_IMAGE_H
