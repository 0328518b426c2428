// Run-time choice of the spectrum kernels' instruction set.
#include "frequency/fast/fast_path.h"
#include "frequency/fast/spectrum_kernels.h"

namespace zorv {

bool SimdPathAvailable(SimdPath path) {
  switch (path) {
    case SimdPath::kScalar:
      return true;
#if defined(ZORV_HAVE_X86_KERNELS)
    case SimdPath::kSse2:
      return true;  // part of every x86-64 processor
    case SimdPath::kAvx2:
#if defined(__GNUC__)
      // Also checks that the operating system saves the AVX registers.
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
#if defined(ZORV_HAVE_NEON_KERNELS)
    case SimdPath::kNeon:
      return true;  // part of every aarch64 processor
#endif
    default:
      return false;
  }
}

SimdPath BestSimdPath() {
  if (SimdPathAvailable(SimdPath::kAvx2)) return SimdPath::kAvx2;
  if (SimdPathAvailable(SimdPath::kSse2)) return SimdPath::kSse2;
  if (SimdPathAvailable(SimdPath::kNeon)) return SimdPath::kNeon;
  return SimdPath::kScalar;
}

}  // namespace zorv
