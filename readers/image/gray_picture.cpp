/*
 * Allocates gray pictures and copies them into the library's padded row layout, with one row
 * mapping, StoredRow, behind both the copy and the library's row index.
 */
#include "image/gray_picture.h"

#include <algorithm>

#include "zorv.h"

namespace zorv_tool {

Picture MakePicture(int width, int height, std::uint8_t value) {
  Picture p;
  p.width = width;
  p.height = height;
  p.gray.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), value);
  return p;
}

int StoredRow(int row, int height, RowOrder order) {
  // For 10 rows bottom-up, picture row 0 is stored as row 9; the mapping is its own inverse.
  return order == RowOrder::kBottomUp ? height - 1 - row : row;
}

int RowIndexOfPictureRow(int row, int height, RowOrder order) {
  // Row index 0 is the last stored row.
  return height - 1 - StoredRow(row, height, order);
}

PixelBuffer ToBuffer(const Picture& picture, RowOrder order) {
  PixelBuffer buffer;
  buffer.width = picture.width;
  buffer.height = picture.height;
  buffer.stride = ZorvRowStride(picture.width);
  buffer.order = order;
  const std::size_t stride = static_cast<std::size_t>(buffer.stride);
  const std::size_t width = static_cast<std::size_t>(picture.width);
  // Zeroing the whole buffer first sets the fill bytes, as the loop copies only width bytes into
  // each row.
  buffer.bytes.assign(stride * static_cast<std::size_t>(picture.height), 0);
  for (int row = 0; row < picture.height; ++row) {
    const auto* src = picture.gray.data() + static_cast<std::size_t>(row) * width;
    auto* dst = buffer.bytes.data() +
                static_cast<std::size_t>(StoredRow(row, picture.height, order)) * stride;
    std::copy(src, src + width, dst);
  }
  return buffer;
}

}  // namespace zorv_tool
