// Images whose spectrum bytes depend on the rounding of every operation, with
// the results the library gives for them. A single pixel of 100 or 200 on
// zeros makes every |F| exactly 100 or 200, so each byte shows on which side
// of the whole number the computed magnitude fell; an FMA, hypot, twiddles
// taken by symmetry or full-precision pi move some of them. The noise
// images guard the same code paths on ordinary content.
//
// The expected values were computed once by this implementation and are kept
// as constants; a build that changes any of them changed the arithmetic.
#ifndef ZORV_TESTS_FREQUENCY_EXACTNESS_CASES_H
#define ZORV_TESTS_FREQUENCY_EXACTNESS_CASES_H

#include <cstdint>
#include <string>
#include <vector>

#include "frequency/frequency.h"
#include "frequency/spectrum_helpers.h"
#include "support/test_image.h"
#include "zorv.h"

namespace zorv_test {

struct ExactnessCase {
  const char* name;
  int width, height;
  int x, storedRow, value;  // the single pixel; value 0: noise image with seed x
  // Expected: bytes equal to value / 100 and to value / 100 - 1 (single pixel
  // only), a fingerprint of all spectrum bytes, and the Zorv4 result.
  int high, low;
  std::uint64_t fingerprint;
  int zorv4;
};

struct ExactnessResult {
  int high = 0, low = 0, other = 0;
  std::uint64_t fingerprint = 0;
  int zorv4 = 0;

  bool operator==(const ExactnessResult& o) const {
    return high == o.high && low == o.low && other == o.other && fingerprint == o.fingerprint &&
           zorv4 == o.zorv4;
  }
};

// Pixels from a fixed xorshift sequence, the same with every standard library.
inline TestImage NoiseImage(int width, int height, std::uint32_t seed) {
  TestImage img = Filled(width, height, 0);
  std::uint32_t state = seed * 2654435761u + 1u;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      img.at(x, y) = static_cast<std::uint8_t>(state >> 24);
    }
  return img;
}

inline TestImage ExactnessImage(const ExactnessCase& c) {
  if (c.value == 0) return NoiseImage(c.width, c.height, static_cast<std::uint32_t>(c.x));
  TestImage img = Filled(c.width, c.height, 0);
  img.at(c.x, c.storedRow) = static_cast<std::uint8_t>(c.value);
  return img;
}

inline ExactnessResult MeasureExactness(const ExactnessCase& c) {
  const TestImage img = ExactnessImage(c);
  const Spectrum s = SpectrumOf(img);
  ExactnessResult r;
  if (c.value != 0) {
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) {
        const int b = s.at(x, y);
        if (b == c.value / 100) {
          ++r.high;
        } else if (b == c.value / 100 - 1) {
          ++r.low;
        } else {
          ++r.other;
        }
      }
  }
  r.fingerprint = Fingerprint(s);
  r.zorv4 = Zorv4(img.data(), img.width, img.height);
  return r;
}

inline ExactnessResult Expected(const ExactnessCase& c) {
  ExactnessResult r;
  r.high = c.high;
  r.low = c.low;
  r.fingerprint = c.fingerprint;
  r.zorv4 = c.zorv4;
  return r;
}

inline std::string Describe(const ExactnessResult& r) {
  return "high " + std::to_string(r.high) + ", low " + std::to_string(r.low) + ", other " +
         std::to_string(r.other) + ", fingerprint " + std::to_string(r.fingerprint) +
         "ull, Zorv4 " + std::to_string(r.zorv4);
}

// clang-format off
inline const std::vector<ExactnessCase>& ExactnessCases() {
  static const std::vector<ExactnessCase> cases = {
      {"Pixel100At0x0",       256, 256,   0, 255, 100, 65536, 0, 3261597983981380389ull, -1},
      {"Pixel100At1x1",       256, 256,   1, 254, 100, 55144, 10392, 17074829127611060229ull, 49},
      {"Pixel100At37x101",    256, 256,  37, 101, 100, 33648, 31888, 2485034932172029717ull, 81},
      {"Pixel200At200x3",     256, 256, 200,   3, 200, 40576, 24960, 8733100545928178725ull, 96},
      {"Pixel100At5x9In64",    64,  64,   5,   9, 100, 2360, 1736, 10364520274129262005ull, 149},
      {"Pixel200At3x3In16",    16,  16,   3,   3, 200, 192, 64, 3883662370503263013ull, -205},
      {"Pixel100In128x32",    128,  32,  77,  20, 100, 2516, 1580, 12143096432250673501ull, -2},
      {"Pixel100In300x280",   300, 280, 131, 150, 100, 39284, 26252, 3461993048020422725ull, 2},
      {"Pixel200In152x309",   152, 309,  99, 250, 200, 12848, 19920, 10277126324804167173ull, -13},
      {"Noise256",            256, 256,   1,   0,   0, 0, 0, 12881313832405294563ull, 4557},
      {"Noise216x235",        216, 235,   2,   0,   0, 0, 0, 16945157897989105122ull, 1669},
  };
  return cases;
}
// clang-format on

}  // namespace zorv_test

#endif  // ZORV_TESTS_FREQUENCY_EXACTNESS_CASES_H
