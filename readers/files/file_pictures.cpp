#include "files/file_pictures.h"

#include <utility>

#include "an2/an2_transaction.h"

namespace zorv_tool {

std::string PositionPart(std::size_t count) {
  return count == 0 ? std::string() : "[" + std::to_string(count + 1) + "]";
}

DecodeStatus DecodeFilePictures(const std::uint8_t* bytes, std::size_t size,
                                const ReadLimits& limits, const FilePictureSink& sink,
                                std::size_t* otherRecords) {
  if (otherRecords) *otherRecords = 0;
  const ImageFormat format = SniffFormat(bytes, size);
  std::size_t count = 0;
  DecodeStatus status;
  if (format == ImageFormat::kAn2) {
    // Each finger image is a picture, the ones that cannot be decoded too.
    std::size_t others = 0;
    status = DecodeTransaction(
        bytes, size, limits,
        [&](const An2Image& image, const DecodeStatus& s, Picture& p) {
          FilePicture fp{image.name, image.fingerPosition, s, std::move(p)};
          if (!s.ok) {
            fp.status.width = static_cast<int>(image.width);
            fp.status.height = static_cast<int>(image.height);
          }
          ++count;
          sink(fp);
        },
        others);
    if (otherRecords) *otherRecords = others;
  } else if (format == ImageFormat::kTiff) {
    status = DecodeImages(bytes, size, limits, [&](const std::string& part, Picture& p) {
      FilePicture fp{part, -1, DecodeStatus::Ok(), std::move(p)};
      ++count;
      sink(fp);
    });
  } else {
    Picture picture;
    status = DecodeImage(bytes, size, limits, picture);
    if (status.ok) {
      FilePicture fp{std::string(), -1, status, std::move(picture)};
      ++count;
      sink(fp);
    }
  }
  if (status.ok || count == 0) return status;
  FilePicture fault{PositionPart(count), -1, status, Picture()};
  sink(fault);
  return DecodeStatus::Ok();
}

std::size_t DecodePeakBytes(ImageFormat format, std::int64_t width, std::int64_t height) {
  // Bytes a pixel, with room to spare over what 6000x6000 files took
  // (OpenJPEG 20 for RGBA, 32 bits a sample; a progressive JPEG 6; PNG and
  // TIFF 2, 9 when interlaced or in separate planes; WSQ holds two float
  // planes).
  std::size_t perPixel = 24;
  switch (format) {
    case ImageFormat::kPnm:
      perPixel = 1;
      break;
    case ImageFormat::kBmp:
      perPixel = 2;
      break;
    case ImageFormat::kPng:
    case ImageFormat::kTiff:
      perPixel = 10;
      break;
    case ImageFormat::kJpeg:
    case ImageFormat::kWsq:
      perPixel = 13;
      break;
    case ImageFormat::kJpeg2000:
    case ImageFormat::kAn2:  // its images may be JPEG 2000
    case ImageFormat::kUnknown:
      break;
  }
  return static_cast<std::size_t>(width * height) * perPixel;
}

std::size_t OtherRecords(const std::uint8_t* bytes, std::size_t size) {
  if (SniffFormat(bytes, size) != ImageFormat::kAn2) return 0;
  An2Transaction transaction;
  return ParseTransaction(bytes, size, transaction).ok ? transaction.otherRecords : 0;
}

}  // namespace zorv_tool
