// Zorv4 and its building blocks against the FFTW pipeline for the same job.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench_registry.h"
#include "fftw_pipeline.h"
#include "fftw_tuned_pipeline.h"
#include "frequency/fast/zorv4_path.h"
#include "frequency/frequency.h"
#include "zorv.h"

namespace zorv_bench {

namespace {

std::unique_ptr<std::uint8_t[]> SpectrumBuffer(const BenchImage& img) {
  return std::unique_ptr<std::uint8_t[]>(
      new std::uint8_t[static_cast<std::size_t>(img.height) * ((img.width + 3) / 4 * 4)]());
}

void BenchZorv4(benchmark::State& state, const BenchImage& img) {
  for (auto _ : state) benchmark::DoNotOptimize(Zorv4(img.data(), img.width, img.height));
}

// Zorv4 as the literal functions compute it: the in-tree reference.
void LiteralZorv4(benchmark::State& state, const BenchImage& img) {
  for (auto _ : state) {
    std::unique_ptr<std::uint8_t[]> spectrum = SpectrumBuffer(img);
    int pw = img.width, ph = img.height;
    zorv::MagnitudeSpectrum(img.data(), spectrum.get(), pw, ph);
    benchmark::DoNotOptimize(zorv::AnalyseRings(spectrum.get(), pw, ph).result);
  }
}

void LiteralSpectrum(benchmark::State& state, const BenchImage& img) {
  std::unique_ptr<std::uint8_t[]> spectrum = SpectrumBuffer(img);
  for (auto _ : state) {
    int pw = img.width, ph = img.height;
    zorv::MagnitudeSpectrum(img.data(), spectrum.get(), pw, ph);
    benchmark::ClobberMemory();
  }
}

template <zorv::SimdPath kPath, zorv::SpectrumExtent kExtent>
void FastSpectrum(benchmark::State& state, const BenchImage& img) {
  if (!zorv::SimdPathAvailable(kPath)) {
    state.SkipWithError("instruction set not available");
    return;
  }
  std::unique_ptr<std::uint8_t[]> spectrum = SpectrumBuffer(img);
  for (auto _ : state) {
    int pw = img.width, ph = img.height;
    zorv::FastMagnitudeSpectrum(img.data(), spectrum.get(), pw, ph, kPath, kExtent);
    benchmark::ClobberMemory();
  }
}

template <bool kFast>
void Rings(benchmark::State& state, const BenchImage& img) {
  std::unique_ptr<std::uint8_t[]> spectrum = SpectrumBuffer(img);
  int pw = img.width, ph = img.height;
  zorv::MagnitudeSpectrum(img.data(), spectrum.get(), pw, ph);
  for (auto _ : state)
    benchmark::DoNotOptimize(kFast ? zorv::FastAnalyseRings(spectrum.get(), pw, ph).result
                                   : zorv::AnalyseRings(spectrum.get(), pw, ph).result);
}

void FftwWhole(benchmark::State& state, const BenchImage& img) {
  FftwPipeline pipeline(img.width, img.height);
  for (auto _ : state) benchmark::DoNotOptimize(pipeline.Score(img.data()));
}

void FftwTransform(benchmark::State& state, const BenchImage& img) {
  FftwPipeline pipeline(img.width, img.height);
  pipeline.Crop(img.data());
  for (auto _ : state) {
    pipeline.Transform();
    benchmark::ClobberMemory();
  }
}

void FftwSpectrumBytes(benchmark::State& state, const BenchImage& img) {
  FftwPipeline pipeline(img.width, img.height);
  pipeline.Crop(img.data());
  pipeline.Transform();
  for (auto _ : state) {
    pipeline.SpectrumBytes();
    benchmark::ClobberMemory();
  }
}

void FftwTuned(benchmark::State& state, const BenchImage& img) {
  FftwTunedPipeline pipeline(img.width, img.height);
  for (auto _ : state) benchmark::DoNotOptimize(pipeline.Score(img.data()));
}

void FftwRings(benchmark::State& state, const BenchImage& img) {
  FftwPipeline pipeline(img.width, img.height);
  pipeline.Score(img.data());
  for (auto _ : state) benchmark::DoNotOptimize(pipeline.Rings());
}

}  // namespace

void RegisterFrequencyBenchmarks(const std::vector<BenchImage>& images) {
  using zorv::SimdPath;
  using zorv::SpectrumExtent;
  for (const BenchImage& img : images) {
    Register("Zorv4", img, BenchZorv4);
    Register("LiteralZorv4", img, LiteralZorv4);
    Register("LiteralSpectrum", img, LiteralSpectrum);
    Register("FastSpectrum", img, FastSpectrum<SimdPath::kAvx2, SpectrumExtent::kRingsWindow>);
    Register("FastSpectrumAvx512", img,
             FastSpectrum<SimdPath::kAvx512, SpectrumExtent::kRingsWindow>);
    Register("FastSpectrumSse2", img, FastSpectrum<SimdPath::kSse2, SpectrumExtent::kRingsWindow>);
    Register("FastSpectrumScalar", img,
             FastSpectrum<SimdPath::kScalar, SpectrumExtent::kRingsWindow>);
    Register("FastSpectrumFull", img, FastSpectrum<SimdPath::kAvx2, SpectrumExtent::kFull>);
    Register("LiteralRings", img, Rings<false>);
    Register("FastRings", img, Rings<true>);
    Register("FftwPipeline", img, FftwWhole);
    Register("FftwTuned", img, FftwTuned);
    Register("FftwTransform", img, FftwTransform);
    Register("FftwSpectrumBytes", img, FftwSpectrumBytes);
    Register("FftwRings", img, FftwRings);
  }
}

const std::vector<RatioRow>& RatioRows() {
  static const std::vector<RatioRow> rows = {
      {"PreZorv", "Histogram4Floor", 1.1},
      {"PreZorv", "HistogramFloor", 0.0},
      {"Zorv1", "ScanFloor", 1.5},
      {"Zorv2", "ScanFloor", 1.5},
      {"Zorv3", "PixelSumFloor", 1.5},
      {"Zorv1", "SpanPixelsFloor", 0.0},
      {"Zorv2", "SpanPixelsFloor", 0.0},
      {"Zorv3", "SpanPixelsFloor", 0.0},
      // One crop side long enough for a window, the other not.
      {"Zorv4", "FftwPipeline", 0.5, {"288x118", "152x309", "100x1151"}},
      {"Zorv4", "FftwPipeline", 0.5, {"216x235"}},  // 128 x 128: no window
      {"Zorv4", "FftwPipeline", 0.4, {"256x256", "300x400"}},
      {"Zorv4", "FftwPipeline", 0.0, {"512x512", "1024x1024", "2048x2048"}},
      {"Zorv4", "FftwTuned", 1.2, {"288x118", "152x309", "216x235", "100x1151"}},
      {"Zorv4", "FftwTuned", 1.0, {"256x256", "300x400", "512x512", "1024x1024", "2048x2048"}},
      {"Zorv4", "LiteralZorv4", 0.06},
      {"FastSpectrum", "FftwTransform", 0.0},
      {"FastSpectrum", "LiteralSpectrum", 0.0},
      {"FastRings", "FftwRings", 0.0},
      {"FastRings", "LiteralRings", 0.0},
  };
  return rows;
}

}  // namespace zorv_bench
