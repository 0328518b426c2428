#include "cli/machine_resources.h"

#include <sched.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>

namespace zorv_tool {

int UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

namespace {

// A number from "Key: N kB" in a meminfo file, in bytes; 0 when absent.
std::size_t MemInfo(const std::string& path, const std::string& key) {
  std::ifstream in(path);
  for (std::string name, unit; in >> name;) {
    std::size_t kb = 0;
    in >> kb;
    std::getline(in, unit);
    if (name == key + ":") return kb * 1024;
  }
  return 0;
}

std::size_t FileNumber(const std::string& path) {
  std::ifstream in(path);
  std::size_t v = 0;
  return in >> v ? v : 0;  // "max" reads as nothing
}

// The process's cgroup v2 path ("0::/a/b" in /proc/self/cgroup), "/" when
// none is named.
std::string OwnCgroup(const std::string& root) {
  std::ifstream in(root + "/proc/self/cgroup");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("0::/", 0) == 0) return line.substr(3);
  return "/";
}

}  // namespace

std::size_t AvailableMemory(const std::string& root) {
  std::size_t available = MemInfo(root + "/proc/meminfo", "MemAvailable");
  // Every cgroup from the process's own up to the root limits it; the one
  // with the least room below its limit is the real one.
  for (std::string group = OwnCgroup(root);;) {
    while (group.size() > 1 && group.back() == '/') group.pop_back();
    const std::string dir = root + "/sys/fs/cgroup" + (group == "/" ? "" : group);
    const std::size_t max = FileNumber(dir + "/memory.max");
    const std::size_t current = FileNumber(dir + "/memory.current");
    if (max > 0) {
      const std::size_t room = max > current ? max - current : 0;
      if (available == 0 || room < available) available = room;
    }
    if (group == "/" || group.empty()) break;
    group.erase(std::max<std::size_t>(group.rfind('/'), 1));
  }
  return available / 10 * 8;  // leave a fifth to the rest of the system
}

}  // namespace zorv_tool
