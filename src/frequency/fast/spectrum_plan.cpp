// FastMagnitudeSpectrum: the plan of one call (which columns and rows to
// compute, where their results lie and where their bytes go) and its one
// block of scratch; the kernels do the arithmetic.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "frequency/fast/line_spectrum.h"
#include "frequency/fast/ring_window.h"
#include "frequency/fast/scratch_arena.h"
#include "frequency/fast/spectrum_kernels.h"
#include "frequency/fast/zorv4_path.h"
#include "frequency/fft_rules.h"
#include "frequency/spectrum_rules.h"
#include "surface/gray_image.h"

namespace zorv {
namespace {

int LanesOf(SimdPath path) {
  switch (path) {
    case SimdPath::kAvx512:
      return kAvx512Lanes;
    case SimdPath::kAvx2:
      return kAvx2Lanes;
    case SimdPath::kSse2:
      return kSse2Lanes;
    case SimdPath::kNeon:
      return kNeonLanes;
    default:
      return kScalarLanes;
  }
}

// The x86 path of `lanes` lanes, the narrower vectors of AVX-512 and AVX2.
SimdPath NarrowerPath(int lanes) {
  return lanes == kAvx2Lanes ? SimdPath::kAvx2 : SimdPath::kSse2;
}

SpectrumKernel KernelFor(SimdPath path) {
#if defined(ZORV_HAVE_X86_KERNELS)
  if (path == SimdPath::kAvx512) return SpectrumKernelAvx512;
  if (path == SimdPath::kAvx2) return SpectrumKernelAvx2;
  if (path == SimdPath::kSse2) return SpectrumKernelSse2;
#endif
#if defined(ZORV_HAVE_NEON_KERNELS)
  if (path == SimdPath::kNeon) return SpectrumKernelNeon;
#endif
  (void)path;
  return SpectrumKernelScalar;
}

// What one call computes: the crop, the lanes, and the runs of centred
// columns and row indices whose bytes it forms; the row pass keeps `columns`
// frequencies (the run padded to a multiple of the lanes), the column pass
// keeps `rows`.
struct Shape {
  int pw, kw, ph, kh;
  int lanes;
  SpectrumRun columnRun, rowRun;
  int columns, rows;
};

Shape ShapeFor(int width, int height, int lanes, SpectrumExtent extent) {
  Shape s{};
  s.pw = PowerOfTwoFloor(width, s.kw);
  s.ph = PowerOfTwoFloor(height, s.kh);
  s.lanes = lanes;
  if (extent == SpectrumExtent::kRingsWindow) {
    const RingWindow w = RingReadWindow(s.pw, s.ph);
    s.columnRun = w.columns;
    s.rowRun = w.rowIndices;
  } else {
    s.columnRun = SpectrumRun{0, s.pw};
    s.rowRun = SpectrumRun{0, s.ph};
  }
  s.columns = (s.columnRun.count + lanes - 1) / lanes * lanes;
  if (s.columns > s.pw) s.columns = s.pw;  // a crop narrower than the lanes runs scalar
  s.rows = s.rowRun.count;
  return s;
}

// The arrays of one call.
struct Scratch {
  double* twiddles;  // (re, im) pairs of the table for max(pw, ph)
  std::uint8_t* pixels;
  double* rowWork;
  double* columnWork;
  std::ptrdiff_t groupStride;
  int* columnSources;
  int* outColumns;
  int* rowSources;
  int* outRows;
  unsigned char* wantedW;
  unsigned char* wantedH;
};

// The one layout of the scratch of `s`: from a measuring arena, only its size.
Scratch Carve(ScratchArena& arena, const Shape& s) {
  const std::size_t lanes = static_cast<std::size_t>(s.lanes);
  const std::size_t pw = static_cast<std::size_t>(s.pw), ph = static_cast<std::size_t>(s.ph);
  const std::size_t half = (pw > ph ? pw : ph) / 2;
  const std::size_t line = lanes > 1 ? ScratchArena::kLine : alignof(double);
  Scratch c{};
  c.twiddles = arena.Take<double>(2 * half, line);
  // One lane reads the pixels where they are.
  c.pixels = lanes > 1 ? arena.Take<std::uint8_t>(pw * lanes, line) : nullptr;
  c.rowWork = arena.Take<double>(pw * 2 * lanes, line);
  // Vector column groups one element further apart than their length: at a
  // power-of-two distance they would all fall into the same cache sets.
  c.groupStride = static_cast<std::ptrdiff_t>(ph + (lanes > 1 ? 1 : 0));
  const std::size_t groups = static_cast<std::size_t>(s.columns) / lanes;
  c.columnWork =
      arena.Take<double>(groups * static_cast<std::size_t>(c.groupStride) * 2 * lanes, line);
  c.columnSources = arena.Take<int>(static_cast<std::size_t>(s.columns));
  c.outColumns = arena.Take<int>(static_cast<std::size_t>(s.columns));
  c.rowSources = arena.Take<int>(static_cast<std::size_t>(s.rows));
  c.outRows = arena.Take<int>(static_cast<std::size_t>(s.rows));
  c.wantedW = arena.Take<unsigned char>(pw);
  c.wantedH = arena.Take<unsigned char>(ph);
  return c;
}

// Bytes to allocate for `s`: the layout, and room to align its start.
std::size_t ScratchBytes(const Shape& s) {
  ScratchArena measure;
  Carve(measure, s);
  return measure.Bytes() + (s.lanes > 1 ? ScratchArena::kLine - alignof(double) : 0);
}

// The vector path if the crop fills its lanes and its scratch stays within
// the literal path's; the scalar path otherwise.
Shape ChooseShape(int width, int height, SimdPath& path, SpectrumExtent extent) {
  if (!SimdPathAvailable(path)) path = SimdPath::kScalar;
  const int lanes = LanesOf(path);
  int k = 0;
  if (IsLineCrop(PowerOfTwoFloor(width, k), PowerOfTwoFloor(height, k))) {
    // One transform at a time, its butterflies in pairs on AVX2 (which every
    // AVX-512 processor has).
    if (path == SimdPath::kAvx512) path = SimdPath::kAvx2;
    if (path != SimdPath::kAvx2) path = SimdPath::kScalar;
    return ShapeFor(width, height, 1, extent);
  }
  // A narrower vector when the wider one's rows of work would pass the bound
  // (a crop of a few rows: each vector holds that many whole rows).
  for (int l = lanes; l > 1; l /= 2) {
    const Shape s = ShapeFor(width, height, l, extent);
    const std::size_t bytes = ScratchBytes(s) + SpectrumBytes(s.pw, s.ph);
    if (s.pw >= l && s.ph >= l && bytes <= ScratchBound(s.pw, s.ph) &&
        ScratchBytes(s) <= LiteralSpectrumScratchBytes(s.pw, s.ph)) {
      if (l != lanes) path = NarrowerPath(l);
      return s;
    }
  }
  path = SimdPath::kScalar;
  return ShapeFor(width, height, 1, extent);
}

// The frequencies of `count` centred indices from run.first on; past the
// run's end (padding to the lanes) the indices go on, wrapping at n (a power
// of two).
void RunFrequencies(SpectrumRun run, int n, int count, int* out) {
  for (int i = 0; i < count; ++i) out[i] = CentredIndex((run.first + i) & (n - 1), n);
}

// For each of the `count` kept frequencies of a side of n = 2^log2n (given in
// `place`): where it lies in a transform's result, that position flagged as
// wanted, and its place in the centred spectrum from place(frequency).
template <class Place>
void KeepFrequencies(int log2n, int count, int* sources, unsigned char* wanted, int* places,
                     Place place) {
  const int n = 1 << log2n;
  for (int i = 0; i < n; ++i) wanted[i] = 0;
  for (int i = 0; i < count; ++i) {
    const int f = places[i];
    sources[i] = static_cast<int>(BitReversal(static_cast<std::size_t>(f), log2n));
    wanted[sources[i]] = 1;
    places[i] = place(f);
  }
}

// The line spectrum's job for `s`, the crop of data (width x height).
LineJob LineJobFor(const Shape& s, SimdPath path, const std::uint8_t* data, std::uint8_t* spectrum,
                   int width, int height) {
  const std::int64_t stride = RowStride64(width);
  LineJob job{};
  job.cropRow0 = data != nullptr ? data + RowOffset(BottomUpRow(0, height), stride) : nullptr;
  job.cropRowStep = -static_cast<std::ptrdiff_t>(stride);
  job.kw = s.kw;
  job.kh = s.kh;
  job.columns = s.columnRun;
  job.rowIndices = s.rowRun;
  job.spectrum = spectrum;
  job.outStride = static_cast<std::ptrdiff_t>(RowStride64(s.pw));
  job.path = path;
  return job;
}

}  // namespace

std::size_t LiteralSpectrumScratchBytes(int pw, int ph) {
  const std::size_t maxN = static_cast<std::size_t>(pw > ph ? pw : ph);
  return (2 * static_cast<std::size_t>(pw) * ph + maxN / 2 + 2 * maxN) * sizeof(Complex);
}

std::size_t FastSpectrumScratchBytes(int pw, int ph, SimdPath path, SpectrumExtent extent) {
  const Shape s = ChooseShape(pw, ph, path, extent);
  if (IsLineCrop(s.pw, s.ph))
    return LineSpectrumScratchBytes(LineJobFor(s, path, nullptr, nullptr, pw, ph));
  return ScratchBytes(s);
}

void FastMagnitudeSpectrum(const std::uint8_t* data, std::uint8_t* spectrum, int& width,
                           int& height, SimdPath path, SpectrumExtent extent) {
  const Shape s = ChooseShape(width, height, path, extent);
  if (IsLineCrop(s.pw, s.ph)) {
    LineSpectrum(LineJobFor(s, path, data, spectrum, width, height));
    width = s.pw;
    height = s.ph;
    return;
  }
  const std::size_t bytes = ScratchBytes(s);
  std::unique_ptr<double[]> block(new double[(bytes + sizeof(double) - 1) / sizeof(double)]);
  void* start = block.get();
  if (s.lanes > 1) {
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(start);
    start = block.get() +
            ((at + ScratchArena::kLine - 1) / ScratchArena::kLine * ScratchArena::kLine - at) /
                sizeof(double);
  }
  ScratchArena arena(start);
  const Scratch c = Carve(arena, s);

  // One table for the longer side; a shorter side strides through it.
  const int maxN = s.pw > s.ph ? s.pw : s.ph;
  for (int k = 0; k < maxN / 2; ++k) {
    const Complex t = Twiddle(static_cast<std::size_t>(k), static_cast<std::size_t>(maxN));
    c.twiddles[2 * k] = t.re;
    c.twiddles[2 * k + 1] = t.im;
  }

  // The row pass keeps the columns v, the column pass the rows u.
  RunFrequencies(s.columnRun, s.pw, s.columns, c.outColumns);
  RunFrequencies(s.rowRun, s.ph, s.rows, c.outRows);
  const int pw = s.pw, ph = s.ph;
  KeepFrequencies(s.kw, s.columns, c.columnSources, c.wantedW, c.outColumns,
                  [pw](int v) { return CentredIndex(v, pw); });
  KeepFrequencies(s.kh, s.rows, c.rowSources, c.wantedH, c.outRows,
                  [ph](int u) { return BottomUpRow(CentredIndex(u, ph), ph); });

  SpectrumJob job{};
  const std::int64_t stride = RowStride64(width);
  job.cropRow0 = data + RowOffset(BottomUpRow(0, height), stride);
  job.cropRowStep = -static_cast<std::ptrdiff_t>(stride);
  job.pw = pw;
  job.ph = ph;
  job.twiddles = c.twiddles;
  job.rows = SpectrumPass{s.kw, maxN / pw, c.columnSources, c.wantedW, s.columns};
  job.columns = SpectrumPass{s.kh, maxN / ph, c.rowSources, c.wantedH, s.rows};
  job.spectrum = spectrum;
  job.outStride = static_cast<std::ptrdiff_t>(RowStride64(pw));
  job.outColumns = c.outColumns;
  job.outRows = c.outRows;
  job.pixels = c.pixels;
  job.rowWork = c.rowWork;
  job.columnWork = c.columnWork;
  job.groupStride = c.groupStride;

  KernelFor(path)(job);
  width = pw;
  height = ph;
}

}  // namespace zorv
