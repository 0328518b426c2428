// Replaces every form of the global operator new and delete for the whole
// test process, the library's calls included: the shared library resolves
// them to these definitions. Outside a counting window they only forward to
// malloc/free, so the sanitizers still see every block.
#include <cstddef>
#include <cstdlib>
#include <new>

#include "reliability/counting_new.h"

namespace {

// The test runs single-threaded while a window is open.
bool g_counting = false;
// Compared after g_allocations is incremented, so the first allocation in a window is number 1 and
// a value of 0 never matches.
long g_failAt = 0;
long g_allocations = 0;
long g_injected = 0;

// The table has a fixed size because growing a container here would call operator new again from
// inside Allocate.
constexpr int kMaxLive = 4096;
void* g_live[kMaxLive];
int g_liveCount = 0;
bool g_overflow = false;

void* Allocate(std::size_t size, std::size_t align, bool nothrow) {
  if (g_counting) {
    ++g_allocations;
    // Equality makes the failure a single one: with g_failAt at 3, calls 1 and 2 succeed, call 3
    // fails and call 4 succeeds again. The failed call is counted but never enters g_live.
    if (g_allocations == g_failAt) {
      ++g_injected;
      if (nothrow) return nullptr;
      throw std::bad_alloc();
    }
  }
  // malloc(0) may return null, which the check below would take for exhausted memory, while
  // operator new must return a non-null pointer.
  if (size == 0) size = 1;
  void* p = nullptr;
  // Blocks from both branches can go to free, so Release needs neither the size nor the alignment.
  if (align > alignof(std::max_align_t)) {
    if (posix_memalign(&p, align, size) != 0) p = nullptr;
  } else {
    p = std::malloc(size);
  }
  if (!p) {
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  if (g_counting) {
    if (g_liveCount < kMaxLive)
      g_live[g_liveCount++] = p;
    else
      g_overflow = true;
  }
  return p;
}

void Release(void* p) noexcept {
  if (!p) return;
  // Searches newest first and fills the gap with the last entry: releasing a from {a, b, c} leaves
  // {c, b}. A block from before the window is not found and is just freed.
  for (int i = g_liveCount - 1; i >= 0; --i) {
    if (g_live[i] == p) {
      g_live[i] = g_live[--g_liveCount];
      break;
    }
  }
  std::free(p);
}

constexpr std::size_t kPlain = alignof(std::max_align_t);

}  // namespace

namespace zorv_test {

void BeginCounting(long failAt) {
  g_failAt = failAt;
  g_allocations = 0;
  g_injected = 0;
  g_liveCount = 0;
  g_overflow = false;
  g_counting = true;
}

AllocWindow EndCounting() {
  g_counting = false;
  // After an overflow the exact number is unknown, so 4097 is reported, one more than the table
  // can hold.
  const long live = g_overflow ? kMaxLive + 1 : g_liveCount;
  // With the table emptied, a later Release of a block from this window searches nothing.
  g_liveCount = 0;
  return AllocWindow{g_allocations, g_injected, live};
}

}  // namespace zorv_test

void* operator new(std::size_t n) {
  return Allocate(n, kPlain, false);
}
void* operator new[](std::size_t n) {
  return Allocate(n, kPlain, false);
}
// Passing true matters here: an exception leaving a noexcept function would end the process.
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
