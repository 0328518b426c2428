// Radix-2 decimation-in-frequency FFT (Sande-Tukey), out of place.
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "frequency/frequency.h"

namespace zorv {

void Fft1D(const Complex* input, Complex* output, int log2n) {
  const std::size_t n = std::size_t{1} << log2n;
  const std::size_t half = n / 2;

  // Twiddles e^(-2*pi*i*k/n); the doubling and the division by a power of two
  // are exact, so the angle is the rounded -k*pi times 2/n.
  std::vector<Complex> twiddle(half);
  for (std::size_t k = 0; k < half; ++k) {
    double theta = -static_cast<double>(k) * PiTenDecimals;
    theta = theta * 2.0;
    theta = theta / static_cast<double>(n);
    twiddle[k].re = std::cos(theta);
    twiddle[k].im = std::sin(theta);
  }

  // Copy first: `output` may alias `input`.
  std::vector<Complex> work0(input, input + n);
  std::vector<Complex> work1(n);
  Complex* src = work0.data();
  Complex* dst = work1.data();

  for (int s = 0; s < log2n; ++s) {
    const std::size_t step = std::size_t{1} << s;  // blocks, and the twiddle stride
    const std::size_t block = n >> s;
    const std::size_t h = block / 2;
    for (std::size_t b = 0; b < step; ++b) {
      const std::size_t base = b * block;
      for (std::size_t k = 0; k < h; ++k) {
        const Complex u = src[base + k];
        const Complex v = src[base + h + k];
        const Complex w = twiddle[k * step];
        dst[base + k].re = u.re + v.re;
        dst[base + k].im = u.im + v.im;
        const double dr = u.re - v.re;
        const double di = u.im - v.im;
        dst[base + h + k].re = dr * w.re - di * w.im;
        dst[base + h + k].im = di * w.re + dr * w.im;
      }
    }
    std::swap(src, dst);
  }

  // src holds the transform in bit-reversed order.
  for (std::size_t j = 0; j < n; ++j) {
    std::size_t rev = 0;
    for (int b = 0; b < log2n; ++b) rev |= ((j >> b) & 1u) << (log2n - 1 - b);
    output[j] = src[rev];
  }
}

}  // namespace zorv
