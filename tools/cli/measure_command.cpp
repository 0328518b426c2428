// zorv measure: read files and folders, measure each image, print a table,
// CSV or JSON Lines in input order.
#include <getopt.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>
#include <thread>

#include "cli/arguments.h"
#include "cli/batch.h"
#include "cli/commands.h"
#include "output/reports.h"
#include "platform/system.h"
#include "rows/text_escape.h"
#include "zorv_io.h"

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

bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return !in.bad();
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
                                    {"output", required_argument, nullptr, 'o'},
                                    {"resume", no_argument, nullptr, 'S'},
                                    {"quiet", no_argument, nullptr, 'q'},
                                    {"help", no_argument, nullptr, 'h'},
                                    {nullptr, 0, nullptr, 0}};
  Format format = Format::kTable;
  BatchOptions batch;
  // By default one worker per usable processor; at any number, together
  // they stay within the memory available.
  batch.jobs = UsableProcessors();
  std::string output;
  bool resume = false;
  WalkOptions walk;
  bool quiet = false;
  std::vector<std::string> lists;
  optind = 0;
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, ":f:t:drLj:o:qh", kOptions, nullptr)) != -1;) {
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
        break;
      case 'o':
        output = arg;
        break;
      case 'S':
        resume = true;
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
  if (resume && output.empty()) return UsageError("measure", "--resume needs -o FILE");
  if (resume && format == Format::kTable)
    return UsageError("measure", "--resume needs --format csv or json");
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

  ShareOneHeapUnderLimits();
  batch.memoryBudget = BatchMemoryBudget(batch.jobs);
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
  fileWidth = std::min<std::size_t>(fileWidth, 160);
  std::ostringstream headerText;
  Report(headerText, format, batch.measure.details, fileWidth).Header();

  // --resume: the whole rows of inputs still listed are kept. When they are
  // the file's start, the file is cut after them and the rest appended;
  // otherwise the merged rows go to a new file that replaces it at the end.
  std::vector<zorv_io_kept> kept(items.size(), zorv_io_kept{0, 0, 0, 0});
  std::size_t append = SIZE_MAX;
  std::string text;
  std::error_code exists;
  const bool resuming = resume && std::filesystem::exists(output, exists);
  if (resuming && !ReadWholeFile(output, text)) {
    std::cerr << "zorv: cannot resume " << Printable(output, true) << ": " << std::strerror(errno)
              << "\n";
    return kExitSomeFailed;
  }
  if (resuming) {
    std::string names;
    for (const auto& item : items) names.append(item.path).push_back('\0');
    const int found = zorv_io_resume_rows(
        text.data(), text.size(),
        format == Format::kJson ? ZORV_IO_FORMAT_JSON : ZORV_IO_FORMAT_CSV,
        batch.measure.details ? 1 : 0, names.data(), items.size(), kept.data(), &append);
    if (found != ZORV_IO_OK) {
      std::cerr << "zorv: cannot resume " << Printable(output, true) << ": "
                << (found == ZORV_IO_E_REFUSED ? "its columns are not those of these options"
                                               : "out of memory")
                << "\n";
      return kExitSomeFailed;
    }
  }
  const auto keptRows = [&](std::size_t i) {
    return std::string_view(text).substr(kept[i].begin, kept[i].end - kept[i].begin);
  };
  const bool appending = resuming && append != SIZE_MAX;
  const std::string written = resuming && !appending ? output + ".resume" : output;
  std::ofstream file;
  if (!output.empty()) {
    std::error_code ec;
    if (appending) std::filesystem::resize_file(output, append, ec);
    if (!ec)
      file.open(written,
                appending ? std::ios::binary | std::ios::app : std::ios::binary | std::ios::trunc);
    if (ec || !file) {
      std::cerr << "zorv: cannot write " << Printable(written, true) << ": "
                << (ec ? ec.message() : std::strerror(errno)) << "\n";
      return kExitSomeFailed;
    }
  }
  std::ostream& out = output.empty() ? std::cout : file;
  std::vector<InputItem> todo;
  std::vector<std::size_t> todoIndex;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (kept[i].begin == kept[i].end) {
      todo.push_back(items[i]);
      todoIndex.push_back(i);
    }

  // A failed write stops the batch as a signal does, and is reported.
  int writeError = 0;
  const auto check = [&] {
    if (!out && writeError == 0) {
      writeError = errno != 0 ? errno : EIO;
      InterruptFlag().store(true);
    }
  };
  Report report(out, format, batch.measure.details, fileWidth);
  if (!appending || append < headerText.str().size()) report.Header();
  check();
  std::size_t measured = 0, errors = 0, keptWritten = 0;
  for (const zorv_io_kept& k : kept) {
    measured += k.rows;
    errors += k.errors;
    // Appending, the kept rows are the file's start: they stay where they are.
    if (appending && k.rows > 0) ++keptWritten;
  }
  const auto keptUpTo = [&](std::size_t end) {
    for (; keptWritten < end; ++keptWritten)
      if (writeError == 0 && kept[keptWritten].rows > 0) {
        out << keptRows(keptWritten);
        out.flush();
        check();
      }
  };
  // Ctrl-C and SIGTERM stop the batch from beginning new inputs.
  WatchForInterrupt();
  batch.stop = &InterruptFlag();
  const BatchResult done = RunBatch(
      todo, batch,
      [&](const Measurement& m) {
        ++measured;
        if (m.status == Status::kError) {
          ++errors;
          std::cerr << "zorv: " << Printable(m.file, true) << ": " << Printable(m.reason, true)
                    << "\n";
        }
        if (writeError != 0) return;
        report.Row(m);
        check();
      },
      [&](std::size_t j) {
        keptUpTo(todoIndex[j]);
        keptWritten = todoIndex[j] + 1;
      });
  // Kept rows after the last input measured; after a stop they follow out of
  // order, and the next --resume puts them in place.
  keptUpTo(items.size());
  out.flush();
  check();
  if (file.is_open()) {
    file.close();
    if (!file && writeError == 0) writeError = errno != 0 ? errno : EIO;
  }
  if (writeError != 0) {
    std::cerr << "zorv: cannot write " << (output.empty() ? "the output" : Printable(written, true))
              << ": " << std::strerror(writeError) << "\n";
    if (written != output) std::remove(written.c_str());
    return kExitSomeFailed;
  }
  if (written != output && std::rename(written.c_str(), output.c_str()) != 0) {
    std::cerr << "zorv: cannot replace " << Printable(output, true) << ": " << std::strerror(errno)
              << "\n";
    return kExitSomeFailed;
  }
  const bool interrupted = done.inputsDone < todo.size();
  if (terminal || (interrupted && !quiet)) {
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s", took.count());
    std::cerr << "zorv: "
              << (interrupted ? "interrupted after " +
                                    std::to_string(items.size() - todo.size() + done.inputsDone) +
                                    " of " + std::to_string(items.size()) + " inputs: "
                              : std::string())
              << Plural(measured - errors, "image", "images") << " measured, "
              << Plural(errors, "error", "errors") << ", " << skipped.Total() << " skipped, "
              << (done.otherRecords
                      ? Plural(done.otherRecords, "transaction record", "transaction records") +
                            " of other types skipped, "
                      : std::string())
              << seconds << " ("
              << Plural(std::min<std::size_t>(static_cast<std::size_t>(batch.jobs), items.size()),
                        "job", "jobs")
              << ")\n";
  }
  if (interrupted) return InterruptExitStatus();
  return errors > 0 ? kExitSomeFailed : kExitOk;
}

}  // namespace zorv_tool
