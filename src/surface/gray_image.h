// Pixel-buffer layout and the argument checks shared by every export.
#ifndef ZORV_SURFACE_GRAY_IMAGE_H
#define ZORV_SURFACE_GRAY_IMAGE_H

#include <cstddef>
#include <cstdint>

#include "zorv.h"

namespace zorv {

// The view of one image that every export receives.
struct GrayImage {
  const std::uint8_t* data;
  int width;
  int height;
};

// Bytes one stored row occupies: the public rule of zorv.h.
inline int RowStride(int width) {
  return ZorvRowStride(width);
}

// Same rule without overflow near INT_MAX, for sizes of buffers.
constexpr std::int64_t RowStride64(int width) {
  const std::int64_t w = width;
  const std::int64_t r = w % 4;
  return r == 0 ? w : w - r + 4;
}

// One unsigned comparison: negative thresholds fail as well.
constexpr bool ThresholdValid(int threshold) {
  return static_cast<std::uint32_t>(threshold) <= 255u;
}

// Arguments every export accepts: a non-empty image. An empty or negative
// size measures nothing, and the export returns 0.
constexpr bool ImageArgumentsValid(int width, int height) {
  return width > 0 && height > 0;
}

// Arguments of the span measures Zorv1..Zorv3: an image and a threshold.
constexpr bool SpanArgumentsValid(int width, int height, int threshold) {
  return ImageArgumentsValid(width, height) && ThresholdValid(threshold);
}

// Byte offset of stored row y, computed without int overflow.
inline std::size_t RowOffset(std::int64_t y, std::int64_t stride) {
  return static_cast<std::size_t>(y * stride);
}

}  // namespace zorv

#endif  // ZORV_SURFACE_GRAY_IMAGE_H
