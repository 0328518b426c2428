// Internal operations of the spatial measures: the Otsu threshold and the
// row-span rule that the coverage, centroid and gray statistics share.
#ifndef ZORV_SPATIAL_SPATIAL_H
#define ZORV_SPATIAL_SPATIAL_H

#include <cstddef>
#include <cstdint>

namespace zorv {

// First and last dark column of one stored row; both -1 when the row has none.
struct RowSpan {
  int first;
  int last;
};

// Scans from each end toward the other and stops at the first pixel that is
// <= threshold; the pixels between the two ends are never read.
inline RowSpan FindRowSpan(const std::uint8_t* row, int width, int threshold) {
  int first = 0;
  while (first < width && static_cast<int>(row[first]) > threshold) ++first;
  if (first >= width) return RowSpan{-1, -1};
  int last = width - 1;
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
