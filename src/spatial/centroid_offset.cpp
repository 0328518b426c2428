// Zorv2: offset of the span pixels' centroid from (width / 2, height / 2).
#include <cstdint>

#include "spatial/spatial.h"
#include "surface/gray_image.h"
#include "surface/wide_int.h"
#include "zorv.h"

extern "C" ZORV_API int ZORV_CALL Zorv2(const unsigned char* data, int* outX, int* outY, int width,
                                        int height, int threshold) {
  if (width == 0 || height == 0) return 0;
  if (!zorv::ThresholdValid(threshold)) return 0;
  if (width < 0 || height < 0) return 0;  // no row is scanned: count stays 0

  const std::ptrdiff_t stride = zorv::RowStride64(width);
  // Wide sums: beyond 1625 x 1625 pixels the 32-bit sums of positions wrap.
  zorv::WideInt sumX = 0, sumY = 0;
  std::int64_t count = 0;
  for (int i = 0; i < height; ++i) {  // row index i is stored row height - 1 - i
    const zorv::RowSpan span =
        zorv::FindRowSpan(data + (height - 1 - i) * stride, width, threshold);
    if (span.first < 0) continue;
    const std::int64_t length = static_cast<std::int64_t>(span.last) - span.first + 1;
    // first + ... + last in closed form; (first + last) * length is even.
    sumX += (static_cast<std::int64_t>(span.first) + span.last) * length / 2;
    sumY += static_cast<zorv::WideInt>(i) * length;
    count += length;
  }
  if (count == 0) return 0;

  *outX = static_cast<int>(sumX / count) - width / 2;
  *outY = static_cast<int>(sumY / count) - height / 2;
  return 1;
}
