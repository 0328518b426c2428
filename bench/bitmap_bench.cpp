// SaveBitmap against the floor of the same file written by hand: open with
// truncation, one write of all its bytes, close. The difference is the lock,
// the header assembly and, with a non-zero flip, one write per row.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "zorv.h"

namespace {

struct Scratch {
  std::vector<std::uint8_t> buffer;
  std::string path;
};

Scratch Prepare(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  Scratch s;
  s.buffer.assign(static_cast<std::size_t>((width + 3) / 4 * 4) * height, 0x80);
  s.path = (std::filesystem::temp_directory_path() /
            ("zorv_bench_" + std::to_string(width) + "x" + std::to_string(height) + ".bmp"))
               .string();
  return s;
}

void SetBytes(benchmark::State& state, const Scratch& s) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(s.buffer.size() + 1078));
}

void BenchSaveBitmap(benchmark::State& state) {
  Scratch s = Prepare(state);
  const int flip = static_cast<int>(state.range(2));
  for (auto _ : state)
    SaveBitmap(s.buffer.data(), s.path.c_str(), flip, static_cast<int>(state.range(0)),
               static_cast<int>(state.range(1)));
  SetBytes(state, s);
  std::remove(s.path.c_str());
}

#ifndef _WIN32
void BenchWriteFloor(benchmark::State& state) {
  Scratch s = Prepare(state);
  std::vector<std::uint8_t> file(1078 + s.buffer.size(), 0x80);
  for (auto _ : state) {
    const int fd = open(s.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    benchmark::DoNotOptimize(write(fd, file.data(), file.size()));
    close(fd);
  }
  SetBytes(state, s);
  std::remove(s.path.c_str());
}
BENCHMARK(BenchWriteFloor)
    ->Args({256, 256})
    ->Args({300, 400})
    ->Args({1024, 1024})
    ->Unit(benchmark::kMicrosecond);
#endif

BENCHMARK(BenchSaveBitmap)
    ->ArgNames({"w", "h", "flip"})
    ->Args({256, 256, 0})
    ->Args({256, 256, 1})
    ->Args({300, 400, 0})
    ->Args({300, 400, 1})
    ->Args({1024, 1024, 0})
    ->Args({1024, 1024, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
