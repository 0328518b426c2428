// Zorv4: ring-energy score of the centred magnitude spectrum.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "frequency/fast/ring_angle_table.h"
#include "frequency/fast/zorv4_path.h"
#include "frequency/frequency.h"
#include "frequency/ring_rules.h"
#include "surface/call_guard.h"
#include "surface/gray_image.h"
#include "zorv.h"

namespace zorv {

namespace {

// Calls scan(spectrum, pw, ph) on the bytes of the crop's spectrum that the
// rings read.
template <class Scan>
auto WithRingSpectrum(const std::uint8_t* data, int width, int height, Scan scan) {
  // Only the bytes MagnitudeSpectrum writes, left uninitialised: the rings
  // read only bytes the spectrum wrote.
  int kw = 0, kh = 0;
  const std::size_t bytes = SpectrumBytes(PowerOfTwoFloor(width, kw), PowerOfTwoFloor(height, kh));
  std::unique_ptr<std::uint8_t[]> spectrum(new std::uint8_t[bytes]);
  int pw = width;
  int ph = height;
  // The fast path: MagnitudeSpectrum's bytes, bit for bit, at least where
  // the rings read, and AnalyseRings' result (fast_path_test holds both to
  // the literal functions).
  SpectrumForRings(data, spectrum.get(), pw, ph);
  return scan(spectrum.get(), pw, ph);
}

}  // namespace

RingAnalysis Zorv4Rings(const std::uint8_t* data, int width, int height) {
  return WithRingSpectrum(data, width, height, [](const std::uint8_t* s, int pw, int ph) {
    return FastAnalyseRings(s, pw, ph);
  });
}

RingFigures Zorv4RingFigures(const std::uint8_t* data, int width, int height) {
  return WithRingSpectrum(data, width, height, [](const std::uint8_t* s, int pw, int ph) {
    return RingFigures{FastAnalyseRings(s, pw, ph),
                       SaturatedRingSamples(s, pw, ph, kRingSines, kRingCosines)};
  });
}

}  // namespace zorv

extern "C" ZORV_API int ZORV_CALL Zorv4(const unsigned char* data, int width, int height) {
  if (!zorv::ImageArgumentsValid(width, height)) return 0;
  const std::size_t stride = static_cast<std::size_t>(zorv::RowStride64(width));
  const std::size_t rows = static_cast<std::size_t>(height);
  if (stride > static_cast<std::size_t>(-1) / rows) return 0;  // buffer size would wrap
  // Any failure to obtain scratch memory becomes the result 0.
  return zorv::Guarded([&] { return zorv::Zorv4Rings(data, width, height).result; });
}
