// The fast path of Zorv4: the same spectrum bytes and ring analysis as
// MagnitudeSpectrum and AnalyseRings, computed with one twiddle table per
// call, one allocation of scratch per call and vector kernels chosen at run
// time. Every path gives the literal functions' results bit for bit.
#ifndef ZORV_FREQUENCY_FAST_ZORV4_PATH_H
#define ZORV_FREQUENCY_FAST_ZORV4_PATH_H

#include <cstddef>
#include <cstdint>

#include "frequency/fast/ring_window.h"
#include "frequency/frequency.h"
#include "surface/kernel_choice.h"

namespace zorv {

// Which bytes FastMagnitudeSpectrum writes.
enum class SpectrumExtent {
  kFull,         // every byte MagnitudeSpectrum writes
  kRingsWindow,  // the columns and rows of RingReadWindow, each side on its
                 // own: every byte the rings can read, and few others
};

// MagnitudeSpectrum's bytes (see frequency.h for the arguments) by `path`,
// or the scalar path where the crop is narrower or lower than its vectors.
// May throw std::bad_alloc, and then nothing has been written.
void FastMagnitudeSpectrum(const std::uint8_t* data, std::uint8_t* spectrum, int& width,
                           int& height, SimdPath path, SpectrumExtent extent);

// The spectrum step of Zorv4: the chosen kernels, the window the rings read.
inline void SpectrumForRings(const std::uint8_t* data, std::uint8_t* spectrum, int& width,
                             int& height) {
  FastMagnitudeSpectrum(data, spectrum, width, height, ChosenKernels().spectrum,
                        SpectrumExtent::kRingsWindow);
}

// Bytes of the spectrum buffer of a pw x ph crop: Ph stored rows of
// RowStride(Pw), all that MagnitudeSpectrum writes.
inline std::size_t SpectrumBytes(int pw, int ph) {
  return static_cast<std::size_t>(ph) * ((static_cast<std::size_t>(pw) + 3) / 4 * 4);
}

// What one Zorv4 call holds at most, its spectrum buffer and the scratch of
// SpectrumForRings together, for a crop of pw x ph: 20 bytes per crop
// pixel and 4 KiB, whatever the shape.
inline std::size_t ScratchBound(int pw, int ph) {
  const std::uint64_t bound =
      20 * static_cast<std::uint64_t>(pw) * static_cast<std::uint64_t>(ph) + 4096;
  return bound < static_cast<std::size_t>(-1) ? static_cast<std::size_t>(bound)
                                              : static_cast<std::size_t>(-1);
}

// Heap bytes that one call of FastMagnitudeSpectrum allocates, and those of
// the literal MagnitudeSpectrum at its peak (its two Complex arrays and the
// largest Fft1D scratch), for crops of pw x ph.
std::size_t FastSpectrumScratchBytes(int pw, int ph, SimdPath path, SpectrumExtent extent);
std::size_t LiteralSpectrumScratchBytes(int pw, int ph);

// AnalyseRings with the 360 sines and cosines read from ring_angle_table.h
// (the sample positions of RingSineCosine), each ring summed once, four
// samples at a time on AVX2 and eight on AVX-512F (`path`); the same fields,
// bit for bit.
RingAnalysis FastAnalyseRings(const std::uint8_t* spectrum, int pw, int ph, SimdPath path);
inline RingAnalysis FastAnalyseRings(const std::uint8_t* spectrum, int pw, int ph) {
  return FastAnalyseRings(spectrum, pw, ph, ChosenKernels().rings);
}

// Zorv4's computation for an image: the crop's spectrum (only the bytes the
// rings read) and its ring analysis; `result` is what Zorv4 returns. May
// throw std::bad_alloc.
RingAnalysis Zorv4Rings(const std::uint8_t* data, int width, int height);

// Zorv4Rings with the saturated ring samples of the same spectrum (every
// byte a ring reads is written). May throw std::bad_alloc.
RingFigures Zorv4RingFigures(const std::uint8_t* data, int width, int height);

}  // namespace zorv

#endif  // ZORV_FREQUENCY_FAST_ZORV4_PATH_H
