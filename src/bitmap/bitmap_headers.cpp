// Header and palette assembly for the grayscale BMP writer, field by field so
// that the bytes are the same on every compiler and platform.
#include <cstdint>

#include "bitmap/bitmap.h"
#include "surface/gray_image.h"

namespace zorv {

namespace {

struct Field {
  std::size_t offset;
  std::size_t size;
  std::uint32_t value;
};

// Little-endian, whatever the byte order of the machine.
void Put(std::uint8_t* out, const Field& f) {
  for (std::size_t i = 0; i < f.size; ++i)
    out[f.offset + i] = static_cast<std::uint8_t>(f.value >> (8 * i));
}

}  // namespace

std::int64_t BitmapFileSize(int width, int height) {
  if (width < 0 || height < 0) return -1;
  // Both factors are below 2^31, so the 64-bit product is exact.
  const std::int64_t size =
      RowStride64(width) * height + static_cast<std::int64_t>(kBitmapHeaderBytes);
  return size <= INT64_C(0xffffffff) ? size : -1;
}

std::array<std::uint8_t, kBitmapHeaderBytes> BitmapHeaders(int width, int height) {
  // The low 32 bits of the exact length, which is what 32-bit arithmetic
  // yields as well.
  const auto fileSize = static_cast<std::uint32_t>(RowStride64(width) * height +
                                                   static_cast<std::int64_t>(kBitmapHeaderBytes));
  const Field fields[] = {
      // BITMAPFILEHEADER
      {0, 2, 0x4d42u},                                          // bfType "BM"
      {2, 4, fileSize},                                         // bfSize
      {6, 2, 0},                                                // bfReserved1
      {8, 2, 0},                                                // bfReserved2
      {10, 4, static_cast<std::uint32_t>(kBitmapHeaderBytes)},  // bfOffBits
      // BITMAPINFOHEADER
      {14, 4, 40},                                  // biSize
      {18, 4, static_cast<std::uint32_t>(width)},   // biWidth, not RowStride
      {22, 4, static_cast<std::uint32_t>(height)},  // biHeight > 0: bottom-up rows
      {26, 2, 1},                                   // biPlanes
      {28, 2, 8},                                   // biBitCount
      {30, 4, 0},                                   // biCompression BI_RGB
      {34, 4, 0},                                   // biSizeImage
      {38, 4, 0},                                   // biXPelsPerMeter
      {42, 4, 0},                                   // biYPelsPerMeter
      {46, 4, 0},                                   // biClrUsed: all 256 entries
      {50, 4, 0},                                   // biClrImportant
  };
  std::array<std::uint8_t, kBitmapHeaderBytes> out{};
  for (const Field& f : fields) Put(out.data(), f);
  // Gray palette: entry i is blue = green = red = i, reserved 0.
  for (int i = 0; i < 256; ++i) {
    std::uint8_t* entry = out.data() + 54 + 4 * i;
    entry[0] = entry[1] = entry[2] = static_cast<std::uint8_t>(i);
  }
  return out;
}

}  // namespace zorv
