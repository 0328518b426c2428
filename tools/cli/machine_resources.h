// What the machine gives this process: processors and memory to plan with.
#ifndef ZORV_TOOLS_CLI_MACHINE_RESOURCES_H
#define ZORV_TOOLS_CLI_MACHINE_RESOURCES_H

#include <cstddef>
#include <string>

namespace zorv_tool {

// The processors this process may run on (its affinity mask), at least 1.
int UsableProcessors();

// Memory the batch may plan with: four fifths of what the system reports
// available (MemAvailable, or less where the process's cgroup v2, or one
// above it, leaves less room below its memory.max); 0 when unknown. `root`
// prefixes /proc and /sys, so that a test can point it at a fake folder.
std::size_t AvailableMemory(const std::string& root = std::string());

}  // namespace zorv_tool

#endif  // ZORV_TOOLS_CLI_MACHINE_RESOURCES_H
