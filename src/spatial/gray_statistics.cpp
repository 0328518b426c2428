// Zorv3: mean and variance of the span pixels' gray values.
#include <cstdint>

#include "spatial/spatial.h"
#include "surface/gray_image.h"
#include "zorv.h"

namespace {

struct Sums {
  std::uint64_t values = 0;
  std::uint64_t squares = 0;
};

// Sum and sum of squares of n pixels. 32-bit partial sums hold 65,536 pixels
// (each square at most 65,025), so the loops run in 32 bits, 16 pixels at a
// time where SSE2 is there.
void AddPixels(const std::uint8_t* p, int n, Sums& sums) {
  constexpr int kChunk = 65536;
  for (int start = 0; start < n; start += kChunk) {
    const int end = n - start < kChunk ? n : start + kChunk;
    int x = start;
    std::uint32_t values = 0, squares = 0;
#if defined(ZORV_SPAN_SSE2)
    const __m128i zero = _mm_setzero_si128();
    __m128i v = zero, q = zero;
    for (; x + 16 <= end; x += 16) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
      v = _mm_add_epi64(v, _mm_sad_epu8(b, zero));
      const __m128i lo = _mm_unpacklo_epi8(b, zero), hi = _mm_unpackhi_epi8(b, zero);
      q = _mm_add_epi32(q, _mm_add_epi32(_mm_madd_epi16(lo, lo), _mm_madd_epi16(hi, hi)));
    }
    alignas(16) std::uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
    values += lanes[0] + lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), q);
    squares += lanes[0] + lanes[1] + lanes[2] + lanes[3];
#endif
    for (; x < end; ++x) {
      values += p[x];
      squares += static_cast<std::uint32_t>(p[x]) * p[x];
    }
    sums.values += values;
    sums.squares += squares;
  }
}

}  // namespace

extern "C" ZORV_API int ZORV_CALL Zorv3(const unsigned char* data, int* outMean, int* outVariance,
                                        int width, int height, int threshold) {
  if (width == 0 || height == 0) return 0;
  if (!zorv::ThresholdValid(threshold)) return 0;
  if (width < 0 || height < 0) return 0;  // no row is scanned: count stays 0

  const std::ptrdiff_t stride = zorv::RowStride64(width);
  // 64-bit sums: exact for any content, where 32 bits hold only 132,095 pixels.
  Sums sums;
  std::int64_t count = 0;
  for (int i = 0; i < height; ++i) {
    const std::uint8_t* row = data + (height - 1 - i) * stride;
    const zorv::RowSpan span = zorv::FindRowSpan(row, width, threshold);
    if (span.first < 0) continue;
    const int length = span.last - span.first + 1;
    AddPixels(row + span.first, length, sums);
    count += length;
  }
  if (count == 0) return 0;
  const std::uint64_t n = static_cast<std::uint64_t>(count);
  const int mean = static_cast<int>(sums.values / n);

  // One pass instead of two: in exact integers the sum of (value - mean)^2
  // over the span pixels is sum(value^2) - 2 * mean * sum(value) + count *
  // mean^2, whatever the order.
  const std::uint64_t m = static_cast<std::uint64_t>(mean);
  const std::uint64_t sumSq = sums.squares - 2 * m * sums.values + n * m * m;

  *outMean = mean;
  *outVariance = static_cast<int>(sumSq / n);
  return 1;
}
