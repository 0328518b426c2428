#include "cli/progress_line.h"

#include <cstdio>

namespace zorv_tool {

void Progress::Show(std::size_t done) {
  if (!enabled_) return;
  constexpr int kBar = 30;
  const int filled = static_cast<int>(done * kBar / total_);
  std::fprintf(stderr, "\r[%.*s%*s] %zu/%zu", filled, "##############################",
               kBar - filled, "", done, total_);
  std::fflush(stderr);
}

void Progress::Clear() {
  if (enabled_) std::fprintf(stderr, "\r%60s\r", "");
}

}  // namespace zorv_tool
