/*
 * A plain C host: loads the library, finds the exports by name and calls
 * them while the preloaded allocator fails the k-th allocation (once, and
 * from k on), for every k up to well past what one call needs. A C++
 * exception reaching this C code would end the process through abort, so
 * the exit status alone tells whether every failure was contained.
 */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef int (*ImageFn)(const unsigned char*, int, int);
typedef void (*ArmFn)(long, int);
typedef long (*DisarmFn)(void);

enum { kWidth = 37, kHeight = 29, kStride = 40, kMaxK = 64 };

static unsigned char g_image[kHeight * kStride];

int main(int argc, char** argv) {
  void* lib;
  ImageFn measures[2];
  const char* names[2] = {"PreZorv", "Zorv4"};
  ArmFn arm = (ArmFn)(size_t)dlsym(RTLD_DEFAULT, "zorv_failmalloc_arm");
  DisarmFn disarm = (DisarmFn)(size_t)dlsym(RTLD_DEFAULT, "zorv_failmalloc_disarm");
  int i, sticky, failures = 0, contained = 0;
  long k;
  if (argc != 2 || !arm || !disarm) {
    fprintf(stderr, "usage: LD_PRELOAD=libfailing_malloc.so %s LIBRARY\n", argv[0]);
    return 2;
  }
  lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  for (i = 0; i < kHeight * kStride; ++i) g_image[i] = (unsigned char)((i * 37 + i / 7) & 0xff);

  for (i = 0; i < 2; ++i) {
    int normal;
    measures[i] = (ImageFn)(size_t)dlsym(lib, names[i]);
    if (!measures[i]) continue;
    normal = measures[i](g_image, kWidth, kHeight);
    for (sticky = 0; sticky <= 1; ++sticky) {
      for (k = 1; k <= kMaxK; ++k) {
        int r;
        long injected;
        arm(k, sticky);
        r = measures[i](g_image, kWidth, kHeight);
        injected = disarm();
        if (injected > 0 && r == 0) ++contained;
        if (r != normal && !(injected > 0 && r == 0)) {
          fprintf(stderr, "%s: result %d (normal %d) with allocation %ld failing\n", names[i], r,
                  normal, k);
          ++failures;
        }
      }
    }
    /* Nothing was broken by the failures. */
    if (measures[i](g_image, kWidth, kHeight) != normal) ++failures;
  }
  dlclose(lib);
  if (contained == 0) {
    fprintf(stderr, "no failed allocation reached the library\n");
    return 1;
  }
  printf("%d failed allocations contained, %d wrong results\n", contained, failures);
  return failures == 0 ? 0 : 1;
}
