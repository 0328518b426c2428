// Zorv4 and its building blocks against the FFTW pipeline for the same job.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench_registry.h"
#include "fftw_pipeline.h"
#include "zorv.h"

namespace zorv_bench {

namespace {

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

void FftwRings(benchmark::State& state, const BenchImage& img) {
  FftwPipeline pipeline(img.width, img.height);
  pipeline.Score(img.data());
  for (auto _ : state) benchmark::DoNotOptimize(pipeline.Rings());
}

}  // namespace

void RegisterFrequencyBenchmarks(const std::vector<BenchImage>& images) {
  for (const BenchImage& img : images) {
    Register("FftwPipeline", img, FftwWhole);
    Register("FftwTransform", img, FftwTransform);
    Register("FftwSpectrumBytes", img, FftwSpectrumBytes);
    Register("FftwRings", img, FftwRings);
  }
}

const std::vector<RatioRow>& RatioRows() {
  static const std::vector<RatioRow> rows = {
      {"PreZorv", "HistogramFloor", 1.1}, {"Zorv1", "ScanFloor", 1.5},
      {"Zorv2", "ScanFloor", 1.5},        {"Zorv3", "PixelSumFloor", 1.5},
      {"Zorv1", "SpanPixelsFloor", 0.0},  {"Zorv2", "SpanPixelsFloor", 0.0},
      {"Zorv3", "SpanPixelsFloor", 0.0},
  };
  return rows;
}

}  // namespace zorv_bench
