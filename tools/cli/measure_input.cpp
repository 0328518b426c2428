#include "cli/measure_input.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <new>
#include <string>

#include "an2/an2_transaction.h"

namespace zorv_tool {

namespace {

// Heap bytes a pixel that decoding takes at most beside the file's bytes:
// the picture and the reader's widest scratch, with room to spare over what
// 6000x6000 files took (OpenJPEG 20 for RGBA, 32 bits a sample; a progressive
// JPEG 6; PNG and TIFF 2, 9 when interlaced or in separate planes; WSQ holds
// two float planes).
std::size_t DecodeBytesPerPixel(ImageFormat format) {
  switch (format) {
    case ImageFormat::kPnm:
      return 1;
    case ImageFormat::kBmp:
      return 2;
    case ImageFormat::kPng:
    case ImageFormat::kTiff:
      return 10;
    case ImageFormat::kJpeg:
    case ImageFormat::kWsq:
      return 13;
    case ImageFormat::kJpeg2000:
    case ImageFormat::kAn2:  // its images may be JPEG 2000
    case ImageFormat::kUnknown:
      break;
  }
  return 24;
}

std::size_t FileSize(const std::string& path) {
  std::error_code ec;
  const auto name = std::filesystem::u8path(path);
  if (!std::filesystem::is_regular_file(name, ec)) return 0;
  const auto size = std::filesystem::file_size(name, ec);
  return ec ? 0 : static_cast<std::size_t>(size);
}

}  // namespace

std::vector<Measurement> MeasureInput(const InputItem& item, const MeasureOptions& options,
                                      const ReadLimits& limits, std::size_t* otherRecords,
                                      MemoryBudget* budget) {
  if (!item.error.empty()) return {ErrorMeasurement(item.path, item.error)};
  std::vector<Measurement> out;
  // A failure is the row of the picture that was being read.
  const auto fail = [&](const std::string& why, int width = 0, int height = 0) {
    const std::string page = out.empty() ? "" : "[" + std::to_string(out.size() + 1) + "]";
    out.push_back(ErrorMeasurement(item.path + page, why, width, height));
  };
  Reservation reservation(budget);
  // The largest holding a picture of the file has needed: after giving
  // everything back, the worker waits for this much before reading again.
  std::size_t largest = 0;
  try {
    for (;;) {
      if (budget) reservation.Acquire(std::max(largest, FileSize(item.path)));
      std::vector<std::uint8_t> bytes;
      const DecodeStatus read = ReadFileBytes(item.path, limits, bytes);
      if (!read.ok) {
        fail(read.error);
        break;
      }
      const ImageFormat format = SniffFormat(bytes.data(), bytes.size());
      // Pictures measured in an earlier reading are decoded again, not
      // measured again.
      const std::size_t done = out.size();
      std::size_t index = 0;
      bool retry = false;
      // Holds at least `need` bytes, or asks for a retry.
      const auto hold = [&](std::size_t need) {
        largest = std::max(largest, need);
        if (retry) return false;
        if (need <= reservation.held() || reservation.Resize(need)) return true;
        retry = true;
        return false;
      };
      ReadLimits reserving = limits;
      if (budget)
        reserving.beforeAllocating = [&](std::int64_t width, std::int64_t height) {
          const std::size_t pixels = static_cast<std::size_t>(width * height);
          return hold(bytes.size() + std::max(pixels * DecodeBytesPerPixel(format),
                                              MeasurePeakBytes(static_cast<int>(width),
                                                               static_cast<int>(height))));
        };
      // Neither the file's bytes nor the decoded picture are kept once the
      // library's buffer is made (a multi-page file keeps its bytes).
      const auto measure = [&](const std::string& part, Picture& p) {
        if (retry || index++ < done ||
            (budget && !hold(bytes.size() + MeasurePeakBytes(p.width, p.height)))) {
          p = Picture();
          return;
        }
        // The need is known now: the rest of the decoder's share goes back.
        if (budget) reservation.Resize(bytes.size() + MeasurePeakBytes(p.width, p.height));
        const PixelBuffer buffer = ToBuffer(p, options.order);
        p = Picture();
        Measurement m = MeasureBuffer(buffer, options);
        m.file = item.path + part;
        out.push_back(std::move(m));
        if (budget) reservation.Resize(bytes.size());
      };
      DecodeStatus decoded;
      if (format == ImageFormat::kAn2) {
        // Each finger image is a row, the ones that cannot be decoded too.
        std::size_t others = 0;
        decoded = DecodeTransaction(
            bytes.data(), bytes.size(), reserving,
            [&](const An2Image& image, const DecodeStatus& status, Picture& p) {
              if (!status.ok && !retry && index++ >= done) {
                out.push_back(ErrorMeasurement(item.path + image.name, status.error,
                                               static_cast<int>(image.width),
                                               static_cast<int>(image.height)));
              } else if (status.ok) {
                const std::size_t before = out.size();
                measure(image.name, p);
                if (out.size() == before) return;
              } else {
                return;
              }
              out.back().fingerPosition = image.fingerPosition;
            },
            others);
        if (otherRecords) *otherRecords = others;
      } else if (format == ImageFormat::kTiff) {
        decoded = DecodeImages(bytes.data(), bytes.size(), reserving, measure);
      } else {
        Picture picture;
        decoded = DecodeImage(bytes.data(), bytes.size(), reserving, picture);
        std::vector<std::uint8_t>().swap(bytes);
        if (decoded.ok) measure(std::string(), picture);
      }
      if (!retry) {
        if (!decoded.ok) fail(decoded.error, decoded.width, decoded.height);
        break;
      }
      // No room beside the others: give everything back and wait, holding
      // nothing, for the whole need (so that waiting never deadlocks).
      std::vector<std::uint8_t>().swap(bytes);
      reservation.Clear();
    }
  } catch (const std::bad_alloc&) {
    fail("out of memory");
  } catch (const std::exception& e) {
    fail(e.what());
  }
  return out;
}

}  // namespace zorv_tool
