// A decoded 8-bit gray picture and its conversion to the library's pixel
// buffer (stored rows of RowStride bytes, in either row order).
#ifndef ZORV_READERS_IMAGE_GRAY_PICTURE_H
#define ZORV_READERS_IMAGE_GRAY_PICTURE_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorv_tool {

// Rows top first, `width` bytes each, no padding.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> gray;

  std::uint8_t at(int x, int row) const {
    return gray[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x)];
  }
  std::uint8_t& at(int x, int row) {
    return gray[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x)];
  }
};

Picture MakePicture(int width, int height, std::uint8_t value);

// kBottomUp stores the picture's bottom row first, as a BMP pixel array does,
// so the library's row index 0 is the picture's top row.
enum class RowOrder { kBottomUp, kTopDown };

struct PixelBuffer {
  int width = 0;
  int height = 0;
  int stride = 0;
  RowOrder order = RowOrder::kBottomUp;
  std::vector<std::uint8_t> bytes;  // height * stride, fill bytes 0

  const std::uint8_t* data() const { return bytes.data(); }
};

PixelBuffer ToBuffer(const Picture& picture, RowOrder order);

// Stored row that holds the picture row `row` (0 = top).
int StoredRow(int row, int height, RowOrder order);

// The library's row index (0 = last stored row) of picture row `row`.
int RowIndexOfPictureRow(int row, int height, RowOrder order);

// BT.601 luma in integers, rounded to nearest; exact when r == g == b.
inline std::uint8_t Luma(int r, int g, int b) {
  return static_cast<std::uint8_t>((299 * r + 587 * g + 114 * b + 500) / 1000);
}

}  // namespace zorv_tool

#endif  // ZORV_READERS_IMAGE_GRAY_PICTURE_H
