/*
 * Preloaded allocator that fails on request and keeps count: once armed,
 * the k-th call of malloc, calloc, realloc or the aligned forms (counted
 * from the arming) returns NULL, and with `sticky` set every later call
 * too; arming with 0 only counts. The live blocks and bytes (usable sizes)
 * and their peak are kept all the time, so that a host can see what a call
 * leaves behind and how high it went. The host finds the control functions
 * with dlsym; the real allocator is glibc's own.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <malloc.h>
#include <stddef.h>

extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void* __libc_memalign(size_t, size_t);
extern void __libc_free(void*);

static long g_fail_at; /* 0: disarmed */
static long g_calls;
static int g_sticky;
static long g_injected;
static long g_live_blocks;
static long g_live_bytes;
static long g_peak_bytes;

void zorv_failmalloc_arm(long fail_at, int sticky) {
  g_calls = 0;
  g_injected = 0;
  g_sticky = sticky;
  g_fail_at = fail_at;
}

long zorv_failmalloc_disarm(void) {
  g_fail_at = 0;
  return g_injected;
}

/* Allocation calls since the last arming. */
long zorv_failmalloc_calls(void) {
  return __atomic_load_n(&g_calls, __ATOMIC_RELAXED);
}

long zorv_failmalloc_live_blocks(void) {
  return __atomic_load_n(&g_live_blocks, __ATOMIC_RELAXED);
}

long zorv_failmalloc_live_bytes(void) {
  return __atomic_load_n(&g_live_bytes, __ATOMIC_RELAXED);
}

/* The highest live bytes since the last reset, which starts from now. */
long zorv_failmalloc_peak_bytes(void) {
  return __atomic_load_n(&g_peak_bytes, __ATOMIC_RELAXED);
}

void zorv_failmalloc_reset_peak(void) {
  __atomic_store_n(&g_peak_bytes, zorv_failmalloc_live_bytes(), __ATOMIC_RELAXED);
}

static int should_fail(void) {
  long call = __atomic_add_fetch(&g_calls, 1, __ATOMIC_RELAXED);
  if (g_fail_at == 0) return 0;
  if (call == g_fail_at || (g_sticky && call > g_fail_at)) {
    __atomic_add_fetch(&g_injected, 1, __ATOMIC_RELAXED);
    errno = ENOMEM;
    return 1;
  }
  return 0;
}

static void count(long blocks, long bytes) {
  long live;
  long peak = __atomic_load_n(&g_peak_bytes, __ATOMIC_RELAXED);
  __atomic_add_fetch(&g_live_blocks, blocks, __ATOMIC_RELAXED);
  live = __atomic_add_fetch(&g_live_bytes, bytes, __ATOMIC_RELAXED);
  while (live > peak && !__atomic_compare_exchange_n(&g_peak_bytes, &peak, live, 1,
                                                     __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
  }
}

static void* counted(void* p) {
  if (p) count(1, (long)malloc_usable_size(p));
  return p;
}

void* malloc(size_t n) {
  return should_fail() ? NULL : counted(__libc_malloc(n));
}
void* calloc(size_t n, size_t m) {
  return should_fail() ? NULL : counted(__libc_calloc(n, m));
}
void* realloc(void* p, size_t n) {
  long old;
  void* q;
  if (!p) return malloc(n);
  if (should_fail()) return NULL;
  old = (long)malloc_usable_size(p);
  q = __libc_realloc(p, n);
  if (q)
    count(0, (long)malloc_usable_size(q) - old);
  else if (n == 0)
    count(-1, -old); /* freed */
  return q;
}
void free(void* p) {
  if (!p) return;
  count(-1, -(long)malloc_usable_size(p));
  __libc_free(p);
}
void* memalign(size_t a, size_t n) {
  return should_fail() ? NULL : counted(__libc_memalign(a, n));
}
void* aligned_alloc(size_t a, size_t n) {
  return should_fail() ? NULL : counted(__libc_memalign(a, n));
}
int posix_memalign(void** out, size_t a, size_t n) {
  void* p;
  if (should_fail()) return ENOMEM;
  p = counted(__libc_memalign(a, n));
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
