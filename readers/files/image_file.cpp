// Format detection by content and reading a whole file into memory.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "an2/an2_transaction.h"
#include "files/image_file.h"
#include "formats/readers.h"
#include "platform/file_bytes.h"

namespace zorv_tool {

// Each test checks the size before it touches a byte, so short or empty input falls through to the
// later tests instead of being read past its end.
ImageFormat SniffFormat(const std::uint8_t* bytes, std::size_t size) {
  if (size >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6') return ImageFormat::kPnm;
  if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return ImageFormat::kBmp;
  static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  if (size >= 8 && std::memcmp(bytes, kPng, 8) == 0) return ImageFormat::kPng;
  // The byte order mark, II or MM, decides on which side the low byte of the version stands; 42 is
  // classic TIFF and 43 is BigTIFF.
  if (size >= 4 &&
      ((bytes[0] == 'I' && bytes[1] == 'I' && (bytes[2] == 42 || bytes[2] == 43) &&
        bytes[3] == 0) ||
       (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && (bytes[3] == 42 || bytes[3] == 43))))
    return ImageFormat::kTiff;
  // WSQ: start-of-image marker followed by another marker.
  if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xA0 && bytes[2] == 0xFF)
    return ImageFormat::kWsq;
  if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
    return ImageFormat::kJpeg;
  // JPEG 2000 comes in two forms: the JP2 container with its 12-byte signature box, or a bare
  // codestream that opens with the SOC and SIZ markers.
  static const std::uint8_t kJp2[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0d, 0x0a, 0x87, 0x0a};
  if ((size >= 12 && std::memcmp(bytes, kJp2, 12) == 0) ||
      (size >= 4 && bytes[0] == 0xFF && bytes[1] == 0x4F && bytes[2] == 0xFF && bytes[3] == 0x51))
    return ImageFormat::kJpeg2000;
  // Tried after all the fixed signatures, so a file that matches one of them never reaches this
  // check.
  if (LooksLikeTransaction(bytes, size)) return ImageFormat::kAn2;
  return ImageFormat::kUnknown;
}

namespace {

DecodeStatus DecodeFormat(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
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
    case ImageFormat::kWsq:
      return DecodeWsq(bytes, size, limits, out);
    case ImageFormat::kJpeg:
      return DecodeJpeg(bytes, size, limits, out);
    case ImageFormat::kJpeg2000:
      return DecodeJpeg2000(bytes, size, limits, out);
    case ImageFormat::kAn2: {
      // A single picture is wanted here, so the transaction must hold exactly one finger image.
      // With none, the reason takes the count of other records into account; with several, the
      // caller is told to name one rather than silently given the first.
      An2Transaction transaction;
      const DecodeStatus parsed = ParseTransaction(bytes, size, transaction);
      if (!parsed.ok) return parsed;
      if (transaction.images.empty())
        return DecodeStatus::Fail(NoFingerImageReason(transaction.otherRecords));
      if (transaction.images.size() != 1)
        return DecodeStatus::Fail("an ANSI/NIST-ITL transaction with " +
                                  std::to_string(transaction.images.size()) +
                                  " finger images: name one as FILE#IDC (measure reads each)");
      return DecodeTransactionImage(transaction.images[0], limits, out);
    }
    case ImageFormat::kUnknown:
      break;
  }
  return DecodeStatus::Fail(size == 0 ? "empty file"
                                      : "unknown file format (not PGM/PPM, BMP, PNG, TIFF, WSQ, "
                                        "JPEG, JPEG 2000 or ANSI/NIST-ITL)");
}

}  // namespace

DecodeStatus DecodeImages(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                          const ImageSink& sink) {
  // Only a TIFF goes through the page reader. Any other format gives at most one picture, handed
  // over with an empty part name, and a failed decode returns its status without calling the sink.
  if (SniffFormat(bytes, size) == ImageFormat::kTiff)
    return DecodeTiffPages(bytes, size, limits, sink);
  Picture picture;
  const DecodeStatus status = DecodeImage(bytes, size, limits, picture);
  if (status.ok) sink(std::string(), picture);
  return status;
}

DecodeStatus DecodeImage(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                         Picture& out) {
  // Clearing the picture first means that a width above zero after a failure was set by this
  // call's reader, not left from an earlier picture. The size is then copied into the status so
  // that callers can report it for a picture that did not decode.
  out = Picture();
  DecodeStatus status = DecodeFormat(bytes, size, limits, out);
  if (!status.ok && out.width > 0) {
    status.width = out.width;
    status.height = out.height;
  }
  return status;
}

std::uint64_t DefaultMaxFileBytes(std::int64_t maxPixels) {
  // A limit of 1,000,000 pixels gives 8,000,000 + 67,108,864 = 75,108,864 bytes. A negative limit
  // counts as 0 and leaves just the 64 MiB allowance; it must be clamped before the cast, which
  // would turn it into a huge unsigned number.
  return static_cast<std::uint64_t>(std::max<std::int64_t>(maxPixels, 0)) * 8 + (64u << 20);
}

std::uint64_t MaxFileBytes(const ReadLimits& limits) {
  // Zero in maxFileBytes means that no explicit limit is set, so the limit is derived from the
  // pixel limit.
  return limits.maxFileBytes > 0 ? limits.maxFileBytes : DefaultMaxFileBytes(limits.maxPixels);
}

DecodeStatus CheckFileSize(std::uint64_t size, const ReadLimits& limits) {
  if (size > MaxFileBytes(limits))
    return DecodeStatus::Fail("file too large for the pixel limit (see --max-pixels)");
  return DecodeStatus::Ok();
}

DecodeStatus ReadFileBytes(const std::string& path, const ReadLimits& limits,
                           std::vector<std::uint8_t>& bytes) {
  // The size rule is CheckFileSize's, whether the file was too large when
  // opened or grew past the limit while read.
  std::uint64_t oversize = 0;
  const DecodeStatus status = ReadRegularFile(path, MaxFileBytes(limits), bytes, oversize);
  // A nonzero oversize replaces the reader's own status, so the message about size is worded in
  // one place.
  return oversize ? CheckFileSize(oversize, limits) : status;
}

namespace {

// "file#IDC" (a name measure gives a transaction's finger image) when no
// file of that name exists: that record of the transaction.
bool ReadTransactionRecord(const std::string& path, const ReadLimits& limits, Picture& out,
                           DecodeStatus& status) {
  // The last '#' splits the name, so folders or files with a '#' earlier in the path still work.
  // Returning false means that the path is not a name of this kind and the caller may try another
  // reading; true means that status holds the final answer, success or failure.
  const std::size_t hash = path.rfind('#');
  if (hash == std::string::npos || hash == 0) return false;
  std::vector<std::uint8_t> bytes;
  if (!ReadFileBytes(path.substr(0, hash), limits, bytes).ok ||
      SniffFormat(bytes.data(), bytes.size()) != ImageFormat::kAn2)
    return false;
  An2Transaction transaction;
  status = ParseTransaction(bytes.data(), bytes.size(), transaction);
  if (!status.ok) return true;
  std::string names;
  for (const An2Image& image : transaction.images) {
    // The image name is compared with the '#' included, as the names themselves carry it.
    if (image.name == path.substr(hash)) {
      status = DecodeTransactionImage(image, limits, out);
      return true;
    }
    // Names passed over are collected so that the failure message can list what the transaction
    // holds.
    names += (names.empty() ? "" : ", ") + image.name;
  }
  status = DecodeStatus::Fail("no finger image " + path.substr(hash) + " in the transaction" +
                              (names.empty() ? "" : " (it holds " + names + ")"));
  return true;
}

// "file[N]" (the name measure gives page N of a multi-page TIFF) when no file
// of that name exists: that page.
bool ReadTiffPage(const std::string& path, const ReadLimits& limits, Picture& out,
                  DecodeStatus& status) {
  const std::size_t open = path.rfind('[');
  // Position 0 is refused because it would leave an empty file name in front of the bracket.
  if (open == std::string::npos || open == 0 || path.back() != ']') return false;
  const std::string part = path.substr(open);
  std::vector<std::uint8_t> bytes;
  if (!ReadFileBytes(path.substr(0, open), limits, bytes).ok ||
      SniffFormat(bytes.data(), bytes.size()) != ImageFormat::kTiff)
    return false;
  bool found = false;
  // Starts at 1 because the first page arrives with an empty name and is not counted below. A
  // three-page file delivers "", "[2]" and "[3]", which gives 3.
  int pages = 1;
  status = DecodeTiffPages(bytes.data(), bytes.size(), limits,
                           [&](const std::string& name, Picture& picture) {
                             if (!name.empty()) ++pages;
                             // Pages after the match are still delivered but ignored, so the
                             // picture already moved into out stays as it is.
                             if (name != part || found) return;
                             out = std::move(picture);
                             found = true;
                           });
  // A fault in a later page does not spoil the page asked for.
  if (found) status = DecodeStatus::Ok();
  // When reading stopped at a fault before the wanted page, that fault is kept as the answer,
  // because the page count would then be incomplete.
  if (!found && status.ok)
    status = DecodeStatus::Fail("no page " + part + " in the TIFF (it has " +
                                std::to_string(pages) + (pages == 1 ? " page)" : " pages)"));
  return true;
}

}  // namespace

DecodeStatus ReadImageFile(const std::string& path, const ReadLimits& limits, Picture& out) {
  std::vector<std::uint8_t> bytes;
  const DecodeStatus read = ReadFileBytes(path, limits, bytes);
  DecodeStatus named;
  // The path is first read literally, so an existing readable file called "a#1" wins over record
  // "#1" of "a". The two special readings are tried only after that fails, and if neither applies
  // the first error is returned.
  if (!read.ok &&
      (ReadTransactionRecord(path, limits, out, named) || ReadTiffPage(path, limits, out, named)))
    return named;
  if (!read.ok) return read;
  return DecodeImage(bytes.data(), bytes.size(), limits, out);
}

}  // namespace zorv_tool
