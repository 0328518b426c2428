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

// Room left below the process's address-space and data-segment limits
// (RLIMIT_AS less VmSize, RLIMIT_DATA less VmData of /proc/self/status);
// SIZE_MAX when neither is set.
std::size_t AddressSpaceRoom(const std::string& root = std::string());

// The one budget of a batch of `jobs` workers, whatever their number: four
// fifths of the tightest of the available memory, the cgroups and the
// address-space room (less the workers' stacks); at least 1 when any is
// known (every picture then measured alone), 0 when none is.
std::size_t BatchMemoryBudget(int jobs);

// Under an address-space or data limit, keeps the C library's allocator to
// one heap: glibc reserves 64 MiB of address space for each thread's heap,
// which would leave a limited process no room for a large picture.
void ShareOneHeapUnderLimits();

}  // namespace zorv_tool

#endif  // ZORV_TOOLS_CLI_MACHINE_RESOURCES_H
