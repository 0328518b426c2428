// Bytes shared among the batch's workers, and one worker's holding of them.
#ifndef ZORV_TOOLS_CLI_MEMORY_BUDGET_H
#define ZORV_TOOLS_CLI_MEMORY_BUDGET_H

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace zorv_tool {

// Shares a number of bytes among the workers. The holdings stay within the
// limit, except that a worker alone may hold more (an image larger than the
// whole budget is measured alone).
class MemoryBudget {
 public:
  explicit MemoryBudget(std::size_t limit) : limit_(limit) {}
  // Waits until `bytes` fit beside what the others hold, or nothing is held.
  // Called holding nothing, so that waiting never deadlocks.
  void Acquire(std::size_t bytes);
  // Changes a holding of `held` bytes to `bytes` without waiting: false, and
  // nothing changed, when the more does not fit beside the others' holdings.
  bool TryResize(std::size_t held, std::size_t bytes);
  void Release(std::size_t bytes);
  std::size_t Used();
  std::size_t Waiting();  // workers waiting in Acquire

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  std::size_t limit_;
  std::size_t used_ = 0;
  std::size_t waiting_ = 0;
};

// One worker's holding, given back however the measuring ends.
class Reservation {
 public:
  explicit Reservation(MemoryBudget* budget) : budget_(budget) {}
  Reservation(const Reservation&) = delete;
  Reservation& operator=(const Reservation&) = delete;
  ~Reservation() { Clear(); }

  void Acquire(std::size_t bytes) {  // holding nothing
    budget_->Acquire(bytes);
    held_ = bytes;
  }
  bool Resize(std::size_t bytes) {
    if (!budget_->TryResize(held_, bytes)) return false;
    held_ = bytes;
    return true;
  }
  void Clear() {
    if (budget_ && held_ > 0) budget_->Release(held_);
    held_ = 0;
  }
  std::size_t held() const { return held_; }

 private:
  MemoryBudget* budget_;
  std::size_t held_ = 0;
};

}  // namespace zorv_tool

#endif  // ZORV_TOOLS_CLI_MEMORY_BUDGET_H
