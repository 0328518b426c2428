#include "cli/picture_args.h"

#include <getopt.h>

#include <iostream>

#include "cli/arguments.h"
#include "cli/commands.h"

namespace zorv_tool {

int ParsePictureArgs(const char* command, const char* usage, PictureOptions accepted, int argc,
                     char** argv, PictureArgs& args) {
  static const option kOptions[] = {{"output", required_argument, nullptr, 'o'},
                                    {"threshold", required_argument, nullptr, 't'},
                                    {"rows", required_argument, nullptr, 'R'},
                                    {"max-pixels", required_argument, nullptr, 'M'},
                                    {"no-caption", no_argument, nullptr, 'C'},
                                    {"help", no_argument, nullptr, 'h'},
                                    {nullptr, 0, nullptr, 0}};
  optind = 0;
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, ":o:t:h", kOptions, nullptr)) != -1;) {
    const std::string arg = optarg ? optarg : "";
    switch (c) {
      case 'o':
        args.output = arg;
        break;
      case 't':
        if (!accepted.threshold) return UsageError(command, "unknown option: --threshold");
        if (!ParseInt(arg, 0, 255, args.measure.threshold))
          return UsageError(command, "threshold must be 0 to 255");
        break;
      case 'R':
        if (!accepted.rows) return UsageError(command, "unknown option: --rows");
        if (!ParseRowOrder(arg, args.measure.order))
          return UsageError(command, "rows must be bottom-up or top-down");
        break;
      case 'M':
        if (!ParseInt(arg, std::int64_t{1}, std::int64_t{1} << 40, args.limits.maxPixels))
          return UsageError(command, "max-pixels must be a positive number");
        break;
      case 'C':
        if (!accepted.caption) return UsageError(command, "unknown option: --no-caption");
        args.caption = false;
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
  if (args.output.empty()) return UsageError(command, "no output file given (-o OUT)");
  args.input = argv[optind];
  return -1;
}

bool LoadPicture(const PictureArgs& args, Picture& picture) {
  const DecodeStatus read = ReadImageFile(args.input, args.limits, picture);
  if (!read.ok) std::cerr << "zorv: " << args.input << ": " << read.error << "\n";
  return read.ok;
}

}  // namespace zorv_tool
