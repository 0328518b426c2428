// WSQ kernels of four floats (Advanced SIMD, the aarch64 baseline). GCC
// writes vaddq_f32 and vmulq_f32 as plain + and *, so these need
// -ffp-contract=off, as the readers have it, to stay apart.
#include "wsq/wsq_kernels.h"

#if defined(ZORV_HAVE_NEON_WSQ_KERNELS)

#include <arm_neon.h>

#include <cstdint>
#include <cstring>

#include "wsq/wsq_kernel_body.h"

namespace zorv_tool {
namespace wsq {
namespace {

struct NeonFloatLane {
  using V = float32x4_t;
  static constexpr int kLanes = 4;
  static ZORV_WSQ_INLINE V Zero() { return vdupq_n_f32(0.0f); }
  static ZORV_WSQ_INLINE V Splat(float x) { return vdupq_n_f32(x); }
  static ZORV_WSQ_INLINE V Load(const float* p) { return vld1q_f32(p); }
  static ZORV_WSQ_INLINE void Store(float* p, V v) { vst1q_f32(p, v); }
  static ZORV_WSQ_INLINE V Add(V a, V b) { return vaddq_f32(a, b); }
  static ZORV_WSQ_INLINE V Mul(V a, V b) { return vmulq_f32(a, b); }
  static ZORV_WSQ_INLINE V InterleaveLow(V even, V odd) { return vzip1q_f32(even, odd); }
  static ZORV_WSQ_INLINE V InterleaveHigh(V even, V odd) { return vzip2q_f32(even, odd); }
  // FMAX would keep a NaN: the comparisons are written out.
  static ZORV_WSQ_INLINE void StoreLevels(std::uint8_t* out, V v, ByteRule rule) {
    v = vaddq_f32(vmulq_f32(v, vdupq_n_f32(rule.scale)), vdupq_n_f32(rule.shift));
    const V zero = vdupq_n_f32(0.0f), top = vdupq_n_f32(255.0f);
    v = vbslq_f32(vcgtq_f32(v, zero), v, zero);
    v = vbslq_f32(vcltq_f32(v, top), v, top);
    const uint16x4_t h = vreinterpret_u16_s16(vmovn_s32(vcvtq_s32_f32(v)));
    const uint8x8_t b = vmovn_u16(vcombine_u16(h, h));
    const std::uint32_t four = vget_lane_u32(vreinterpret_u32_u8(b), 0);
    std::memcpy(out, &four, 4);
  }
};

}  // namespace

const WsqKernels kNeonWsqKernels = KernelBody<NeonFloatLane>::Kernels();

}  // namespace wsq
}  // namespace zorv_tool

#endif
