// Windows BMP: 8-bit palette, 24-bit and 32-bit pixels, bottom-up or
// top-down, uncompressed (32-bit also with the standard BI_BITFIELDS masks).
// Every offset and length is checked against the file size before use.
#include <climits>
#include <string>

#include "readers/readers.h"

namespace zorv_tool {
namespace {

std::uint32_t Get16(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
}
std::uint32_t Get32(const std::uint8_t* p) {
  return Get16(p) | (Get16(p + 2) << 16);
}
std::int32_t GetS32(const std::uint8_t* p) {
  const std::uint32_t u = Get32(p);
  return u <= 0x7fffffffu ? static_cast<std::int32_t>(u)
                          : -static_cast<std::int32_t>(~u) - 1;  // two's complement, no UB
}

constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;

}  // namespace

DecodeStatus DecodeBmp(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                       Picture& out) {
  if (size < kFileHeader + 4 || bytes[0] != 'B' || bytes[1] != 'M')
    return DecodeStatus::Fail("not a BMP file");
  const std::uint32_t pixelOffset = Get32(bytes + 10);
  const std::uint32_t infoSize = Get32(bytes + 14);
  const bool core = infoSize == 12;
  if (!core && infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 &&
      infoSize != 124)
    return DecodeStatus::Fail("unsupported BMP header size " + std::to_string(infoSize));
  if (kFileHeader + infoSize > size) return DecodeStatus::Fail("truncated BMP header");
  const std::uint8_t* info = bytes + kFileHeader;

  std::int64_t width, height;
  std::uint32_t bits, compression = kBiRgb, colours = 0;
  if (core) {
    width = Get16(info + 4);
    height = Get16(info + 6);
    bits = Get16(info + 10);
  } else {
    width = GetS32(info + 4);
    height = GetS32(info + 8);
    bits = Get16(info + 14);
    compression = Get32(info + 16);
    colours = Get32(info + 32);
  }
  if (height == INT_MIN) return DecodeStatus::Fail("invalid BMP height");
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (bits != 8 && bits != 24 && bits != 32)
    return DecodeStatus::Fail(std::to_string(bits) +
                              "-bit BMP is not supported (8, 24 or 32 bits only)");

  std::size_t paletteAt = kFileHeader + infoSize;
  if (compression == kBiBitfields && bits == 32) {
    // Masks follow a 40-byte header; larger headers hold them inside.
    const std::size_t masksAt = kFileHeader + 40;
    if (masksAt + 12 > size) return DecodeStatus::Fail("truncated BMP header");
    if (Get32(bytes + masksAt) != 0x00ff0000u || Get32(bytes + masksAt + 4) != 0x0000ff00u ||
        Get32(bytes + masksAt + 8) != 0x000000ffu)
      return DecodeStatus::Fail("BMP with non-standard bit masks is not supported");
    if (infoSize == 40) paletteAt += 12;
  } else if (compression != kBiRgb) {
    return DecodeStatus::Fail("compressed BMP (compression " + std::to_string(compression) +
                              ") is not supported");
  }

  DecodeStatus sized = CheckPictureSize(width, height, limits);
  if (!sized.ok) return sized;

  // Gray level of each palette entry.
  std::uint8_t lut[256] = {};
  if (bits == 8) {
    if (colours == 0) colours = 256;
    if (colours > 256)
      return DecodeStatus::Fail("palette of " + std::to_string(colours) + " colours (at most 256)");
    const std::size_t entry = core ? 3 : 4;
    const std::size_t paletteEnd = paletteAt + entry * colours;
    if (paletteEnd > size || paletteEnd > pixelOffset)
      return DecodeStatus::Fail("BMP palette runs past the pixel data or the end of the file");
    for (std::uint32_t i = 0; i < colours; ++i) {
      const std::uint8_t* q = bytes + paletteAt + entry * i;  // blue, green, red
      lut[i] = Luma(q[2], q[1], q[0]);
    }
  } else if (pixelOffset < paletteAt) {
    return DecodeStatus::Fail("BMP pixel offset inside the header");
  }

  const std::uint64_t rowBytes =
      (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;  // width < 2^31: no overflow
  const std::uint64_t needed = rowBytes * static_cast<std::uint64_t>(height);
  if (pixelOffset > size || needed > size - pixelOffset)
    return DecodeStatus::Fail("truncated pixel data (needs " + std::to_string(needed) +
                              " bytes at offset " + std::to_string(pixelOffset) + ", file has " +
                              std::to_string(size) + ")");

  out = MakePicture(static_cast<int>(width), static_cast<int>(height), 0);
  const std::size_t step = bits / 8;
  for (std::int64_t y = 0; y < height; ++y) {
    const std::int64_t row = topDown ? y : height - 1 - y;  // picture row of file row y
    const std::uint8_t* src =
        bytes + pixelOffset + static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(y);
    for (std::int64_t x = 0; x < width; ++x) {
      const std::uint8_t* px = src + static_cast<std::size_t>(x) * step;
      std::uint8_t v;
      if (bits == 8) {
        if (*px >= colours)
          return DecodeStatus::Fail("pixel value " + std::to_string(*px) +
                                    " outside the palette of " + std::to_string(colours) +
                                    " colours");
        v = lut[*px];
      } else {
        v = Luma(px[2], px[1], px[0]);
      }
      out.at(static_cast<int>(x), static_cast<int>(row)) = v;
    }
  }
  return DecodeStatus::Ok();
}

}  // namespace zorv_tool
