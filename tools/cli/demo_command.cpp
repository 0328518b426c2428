// zorv demo: measure built-in synthetic prints and write each one with its
// spectrum and mask pictures, without reading any file.
#include <getopt.h>

#include <filesystem>
#include <iostream>

#include "cli/commands.h"
#include "output/reports.h"
#include "pictures/gray_writers.h"
#include "pictures/pictures.h"
#include "synth/synth.h"

namespace zorv_tool {
namespace {

struct Sample {
  const char* name;
  SynthParams params;
};

std::vector<Sample> DemoSamples() {
  SynthParams good;
  good.seed = 1;
  SynthParams faint = good;
  faint.seed = 2;
  faint.contrast = 25;
  SynthParams offCentre = good;
  offCentre.seed = 3;
  offCentre.offsetX = -70;
  offCentre.offsetY = 60;
  SynthParams empty = good;
  empty.seed = 4;
  empty.pattern = Pattern::kEmpty;
  SynthParams swipe = good;
  swipe.seed = 5;
  swipe.width = 152;
  swipe.height = 309;
  swipe.period = 6;
  return {{"good", good},
          {"faint", faint},
          {"off-centre", offCentre},
          {"empty", empty},
          {"swipe-152x309", swipe}};
}

}  // namespace

int DemoCommand(int argc, char** argv) {
  static const option kOptions[] = {{"output", required_argument, nullptr, 'o'},
                                    {"help", no_argument, nullptr, 'h'},
                                    {nullptr, 0, nullptr, 0}};
  std::string folder = "zorv-demo";
  optind = 0;
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, ":o:h", kOptions, nullptr)) != -1;) {
    switch (c) {
      case 'o':
        folder = optarg;
        break;
      case 'h':
        std::cout << DemoUsage();
        return kExitOk;
      case ':':
        return UsageError("demo", std::string("option needs a value: ") + argv[optind - 1]);
      default:
        return UsageError("demo", std::string("unknown option: ") + argv[optind - 1]);
    }
  }
  if (optind != argc)
    return UsageError("demo", std::string("unexpected argument: ") + argv[optind]);

  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::u8path(folder), ec);
  if (ec) {
    std::cerr << "zorv: " << folder << ": " << ec.message() << "\n";
    return kExitSomeFailed;
  }

  const MeasureOptions options{RowOrder::kBottomUp, -1, true};
  Report report(std::cout, Format::kTable, true, 18);
  report.Header();
  bool failed = false;
  std::vector<std::string> written;
  for (const auto& sample : DemoSamples()) {
    const Picture picture = Synthesize(sample.params);
    const PixelBuffer buffer = ToBuffer(picture, options.order);
    Measurement m = MeasureBuffer(buffer, options);
    m.file = sample.name;
    report.Row(m);

    const std::string base = (std::filesystem::u8path(folder) / sample.name).u8string();
    std::string error;
    const bool ok =
        WriteBmp(base + ".bmp", picture, error) &&
        WritePng(base + "-spectrum.png", RenderSpectrum(buffer, sample.name).canvas, error) &&
        WritePng(base + "-mask.png", RenderMask(buffer, options, sample.name).canvas, error);
    if (!ok) {
      std::cerr << "zorv: " << base << ": " << error << "\n";
      failed = true;
    } else {
      written.push_back(base);
    }
  }
  std::cout << "\nWrote " << written.size() * 3 << " files to " << folder
            << " (NAME.bmp, NAME-spectrum.png, NAME-mask.png).\n";
  return failed ? kExitSomeFailed : kExitOk;
}

}  // namespace zorv_tool
