// zorv synth: write a synthetic print or test pattern.
#include <getopt.h>

#include <iostream>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "pictures/gray_writers.h"
#include "synth/synth.h"

namespace zorv_tool {

int SynthCommand(int argc, char** argv) {
  static const option kOptions[] = {{"output", required_argument, nullptr, 'o'},
                                    {"size", required_argument, nullptr, 's'},
                                    {"period", required_argument, nullptr, 'p'},
                                    {"seed", required_argument, nullptr, 'S'},
                                    {"contrast", required_argument, nullptr, 'C'},
                                    {"noise", required_argument, nullptr, 'N'},
                                    {"offset", required_argument, nullptr, 'O'},
                                    {"pattern", required_argument, nullptr, 'P'},
                                    {"level", required_argument, nullptr, 'L'},
                                    {"help", no_argument, nullptr, 'h'},
                                    {nullptr, 0, nullptr, 0}};
  SynthParams p;
  std::string output;
  optind = 0;
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, ":o:s:p:h", kOptions, nullptr)) != -1;) {
    const std::string arg = optarg ? optarg : "";
    bool ok = true;
    switch (c) {
      case 'o':
        output = arg;
        break;
      case 's':
        ok = ParseSize(arg, p.width, p.height);
        break;
      case 'p':
        ok = ParseInt(arg, 0, 1 << 20, p.period);
        break;
      case 'S':
        ok = ParseUint64(arg, p.seed);
        break;
      case 'C':
        ok = ParseInt(arg, -1, 1 << 20, p.contrast);
        break;
      case 'N':
        ok = ParseInt(arg, -1, 1 << 20, p.noise);
        break;
      case 'O':
        ok = ParsePair(arg, p.offsetX, p.offsetY);
        break;
      case 'P':
        ok = ParsePattern(arg, p.pattern);
        break;
      case 'L':
        ok = ParseInt(arg, -1, 1 << 20, p.level);
        break;
      case 'h':
        std::cout << SynthUsage();
        return kExitOk;
      case ':':
        return UsageError("synth", std::string("option needs a value: ") + argv[optind - 1]);
      default:
        return UsageError("synth", std::string("unknown option: ") + argv[optind - 1]);
    }
    if (!ok) return UsageError("synth", "invalid option value '" + arg + "'");
  }
  if (optind != argc)
    return UsageError("synth", std::string("unexpected argument: ") + argv[optind]);
  if (output.empty()) return UsageError("synth", "no output file given (-o OUT)");
  const std::string problem = CheckSynthParams(p);
  if (!problem.empty()) return UsageError("synth", problem);

  std::string error;
  if (!WritePictureFile(output, Synthesize(p), error)) {
    std::cerr << "zorv: " << output << ": " << error << "\n";
    return kExitSomeFailed;
  }
  return kExitOk;
}

}  // namespace zorv_tool
