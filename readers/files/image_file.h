// Files as a whole: their format decided by content, their bytes read from
// disk, and their pictures decoded by the reader of that format (a
// transaction's by the transaction reader).
#ifndef ZORV_READERS_FILES_IMAGE_FILE_H
#define ZORV_READERS_FILES_IMAGE_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/readers.h"
#include "image/gray_picture.h"

namespace zorv_tool {

enum class ImageFormat { kUnknown, kPnm, kBmp, kPng, kTiff, kWsq, kJpeg, kJpeg2000, kAn2 };

// Decides the format from the first bytes, not from the file name.
ImageFormat SniffFormat(const std::uint8_t* bytes, std::size_t size);

DecodeStatus DecodeImage(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                         Picture& out);

// Every picture of a file, in order (see ImageSink).
DecodeStatus DecodeImages(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                          const ImageSink& sink);

// The largest file ReadFileBytes reads under `limits`: limits.maxFileBytes,
// or by default the widest layout a reader takes stored uncompressed (16-bit
// RGBA, 8 bytes a pixel) at the pixel limit, and room for headers and
// metadata.
std::uint64_t MaxFileBytes(const ReadLimits& limits);
std::uint64_t DefaultMaxFileBytes(std::int64_t maxPixels);
// Refuses a file of `size` bytes above MaxFileBytes(limits).
DecodeStatus CheckFileSize(std::uint64_t size, const ReadLimits& limits);

// Reads a whole regular file (anything else, a FIFO say, is refused without
// blocking); the file is never modified.
DecodeStatus ReadFileBytes(const std::string& path, const ReadLimits& limits,
                           std::vector<std::uint8_t>& bytes);
// Reads a file and decodes its first picture. A path that names no file but
// one picture of a file as `measure` names its row reads that picture:
// "FILE#IDC" a finger image of the transaction FILE, "FILE[N]" page N of the
// TIFF FILE.
DecodeStatus ReadImageFile(const std::string& path, const ReadLimits& limits, Picture& out);

}  // namespace zorv_tool

#endif  // ZORV_READERS_FILES_IMAGE_FILE_H
