// zorv measure: read files and folders, measure each image, print a table,
// CSV or JSON Lines in input order.
#include <getopt.h>
#include <unistd.h>

#include <iostream>
#include <thread>

#include "cli/arguments.h"
#include "cli/batch.h"
#include "cli/commands.h"
#include "output/reports.h"

namespace zorv_tool {

int MeasureCommand(int argc, char** argv) {
  static const option kOptions[] = {{"format", required_argument, nullptr, 'f'},
                                    {"threshold", required_argument, nullptr, 't'},
                                    {"details", no_argument, nullptr, 'd'},
                                    {"recursive", no_argument, nullptr, 'r'},
                                    {"jobs", required_argument, nullptr, 'j'},
                                    {"rows", required_argument, nullptr, 'R'},
                                    {"max-pixels", required_argument, nullptr, 'M'},
                                    {"quiet", no_argument, nullptr, 'q'},
                                    {"help", no_argument, nullptr, 'h'},
                                    {nullptr, 0, nullptr, 0}};
  Format format = Format::kTable;
  BatchOptions batch;
  batch.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  bool recursive = false, quiet = false;
  optind = 0;
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, ":f:t:drj:qh", kOptions, nullptr)) != -1;) {
    const std::string arg = optarg ? optarg : "";
    switch (c) {
      case 'f':
        if (!ParseFormat(arg, format))
          return UsageError("measure", "unknown format '" + arg + "' (table, csv or json)");
        break;
      case 't':
        if (!ParseInt(arg, 0, 255, batch.measure.threshold))
          return UsageError("measure", "threshold must be 0 to 255");
        break;
      case 'd':
        batch.measure.details = true;
        break;
      case 'r':
        recursive = true;
        break;
      case 'j':
        if (!ParseInt(arg, 1, 1024, batch.jobs))
          return UsageError("measure", "jobs must be 1 to 1024");
        break;
      case 'R':
        if (!ParseRowOrder(arg, batch.measure.order))
          return UsageError("measure", "rows must be bottom-up or top-down");
        break;
      case 'M':
        if (!ParseInt(arg, std::int64_t{1}, std::int64_t{1} << 40, batch.limits.maxPixels))
          return UsageError("measure", "max-pixels must be a positive number");
        break;
      case 'q':
        quiet = true;
        break;
      case 'h':
        std::cout << MeasureUsage();
        return kExitOk;
      case ':':
        return UsageError("measure", std::string("option needs a value: ") + argv[optind - 1]);
      default:
        return UsageError("measure", std::string("unknown option: ") + argv[optind - 1]);
    }
  }
  if (optind >= argc) return UsageError("measure", "no image files or folders given");

  const std::vector<std::string> paths(argv + optind, argv + argc);
  const std::vector<InputItem> items = ExpandInputs(paths, recursive);
  batch.progress = !quiet && isatty(STDERR_FILENO);

  std::size_t fileWidth = 4;
  for (const auto& item : items) fileWidth = std::max(fileWidth, item.path.size());
  Report report(std::cout, format, batch.measure.details, std::min<std::size_t>(fileWidth, 160));
  report.Header();
  bool failed = false;
  RunBatch(items, batch, [&](const Measurement& m) {
    if (m.status == Status::kError) {
      failed = true;
      std::cerr << "zorv: " << m.file << ": " << m.reason << "\n";
    }
    report.Row(m);
  });
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "zorv: cannot write the output\n";
    return kExitSomeFailed;
  }
  return failed ? kExitSomeFailed : kExitOk;
}

}  // namespace zorv_tool
