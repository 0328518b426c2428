// The vector kernels of WSQ decoding, one set per instruction set. Each
// output sample is computed by the same sequence of float operations on
// every set, lane by lane, so that every set gives the same pixels; the sets
// differ in width only.
#ifndef ZORV_READERS_WSQ_WSQ_KERNELS_H
#define ZORV_READERS_WSQ_WSQ_KERNELS_H

#include <cstddef>
#include <cstdint>

#include "surface/kernel_choice.h"

namespace zorv_tool {
namespace wsq {

// A filter applied to runs of samples: sample i of the result is
// ((0 + coef[0] * src[0][i]) + coef[1] * src[1][i]) + ..., each product and
// sum rounded to float, taps in their order.
struct TapSet {
  const float* const* src;
  const float* coef;
  int taps;
};

// The 8-bit level of a synthesized value v: v * scale + shift in float,
// clamped to 0..255 (a NaN to 0) and truncated.
struct ByteRule {
  float scale;
  float shift;
};

struct WsqKernels {
  // out[i] = the sum of `t` at i, for i < n (a row of the column synthesis).
  void (*sum)(float* out, const TapSet& t, std::size_t n);
  // out[2i] = the sum of `even` at i, out[2i + 1] that of `odd`, for i < n
  // (the row synthesis).
  void (*sumInterleaved)(float* out, const TapSet& even, const TapSet& odd, std::size_t n);
  // The same, each value brought to its level.
  void (*sumInterleavedBytes)(std::uint8_t* out, const TapSet& even, const TapSet& odd,
                              std::size_t n, ByteRule rule);
  // out[i] = the level of in[i], for i < n.
  void (*bytes)(std::uint8_t* out, const float* in, std::size_t n, ByteRule rule);
};

// The kernels of `path`, or the scalar ones where the build or the processor
// lacks it.
const WsqKernels& KernelsFor(zorv::SimdPath path);

// The level of one value, as every kernel forms it.
inline std::uint8_t Level(float v, ByteRule rule) {
  v = v * rule.scale + rule.shift;
  v = v > 0.0f ? v : 0.0f;
  v = v < 255.0f ? v : 255.0f;
  return static_cast<std::uint8_t>(static_cast<int>(v));
}

// The sum of `t` at i, one float at a time.
inline float TapSum(const TapSet& t, std::size_t i) {
  float acc = 0.0f;
  for (int k = 0; k < t.taps; ++k) acc = acc + t.coef[k] * t.src[k][i];
  return acc;
}

extern const WsqKernels kScalarWsqKernels;
#if defined(__x86_64__) || defined(_M_X64)
#define ZORV_HAVE_X86_WSQ_KERNELS 1
extern const WsqKernels kSse2WsqKernels;
#if defined(__GNUC__)
#define ZORV_HAVE_AVX2_WSQ_KERNELS 1
extern const WsqKernels kAvx2WsqKernels;
#define ZORV_HAVE_AVX512_WSQ_KERNELS 1
extern const WsqKernels kAvx512WsqKernels;
#endif
#endif
#if defined(__ARM_NEON) && (defined(__aarch64__) || defined(_M_ARM64))
#define ZORV_HAVE_NEON_WSQ_KERNELS 1
extern const WsqKernels kNeonWsqKernels;
#endif

}  // namespace wsq
}  // namespace zorv_tool

#endif  // ZORV_READERS_WSQ_WSQ_KERNELS_H
