/*
 * Forwards to zorv's internals and hands back the library's own result types. Ring figures come by
 * two routes: SpectrumOf builds a spectrum that AnalyseRings and SaturatedRingSamples then read
 * with its pw and ph, while Zorv4Analysis and Zorv4Figures start from the image buffer and return
 * no spectrum. No state is kept between calls.
 */
#include "measure/library_internals.h"

#include <cstddef>

#include "frequency/fast/zorv4_path.h"
#include "frequency/ring_rules.h"
#include "spatial/row_span.h"
#include "surface/gray_image.h"

namespace zorv_tool {

// A side of 300 gives 256; the second value that PowerOfTwoFloor takes is dropped.
int CropSide(int side) {
  int log2 = 0;
  return zorv::PowerOfTwoFloor(side, log2);
}

Spectrum SpectrumOf(const std::uint8_t* data, int width, int height) {
  Spectrum s;
  s.pw = width;
  s.ph = height;
  // Sized for the whole image: the crop is never larger.
  s.bytes.resize(static_cast<std::size_t>(zorv::RowStride64(width)) *
                 static_cast<std::size_t>(height));
  zorv::MagnitudeSpectrum(data, s.bytes.data(), s.pw, s.ph);
  // pw and ph went in as the image's sides and now hold the crop's, so this cuts the tail and
  // leaves exactly ph rows at the stride of pw.
  s.bytes.resize(static_cast<std::size_t>(zorv::RowStride64(s.pw)) *
                 static_cast<std::size_t>(s.ph));
  return s;
}

zorv::RingAnalysis AnalyseRings(const Spectrum& spectrum) {
  return zorv::AnalyseRings(spectrum.bytes.data(), spectrum.pw, spectrum.ph);
}

int OtsuThresholdOf(const std::uint8_t* data, int width, int height) {
  return zorv::OtsuThreshold(zorv::GrayImage{data, width, height});
}

zorv::RingAnalysis Zorv4Analysis(const std::uint8_t* data, int width, int height) {
  return zorv::Zorv4Rings(data, width, height);
}

zorv::RingFigures Zorv4Figures(const std::uint8_t* data, int width, int height) {
  return zorv::Zorv4RingFigures(data, width, height);
}

int SaturatedRingSamples(const Spectrum& spectrum) {
  return zorv::SaturatedRingSamples(spectrum.bytes.data(), spectrum.pw, spectrum.ph);
}

std::size_t Zorv4PeakBytes(int width, int height) {
  int kw = 0, kh = 0;
  return zorv::SpectrumBytes(zorv::PowerOfTwoFloor(width, kw), zorv::PowerOfTwoFloor(height, kh)) +
         zorv::FastSpectrumScratchBytes(width, height, zorv::ChosenKernels().spectrum,
                                        zorv::SpectrumExtent::kRingsWindow);
}

std::vector<std::int64_t> RingSamplePositions(int pw, int ph, int radius) {
  zorv::RingTable table;
  zorv::FillRingTable(table);
  std::vector<std::int64_t> positions;
  positions.reserve(zorv::kRingSamples);
  for (int j = 0; j < zorv::kRingSamples; ++j) {
    const std::int64_t p = zorv::RingSamplePosition(pw, ph, radius, table.sine[j], table.cosine[j]);
    // A negative position marks a sample outside the spectrum. Skipping it can make the result
    // shorter than kRingSamples, so an index in it need not equal j.
    if (p >= 0) positions.push_back(p);
  }
  return positions;
}

zorv::RowSpan RowSpanOf(const std::uint8_t* row, int width, int threshold) {
  return zorv::FindRowSpan(row, width, threshold);
}

}  // namespace zorv_tool
