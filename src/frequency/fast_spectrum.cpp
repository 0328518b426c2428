// FastMagnitudeSpectrum: the plan of one call (twiddle table, bit
// reversals, which columns and rows to compute) and its single allocation of
// scratch; the kernels do the arithmetic.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "frequency/fast_spectrum.h"
#include "frequency/fft_kernels.h"
#include "surface/gray_image.h"

namespace zorv {
namespace {

int LanesOf(SimdPath path) {
  switch (path) {
    case SimdPath::kAvx2:
      return kAvx2Lanes;
    case SimdPath::kSse2:
      return kSse2Lanes;
    default:
      return kScalarLanes;
  }
}

bool UsesWindow(int pw, int ph, SpectrumExtent extent) {
  return extent == SpectrumExtent::kRingsWindow && pw >= 256 && ph >= 256;
}

// Frequencies -kRingReach .. kRingReach of a side n >= 256, as n - 66 .. n - 1
// and 0 .. 66; `padTo` lanes are filled with the next frequencies up.
int WindowFrequencies(int n, int padTo, int* out) {
  int count = 0;
  for (int f = n - kRingReach; f < n; ++f) out[count++] = f;
  for (int f = 0; f <= kRingReach; ++f) out[count++] = f;
  for (int f = kRingReach + 1; count % padTo != 0; ++f) out[count++] = f;
  return count;
}

struct Layout {
  int lanes;
  int columns;                                      // column transforms, a multiple of lanes
  int rows;                                         // frequencies u whose bytes are formed
  std::size_t spread, pixels, rowWork, columnWork;  // offsets in doubles
  std::size_t groupStride;                          // in elements
  std::size_t doubles;
  std::size_t ints;
};

// Vector kernels get their buffers on 64-byte boundaries, so that no load
// straddles two cache lines.
constexpr std::size_t kLineDoubles = 8;

std::size_t RoundUp(std::size_t n, std::size_t to) {
  return (n + to - 1) / to * to;
}

Layout LayoutFor(int pw, int ph, int lanes, SpectrumExtent extent) {
  Layout l{};
  l.lanes = lanes;
  const bool window = UsesWindow(pw, ph, extent);
  const int windowCount = 2 * kRingReach + 1;
  l.columns = window ? (windowCount + lanes - 1) / lanes * lanes : pw;
  l.rows = window ? windowCount : ph;
  const std::size_t maxN = static_cast<std::size_t>(pw > ph ? pw : ph);
  const std::size_t half = maxN / 2;
  const std::size_t to = lanes > 1 ? kLineDoubles : 1;
  l.spread = RoundUp(2 * half, to);  // after the twiddles
  // One lane reads the twiddles where they are: its spread table would be a copy.
  l.pixels = l.spread + (lanes > 1 ? RoundUp(half * 2 * lanes, to) : 0);
  // The interleaved pixels of one row group, in bytes; one lane needs none.
  l.rowWork =
      l.pixels + (lanes > 1 ? RoundUp((static_cast<std::size_t>(pw) * lanes + 7) / 8, to) : 0);
  l.columnWork = l.rowWork + RoundUp(static_cast<std::size_t>(pw) * 2 * lanes, to);  // row group
  // Vector column groups one element further apart than their length: at a
  // power-of-two distance they would all fall into the same cache sets.
  l.groupStride = static_cast<std::size_t>(ph) + (lanes > 1 ? 1 : 0);
  l.doubles = l.columnWork +
              static_cast<std::size_t>(l.columns / lanes) * l.groupStride * 2 * lanes +
              (to > 1 ? to : 0);  // room to align
  l.ints = static_cast<std::size_t>(pw) + ph + 2 * static_cast<std::size_t>(l.columns) +
           2 * static_cast<std::size_t>(l.rows) +
           (static_cast<std::size_t>(pw) + ph + sizeof(int) - 1) / sizeof(int);  // wanted flags
  return l;
}

std::size_t BytesOf(const Layout& l) {
  return l.doubles * sizeof(double) + l.ints * sizeof(int);
}

// The vector path if the crop fills its lanes and its scratch stays within
// the literal path's; the scalar path otherwise.
Layout ChooseLayout(int pw, int ph, SimdPath& path, SpectrumExtent extent) {
  if (!SimdPathAvailable(path)) path = SimdPath::kScalar;
  const int lanes = LanesOf(path);
  if (lanes > 1 && pw >= lanes && ph >= lanes) {
    const Layout l = LayoutFor(pw, ph, lanes, extent);
    if (BytesOf(l) <= LiteralSpectrumScratchBytes(pw, ph)) return l;
  }
  path = SimdPath::kScalar;
  return LayoutFor(pw, ph, 1, extent);
}

void FillReversal(int log2n, int* rev) {
  const int n = 1 << log2n;
  for (int j = 0; j < n; ++j) {
    int r = 0;
    for (int b = 0; b < log2n; ++b) r |= ((j >> b) & 1) << (log2n - 1 - b);
    rev[j] = r;
  }
}

SpectrumKernel KernelFor(SimdPath path) {
#if defined(ZORV_HAVE_X86_KERNELS)
  if (path == SimdPath::kAvx2) return SpectrumKernelAvx2;
  if (path == SimdPath::kSse2) return SpectrumKernelSse2;
#endif
  (void)path;
  return SpectrumKernelScalar;
}

}  // namespace

std::size_t LiteralSpectrumScratchBytes(int pw, int ph) {
  const std::size_t maxN = static_cast<std::size_t>(pw > ph ? pw : ph);
  return (2 * static_cast<std::size_t>(pw) * ph + maxN / 2 + 2 * maxN) * sizeof(Complex);
}

std::size_t FastSpectrumScratchBytes(int pw, int ph, SimdPath path, SpectrumExtent extent) {
  return BytesOf(ChooseLayout(pw, ph, path, extent));
}

void FastMagnitudeSpectrum(const std::uint8_t* data, std::uint8_t* spectrum, int& width,
                           int& height, SimdPath path, SpectrumExtent extent) {
  int kw = 0, kh = 0;
  const int pw = PowerOfTwoFloor(width, kw);
  const int ph = PowerOfTwoFloor(height, kh);
  const Layout layout = ChooseLayout(pw, ph, path, extent);
  const int lanes = layout.lanes;

  std::unique_ptr<double[]> doubles(new double[layout.doubles]);
  std::unique_ptr<int[]> ints(new int[layout.ints]);

  // One table for the longer side, built exactly as Fft1D builds its own.
  // Entry k * m of the table for n * m equals entry k of the table for n: the
  // angle -(k * m) * pi rounds to m times the rounded -k * pi, since m is a
  // power of two, and the doubling and the division stay exact.
  const int maxN = pw > ph ? pw : ph;
  double* twiddles = doubles.get();
  if (lanes > 1) {
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(twiddles);
    twiddles += (RoundUp(at, kLineDoubles * sizeof(double)) - at) / sizeof(double);
  }
  for (int k = 0; k < maxN / 2; ++k) {
    double theta = -static_cast<double>(k) * PiTenDecimals;
    theta = theta * 2.0;
    theta = theta / static_cast<double>(maxN);
    twiddles[2 * k] = std::cos(theta);
    twiddles[2 * k + 1] = std::sin(theta);
  }

  SpectrumJob job{};
  job.data = data;
  job.height = height;
  job.stride = RowStride64(width);
  job.pw = pw;
  job.kw = kw;
  job.ph = ph;
  job.kh = kh;
  job.twiddles = twiddles;
  job.rowTwiddleStep = maxN / pw;
  job.colTwiddleStep = maxN / ph;
  job.spread = lanes > 1 ? twiddles + layout.spread : twiddles;
  job.pixels = reinterpret_cast<std::uint8_t*>(twiddles + layout.pixels);
  job.rowWork = twiddles + layout.rowWork;
  job.columnWork = twiddles + layout.columnWork;
  job.groupStride = static_cast<std::ptrdiff_t>(layout.groupStride);

  int* revW = ints.get();
  int* revH = revW + pw;
  int* columns = revH + ph;
  int* rowsU = columns + layout.columns;
  FillReversal(kw, revW);
  FillReversal(kh, revH);
  if (UsesWindow(pw, ph, extent)) {
    WindowFrequencies(pw, lanes, columns);
    WindowFrequencies(ph, 1, rowsU);
  } else {
    for (int v = 0; v < pw; ++v) columns[v] = v;
    for (int u = 0; u < ph; ++u) rowsU[u] = u;
  }
  int* columnSources = rowsU + layout.rows;
  unsigned char* wantedW = reinterpret_cast<unsigned char*>(columnSources + layout.columns);
  unsigned char* wantedH = wantedW + pw;
  for (int i = 0; i < pw; ++i) wantedW[i] = 0;
  for (int i = 0; i < ph; ++i) wantedH[i] = 0;
  for (int i = 0; i < layout.columns; ++i) {
    columnSources[i] = revW[columns[i]];
    wantedW[columnSources[i]] = 1;
  }
  int* rowSources = reinterpret_cast<int*>(wantedH + ph + (4 - (pw + ph) % 4) % 4);
  for (int i = 0; i < layout.rows; ++i) {
    const int u = rowsU[i];
    rowSources[i] = revH[u];
    wantedH[rowSources[i]] = 1;
  }
  job.rowSources = rowSources;
  job.columnSources = columnSources;
  job.wantedW = wantedW;
  job.wantedH = wantedH;
  job.revW = revW;
  job.revH = revH;
  job.columns = columns;
  job.columnCount = layout.columns;
  job.rowsU = rowsU;
  job.rowCount = layout.rows;
  job.spectrum = spectrum;
  job.outStride = RowStride64(pw);

  KernelFor(path)(job);
  width = pw;
  height = ph;
}

}  // namespace zorv
