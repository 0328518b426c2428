// Fuzz target for one of the tool's image decoders, chosen at build time by
// ZORV_FUZZ_DECODER (DecodeBmp, DecodePnm, DecodePng, DecodeTiff, DecodeWsq,
// or DecodeImage, which picks the decoder by content). Every
// input must either be refused with a reason or give a picture whose sizes
// and pixel count agree with each other and with the limit; a decoded
// picture must also convert to the library's buffer and measure.
#include <cstddef>
#include <cstdint>

#include "fuzz_checks.h"
#include "image/gray_picture.h"
#include "formats/readers.h"
#include "zorv.h"

using zorv_fuzz::kMaxPixels;
using zorv_fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zorv_tool::ReadLimits limits;
  limits.maxPixels = kMaxPixels;
  zorv_tool::Picture picture;
  const zorv_tool::DecodeStatus status = zorv_tool::ZORV_FUZZ_DECODER(data, size, limits, picture);
  if (!status.ok) {
    Require(!status.error.empty());
    return 0;
  }
  Require(picture.width >= 1 && picture.height >= 1);
  Require(static_cast<std::int64_t>(picture.width) * picture.height <= kMaxPixels);
  Require(picture.gray.size() == static_cast<std::size_t>(picture.width) * picture.height);
  if (picture.gray.size() <= 65536) {
    const zorv_tool::PixelBuffer buffer =
        zorv_tool::ToBuffer(picture, zorv_tool::RowOrder::kBottomUp);
    Require(buffer.bytes.size() == static_cast<std::size_t>(buffer.height) * buffer.stride);
    const int t = PreZorv(buffer.data(), buffer.width, buffer.height);
    Require(t >= 0 && t <= 255);
    Require(Zorv1(buffer.data(), buffer.width, buffer.height, t) <= 100);
  }
  return 0;
}
