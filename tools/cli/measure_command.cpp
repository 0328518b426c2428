// zorv measure: read files and folders, measure each image, print a table,
// CSV or JSON Lines in input order.
#include <getopt.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "cli/arguments.h"
#include "cli/batch.h"
#include "cli/commands.h"
#include "output/reports.h"
#include "platform/system.h"
#include "rows/text_escape.h"

namespace zorv_tool {
namespace {

// One path per line ("-" reads standard input); empty lines are ignored.
bool ReadPathList(const std::string& from, std::vector<std::string>& paths) {
  std::ifstream file;
  if (from != "-") {
    file.open(std::filesystem::u8path(from));
    if (!file) return false;
  }
  std::istream& in = from == "-" ? std::cin : file;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) paths.push_back(line);
  }
  return !in.bad();
}

// Room in the table for what a row adds to its file's name: a transaction's
// records are "#IDC" (two digits at most in practice).
std::size_t PartRoom(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos) return 0;
  std::string ext = path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".an2" || ext == ".eft" || ext == ".int" ? 3 : 0;
}

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "3 files skipped: 2 extension .jpg not read, 1 a FIFO".
std::string SkipLine(const SkipCounts& skipped) {
  std::string line = Plural(skipped.Total(), "file", "files") + " skipped in folders:";
  const char* sep = " ";
  for (const auto& entry : skipped.byReason) {
    line += sep + std::to_string(entry.second) + " " + entry.first;
    sep = ", ";
  }
  return line;
}

}  // namespace

int MeasureCommand(int argc, char** argv) {
  static const option kOptions[] = {{"format", required_argument, nullptr, 'f'},
                                    {"threshold", required_argument, nullptr, 't'},
                                    {"details", no_argument, nullptr, 'd'},
                                    {"recursive", no_argument, nullptr, 'r'},
                                    {"follow-links", no_argument, nullptr, 'L'},
                                    {"from-file", required_argument, nullptr, 'F'},
                                    {"jobs", required_argument, nullptr, 'j'},
                                    {"rows", required_argument, nullptr, 'R'},
                                    {"max-pixels", required_argument, nullptr, 'M'},
                                    {"quiet", no_argument, nullptr, 'q'},
                                    {"help", no_argument, nullptr, 'h'},
                                    {nullptr, 0, nullptr, 0}};
  Format format = Format::kTable;
  BatchOptions batch;
  // By default one worker per usable processor, and together they stay
  // within the memory available; -j N forces N workers and no budget.
  batch.jobs = UsableProcessors();
  bool jobsGiven = false;
  WalkOptions walk;
  bool quiet = false;
  std::vector<std::string> lists;
  optind = 0;
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, ":f:t:drLj:qh", kOptions, nullptr)) != -1;) {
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
        walk.recursive = true;
        break;
      case 'L':
        walk.followLinks = true;
        break;
      case 'F':
        lists.push_back(arg);
        break;
      case 'j':
        if (!ParseInt(arg, 1, 1024, batch.jobs))
          return UsageError("measure", "jobs must be 1 to 1024");
        jobsGiven = true;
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
  std::vector<std::string> paths;
  for (int i = optind; i < argc; ++i) {
    if (std::string(argv[i]) == "-")
      lists.emplace_back("-");
    else
      paths.emplace_back(argv[i]);
  }
  for (const auto& list : lists)
    if (!ReadPathList(list, paths)) {
      std::cerr << "zorv: cannot read the list of paths " << list << "\n";
      return kExitSomeFailed;
    }
  if (paths.empty()) {
    if (optind >= argc && lists.empty())
      return UsageError("measure", "no image files or folders given");
    std::cerr << "zorv: the list of paths is empty\n";
    return kExitSomeFailed;
  }

  if (!jobsGiven) batch.memoryBudget = AvailableMemory();
  const auto start = std::chrono::steady_clock::now();
  SkipCounts skipped;
  const std::vector<InputItem> items = ExpandInputs(paths, walk, skipped);
  const bool terminal = !quiet && StandardErrorIsTerminal();
  batch.progress = terminal;
  batch.outputOnTerminal = StandardOutputIsTerminal();
  if (skipped.Total() > 0) std::cerr << "zorv: " << SkipLine(skipped) << "\n";
  if (items.empty()) {
    std::cerr << "zorv: nothing to measure (no image file found)\n";
    return kExitSomeFailed;
  }

  std::size_t fileWidth = 4;
  for (const auto& item : items)
    fileWidth = std::max(fileWidth, DisplayWidth(Printable(item.path, true)) + PartRoom(item.path));
  Report report(std::cout, format, batch.measure.details, std::min<std::size_t>(fileWidth, 160));
  report.Header();
  WatchForInterrupt();
  std::size_t measured = 0, errors = 0;
  const std::size_t otherRecords = RunBatch(items, batch, [&](const Measurement& m) {
    ++measured;
    if (m.status == Status::kError) {
      ++errors;
      std::cerr << "zorv: " << Printable(m.file, true) << ": " << Printable(m.reason, true) << "\n";
    }
    report.Row(m);
    // Ctrl-C: the rows so far stay, complete, and the run ends at once.
    if (Interrupted()) {
      std::cout.flush();
      std::cerr << "zorv: interrupted after " << Plural(measured, "row", "rows") << "\n";
      std::cerr.flush();
      std::_Exit(kExitInterrupted);
    }
  });
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "zorv: cannot write the output\n";
    return kExitSomeFailed;
  }
  if (terminal) {
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s", took.count());
    std::cerr << "zorv: " << Plural(measured - errors, "image", "images") << " measured, "
              << Plural(errors, "error", "errors") << ", " << skipped.Total() << " skipped, "
              << (otherRecords ? Plural(otherRecords, "transaction record", "transaction records") +
                                     " of other types skipped, "
                               : std::string())
              << seconds << " ("
              << Plural(std::min<std::size_t>(static_cast<std::size_t>(batch.jobs), items.size()),
                        "job", "jobs")
              << ")\n";
  }
  return errors > 0 ? kExitSomeFailed : kExitOk;
}

}  // namespace zorv_tool
