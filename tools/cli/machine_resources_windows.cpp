// Batch planning on Windows: the processors of the affinity mask, and the
// memory that the system, the address space of a 32-bit process and any job
// object leave.
#include "platform/wide_path.h"  // windows.h first

#define PSAPI_VERSION 2  // GetProcessMemoryInfo from KERNEL32
#include <psapi.h>

#include <algorithm>
#include <cstdint>

#include "cli/machine_resources.h"

namespace zorv_tool {

int UsableProcessors() {
  DWORD_PTR process = 0, system = 0;
  int n = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
    for (; process; process &= process - 1) ++n;
  if (n > 0) return n;
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

std::size_t AvailableMemory(const std::string&) {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return 0;
  std::uint64_t available = std::min(status.ullAvailPhys, status.ullAvailVirtual);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION job{};
  if (QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &job, sizeof job,
                                nullptr)) {
    const DWORD flags = job.BasicLimitInformation.LimitFlags;
    if (flags & JOB_OBJECT_LIMIT_PROCESS_MEMORY) {
      PROCESS_MEMORY_COUNTERS_EX own{};
      own.cb = sizeof own;
      const std::uint64_t used =
          GetProcessMemoryInfo(GetCurrentProcess(),
                               reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&own), sizeof own)
              ? own.PrivateUsage
              : 0;
      const std::uint64_t limit = job.ProcessMemoryLimit;
      available = std::min<std::uint64_t>(available, limit > used ? limit - used : 0);
    }
    // The job's present use is not told before Windows 10; its peak is an
    // upper bound of it.
    if (flags & JOB_OBJECT_LIMIT_JOB_MEMORY) {
      const std::uint64_t limit = job.JobMemoryLimit, used = job.PeakJobMemoryUsed;
      available = std::min<std::uint64_t>(available, limit > used ? limit - used : 0);
    }
  }
  available = available / 10 * 8;  // leave a fifth to the rest of the system
  return static_cast<std::size_t>(std::min<std::uint64_t>(available, static_cast<std::size_t>(-1)));
}

// The job object's limits are part of AvailableMemory; a 32-bit process's
// address space is in ullAvailVirtual there too.
std::size_t AddressSpaceRoom(const std::string&) {
  return SIZE_MAX;
}

std::size_t BatchMemoryBudget(int) {
  return AvailableMemory();
}

// The C runtime's heap is one already.
void ShareOneHeapUnderLimits() {}

}  // namespace zorv_tool
