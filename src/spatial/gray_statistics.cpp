// Zorv3: mean and variance of the span pixels' gray values.
#include <cstdint>

#include "spatial/spatial.h"
#include "surface/gray_image.h"
#include "zorv.h"

namespace {

// 65,536 pixels keep a 32-bit partial sum of squares (at most 65,025 each)
// from wrapping, so the inner loops can run in 32 bits and vectorise.
constexpr int kChunk = 65536;

std::uint64_t SumValues(const std::uint8_t* p, int n) {
  std::uint64_t sum = 0;
  for (int start = 0; start < n; start += kChunk) {
    const int end = n - start < kChunk ? n : start + kChunk;
    std::uint32_t part = 0;
    for (int x = start; x < end; ++x) part += p[x];
    sum += part;
  }
  return sum;
}

std::uint64_t SumSquares(const std::uint8_t* p, int n, int mean) {
  std::uint64_t sum = 0;
  for (int start = 0; start < n; start += kChunk) {
    const int end = n - start < kChunk ? n : start + kChunk;
    std::uint32_t part = 0;
    for (int x = start; x < end; ++x) {
      const int d = static_cast<int>(p[x]) - mean;
      part += static_cast<std::uint32_t>(d * d);
    }
    sum += part;
  }
  return sum;
}

}  // namespace

extern "C" ZORV_API int ZORV_CALL Zorv3(const unsigned char* data, int* outMean,
                                        int* outVariance, int width, int height, int threshold) {
  if (width == 0 || height == 0) return 0;
  if (!zorv::ThresholdValid(threshold)) return 0;
  if (width < 0 || height < 0) return 0;  // no row is scanned: count stays 0

  const std::ptrdiff_t stride = zorv::RowStride64(width);
  // 64-bit sums: exact for any content, where 32 bits hold only 132,095 pixels.
  std::uint64_t sumGray = 0;
  std::int64_t count = 0;
  for (int i = 0; i < height; ++i) {
    const std::uint8_t* row = data + (height - 1 - i) * stride;
    const zorv::RowSpan span = zorv::FindRowSpan(row, width, threshold);
    if (span.first < 0) continue;
    const int length = span.last - span.first + 1;
    sumGray += SumValues(row + span.first, length);
    count += length;
  }
  if (count == 0) return 0;
  const int mean = static_cast<int>(sumGray / static_cast<std::uint64_t>(count));

  // The spans are found again rather than kept: no allocation.
  std::uint64_t sumSq = 0;
  for (int i = 0; i < height; ++i) {
    const std::uint8_t* row = data + (height - 1 - i) * stride;
    const zorv::RowSpan span = zorv::FindRowSpan(row, width, threshold);
    if (span.first < 0) continue;
    sumSq += SumSquares(row + span.first, span.last - span.first + 1, mean);
  }

  *outMean = mean;
  *outVariance = static_cast<int>(sumSq / static_cast<std::uint64_t>(count));
  return 1;
}
