#include "measure/measurement.h"

#include <algorithm>
#include <vector>

#include "measure/library_internals.h"
#include "zorv.h"

namespace zorv_tool {

const char* StatusName(Status s) {
  switch (s) {
    case Status::kOk:
      return "ok";
    case Status::kNoDarkPixel:
      return "no_dark_pixel";
    case Status::kError:
      return "error";
  }
  return "error";
}

const char* RingStatusName(zorv::RingStatus s) {
  switch (s) {
    case zorv::RingStatus::kScored:
      return "scored";
    case zorv::RingStatus::kNoDip:
      return "no_dip";
    case zorv::RingStatus::kNoPeak:
      return "no_peak";
  }
  return "scored";
}

zorv::RingAnalysis AnalyseSpectrum(const PixelBuffer& buffer) {
  return Zorv4Analysis(buffer.data(), buffer.width, buffer.height);
}

std::size_t MeasurePeakBytes(int width, int height) {
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const std::size_t buffer =
      static_cast<std::size_t>(ZorvRowStride(width)) * static_cast<std::size_t>(height);
  // The picture and the buffer side by side while the buffer is made, then
  // the buffer and one Zorv4 (or the details, which take its place).
  return std::max(pixels + buffer, buffer + Zorv4PeakBytes(width, height));
}

Measurement MeasureBuffer(const PixelBuffer& buffer, const MeasureOptions& options) {
  return MeasurePixels(buffer.data(), buffer.width, buffer.height, options);
}

Measurement MeasurePixels(const std::uint8_t* data, int w, int h, const MeasureOptions& options) {
  Measurement m;
  m.width = w;
  m.height = h;
  // Not PreZorv and Zorv4: they answer a failed allocation with 0, which is
  // also a result; here it is thrown, and the caller reports no memory.
  m.threshold = options.threshold >= 0 ? options.threshold : OtsuThresholdOf(data, w, h);
  m.coverage = Zorv1(data, w, h, m.threshold);
  m.hasOffset = Zorv2(data, &m.offsetX, &m.offsetY, w, h, m.threshold) == 1;
  m.hasStats = Zorv3(data, &m.mean, &m.variance, w, h, m.threshold) == 1;
  if (options.details) {
    // Zorv4 returns the result of this same computation: one spectrum gives
    // the score and its figures.
    const zorv::RingFigures figures = Zorv4Figures(data, w, h);
    m.rings = figures.rings;
    m.saturatedSamples = figures.saturatedSamples;
    m.ringScore = m.rings.result;
    m.hasDetails = true;
  } else {
    m.ringScore = Zorv4Analysis(data, w, h).result;
  }
  if (m.hasOffset && m.hasStats) {
    m.status = Status::kOk;
  } else {
    m.status = Status::kNoDarkPixel;
    m.reason = "no pixel at or below threshold " + std::to_string(m.threshold);
  }
  return m;
}

Measurement MeasurePicture(const Picture& picture, const MeasureOptions& options) {
  return MeasureBuffer(ToBuffer(picture, options.order), options);
}

Measurement ErrorMeasurement(const std::string& file, const std::string& reason, int width,
                             int height) {
  Measurement m;
  m.file = file;
  m.width = width;
  m.height = height;
  m.status = Status::kError;
  m.reason = reason;
  return m;
}

}  // namespace zorv_tool
