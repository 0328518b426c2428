/*
 * Shared guards for the decoders: one turns any message into a single line, the others refuse a
 * picture by its declared size. CheckPictureSize comes first, since it bounds the dimensions that
 * CheckCompressedSize multiplies without a check of its own. Both report through DecodeStatus,
 * whose Fail passes its reason through OneLine.
 */
#include <climits>
#include <string>

#include "formats/readers.h"

namespace zorv_tool {

std::string OneLine(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      // A space is added only after other text, so leading control characters vanish and
      // "a\r\n\tb" becomes "a b".
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

DecodeStatus CheckPictureSize(std::int64_t width, std::int64_t height, const ReadLimits& limits,
                              bool reserve) {
  if (width < 1 || height < 1)
    return DecodeStatus::Fail("invalid size " + std::to_string(width) + "x" +
                              std::to_string(height));
  // The library takes int sizes and rounds the width up to 4.
  if (width > INT_MAX - 3 || height > INT_MAX)
    return DecodeStatus::Fail("size " + std::to_string(width) + "x" + std::to_string(height) +
                              " is too large");
  // Both are below 2^31, so the product cannot overflow 64 bits.
  const std::int64_t pixels = width * height;
  if (pixels > limits.maxPixels)
    return DecodeStatus::Fail(std::to_string(width) + "x" + std::to_string(height) + " is " +
                              std::to_string(pixels) + " pixels, above the limit of " +
                              std::to_string(limits.maxPixels) + " (see --max-pixels)");
  // Runs last, so the callback sees only sizes that passed the other checks; an unset callback
  // refuses nothing.
  if (reserve && limits.beforeAllocating && !limits.beforeAllocating(width, height))
    return DecodeStatus::Fail("no memory to spare for " + std::to_string(width) + "x" +
                              std::to_string(height));
  return DecodeStatus::Ok();
}

DecodeStatus CheckCompressedSize(std::int64_t width, std::int64_t height, std::size_t bytes) {
  const std::int64_t pixels = width * height;
  // The 4096 added bytes are the allowance for small pictures. 10000x10000 gives 48828, so it
  // needs at least 44732 bytes.
  if (pixels / kMaxPixelsPerByte > static_cast<std::int64_t>(bytes) + (1 << 12))
    return DecodeStatus::Fail("truncated: " + std::to_string(bytes) + " bytes cannot hold " +
                              std::to_string(width) + "x" + std::to_string(height) + " pixels");
  return DecodeStatus::Ok();
}

}  // namespace zorv_tool
