// The instruction sets of the processor and the fast paths' choice among
// them. AVX2 and AVX-512 are used only where __builtin_cpu_supports reports
// them, which also checks that the system saves their registers.
#include "surface/kernel_choice.h"

namespace zorv {

bool SimdPathAvailable(SimdPath path) {
  switch (path) {
    case SimdPath::kScalar:
      return true;
#if defined(__x86_64__) || defined(_M_X64)
    case SimdPath::kSse2:
      return true;  // part of every x86-64 processor
    case SimdPath::kAvx2:
#if defined(__GNUC__)
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
    case SimdPath::kAvx512:
#if defined(__GNUC__)
      return __builtin_cpu_supports("avx512f");
#else
      return false;
#endif
#endif
#if defined(__ARM_NEON) && (defined(__aarch64__) || defined(_M_ARM64))
    case SimdPath::kNeon:
      return true;  // part of every aarch64 processor
#endif
    default:
      return false;
  }
}

KernelChoice ChosenKernels() {
  const bool avx2 = SimdPathAvailable(SimdPath::kAvx2);
  const bool avx512 = SimdPathAvailable(SimdPath::kAvx512);
  // The vector path of the build's baseline, if any.
  const SimdPath base = SimdPathAvailable(SimdPath::kSse2)   ? SimdPath::kSse2
                        : SimdPathAvailable(SimdPath::kNeon) ? SimdPath::kNeon
                                                             : SimdPath::kScalar;
  KernelChoice c{};
  c.spectrum = avx512 ? SimdPath::kAvx512 : avx2 ? SimdPath::kAvx2 : base;
  c.lineStages = avx2 ? SimdPath::kAvx2 : SimdPath::kScalar;
  c.rings = avx512 ? SimdPath::kAvx512 : avx2 ? SimdPath::kAvx2 : SimdPath::kScalar;
  c.spatial = base;
  c.wsq = avx512 ? SimdPath::kAvx512 : avx2 ? SimdPath::kAvx2 : base;
  return c;
}

}  // namespace zorv
