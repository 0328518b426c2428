/*
 * The C hosts' side of the preloaded allocator (failing_malloc.c), found by
 * name, and the fixture files of a folder read into memory before any
 * allocation is failed or counted.
 */
#ifndef ZORV_TESTS_RELIABILITY_IO_HOST_FILES_H
#define ZORV_TESTS_RELIABILITY_IO_HOST_FILES_H

#include <dirent.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Entry points of the preloaded allocator. As the hosts use them, arm(0, 0) starts a count without
   failing anything, and disarm returns how many allocations were failed. */
typedef struct HostAllocator {
  void (*arm)(long fail_at, int sticky);
  long (*disarm)(void);
  long (*calls)(void);
  long (*live_blocks)(void);
  long (*live_bytes)(void);
  long (*peak_bytes)(void);
  void (*reset_peak)(void);
} HostAllocator;

static int FindAllocator(HostAllocator* a) {
  /* Without the preload dlsym gives null and the final test returns 0. The cast goes through
     size_t because ISO C defines no conversion from an object pointer to a function pointer. */
  a->arm = (void (*)(long, int))(size_t)dlsym(RTLD_DEFAULT, "zorv_failmalloc_arm");
  a->disarm = (long (*)(void))(size_t)dlsym(RTLD_DEFAULT, "zorv_failmalloc_disarm");
  a->calls = (long (*)(void))(size_t)dlsym(RTLD_DEFAULT, "zorv_failmalloc_calls");
  a->live_blocks = (long (*)(void))(size_t)dlsym(RTLD_DEFAULT, "zorv_failmalloc_live_blocks");
  a->live_bytes = (long (*)(void))(size_t)dlsym(RTLD_DEFAULT, "zorv_failmalloc_live_bytes");
  a->peak_bytes = (long (*)(void))(size_t)dlsym(RTLD_DEFAULT, "zorv_failmalloc_peak_bytes");
  a->reset_peak = (void (*)(void))(size_t)dlsym(RTLD_DEFAULT, "zorv_failmalloc_reset_peak");
  return a->arm && a->disarm && a->calls && a->live_blocks && a->live_bytes && a->peak_bytes &&
         a->reset_peak;
}

typedef struct HostFile {
  char name[64];
  unsigned char* bytes;
  size_t size;
} HostFile;

/* ReadHostFiles stops at this count whatever array it is given, so callers must pass at least this
   many elements. */
enum { kMaxHostFiles = 32 };

static int ByName(const void* a, const void* b) {
  return strcmp(((const HostFile*)a)->name, ((const HostFile*)b)->name);
}

/* Reads every regular file of `dir` (sorted by name); returns their number,
 * or -1 when the folder cannot be read. */
static int ReadHostFiles(const char* dir, HostFile* files) {
  DIR* d = opendir(dir);
  struct dirent* e;
  int n = 0;
  if (!d) return -1;
  while ((e = readdir(d)) != NULL && n < kMaxHostFiles) {
    char path[1024];
    FILE* f;
    long size;
    /* Also drops "." and ".."; a name may have at most 63 characters, leaving room for the
       terminator strcpy writes. */
    if (e->d_name[0] == '.' || strlen(e->d_name) >= sizeof files[n].name) continue;
    snprintf(path, sizeof path, "%s/%s", dir, e->d_name);
    f = fopen(path, "rb");
    if (!f) continue;
    /* An empty file is skipped here, so malloc below is never asked for zero bytes. */
    if (fseek(f, 0, SEEK_END) != 0 || (size = ftell(f)) <= 0 || fseek(f, 0, SEEK_SET) != 0) {
      fclose(f);
      continue;
    }
    /* Kept buffers belong to the caller's array and stay live, so hosts compare against a baseline
       taken after reading. */
    files[n].bytes = (unsigned char*)malloc((size_t)size);
    files[n].size = (size_t)size;
    if (!files[n].bytes || fread(files[n].bytes, 1, (size_t)size, f) != (size_t)size) {
      /* `n` has not advanced, so the next file reuses this slot. */
      free(files[n].bytes);
      fclose(f);
      continue;
    }
    fclose(f);
    strcpy(files[n].name, e->d_name);
    ++n;
  }
  closedir(d);
  /* readdir promises no order; sorting makes the hosts' output repeatable. */
  qsort(files, (size_t)n, sizeof *files, ByName);
  return n;
}

#endif /* ZORV_TESTS_RELIABILITY_IO_HOST_FILES_H */
