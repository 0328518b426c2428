// Internal operations of the frequency measure: the radix-2 FFT, the centred
// 8-bit magnitude spectrum and the ring sums that Zorv4 scores.
//
// Every double these functions compute is fixed by the order of operations
// written in them; they are compiled without contraction into fused
// multiply-add. Faster variants must reproduce them bit for bit.
#ifndef ZORV_FREQUENCY_FREQUENCY_H
#define ZORV_FREQUENCY_FREQUENCY_H

#include <cstdint>

namespace zorv {

struct Complex {
  double re = 0.0;
  double im = 0.0;
};

// Stands for pi in every angle of the frequency measure.
constexpr double PiTenDecimals = 3.1415926535;

// Forward, unnormalised DFT of 2^log2n samples in natural order, by
// out-of-place decimation-in-frequency stages and a bit-reversed gather.
// `input` is read before `output` is written, so the two may be the same
// array. Builds its own twiddle table on every call; may throw std::bad_alloc,
// and then `output` is untouched.
void Fft1D(const Complex* input, Complex* output, int log2n);

// Largest power of two not above n (1 for n < 2); its exponent in log2.
int PowerOfTwoFloor(int n, int& log2);

// Centred magnitude spectrum of the first Pw columns of the last Ph stored
// rows (Pw, Ph the largest powers of two not above width and height):
// Ph stored rows of RowStride(Pw) bytes, each byte min(|F| / 100, 255)
// truncated, the zero frequency at column Pw/2 of stored row Ph/2 - 1 (row 0
// when Ph is 1). Requires width, height >= 1 and `spectrum` of at least
// Ph * RowStride(Pw) bytes; only the first Pw bytes of each stored row are
// written. On return width = Pw and height = Ph. May throw std::bad_alloc,
// and then nothing has been written.
void MagnitudeSpectrum(const std::uint8_t* data, std::uint8_t* spectrum, int& width, int& height);

// Sum of the 360 spectrum samples, one per whole degree, on the circle of
// `radius` around the centre. Sample (column x, stored row y) is position
// p = y * pw + x, read as row p / pw, column p % pw of the spectrum; a
// position outside the pw * ph values counts 0.
int RingSum(const std::uint8_t* spectrum, int pw, int ph, int radius);

enum class RingStatus { kScored, kNoDip /* -1 */, kNoPeak /* -2 */ };

struct RingAnalysis {
  int lowMax, lowRadius;         // strongest ring of radii 1..3, smallest radius of equals
  int trough, troughRadius;      // weakest ring of the search band as the scan keeps it
  int peakSum, peakRadius;       // strongest ring of radii 20..45, smallest radius of equals
  int innerRadius, outerRadius;  // peakRadius / 2 and three times that, for the score
  RingStatus status;
  int score;   // 2 * peakSum - RingSum(outerRadius) - RingSum(innerRadius); kScored only
  int result;  // what Zorv4 returns: -1, -2 or the score
};

// Ring scan and rejection tests of Zorv4 on a spectrum of pw x ph.
RingAnalysis AnalyseRings(const std::uint8_t* spectrum, int pw, int ph);

// A ring whose 360 samples all read 255.
constexpr int kFullRingSum = 360 * 255;

// Samples of the rings 1..45, the ones the scan reads.
constexpr int kRingScanSamples = 45 * 360;

// How many of the 16,200 samples of the rings 1..45 read 255 on a spectrum of
// pw x ph (a sample outside the spectrum reads nothing).
int SaturatedRingSamples(const std::uint8_t* spectrum, int pw, int ph);

// Zorv4's ring scan and the saturated samples of the same spectrum.
struct RingFigures {
  RingAnalysis rings;
  int saturatedSamples;
};

}  // namespace zorv

#endif  // ZORV_FREQUENCY_FREQUENCY_H
