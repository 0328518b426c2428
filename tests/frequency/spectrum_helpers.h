// Helpers for the frequency tests: running MagnitudeSpectrum on a test image
// into a buffer of exactly the size it may write.
#ifndef ZORV_TESTS_FREQUENCY_SPECTRUM_HELPERS_H
#define ZORV_TESTS_FREQUENCY_SPECTRUM_HELPERS_H

#include <cstdint>
#include <vector>

#include "frequency/frequency.h"
#include "support/test_image.h"

namespace zorv_test {

struct Spectrum {
  int width = 0;                    // Pw
  int height = 0;                   // Ph
  std::vector<std::uint8_t> bytes;  // height * Stride(width)

  std::uint8_t at(int x, int storedRow) const { return bytes[storedRow * Stride(width) + x]; }
};

// The buffer is sized for the largest crop the image allows and pre-filled
// with `fill`, so unwritten bytes are visible.
inline Spectrum SpectrumOf(const TestImage& img, std::uint8_t fill = 0xAB) {
  int pw = 1, ph = 1;
  while (2 * pw <= img.width) pw *= 2;
  while (2 * ph <= img.height) ph *= 2;
  Spectrum s;
  s.bytes.assign(static_cast<std::size_t>(ph) * Stride(pw), fill);
  s.width = img.width;
  s.height = img.height;
  zorv::MagnitudeSpectrum(img.data(), s.bytes.data(), s.width, s.height);
  return s;
}

// FNV-1a over the written bytes of every stored row.
inline std::uint64_t Fingerprint(const Spectrum& s) {
  std::uint64_t h = 14695981039346656037ull;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      h ^= s.at(x, y);
      h *= 1099511628211ull;
    }
  return h;
}

}  // namespace zorv_test

#endif  // ZORV_TESTS_FREQUENCY_SPECTRUM_HELPERS_H
