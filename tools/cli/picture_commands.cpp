// zorv spectrum and zorv mask: one image in, one PNG out.
#include <getopt.h>

#include <filesystem>
#include <iostream>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "pictures/pictures.h"
#include "readers/readers.h"

namespace zorv_tool {
namespace {

struct PictureArgs {
  std::string input;
  std::string output;
  MeasureOptions measure;
  ReadLimits limits;
};

// Returns -1 when the command should go on, else the exit status.
int ParsePictureArgs(const char* command, const char* usage, bool takesThreshold, int argc,
                     char** argv, PictureArgs& args) {
  static const option kOptions[] = {
      {"output", required_argument, nullptr, 'o'}, {"threshold", required_argument, nullptr, 't'},
      {"rows", required_argument, nullptr, 'R'},   {"max-pixels", required_argument, nullptr, 'M'},
      {"help", no_argument, nullptr, 'h'},         {nullptr, 0, nullptr, 0}};
  optind = 0;
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, ":o:t:h", kOptions, nullptr)) != -1;) {
    const std::string arg = optarg ? optarg : "";
    switch (c) {
      case 'o':
        args.output = arg;
        break;
      case 't':
        if (!takesThreshold) return UsageError(command, "unknown option: --threshold");
        if (!ParseInt(arg, 0, 255, args.measure.threshold))
          return UsageError(command, "threshold must be 0 to 255");
        break;
      case 'R':
        if (!ParseRowOrder(arg, args.measure.order))
          return UsageError(command, "rows must be bottom-up or top-down");
        break;
      case 'M':
        if (!ParseInt(arg, std::int64_t{1}, std::int64_t{1} << 40, args.limits.maxPixels))
          return UsageError(command, "max-pixels must be a positive number");
        break;
      case 'h':
        std::cout << usage;
        return kExitOk;
      case ':':
        return UsageError(command, std::string("option needs a value: ") + argv[optind - 1]);
      default:
        return UsageError(command, std::string("unknown option: ") + argv[optind - 1]);
    }
  }
  if (optind + 1 != argc) return UsageError(command, "give exactly one image");
  if (args.output.empty()) return UsageError(command, "no output file given (-o OUT.png)");
  args.input = argv[optind];
  return -1;
}

int Finish(const PictureArgs& args, const Canvas& canvas) {
  std::string error;
  if (!WritePng(args.output, canvas, error)) {
    std::cerr << "zorv: " << args.output << ": " << error << "\n";
    return kExitSomeFailed;
  }
  return kExitOk;
}

bool Load(const PictureArgs& args, Picture& picture) {
  const DecodeStatus read = ReadImageFile(args.input, args.limits, picture);
  if (!read.ok) std::cerr << "zorv: " << args.input << ": " << read.error << "\n";
  return read.ok;
}

std::string Title(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

}  // namespace

int SpectrumCommand(int argc, char** argv) {
  PictureArgs args;
  const int parsed = ParsePictureArgs("spectrum", SpectrumUsage(), false, argc, argv, args);
  if (parsed >= 0) return parsed;
  Picture picture;
  if (!Load(args, picture)) return kExitSomeFailed;
  const SpectrumPicture s =
      RenderSpectrum(ToBuffer(picture, args.measure.order), Title(args.input));
  return Finish(args, s.canvas);
}

int MaskCommand(int argc, char** argv) {
  PictureArgs args;
  const int parsed = ParsePictureArgs("mask", MaskUsage(), true, argc, argv, args);
  if (parsed >= 0) return parsed;
  Picture picture;
  if (!Load(args, picture)) return kExitSomeFailed;
  const MaskPicture m =
      RenderMask(ToBuffer(picture, args.measure.order), args.measure, Title(args.input));
  return Finish(args, m.canvas);
}

}  // namespace zorv_tool
