#include "support/counting_new.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> g_held{0}, g_peak{0}, g_base{0};

// Window 0 is "none"; each BeginCounting opens the next one, so a block
// knows whether it was allocated inside the open window.
std::atomic<unsigned> g_window{0};
std::atomic<bool> g_counting{false};
std::atomic<long> g_failAt{0}, g_allocations{0}, g_injected{0}, g_live{0};

// In front of every block: what Release needs to undo Allocate.
struct Header {
  void* base;
  std::size_t size;
  unsigned window;
};

constexpr std::size_t kPlain = alignof(std::max_align_t);

Header* HeaderOf(void* p) {
  return static_cast<Header*>(p) - 1;
}

void* Allocate(std::size_t size, std::size_t align, bool nothrow) {
  unsigned window = 0;
  if (g_counting.load(std::memory_order_relaxed)) {
    if (++g_allocations == g_failAt.load()) {
      ++g_injected;
      if (nothrow) return nullptr;
      throw std::bad_alloc();
    }
    window = g_window.load();
  }
  if (align < kPlain) align = kPlain;
  // Room for the header before an aligned start, the block itself after.
  const std::size_t front = (sizeof(Header) + align - 1) / align * align;
  void* base = std::malloc(front + size + (align > kPlain ? align : 0));
  if (base == nullptr) {
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  const auto start = (reinterpret_cast<std::uintptr_t>(base) + front + align - 1) / align * align;
  void* p = reinterpret_cast<void*>(start);
  *HeaderOf(p) = Header{base, size, window};
  if (window != 0) ++g_live;
  const std::size_t now = g_held.fetch_add(size) + size;
  std::size_t top = g_peak.load();
  while (now > top && !g_peak.compare_exchange_weak(top, now)) {
  }
  return p;
}

void Release(void* p) noexcept {
  if (p == nullptr) return;
  const Header h = *HeaderOf(p);
  g_held.fetch_sub(h.size);
  if (h.window != 0 && h.window == g_window.load() && g_counting.load()) --g_live;
  std::free(h.base);
}

}  // namespace

namespace zorv_test {

void BeginCounting(long failAt) {
  g_failAt = failAt;
  g_allocations = 0;
  g_injected = 0;
  g_live = 0;
  ++g_window;
  g_counting = true;
}

AllocWindow EndCounting() {
  g_counting = false;
  return AllocWindow{g_allocations.load(), g_injected.load(), g_live.load()};
}

void ResetPeakBytes() {
  g_base = g_held.load();
  g_peak = g_base.load();
}

std::size_t PeakBytesSinceReset() {
  return g_peak.load() - g_base.load();
}

}  // namespace zorv_test

void* operator new(std::size_t n) {
  return Allocate(n, kPlain, false);
}
void* operator new[](std::size_t n) {
  return Allocate(n, kPlain, false);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return Allocate(n, kPlain, true);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return Allocate(n, kPlain, true);
}
void* operator new(std::size_t n, std::align_val_t a) {
  return Allocate(n, static_cast<std::size_t>(a), false);
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return Allocate(n, static_cast<std::size_t>(a), false);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(n, static_cast<std::size_t>(a), true);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(n, static_cast<std::size_t>(a), true);
}

void operator delete(void* p) noexcept {
  Release(p);
}
void operator delete[](void* p) noexcept {
  Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  Release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  Release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  Release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  Release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  Release(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  Release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  Release(p);
}
