// Decoding a WSQ print against decoding the same picture from PNG and
// against the earlier WSQ decoder (tests/readers/wsq_reference): a synthetic
// 800x750 print encoded by the tests' WSQ writer at a bin width like real
// encoders' (about 0.8 bits per pixel), and the real prints of the WSQ folder
// (ZORV_WSQ_DIR overrides its place) with the first one's reference decode
// when that folder is present.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_images.h"
#include "bench_registry.h"
#include "fixtures/wsq_files.h"
#include "formats/readers.h"
#include "pictures/gray_writers.h"
#include "readers/wsq_reference/reference_decoder.h"
#include "wsq/wsq_decoder.h"

namespace zorv_bench {
namespace {

struct EncodedPair {
  std::string name;
  std::vector<std::uint8_t> wsq, png;
};

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

zorv_tool::Picture ToPicture(const BenchImage& img) {
  zorv_tool::Picture p = zorv_tool::MakePicture(img.width, img.height, 0);
  const std::size_t stride = static_cast<std::size_t>((img.width + 3) / 4 * 4);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      p.at(x, y) = img.bytes[static_cast<std::size_t>(img.height - 1 - y) * stride +
                             static_cast<std::size_t>(x)];
  return p;
}

std::vector<EncodedPair>& Pairs() {
  static std::vector<EncodedPair> pairs;
  return pairs;
}

void Decode(benchmark::State& state, const std::vector<std::uint8_t>& bytes,
            zorv_tool::DecodeStatus (*decode)(const std::uint8_t*, std::size_t,
                                              const zorv_tool::ReadLimits&, zorv_tool::Picture&)) {
  zorv_tool::Picture out;
  for (auto _ : state) {
    const zorv_tool::DecodeStatus st = decode(bytes.data(), bytes.size(), {}, out);
    if (!st.ok) {
      state.SkipWithError(st.error.c_str());
      break;
    }
    benchmark::DoNotOptimize(out.gray.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}

}  // namespace

std::vector<std::string> RegisterReaderBenchmarks() {
  auto& pairs = Pairs();
  {
    const zorv_tool::Picture p = ToPicture(SyntheticPrint(800, 750, 7));
    zorv_tool_test::WsqOptions o;
    o.binWidth = 30;
    EncodedPair e{"print-800x750", zorv_tool_test::EncodeWsq(p, o), {}};
    const auto tmp = std::filesystem::temp_directory_path() / "zorv_bench_reader.png";
    std::string error;
    if (zorv_tool::WriteGrayPng(tmp.string(), p, error)) e.png = ReadAll(tmp);
    std::filesystem::remove(tmp);
    pairs.push_back(std::move(e));
  }
#ifdef ZORV_BENCH_WSQ_DIR
  const char* env = std::getenv("ZORV_WSQ_DIR");
  const std::filesystem::path dir = env ? env : ZORV_BENCH_WSQ_DIR;
  std::vector<std::filesystem::path> prints;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.path().extension() == ".wsq") prints.push_back(entry.path());
  std::sort(prints.begin(), prints.end());
  for (const auto& print : prints) {
    EncodedPair e{print.stem().string(), ReadAll(print), {}};
    if (pairs.size() == 1) e.png = ReadAll(dir / (e.name + ".decoded.png"));
    pairs.push_back(std::move(e));
  }
#endif
  std::vector<std::string> names;
  for (const EncodedPair& e : pairs) {
    benchmark::RegisterBenchmark(("DecodeWsq/" + e.name).c_str(), [&e](benchmark::State& s) {
      Decode(s, e.wsq, zorv_tool::DecodeWsq);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("DecodeWsqBefore/" + e.name).c_str(), [&e](benchmark::State& s) {
      Decode(s, e.wsq, zorv_tool::DecodeWsqReference);
    })->Unit(benchmark::kMicrosecond);
    // The AVX2 kernels as a processor without AVX-512 runs them.
    if (&e - pairs.data() < 2 && zorv::SimdPathAvailable(zorv::SimdPath::kAvx2))
      benchmark::RegisterBenchmark(("DecodeWsqAvx2/" + e.name).c_str(), [&e](benchmark::State& s) {
        Decode(s, e.wsq,
               [](const std::uint8_t* b, std::size_t n, const zorv_tool::ReadLimits& l,
                  zorv_tool::Picture& p) {
                 return zorv_tool::DecodeWsqWith(b, n, l, p, zorv::SimdPath::kAvx2);
               });
      })->Unit(benchmark::kMicrosecond);
    if (!e.png.empty())
      benchmark::RegisterBenchmark(("DecodePng/" + e.name).c_str(), [&e](benchmark::State& s) {
        Decode(s, e.png, zorv_tool::DecodePng);
      })->Unit(benchmark::kMicrosecond);
    names.push_back(e.name);
    std::printf("%s: WSQ %zu bytes, PNG %zu bytes\n", e.name.c_str(), e.wsq.size(), e.png.size());
  }
  return names;
}

}  // namespace zorv_bench
