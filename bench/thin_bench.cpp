// Zorv4 on crops one or a few pixels thin and 2^24 to 2^26 long: the time of
// one call and the most heap bytes it holds, per crop pixel. The images are
// made when the benchmark runs, so that their memory is held only then.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_registry.h"
#include "support/counting_new.h"
#include "zorv.h"

namespace zorv_bench {

using zorv_test::PeakBytesSinceReset;
using zorv_test::ResetPeakBytes;

namespace {

void ThinZorv4(benchmark::State& state, int width, int height) {
  const std::size_t stride = static_cast<std::size_t>((width + 3) / 4 * 4);
  std::vector<std::uint8_t> image(stride * static_cast<std::size_t>(height));
  std::uint32_t x = 0x2510u;
  for (std::uint8_t& b : image) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<std::uint8_t>(x >> 24);
  }
  std::size_t peak = 0;
  for (auto _ : state) {
    ResetPeakBytes();
    benchmark::DoNotOptimize(Zorv4(image.data(), width, height));
    if (PeakBytesSinceReset() > peak) peak = PeakBytesSinceReset();
  }
  state.counters["bytes_per_pixel"] =
      static_cast<double>(peak) / (static_cast<double>(width) * height);
}

}  // namespace

void RegisterThinBenchmarks() {
  const int shapes[][2] = {{67108864, 1}, {1, 67108864}, {4, 16777216}, {16777216, 4}};
  for (const auto& s : shapes) {
    const int w = s[0], h = s[1];
    benchmark::RegisterBenchmark(
        ("Zorv4Thin/" + std::to_string(w) + "x" + std::to_string(h)).c_str(),
        [w, h](benchmark::State& state) { ThinZorv4(state, w, h); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
}

}  // namespace zorv_bench
