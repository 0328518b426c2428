// Fuzz target for the image readers through the C interface of zorv_io, the
// format chosen by content (one target per seed corpus: bmp, pnm, png, tiff,
// wsq, and image_file with JPEG and JPEG 2000). Every input must either be
// refused with a one-line reason or give pictures whose sizes agree with
// each other and with the limit; a decoded picture must also copy into the
// library's buffer and measure, and measuring the bytes in one call must
// give a record for each picture.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_checks.h"
#include "zorv.h"
#include "zorv_io.h"

using zorv_fuzz::kMaxPixels;
using zorv_fuzz::OneLineReason;
using zorv_fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zorv_io_limits limits;
  zorv_io_limits_init(&limits);
  limits.max_pixels = kMaxPixels;
  zorv_io_file* file = nullptr;
  const int status = zorv_io_decode(data, size, &limits, &file);
  if (status == ZORV_IO_E_NO_MEMORY) {
    Require(file == nullptr);
    return 0;
  }
  Require(file != nullptr);
  const std::size_t pictures = zorv_io_picture_count(file);
  if (status == ZORV_IO_E_REFUSED) {
    Require(pictures == 0);
    Require(OneLineReason(zorv_io_file_reason(file)));
  } else {
    Require(status == ZORV_IO_OK && pictures >= 1);
  }
  std::size_t measured = 0;
  for (std::size_t i = 0; i < pictures; ++i) {
    int width = -1, height = -1, finger = -2;
    const char* part = nullptr;
    const char* reason = nullptr;
    Require(zorv_io_picture_info(file, i, &width, &height, &part, &finger, &reason) == ZORV_IO_OK);
    Require(std::strlen(part) < ZORV_IO_PART_SIZE && finger >= -1);
    if (*reason) {
      Require(OneLineReason(reason));
      unsigned char none[4];
      Require(zorv_io_picture_pixels(file, i, ZORV_IO_BOTTOM_UP, none, sizeof none) ==
              ZORV_IO_E_REFUSED);
      continue;
    }
    Require(width >= 1 && height >= 1);
    Require(static_cast<std::int64_t>(width) * height <= kMaxPixels);
    if (static_cast<std::int64_t>(width) * height > 65536) continue;
    const std::size_t stride = static_cast<std::size_t>(ZorvRowStride(width));
    std::vector<unsigned char> buffer(stride * static_cast<std::size_t>(height));
    Require(zorv_io_picture_pixels(file, i, ZORV_IO_TOP_DOWN, buffer.data(), buffer.size()) ==
            ZORV_IO_OK);
    zorv_io_record record;
    Require(zorv_io_measure_buffer(buffer.data(), width, height, nullptr, &record) == ZORV_IO_OK);
    Require(record.status != ZORV_IO_STATUS_ERROR);
    Require(record.threshold >= 0 && record.threshold <= 255 && record.coverage <= 100);
    ++measured;
  }
  if (measured == pictures && pictures <= 4) {
    zorv_io_record records[4];
    std::size_t count = 0;
    Require(zorv_io_measure_bytes(data, size, &limits, nullptr, records, 4, &count) == ZORV_IO_OK);
    Require(count == (pictures == 0 ? 1 : pictures));
    char row[2048];
    Require(zorv_io_format_record(&records[0], "f", ZORV_IO_FORMAT_CSV, 0, row, sizeof row) > 0);
  }
  zorv_io_file_free(file);
  return 0;
}
