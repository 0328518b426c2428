// SaveBitmap: checks the arguments, then writes the headers and the stored
// rows straight from the buffer into a file that takes the name only once
// it is whole.
#include <cstddef>
#include <cstdint>

#include "bitmap/bitmap.h"
#include "bitmap/whole_file.h"
#include "surface/call_guard.h"
#include "surface/gray_image.h"
#include "zorv.h"

namespace {

static_assert(SIZE_MAX >= UINT32_MAX, "a whole file length must fit in size_t");

int Save(const std::uint8_t* data, const char* fileName, int flip, int width, int height) {
  // Rejected before the open, so that nothing is created or changed.
  if (fileName == nullptr) return 0;
  const std::int64_t fileSize = zorv::BitmapFileSize(width, height);
  if (fileSize < 0) return 0;  // negative size, or bfSize beyond 32 bits
  const auto stride = static_cast<std::size_t>(zorv::RowStride64(width));
  const auto pixelBytes = static_cast<std::size_t>(fileSize) - zorv::kBitmapHeaderBytes;
  if (data == nullptr && pixelBytes > 0) return 0;

  const std::array<std::uint8_t, zorv::kBitmapHeaderBytes> headers =
      zorv::BitmapHeaders(width, height);
  zorv::WholeFile file(fileName);
  if (!file.Opened()) return 0;
  file.Write(headers.data(), headers.size());
  if (pixelBytes > 0) {
    if (flip == 0) {
      file.Write(data, pixelBytes);
    } else {
      // Last stored row first, one write per row.
      for (int y = height - 1; y >= 0; --y)
        file.Write(data + zorv::RowOffset(y, static_cast<std::int64_t>(stride)), stride);
    }
  }
  // Whether the file was put in place is seen in the file system (and, on
  // POSIX, in errno); the result stays 0.
  file.Commit();
  return 0;
}

}  // namespace

extern "C" ZORV_API int ZORV_CALL SaveBitmap(const unsigned char* data, const char* fileName,
                                             int flip, int width, int height) {
  return zorv::Guarded([&] { return Save(data, fileName, flip, width, height); });
}
