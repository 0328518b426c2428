// Internal operations of the spatial measures: the Otsu threshold and the
// row-span rule that the coverage, centroid and gray statistics share.
#ifndef ZORV_SPATIAL_SPATIAL_H
#define ZORV_SPATIAL_SPATIAL_H

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

namespace zorv {

// First and last dark column of one stored row; both -1 when the row has none.
struct RowSpan {
  int first;
  int last;
};

#if defined(__SSE2__) || defined(_M_X64)
#define ZORV_SPAN_SSE2 1
#endif

// Bit of each of 16 pixels that is <= threshold (threshold 0..255).
#if defined(ZORV_SPAN_SSE2)
inline unsigned DarkMask16(const std::uint8_t* p, __m128i threshold) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, threshold), v)));
}

inline int LowestBit(unsigned m) {
#if defined(_MSC_VER) && !defined(__clang__)
  unsigned long i;
  _BitScanForward(&i, m);
  return static_cast<int>(i);
#else
  return __builtin_ctz(m);
#endif
}

inline int HighestBit(unsigned m) {
#if defined(_MSC_VER) && !defined(__clang__)
  unsigned long i;
  _BitScanReverse(&i, m);
  return static_cast<int>(i);
#else
  return 31 - __builtin_clz(m);
#endif
}
#endif

// Scans from each end toward the other and stops at the first pixel that is
// <= threshold (0..255); the pixels between the two ends are never read.
// Blocks of 16 pixels are tested at once; a block never reaches past the row.
inline RowSpan FindRowSpan(const std::uint8_t* row, int width, int threshold) {
  int first = 0;
  int last = width - 1;
#if defined(ZORV_SPAN_SSE2)
  const __m128i t = _mm_set1_epi8(static_cast<char>(static_cast<unsigned char>(threshold)));
  while (first + 16 <= width) {
    const unsigned m = DarkMask16(row + first, t);
    if (m != 0) {
      first += LowestBit(m);
      break;
    }
    first += 16;
  }
#endif
  while (first < width && row[first] > threshold) ++first;
  if (first >= width) return RowSpan{-1, -1};
#if defined(ZORV_SPAN_SSE2)
  while (last - 15 >= first) {
    const unsigned m = DarkMask16(row + last - 15, t);
    if (m != 0) return RowSpan{first, last - 15 + HighestBit(m)};
    last -= 16;
  }
#endif
  while (static_cast<int>(row[last]) > threshold) --last;  // stops at first at the latest
  return RowSpan{first, last};
}

// Otsu threshold over the 256-bin histogram of the image's pixels; the class
// means are rounded down and the smallest t of equal scores wins. Exact for
// every size. Allocates the histogram (may throw std::bad_alloc).
int OtsuThreshold(const std::uint8_t* data, int width, int height, std::ptrdiff_t rowStride);

// Sum of the span lengths of all rows.
std::int64_t CoveredPixels(const std::uint8_t* data, int width, int height,
                           std::ptrdiff_t rowStride, int threshold);

}  // namespace zorv

#endif  // ZORV_SPATIAL_SPATIAL_H
