/*
 * Preloaded allocator that fails on request: once armed, the k-th call of
 * malloc, calloc, realloc or the aligned forms (counted from the arming)
 * returns NULL, and with `sticky` set every later call too. The host finds
 * the control functions with dlsym; the real allocator is glibc's own.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <stddef.h>

extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void* __libc_memalign(size_t, size_t);

static long g_fail_at; /* 0: disarmed */
static long g_calls;
static int g_sticky;
static long g_injected;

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

static int should_fail(void) {
  if (g_fail_at == 0) return 0;
  ++g_calls;
  if (g_calls == g_fail_at || (g_sticky && g_calls > g_fail_at)) {
    ++g_injected;
    errno = ENOMEM;
    return 1;
  }
  return 0;
}

void* malloc(size_t n) {
  return should_fail() ? NULL : __libc_malloc(n);
}
void* calloc(size_t n, size_t m) {
  return should_fail() ? NULL : __libc_calloc(n, m);
}
void* realloc(void* p, size_t n) {
  return should_fail() ? NULL : __libc_realloc(p, n);
}
void* memalign(size_t a, size_t n) {
  return should_fail() ? NULL : __libc_memalign(a, n);
}
void* aligned_alloc(size_t a, size_t n) {
  return should_fail() ? NULL : __libc_memalign(a, n);
}
int posix_memalign(void** out, size_t a, size_t n) {
  void* p;
  if (should_fail()) return ENOMEM;
  p = __libc_memalign(a, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
