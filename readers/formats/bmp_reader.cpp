// Windows BMP: 1-, 4- and 8-bit palette (uncompressed, or RLE4/RLE8), 24-bit
// and 32-bit pixels (32-bit also with the standard BI_BITFIELDS masks),
// bottom-up or top-down. Every offset and length is checked against the file
// size before use.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "formats/readers.h"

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
  // For 0xffffffff the complement is 0 and the result is -1; for 0x80000000 it is 0x7fffffff,
  // giving -2147483647 - 1, the smallest value, without an overflow.
  return u <= 0x7fffffffu ? static_cast<std::int32_t>(u)
                          : -static_cast<std::int32_t>(~u) - 1;  // two's complement, no UB
}

constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;

std::string CompressionName(std::uint32_t c) {
  switch (c) {
    case 1:
      return "RLE8";
    case 2:
      return "RLE4";
    case 3:
      return "BITFIELDS";
    case 4:
      return "JPEG";
    case 5:
      return "PNG";
    case 6:
      return "ALPHABITFIELDS";
    default:
      return "compression " + std::to_string(c);
  }
}

// Expands RLE8 or RLE4 data into one palette index per pixel, file rows
// first to last; pixels the data skips keep index 0.
DecodeStatus ExpandRle(const std::uint8_t* p, std::size_t n, bool four, std::int64_t width,
                       std::int64_t height, std::vector<std::uint8_t>& indices) {
  indices.assign(static_cast<std::size_t>(width * height), 0);
  std::int64_t x = 0, y = 0;
  const auto put = [&](std::uint8_t v) {
    // Pixels outside the picture are dropped but x still advances, so the check at the end of each
    // record can see the overrun.
    if (x < width && y < height) indices[static_cast<std::size_t>(y * width + x)] = v;
    ++x;
  };
  // The loop also ends once y reaches height, so data without an end-of-bitmap code is accepted.
  // Each step checks the bytes left before it advances, so i never passes n and n - i cannot wrap.
  for (std::size_t i = 0; y < height;) {
    if (n - i < 2) return DecodeStatus::Fail("truncated RLE data");
    const std::uint8_t count = p[i], value = p[i + 1];
    i += 2;
    if (count > 0) {  // a run
      // An RLE4 run alternates the high and low half of its value: count 3 with value 0x5A writes
      // 5, 10, 5.
      for (int k = 0; k < count; ++k)
        put(four ? static_cast<std::uint8_t>(k % 2 ? value & 15 : value >> 4) : value);
    } else if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // move
      if (n - i < 2) return DecodeStatus::Fail("truncated RLE data");
      // The two bytes move right and on to later file rows; the pixels passed over keep index 0.
      x += p[i];
      y += p[i + 1];
      i += 2;
    } else {  // `value` literal pixels, padded to 16 bits
      // Five RLE4 literals take (5 + 1) / 2 = 3 bytes, an odd number, so one padding byte follows
      // them.
      const std::size_t bytes = four ? (value + 1u) / 2 : value;
      if (n - i < bytes) return DecodeStatus::Fail("truncated RLE data");
      for (int k = 0; k < value; ++k)
        put(four ? static_cast<std::uint8_t>(k % 2 ? p[i + k / 2] & 15 : p[i + k / 2] >> 4)
                 : p[i + k]);
      i += bytes;
      if (bytes % 2 && i < n) ++i;  // the 16-bit padding, when the data has it
    }
    // Reaching exactly width is fine, since a full row ends there until its end-of-line code
    // resets x.
    if (x > width) return DecodeStatus::Fail("RLE run past the end of a row");
  }
  return DecodeStatus::Ok();
}

}  // namespace

DecodeStatus DecodeBmp(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                       Picture& out) {
  // The extra 4 bytes cover the info header's size field, which is read before the full header
  // length is known.
  if (size < kFileHeader + 4 || bytes[0] != 'B' || bytes[1] != 'M')
    return DecodeStatus::Fail("not a BMP file");
  const std::uint32_t pixelOffset = Get32(bytes + 10);
  const std::uint32_t infoSize = Get32(bytes + 14);
  // The 12-byte header stores width and height as unsigned 16-bit values, has no compression field
  // and uses 3-byte palette entries, so it needs its own path here and at the palette.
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
  // The magnitude of this value, 2147483648, does not fit the int that holds the height later.
  if (height == INT_MIN) return DecodeStatus::Fail("invalid BMP height");
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
    return DecodeStatus::Fail(std::to_string(bits) +
                              "-bit BMP is not supported (1, 4, 8, 24 or 32 bits only)");
  const bool rle = compression == kBiRle8 || compression == kBiRle4;
  // RLE8 must have 8-bit pixels and RLE4 4-bit ones. Top-down RLE is refused here, which is why
  // the RLE branch below can flip the rows without looking at topDown.
  if (rle && (bits != (compression == kBiRle8 ? 8u : 4u) || topDown))
    return DecodeStatus::Fail("invalid " + CompressionName(compression) + " BMP (" +
                              std::to_string(bits) + "-bit" + (topDown ? ", top-down)" : ")"));

  std::size_t paletteAt = kFileHeader + infoSize;
  if (compression == kBiBitfields && bits == 32) {
    // Masks follow a 40-byte header; larger headers hold them inside.
    const std::size_t masksAt = kFileHeader + 40;
    if (masksAt + 12 > size) return DecodeStatus::Fail("truncated BMP header");
    if (Get32(bytes + masksAt) != 0x00ff0000u || Get32(bytes + masksAt + 4) != 0x0000ff00u ||
        Get32(bytes + masksAt + 8) != 0x000000ffu)
      return DecodeStatus::Fail("BMP with non-standard bit masks is not supported");
    // With a 40-byte header the masks lie between header and palette, so what follows moves on by
    // 12 bytes; larger headers already count them in infoSize.
    if (infoSize == 40) paletteAt += 12;
  } else if (compression != kBiRgb && !rle) {
    return DecodeStatus::Fail(CompressionName(compression) + " BMP is not supported");
  }

  DecodeStatus sized = CheckPictureSize(width, height, limits);
  if (!sized.ok) return sized;
  // Set before any pixel is read, so that a later failure still leaves the declared size in out,
  // from where DecodeImage copies it to the status.
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);

  // Gray level of each palette entry.
  std::uint8_t lut[256] = {};
  const bool indexed = bits <= 8;
  if (indexed) {
    const std::uint32_t most = 1u << bits;
    // Zero stands for a full palette, such as 16 colours at 4 bits. The upper bound then keeps the
    // loop that fills lut within its 256 entries.
    if (colours == 0) colours = most;
    if (colours > most)
      return DecodeStatus::Fail("palette of " + std::to_string(colours) + " colours (at most " +
                                std::to_string(most) + ")");
    const std::size_t entry = core ? 3 : 4;
    // A full 8-bit palette after a 40-byte header ends at 54 + 4 * 256 = 1078, and the pixel data
    // may not start before that.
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

  const auto paletteIndex = [&](std::uint8_t index, std::uint8_t& v) {
    // Files may declare fewer colours than their bit depth can index, so an index past the palette
    // is an error, not a black pixel.
    if (index >= colours) return false;
    v = lut[index];
    return true;
  };
  const auto outsidePalette = [&](std::uint8_t index) {
    return DecodeStatus::Fail("pixel value " + std::to_string(index) + " outside the palette of " +
                              std::to_string(colours) + " colours");
  };

  if (rle) {
    if (pixelOffset > size) return DecodeStatus::Fail("truncated pixel data");
    // Two bytes of RLE data stand for at most 255 pixels of a row.
    const std::size_t data = size - pixelOffset;
    // Refuses an implausible size before ExpandRle allocates a byte per pixel. With 1000 bytes of
    // data the limit is 256,000 + 65,536 = 321,536 pixels; the fixed part leaves room for small
    // pictures that skip most of their pixels.
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) >
        static_cast<std::uint64_t>(data) * 256 + 65536)
      return DecodeStatus::Fail("truncated: too little RLE data for " + std::to_string(width) +
                                "x" + std::to_string(height));
    std::vector<std::uint8_t> indices;
    DecodeStatus expanded =
        ExpandRle(bytes + pixelOffset, data, compression == kBiRle4, width, height, indices);
    if (!expanded.ok) return expanded;
    out = MakePicture(static_cast<int>(width), static_cast<int>(height), 0);
    for (std::int64_t y = 0; y < height; ++y)
      for (std::int64_t x = 0; x < width; ++x) {
        const std::uint8_t index = indices[static_cast<std::size_t>(y * width + x)];
        std::uint8_t v;
        if (!paletteIndex(index, v)) return outsidePalette(index);
        // RLE rows are stored bottom-up, so file row 0 becomes the last picture row.
        out.at(static_cast<int>(x), static_cast<int>(height - 1 - y)) = v;
      }
    return DecodeStatus::Ok();
  }

  // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, and (72 + 31) / 32 * 4
  // gives 12 bytes.
  const std::uint64_t rowBytes =
      (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;  // width < 2^31: no overflow
  const std::uint64_t needed = rowBytes * static_cast<std::uint64_t>(height);
  // The offset is tested first, because size - pixelOffset would wrap if it were larger than the
  // file.
  if (pixelOffset > size || needed > size - pixelOffset)
    return DecodeStatus::Fail("truncated pixel data (needs " + std::to_string(needed) +
                              " bytes at offset " + std::to_string(pixelOffset) + ", file has " +
                              std::to_string(size) + ")");

  out = MakePicture(static_cast<int>(width), static_cast<int>(height), 0);
  const std::size_t step = bits / 8;
  // 8-bit rows whose indices all lie in the palette (the usual case) go
  // through the palette without a test a pixel, or are copied when it is the
  // gray ramp; any other row takes the loop below, which names a bad index.
  bool ramp = bits == 8;
  // One entry that differs from its own index ends the loop and turns the plain copy off.
  for (std::uint32_t i = 0; ramp && i < colours; ++i) ramp = lut[i] == i;
  for (std::int64_t y = 0; y < height; ++y) {
    const std::int64_t row = topDown ? y : height - 1 - y;  // picture row of file row y
    const std::uint8_t* src =
        bytes + pixelOffset + static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(y);
    std::uint8_t* dst = &out.at(0, static_cast<int>(row));
    const std::size_t w = static_cast<std::size_t>(width);
    // With 256 colours every byte is a valid index, so the scan for the largest one is skipped.
    if (bits == 8 && (colours == 256 || *std::max_element(src, src + w) < colours)) {
      if (ramp)
        std::memcpy(dst, src, w);
      else
        for (std::size_t x = 0; x < w; ++x) dst[x] = lut[src[x]];
      continue;
    }
    for (std::int64_t x = 0; x < width; ++x) {
      std::uint8_t v;
      if (indexed) {
        // 1- and 4-bit pixels are packed from the most significant bit.
        const std::uint64_t bit = static_cast<std::uint64_t>(x) * bits;
        // At 1 bit, pixel 10 starts at bit 10, which is in byte 1, and the shift is 8 - 1 - 2 = 5.
        // At 4 bits, pixel 0 has shift 4 and pixel 1 shift 0.
        const int shift = 8 - static_cast<int>(bits) - static_cast<int>(bit % 8);
        const auto index = static_cast<std::uint8_t>((src[bit / 8] >> shift) & ((1u << bits) - 1));
        if (!paletteIndex(index, v)) return outsidePalette(index);
      } else {
        // Pixels are stored blue, green, red; the fourth byte of a 32-bit pixel is stepped over
        // and does not affect the gray level.
        const std::uint8_t* px = src + static_cast<std::size_t>(x) * step;
        v = Luma(px[2], px[1], px[0]);
      }
      out.at(static_cast<int>(x), static_cast<int>(row)) = v;
    }
  }
  return DecodeStatus::Ok();
}

}  // namespace zorv_tool
