// The rules of the radix-2 transform that the literal Fft1D and the fast
// path's plan share: which twiddle factor a butterfly uses, and where a
// bit-reversed result lands.
#ifndef ZORV_FREQUENCY_FFT_RULES_H
#define ZORV_FREQUENCY_FFT_RULES_H

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "frequency/frequency.h"

namespace zorv {

// Angle of twiddle k of a transform of n, e^(i * angle) = e^(-2*pi*i*k/n):
// the rounded -k * pi, doubled, divided by n. The doubling and the division
// by a power of two are exact, so entry k * m of the table for n * m is the
// same double as entry k of the table for n (m a power of two): one table
// serves every shorter transform by striding.
inline double TwiddleAngle(std::size_t k, std::size_t n) {
  double theta = -static_cast<double>(k) * PiTenDecimals;
  theta = theta * 2.0;
  theta = theta / static_cast<double>(n);
  return theta;
}

// Twiddle k of a transform of n: (cos, sin) of TwiddleAngle.
inline Complex Twiddle(std::size_t k, std::size_t n) {
  const double theta = TwiddleAngle(k, n);
  return Complex{std::cos(theta), std::sin(theta)};
}

// j with its lowest `bits` bits in reverse order: the decimation-in-frequency
// stages leave result j at position BitReversal(j, log2n).
inline std::size_t BitReversal(std::size_t j, int bits) {
  if (bits == 0) return 0;
  // All 64 bits reversed by swapping halves, quarters, ...; the low `bits`
  // of j then end as the top `bits`.
  std::uint64_t v = j;
  v = (v >> 32) | (v << 32);
  v = ((v >> 16) & 0x0000ffff0000ffffu) | ((v & 0x0000ffff0000ffffu) << 16);
  v = ((v >> 8) & 0x00ff00ff00ff00ffu) | ((v & 0x00ff00ff00ff00ffu) << 8);
  v = ((v >> 4) & 0x0f0f0f0f0f0f0f0fu) | ((v & 0x0f0f0f0f0f0f0f0fu) << 4);
  v = ((v >> 2) & 0x3333333333333333u) | ((v & 0x3333333333333333u) << 2);
  v = ((v >> 1) & 0x5555555555555555u) | ((v & 0x5555555555555555u) << 1);
  return static_cast<std::size_t>(v >> (64 - bits));
}

}  // namespace zorv

#endif  // ZORV_FREQUENCY_FFT_RULES_H
