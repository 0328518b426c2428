// zorv: the command-line front end of the Zorv library.
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "cli/commands.h"
#include "zorv_tool_version.h"

#include <vector>

#include "platform/system.h"

int main(int argc, char** argv) {
  using namespace zorv_tool;
  SetUpStandardStreams();
  // UTF-8 words from here on, whatever the system's code page.
  std::vector<std::string> words = CommandLineWords(argc, argv);
  std::vector<char*> pointers;
  for (auto& word : words) pointers.push_back(&word[0]);
  pointers.push_back(nullptr);
  argc = static_cast<int>(words.size());
  argv = pointers.data();
  if (argc < 2) {
    std::cerr << MainUsage();
    return kExitUsage;
  }
  const std::string command = argv[1];
  if (command == "-h" || command == "--help" || command == "help") {
    std::cout << MainUsage();
    return kExitOk;
  }
  if (command == "-V" || command == "--version") {
    std::cout << "zorv " << ZORV_TOOL_VERSION << "\n";
    return kExitOk;
  }
  struct Entry {
    const char* name;
    int (*run)(int, char**);
  };
  static const Entry kCommands[] = {{"measure", MeasureCommand}, {"spectrum", SpectrumCommand},
                                    {"mask", MaskCommand},       {"gray", GrayCommand},
                                    {"synth", SynthCommand},     {"demo", DemoCommand}};
  for (const auto& entry : kCommands) {
    if (command != entry.name) continue;
    try {
      return entry.run(argc - 1, argv + 1);
    } catch (const std::exception& e) {
      std::cerr << "zorv: " << e.what() << "\n";
      return kExitSomeFailed;
    }
  }
  return UsageError("", "unknown command '" + command + "'");
}
