// The one place that decides which instruction set each fast path runs. The
// choice is a function of the processor description that the C runtime fills
// once when the module loads (CPUID, and whether the system saves the wider
// registers), so it is the same for the whole process, and it is held
// nowhere: the library keeps no state.
#ifndef ZORV_SURFACE_KERNEL_CHOICE_H
#define ZORV_SURFACE_KERNEL_CHOICE_H

namespace zorv {

// kAvx512 (AVX-512F) has kernels of its own only where they pay (the
// spectrum, WSQ).
enum class SimdPath { kScalar, kSse2, kAvx2, kNeon, kAvx512 };

// Whether the processor and the build can run `path`; kScalar always. A fast
// path asked for one that is not there runs its scalar kernels.
bool SimdPathAvailable(SimdPath path);

// The kernels of every fast path on this processor.
struct KernelChoice {
  SimdPath spectrum;    // FastMagnitudeSpectrum's lanes: kAvx512, kAvx2, kSse2, kNeon or kScalar
  SimdPath lineStages;  // its stages for crops one row high or two columns wide: kAvx2 or kScalar
  SimdPath rings;       // FastAnalyseRings: kAvx512, kAvx2 or kScalar
  SimdPath spatial;     // the spatial scans' blocks, fixed by the build's baseline:
                        // kSse2 (x86-64), kNeon (aarch64) or kScalar
  SimdPath wsq;         // the WSQ synthesis: kAvx512, kAvx2, kSse2, kNeon or kScalar
};

KernelChoice ChosenKernels();

}  // namespace zorv

#endif  // ZORV_SURFACE_KERNEL_CHOICE_H
