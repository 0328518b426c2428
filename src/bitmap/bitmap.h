// Byte layout of the 8-bit grayscale BMP files that SaveBitmap writes.
#ifndef ZORV_BITMAP_BITMAP_H
#define ZORV_BITMAP_BITMAP_H

#include <array>
#include <cstddef>
#include <cstdint>

namespace zorv {

// File header (14) + info header (40) + 256-entry palette (1024): the offset
// of the pixel array, and the length of a file without pixel rows.
constexpr std::size_t kBitmapHeaderBytes = 14 + 40 + 1024;

// Length of the whole file, RowStride(width) * height + 1078, or -1 when
// width or height is negative or the length does not fit in an unsigned
// 32-bit bfSize (the largest length accepted is 4,294,967,294).
std::int64_t BitmapFileSize(int width, int height);

// The 1,078 bytes that precede the pixel rows: every field little-endian,
// bfSize = RowStride(width) * height + 1078 taken modulo 2^32 (exact whenever
// BitmapFileSize accepts the sizes), biWidth = width, biHeight = height, and
// palette entry i = {i, i, i, 0} at offset 54 + 4 * i.
std::array<std::uint8_t, kBitmapHeaderBytes> BitmapHeaders(int width, int height);

}  // namespace zorv

#endif  // ZORV_BITMAP_BITMAP_H
