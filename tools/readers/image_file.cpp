// Format detection by content and reading a whole file into memory.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "readers/readers.h"

namespace zorv_tool {

ImageFormat SniffFormat(const std::uint8_t* bytes, std::size_t size) {
  if (size >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6') return ImageFormat::kPnm;
  if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return ImageFormat::kBmp;
  static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  if (size >= 8 && std::memcmp(bytes, kPng, 8) == 0) return ImageFormat::kPng;
  if (size >= 4 &&
      ((bytes[0] == 'I' && bytes[1] == 'I' && (bytes[2] == 42 || bytes[2] == 43) &&
        bytes[3] == 0) ||
       (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && (bytes[3] == 42 || bytes[3] == 43))))
    return ImageFormat::kTiff;
  return ImageFormat::kUnknown;
}

DecodeStatus DecodeImage(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                         Picture& out) {
  switch (SniffFormat(bytes, size)) {
    case ImageFormat::kPnm:
      return DecodePnm(bytes, size, limits, out);
    case ImageFormat::kBmp:
      return DecodeBmp(bytes, size, limits, out);
    case ImageFormat::kPng:
      return DecodePng(bytes, size, limits, out);
    case ImageFormat::kTiff:
      return DecodeTiff(bytes, size, limits, out);
    case ImageFormat::kUnknown:
      break;
  }
  return DecodeStatus::Fail(size == 0 ? "empty file"
                                      : "unknown file format (not PGM/PPM, BMP, PNG or TIFF)");
}

DecodeStatus ReadImageFile(const std::string& path, const ReadLimits& limits, Picture& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return DecodeStatus::Fail(std::strerror(errno));
  std::vector<std::uint8_t> bytes;
  // No decoder needs more than a few bytes per pixel; a larger file is refused
  // before it is read.
  const std::uint64_t cap = static_cast<std::uint64_t>(limits.maxPixels) * 4 + (64u << 20);
  std::uint8_t chunk[1 << 16];
  std::size_t got;
  bool tooLarge = false;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    if (bytes.size() + got > cap) {
      tooLarge = true;
      break;
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  const bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (tooLarge) return DecodeStatus::Fail("file too large for the pixel limit (see --max-pixels)");
  if (readError) return DecodeStatus::Fail("read error");
  return DecodeImage(bytes.data(), bytes.size(), limits, out);
}

}  // namespace zorv_tool
