// The tool's one doorway into the library's internal functions, in the
// library's own types: the spectrum and ring scan behind Zorv4, the ring
// sample positions, and the row span. Every other tool file
// uses the six exports (zorv.h) and this header only.
#ifndef ZORV_READERS_MEASURE_LIBRARY_INTERNALS_H
#define ZORV_READERS_MEASURE_LIBRARY_INTERNALS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frequency/frequency.h"
#include "spatial/spatial.h"

namespace zorv_tool {

// The side of the crop Zorv4 scores for a side of the image: the largest
// power of two not above it (1 below 2).
int CropSide(int side);

// The centred magnitude spectrum of an image buffer: pw x ph, stored rows of
// ZorvRowStride(pw) bytes.
struct Spectrum {
  int pw = 0;
  int ph = 0;
  std::vector<std::uint8_t> bytes;
};
Spectrum SpectrumOf(const std::uint8_t* data, int width, int height);

// Zorv4's ring scan of a spectrum, with its intermediate figures.
zorv::RingAnalysis AnalyseRings(const Spectrum& spectrum);

// The ring scan of an image buffer by the path Zorv4 itself takes (the
// spectrum only where the rings read, the fast kernels): the same figures as
// AnalyseRings(SpectrumOf(...)) in a fraction of the memory. May throw
// std::bad_alloc.
zorv::RingAnalysis Zorv4Analysis(const std::uint8_t* data, int width, int height);

// Zorv4Analysis with the ring samples that read 255 on the same spectrum.
zorv::RingFigures Zorv4Figures(const std::uint8_t* data, int width, int height);

// The ring samples of radii 1..45 that read 255 on a spectrum.
int SaturatedRingSamples(const Spectrum& spectrum);

// PreZorv's threshold of an image buffer, with a failed allocation thrown
// (std::bad_alloc) where the export would return 0.
int OtsuThresholdOf(const std::uint8_t* data, int width, int height);

// Heap bytes that Zorv4 (and Zorv4Analysis) takes at its peak for an image.
std::size_t Zorv4PeakBytes(int width, int height);

// The positions p (row p / pw, column p % pw) that RingSum reads on the ring
// of `radius`, in sample order; samples outside the spectrum are left out.
std::vector<std::int64_t> RingSamplePositions(int pw, int ph, int radius);

// The row span of one stored row of `width` pixels.
zorv::RowSpan RowSpanOf(const std::uint8_t* row, int width, int threshold);

}  // namespace zorv_tool

#endif  // ZORV_READERS_MEASURE_LIBRARY_INTERNALS_H
