// Spectrum kernel of one lane: plain doubles, for any processor, and for
// crops too small for the vector kernels.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "frequency/fft_kernels.h"

namespace {

#define ZORV_KERNEL

struct Ops {
  using V = double;
  static constexpr int kLanes = 1;
  static V Load(const double* p) { return *p; }
  static void Store(double* p, V v) { *p = v; }
  static V Zero() { return 0.0; }
  static V Add(V a, V b) { return a + b; }
  static V Sub(V a, V b) { return a - b; }
  static V Mul(V a, V b) { return a * b; }
  static void Transpose(V*) {}
  static void InterleaveRows(const std::uint8_t* const*, int, std::uint8_t*) {}  // one row
  static V Pixel(const std::uint8_t* p) { return static_cast<double>(p[0]); }
  static void Bytes(V re, V im, int* out) {
    const double re2 = re * re;
    const double im2 = im * im;
    double t = std::sqrt(re2 + im2) / 100.0;
    if (t > 255.0) t = 255.0;
    out[0] = static_cast<int>(t);
  }
};

#include "frequency/fft_kernel_body.h"

}  // namespace

namespace zorv {

void SpectrumKernelScalar(const SpectrumJob& job) {
  RunSpectrum(job);
}

}  // namespace zorv
