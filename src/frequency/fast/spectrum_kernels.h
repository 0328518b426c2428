// The spectrum kernels of the fast path, one per lane type, and the job they
// run. Every lane of a vector runs the scalar sequence of operations of
// MagnitudeSpectrum for one row or one column, so every kernel gives the
// same doubles; the kernels differ in width only. The plan
// (spectrum_plan.cpp) decides what to compute and where it goes;
// the kernels (spectrum_passes.h over a lane type) do the arithmetic.
#ifndef ZORV_FREQUENCY_FAST_SPECTRUM_KERNELS_H
#define ZORV_FREQUENCY_FAST_SPECTRUM_KERNELS_H

#include <cstddef>
#include <cstdint>

namespace zorv {

// One direction of the two-dimensional transform: transforms of 2^log2n
// elements, of whose results `count` frequencies are kept.
struct SpectrumPass {
  int log2n;
  int twiddleStep;              // 2^log2n times this is the length of the shared table
  const int* sources;           // per kept frequency: its position in a transform's result
  const unsigned char* wanted;  // per result position: is it kept
  int count;                    // the row pass keeps a multiple of the lanes
};

// Everything a kernel needs for one call. Complex values are held as planes
// of lanes: element n of a group of `lanes` transforms is `lanes` real parts
// followed by `lanes` imaginary parts.
struct SpectrumJob {
  const std::uint8_t* cropRow0;  // first pixel of crop row 0 of the image
  std::ptrdiff_t cropRowStep;    // from crop row r to crop row r + 1
  int pw, ph;                    // crop sizes
  const double* twiddles;        // (re, im) pairs of the table for max(pw, ph)
  SpectrumPass rows;             // along the crop rows; keeps the wanted columns
  SpectrumPass columns;          // along each kept column; keeps the wanted rows
  // Where the bytes go: kept column i of the rows pass to spectrum column
  // outColumns[i], kept frequency i of the columns pass to stored row outRows[i].
  std::uint8_t* spectrum;
  std::ptrdiff_t outStride;
  const int* outColumns;
  const int* outRows;
  // Scratch, carved by ScratchArena.
  std::uint8_t* pixels;        // one group of rows interleaved: pw * lanes bytes
  double* rowWork;             // one group of row transforms: pw elements
  double* columnWork;          // rows.count / lanes groups of ph elements
  std::ptrdiff_t groupStride;  // elements from one column group to the next
};

using SpectrumKernel = void (*)(const SpectrumJob& job);

// Lanes of each kernel; a kernel needs pw and ph of at least that.
constexpr int kScalarLanes = 1;
constexpr int kSse2Lanes = 2;
constexpr int kAvx2Lanes = 4;
constexpr int kAvx512Lanes = 8;
constexpr int kNeonLanes = 2;

void SpectrumKernelScalar(const SpectrumJob& job);
#if defined(__x86_64__) || defined(_M_X64)
#define ZORV_HAVE_X86_KERNELS 1
void SpectrumKernelSse2(const SpectrumJob& job);
void SpectrumKernelAvx2(const SpectrumJob& job);
void SpectrumKernelAvx512(const SpectrumJob& job);
// The bytes of values re[i] + i*im[i], i < count (a multiple of 8), the way
// SpectrumKernelAvx2 and SpectrumKernelAvx512 form them; for the tests of
// their shortcut (estimated_bytes.h).
void SpectrumBytesAvx2(const double* re, const double* im, int count, std::uint8_t* out);
void SpectrumBytesAvx512(const double* re, const double* im, int count, std::uint8_t* out);
#endif
#if defined(__ARM_NEON) && (defined(__aarch64__) || defined(_M_ARM64))
#define ZORV_HAVE_NEON_KERNELS 1
void SpectrumKernelNeon(const SpectrumJob& job);
#endif

}  // namespace zorv

#endif  // ZORV_FREQUENCY_FAST_SPECTRUM_KERNELS_H
