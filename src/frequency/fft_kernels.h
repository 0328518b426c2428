// The vectorised spectrum kernels of the fast path, one per instruction set,
// and the plan that they share. Every lane of a vector runs the scalar
// sequence of operations of MagnitudeSpectrum for one row or one column, so
// every path gives the same doubles; the paths differ in width only.
#ifndef ZORV_FREQUENCY_FFT_KERNELS_H
#define ZORV_FREQUENCY_FFT_KERNELS_H

#include <cstddef>
#include <cstdint>

namespace zorv {

// Everything a kernel needs for one call, prepared by FastMagnitudeSpectrum.
// Complex values are held as planes of lanes: element n of a group of
// `lanes` transforms is `lanes` real parts followed by `lanes` imaginary parts.
struct SpectrumJob {
  const std::uint8_t* data;      // input image
  int height;                    // H; crop row r is stored row H - 1 - r
  std::ptrdiff_t stride;         // RowStride(W)
  int pw, kw, ph, kh;            // crop sizes and their exponents
  const double* twiddles;        // (re, im) pairs of the one table, n = max(pw, ph)
  int rowTwiddleStep;            // max(pw, ph) / pw: stride into the table for rows
  int colTwiddleStep;            // max(pw, ph) / ph: stride for columns
  const int* revW;               // bit reversal of kw bits, pw entries
  const int* revH;               // bit reversal of kh bits, ph entries
  const int* columns;            // frequencies v to transform, a multiple of lanes
  const int* columnSources;      // revW[columns[i]]: where each lies in a row result
  const unsigned char* wantedW;  // per position of a row result: is it read
  const unsigned char* wantedH;  // per position of a column result: is it read
  int columnCount;
  const int* rowsU;       // frequencies u whose bytes are written
  const int* rowSources;  // revH[rowsU[i]]: where each lies in a column result
  int rowCount;
  double* spread;              // room for the twiddles spread over the lanes
  std::uint8_t* pixels;        // one group of rows interleaved: pw * lanes bytes
  double* rowWork;             // one group of row transforms: pw elements
  double* columnWork;          // columnCount / lanes groups of ph elements
  std::ptrdiff_t groupStride;  // elements from one column group to the next
  std::uint8_t* spectrum;      // Ph stored rows of RowStride(Pw) bytes
  std::ptrdiff_t outStride;    // RowStride(Pw)
};

using SpectrumKernel = void (*)(const SpectrumJob& job);

// Lanes per vector of each kernel; a kernel needs pw and ph of at least that.
constexpr int kScalarLanes = 1;
constexpr int kSse2Lanes = 2;
constexpr int kAvx2Lanes = 4;

void SpectrumKernelScalar(const SpectrumJob& job);
#if defined(__x86_64__) || defined(_M_X64)
#define ZORV_HAVE_X86_KERNELS 1
void SpectrumKernelSse2(const SpectrumJob& job);
void SpectrumKernelAvx2(const SpectrumJob& job);
#endif

// Ring sums of RingSum for radii first .. last into sums[first .. last], four
// samples at a time, for spectra with pw >= 4 and pw * ph below 2^30; sines
// and cosines are RingSum's 360 values.
#if defined(ZORV_HAVE_X86_KERNELS) && defined(__GNUC__)
#define ZORV_HAVE_AVX2_RINGS 1
void RingSumsAvx2(const std::uint8_t* spectrum, int pw, int ph, const double* sines,
                  const double* cosines, int first, int last, int* sums);
#endif

}  // namespace zorv

#endif  // ZORV_FREQUENCY_FFT_KERNELS_H
