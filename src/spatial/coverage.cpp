// Zorv1: share of the image covered by the row spans.
#include <cstdint>

#include "spatial/spatial.h"
#include "surface/gray_image.h"
#include "zorv.h"

namespace zorv {

std::int64_t CoveredPixels(const std::uint8_t* data, int width, int height,
                           std::ptrdiff_t rowStride, int threshold) {
  std::int64_t total = 0;
  if (width <= 0) return 0;
  // Last stored row first; the order does not change the sum.
  for (int i = 0; i < height; ++i) {
    const RowSpan span = FindRowSpan(data + (height - 1 - i) * rowStride, width, threshold);
    if (span.first >= 0) total += span.last - span.first + 1;
  }
  return total;
}

}  // namespace zorv

extern "C" ZORV_API int ZORV_CALL Zorv1(const unsigned char* data, int width, int height,
                                        int threshold) {
  if (width == 0 || height == 0) return 0;
  if (!zorv::ThresholdValid(threshold)) return 0;
  if (width < 0 || height < 0) return 0;  // no row is scanned: total stays 0
  const std::int64_t total =
      zorv::CoveredPixels(data, width, height, zorv::RowStride64(width), threshold);
  // In 64 bits total * 100 cannot wrap, so the percentage is exact beyond
  // 21,474,836 pixels too; the divisor counts pixels, not fill bytes.
  return static_cast<int>(total * 100 / (static_cast<std::int64_t>(width) * height));
}
