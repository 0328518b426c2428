// The spectrum of a crop one row high or at most two columns wide: one long
// transform per column (or of the one row), in half its length of memory.
#ifndef ZORV_FREQUENCY_FAST_LINE_SPECTRUM_H
#define ZORV_FREQUENCY_FAST_LINE_SPECTRUM_H

#include <cstddef>
#include <cstdint>

#include "frequency/fast/ring_window.h"
#include "frequency/fast/zorv4_path.h"

namespace zorv {

// Crops the line spectrum serves.
inline bool IsLineCrop(int pw, int ph) {
  return ph == 1 || pw <= 2;
}

// One call's job: the crop (row r of the crop at cropRow0 + r * cropRowStep),
// its exponents, the centred columns and row indices whose bytes are formed,
// and the spectrum (stored rows of outStride bytes).
struct LineJob {
  const std::uint8_t* cropRow0;
  std::ptrdiff_t cropRowStep;
  int kw, kh;
  SpectrumRun columns, rowIndices;
  std::uint8_t* spectrum;
  std::ptrdiff_t outStride;
  SimdPath path;  // the stages' instruction set: kAvx2, or one lane
};

// Bytes of scratch that LineSpectrum needs for `job`.
std::size_t LineSpectrumScratchBytes(const LineJob& job);

// MagnitudeSpectrum's bytes in the job's columns and rows. May throw
// std::bad_alloc, and then nothing has been written.
void LineSpectrum(const LineJob& job);

}  // namespace zorv

#endif  // ZORV_FREQUENCY_FAST_LINE_SPECTRUM_H
