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
#include <unistd.h>

typedef int (*ImageFn)(const unsigned char*, int, int);
typedef void (*ArmFn)(long, int);
typedef long (*DisarmFn)(void);
typedef int (*SaveFn)(const unsigned char*, const char*, int, int, int);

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
  /* SaveBitmap needs no heap: with every allocation failing the file is whole. */
  {
    SaveFn save = (SaveFn)(size_t)dlsym(lib, "SaveBitmap");
    char path[64];
    FILE* f;
    long length = -1;
    if (!save) {
      fprintf(stderr, "SaveBitmap missing\n");
      ++failures;
    } else {
      snprintf(path, sizeof path, "/tmp/zorv-c-host-%ld.bmp", (long)getpid());
      arm(1, 1);
      save(g_image, path, 1, kWidth, kHeight);
      disarm();
      f = fopen(path, "rb");
      if (f) {
        fseek(f, 0, SEEK_END);
        length = ftell(f);
        fclose(f);
      }
      remove(path);
      if (length != 1078 + kHeight * kStride) {
        fprintf(stderr, "SaveBitmap under failing malloc wrote %ld bytes\n", length);
        ++failures;
      }
    }
  }
  dlclose(lib);
  if (contained == 0) {
    fprintf(stderr, "no failed allocation reached the library\n");
    return 1;
  }
  printf("%d failed allocations contained, %d wrong results\n", contained, failures);
  return failures == 0 ? 0 : 1;
}
