// Memory placed against inaccessible pages, so that a read one byte outside a
// pixel buffer faults at once instead of going unnoticed.
#ifndef ZORV_TESTS_RELIABILITY_GUARDED_MEMORY_H
#define ZORV_TESTS_RELIABILITY_GUARDED_MEMORY_H

#ifdef _WIN32
#include "reliability/guarded_memory_win32.h"
#else

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zorv_test {

inline std::size_t PageSize() {
  return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// `size` bytes with an inaccessible page on each side. kTail puts the last
// byte right before the upper guard page, kHead the first byte right after
// the lower one; so every over-read (kTail) or under-read (kHead) faults.
class GuardedBuffer {
 public:
  enum class Edge { kTail, kHead };

  GuardedBuffer(std::size_t size, Edge edge) : size_(size) {
    const std::size_t page = PageSize();
    inner_ = (size + page - 1) / page * page;
    if (inner_ == 0) inner_ = page;
    total_ = inner_ + 2 * page;
    void* base = mmap(nullptr, total_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return;
    base_ = static_cast<std::uint8_t*>(base);
    mprotect(base_ + page, inner_, PROT_READ | PROT_WRITE);
    data_ = edge == Edge::kHead ? base_ + page : base_ + page + inner_ - size;
  }
  ~GuardedBuffer() {
    if (base_) munmap(base_, total_);
  }
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  bool ok() const { return data_ != nullptr; }
  std::uint8_t* data() { return data_; }
  std::size_t size() const { return size_; }

  // Read-only while an export runs: a write to the pixels faults as well.
  void Seal() { mprotect(base_ + PageSize(), inner_, PROT_READ); }
  void Unseal() { mprotect(base_ + PageSize(), inner_, PROT_READ | PROT_WRITE); }

 private:
  std::size_t size_;
  std::size_t inner_ = 0;
  std::size_t total_ = 0;
  std::uint8_t* base_ = nullptr;
  std::uint8_t* data_ = nullptr;
};

// A wide inaccessible region; `data()` points into its middle, so any read
// within 32 MiB either way faults.
class NoAccessRegion {
 public:
  NoAccessRegion() {
    void* base =
        mmap(nullptr, kSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base != MAP_FAILED) base_ = static_cast<std::uint8_t*>(base);
  }
  ~NoAccessRegion() {
    if (base_) munmap(base_, kSize);
  }
  NoAccessRegion(const NoAccessRegion&) = delete;
  NoAccessRegion& operator=(const NoAccessRegion&) = delete;

  bool ok() const { return base_ != nullptr; }
  const std::uint8_t* data() const { return base_ + kSize / 2; }

 private:
  static constexpr std::size_t kSize = std::size_t{64} << 20;
  std::uint8_t* base_ = nullptr;
};

// A zero-filled mapping of any size whose untouched pages cost no memory.
class ZeroMapping {
 public:
  explicit ZeroMapping(std::size_t size) : size_(size) {
    void* base = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base != MAP_FAILED) base_ = static_cast<std::uint8_t*>(base);
  }
  ~ZeroMapping() {
    if (base_) munmap(base_, size_);
  }
  ZeroMapping(const ZeroMapping&) = delete;
  ZeroMapping& operator=(const ZeroMapping&) = delete;

  bool ok() const { return base_ != nullptr; }
  std::uint8_t* data() { return base_; }

 private:
  std::size_t size_;
  std::uint8_t* base_ = nullptr;
};

}  // namespace zorv_test

#endif  // _WIN32

#endif  // ZORV_TESTS_RELIABILITY_GUARDED_MEMORY_H
