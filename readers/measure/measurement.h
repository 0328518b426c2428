// One image measured the way a host measures it: PreZorv, then Zorv1..Zorv3
// with that threshold, and Zorv4; optionally the ring figures behind Zorv4.
#ifndef ZORV_READERS_MEASURE_MEASUREMENT_H
#define ZORV_READERS_MEASURE_MEASUREMENT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/gray_picture.h"
#include "measure/library_internals.h"

namespace zorv_tool {

enum class Status {
  kOk,           // every export gave its numbers
  kNoDarkPixel,  // no pixel at or below the threshold: Zorv2/Zorv3 report nothing
  kError,        // the file could not be read or decoded; see reason
};
const char* StatusName(Status s);

// Name of a ring scan's outcome in reports: scored, no_dip, no_peak.
const char* RingStatusName(zorv::RingStatus s);

struct Measurement {
  std::string file;
  Status status = Status::kError;
  std::string reason;       // empty when status is kOk
  int fingerPosition = -1;  // finger position code of an ANSI/NIST-ITL record, else -1
  int width = 0;            // also for an error after the header was read; else 0
  int height = 0;
  int threshold = 0;
  int coverage = 0;
  bool hasOffset = false;
  int offsetX = 0;
  int offsetY = 0;
  bool hasStats = false;
  int mean = 0;
  int variance = 0;
  int ringScore = 0;
  bool hasDetails = false;
  zorv::RingAnalysis rings{};
  int saturatedSamples = 0;  // ring samples of radii 1..45 that read 255
};

// With details: every sample of the strongest low ring reads 255.
inline bool LowRingSaturated(const Measurement& m) {
  return m.rings.lowMax == zorv::kFullRingSum;
}

struct MeasureOptions {
  RowOrder order = RowOrder::kBottomUp;
  int threshold = -1;  // 0..255 overrides PreZorv's value for Zorv1..Zorv3
  bool details = false;
};

Measurement MeasureBuffer(const PixelBuffer& buffer, const MeasureOptions& options);
// The same for `height` stored rows of ZorvRowStride(width) bytes at `data`.
Measurement MeasurePixels(const std::uint8_t* data, int width, int height,
                          const MeasureOptions& options);
Measurement MeasurePicture(const Picture& picture, const MeasureOptions& options);
Measurement ErrorMeasurement(const std::string& file, const std::string& reason, int width = 0,
                             int height = 0);

// The ring scan of Zorv4 with its intermediate figures, computed by the path
// Zorv4 takes (the same numbers, the same memory).
zorv::RingAnalysis AnalyseSpectrum(const PixelBuffer& buffer);

// Heap bytes that measuring a decoded width x height picture takes at its
// peak, the picture included, for the batch's memory budget.
std::size_t MeasurePeakBytes(int width, int height);

}  // namespace zorv_tool

#endif  // ZORV_READERS_MEASURE_MEASUREMENT_H
