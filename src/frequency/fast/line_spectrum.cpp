// LineSpectrum: for a crop one row high, the transform of that row (the
// columns' transforms of length 1 copy it); for one or two columns, the
// transform of each column, whose values are the row transforms of length 1
// or 2: the pixel, or the sum and the difference of the row's two pixels.
#include "frequency/fast/line_spectrum.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include "frequency/fast/line_stages_avx2.h"
#include "frequency/fast/line_transform.h"
#include "frequency/fast/scalar_lane.h"
#include "frequency/fast/scratch_arena.h"
#include "frequency/fast/zorv4_path.h"
#include "frequency/spectrum_rules.h"

namespace zorv {
namespace {

struct LineScratch {
  double* work;
  double* table;
  Complex* kept;
};

// The long side's exponent, and the run of its frequencies that is kept.
int LongSide(const LineJob& job, FrequencyRun& run) {
  const bool row = (1 << job.kh) == 1;
  const int k = row ? job.kw : job.kh;
  const SpectrumRun centred = row ? job.columns : job.rowIndices;
  run = FrequencyRun{CentredIndex(centred.first, 1 << k), centred.count};
  return k;
}

LineScratch Carve(ScratchArena& arena, const LineJob& job) {
  FrequencyRun run{};
  const int k = LongSide(job, run);
  LineScratch c{};
  c.work = arena.Take<double>(2 * LineWorkElements(k));
  c.table = arena.Take<double>(2 * LineTableEntries(k));
  c.kept = arena.Take<Complex>(static_cast<std::size_t>(run.count));
  return c;
}

// The stages of one half: two butterflies at a time where AVX2 is there.
using StagesFn = void (*)(double*, int, const double*, FrequencyRun, int, std::int64_t);

void ScalarStages(double* block, int log2n, const double* twiddles, FrequencyRun run, int s,
                  std::int64_t residue) {
  PrunedStages<LaneButterflies<ScalarLane>>(block, log2n, twiddles, run, s, residue);
}

StagesFn StagesFor(SimdPath path) {
#if defined(ZORV_HAVE_AVX2_LINE_STAGES)
  if (path == SimdPath::kAvx2 && SimdPathAvailable(SimdPath::kAvx2)) return LineStagesAvx2;
#endif
  (void)path;
  return ScalarStages;
}

}  // namespace

std::size_t LineSpectrumScratchBytes(const LineJob& job) {
  ScratchArena measure;
  Carve(measure, job);
  return measure.Bytes();
}

void LineSpectrum(const LineJob& job) {
  const std::size_t bytes = LineSpectrumScratchBytes(job);
  std::unique_ptr<double[]> block(new double[(bytes + sizeof(double) - 1) / sizeof(double)]);
  ScratchArena arena(block.get());
  const LineScratch c = Carve(arena, job);
  FrequencyRun run{};
  const int k = LongSide(job, run);
  const int n = 1 << k;
  const int pw = 1 << job.kw, ph = 1 << job.kh;
  const StagesFn stages = StagesFor(job.path);

  if (ph == 1) {  // one row: its transform, one byte per kept column
    const std::uint8_t* row = job.cropRow0;
    LineTransform([row](std::size_t x) { return static_cast<double>(row[x]); }, k, run, c.work,
                  c.table, c.kept, stages);
    for (std::int64_t i = 0; i < run.count; ++i) {
      const int f = static_cast<int>((run.first + i) % n);
      job.spectrum[CentredIndex(f, pw)] = MagnitudeByte(c.kept[i].re, c.kept[i].im);
    }
    return;
  }
  // One or two columns: every column is kept (a side this narrow has no window).
  for (int column = 0; column < pw; ++column) {
    const std::uint8_t* first = job.cropRow0;
    const std::ptrdiff_t step = job.cropRowStep;
    const auto value = [first, step, pw, column](std::size_t r) {
      const std::uint8_t* p = first + static_cast<std::ptrdiff_t>(r) * step;
      const double a = static_cast<double>(p[0]);
      if (pw == 1) return a;
      const double b = static_cast<double>(p[1]);
      return column == 0 ? a + b : a - b;
    };
    LineTransform(value, k, run, c.work, c.table, c.kept, stages);
    const int x = CentredIndex(column, pw);
    for (std::int64_t i = 0; i < run.count; ++i) {
      const int u = static_cast<int>((run.first + i) % n);
      const int y = BottomUpRow(CentredIndex(u, ph), ph);
      job.spectrum[static_cast<std::ptrdiff_t>(y) * job.outStride + x] =
          MagnitudeByte(c.kept[i].re, c.kept[i].im);
    }
  }
}

}  // namespace zorv
