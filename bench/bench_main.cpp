// Runs every benchmark, then prints each measure's time against its
// reference (medians when --benchmark_repetitions is given).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_images.h"
#include "bench_registry.h"

namespace {

// Console output as usual, and the time per benchmark name kept for the
// ratios: the median aggregate when there is one, else the single run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string name = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") median_[name] = run.GetAdjustedRealTime();
      } else if (run.error_occurred == false && single_.count(name) == 0) {
        single_[name] = run.GetAdjustedRealTime();
      }
    }
  }

  bool Time(const std::string& name, double& t) const {
    auto it = median_.find(name);
    if (it == median_.end()) it = single_.find(name);
    if (it == single_.end()) return false;
    t = it->second;
    return true;
  }

  bool HasMedians() const { return !median_.empty(); }

 private:
  std::map<std::string, double> median_;
  std::map<std::string, double> single_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<zorv_bench::BenchImage> images = zorv_bench::BenchImages();
  zorv_bench::RegisterSpatialBenchmarks(images);
  zorv_bench::RegisterFrequencyBenchmarks(images);
  zorv_bench::RegisterThinBenchmarks();
#ifdef ZORV_BENCH_HAVE_READERS
  const std::vector<std::string> readerImages = zorv_bench::RegisterReaderBenchmarks();
#endif

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nRatios (%s real time)\n", reporter.HasMedians() ? "median" : "single-run");
  std::printf("%-34s %-14s %8s %8s\n", "measure / reference", "image", "ratio", "target");
  for (const zorv_bench::RatioRow& row : zorv_bench::RatioRows()) {
    for (const zorv_bench::BenchImage& img : images) {
      const std::string size = std::to_string(img.width) + "x" + std::to_string(img.height);
      if (!row.sizes.empty() &&
          std::find(row.sizes.begin(), row.sizes.end(), size) == row.sizes.end())
        continue;
      double measured = 0.0, reference = 0.0;
      if (!reporter.Time(std::string(row.measured) + "/" + img.name, measured) ||
          !reporter.Time(std::string(row.reference) + "/" + img.name, reference) ||
          reference <= 0.0)
        continue;
      const double ratio = measured / reference;
      const std::string pair = std::string(row.measured) + " / " + row.reference;
      if (row.target > 0.0)
        std::printf("%-34s %-14s %8.3f %8.2f%s\n", pair.c_str(), img.name.c_str(), ratio,
                    row.target, ratio <= row.target ? "" : "  (above)");
      else
        std::printf("%-34s %-14s %8.3f %8s\n", pair.c_str(), img.name.c_str(), ratio, "-");
    }
  }
#ifdef ZORV_BENCH_HAVE_READERS
  // The WSQ decoder against PNG, and against the earlier WSQ decoder, which
  // it should beat three times over.
  for (const std::string& name : readerImages) {
    double wsq = 0.0, png = 0.0, before = 0.0;
    if (!reporter.Time("DecodeWsq/" + name, wsq)) continue;
    if (reporter.Time("DecodePng/" + name, png) && png > 0.0)
      std::printf("%-34s %-14s %8.3f %8.2f%s\n", "DecodeWsq / DecodePng", name.c_str(), wsq / png,
                  3.0, wsq / png <= 3.0 ? "" : "  (above)");
    if (!reporter.Time("DecodeWsqBefore/" + name, before) || before <= 0.0) continue;
    std::printf("%-34s %-14s %8.3f %8.2f%s\n", "DecodeWsq / DecodeWsqBefore", name.c_str(),
                wsq / before, 1.0 / 3, wsq / before <= 1.0 / 3 ? "" : "  (above)");
    double avx2 = 0.0;
    if (reporter.Time("DecodeWsqAvx2/" + name, avx2))
      std::printf("%-34s %-14s %8.3f %8.2f%s\n", "DecodeWsqAvx2 / DecodeWsqBefore", name.c_str(),
                  avx2 / before, 1.0 / 3, avx2 / before <= 1.0 / 3 ? "" : "  (above)");
  }
#endif
  benchmark::Shutdown();
  return 0;
}
