// Windows versions of the guarded buffers of guarded_memory.h (VirtualAlloc
// and VirtualProtect in place of mmap and mprotect), same interface.
#ifndef ZORV_TESTS_RELIABILITY_GUARDED_MEMORY_WIN32_H
#define ZORV_TESTS_RELIABILITY_GUARDED_MEMORY_WIN32_H

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace zorv_test {

inline std::size_t PageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

// `size` bytes with an inaccessible page on each side (see guarded_memory.h).
class GuardedBuffer {
 public:
  enum class Edge { kTail, kHead };

  GuardedBuffer(std::size_t size, Edge edge) : size_(size) {
    const std::size_t page = PageSize();
    inner_ = (size + page - 1) / page * page;
    if (inner_ == 0) inner_ = page;
    void* base = VirtualAlloc(nullptr, inner_ + 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
    if (!base) return;
    base_ = static_cast<std::uint8_t*>(base);
    Protect(PAGE_READWRITE);
    data_ = edge == Edge::kHead ? base_ + page : base_ + page + inner_ - size;
  }
  ~GuardedBuffer() {
    if (base_) VirtualFree(base_, 0, MEM_RELEASE);
  }
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  bool ok() const { return data_ != nullptr; }
  std::uint8_t* data() { return data_; }
  std::size_t size() const { return size_; }

  void Seal() { Protect(PAGE_READONLY); }
  void Unseal() { Protect(PAGE_READWRITE); }

 private:
  void Protect(DWORD mode) {
    DWORD old;
    VirtualProtect(base_ + PageSize(), inner_, mode, &old);
  }

  std::size_t size_;
  std::size_t inner_ = 0;
  std::uint8_t* base_ = nullptr;
  std::uint8_t* data_ = nullptr;
};

// A wide reserved, inaccessible region; `data()` points into its middle.
class NoAccessRegion {
 public:
  NoAccessRegion() {
    void* base = VirtualAlloc(nullptr, kSize, MEM_RESERVE, PAGE_NOACCESS);
    if (base) base_ = static_cast<std::uint8_t*>(base);
  }
  ~NoAccessRegion() {
    if (base_) VirtualFree(base_, 0, MEM_RELEASE);
  }
  NoAccessRegion(const NoAccessRegion&) = delete;
  NoAccessRegion& operator=(const NoAccessRegion&) = delete;

  bool ok() const { return base_ != nullptr; }
  const std::uint8_t* data() const { return base_ + kSize / 2; }

 private:
  static constexpr std::size_t kSize = std::size_t{64} << 20;
  std::uint8_t* base_ = nullptr;
};

// Zero-filled committed memory; Windows supplies the pages on first touch.
class ZeroMapping {
 public:
  explicit ZeroMapping(std::size_t size) {
    void* base = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (base) base_ = static_cast<std::uint8_t*>(base);
  }
  ~ZeroMapping() {
    if (base_) VirtualFree(base_, 0, MEM_RELEASE);
  }
  ZeroMapping(const ZeroMapping&) = delete;
  ZeroMapping& operator=(const ZeroMapping&) = delete;

  bool ok() const { return base_ != nullptr; }
  std::uint8_t* data() { return base_; }

 private:
  std::uint8_t* base_ = nullptr;
};

}  // namespace zorv_test

#endif  // ZORV_TESTS_RELIABILITY_GUARDED_MEMORY_WIN32_H
