/*
 * Keeps one count of held bytes under a mutex; workers wait in Acquire on a condition variable,
 * and each shrinking or release wakes them all to test again.
 */
#include "cli/memory_budget.h"

#include <algorithm>
#include <mutex>

namespace zorv_tool {

void MemoryBudget::Acquire(std::size_t bytes) {
  std::unique_lock<std::mutex> lock(mutex_);
  ++waiting_;
  // The min keeps the unsigned difference from wrapping when a lone holding exceeds the limit:
  // with limit 100 and 150 used, the room is 0.
  freed_.wait(lock, [&] { return used_ == 0 || bytes <= limit_ - std::min(limit_, used_); });
  --waiting_;
  used_ += bytes;
}

bool MemoryBudget::TryResize(std::size_t held, std::size_t bytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The caller's own bytes do not count against it: with limit 100, 90 used and 30 held, others
    // have 60 and it may grow to 40.
    const std::size_t others = used_ - held;
    if (bytes > held && others > 0 && bytes > limit_ - std::min(limit_, others)) return false;
    used_ = others + bytes;
  }
  if (bytes < held) freed_.notify_all();
  return true;
}

void MemoryBudget::Release(std::size_t bytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    used_ -= bytes;
  }
  freed_.notify_all();
}

std::size_t MemoryBudget::Used() {
  std::lock_guard<std::mutex> lock(mutex_);
  return used_;
}

std::size_t MemoryBudget::Waiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_;
}

}  // namespace zorv_tool
