/*
 * A plain C host of zorv_io under the preloaded failing allocator: every
 * file of a folder (one of each format) is decoded and measured with the
 * k-th allocation failing, once and from k on, for every k up to the count
 * of a normal run. Each call must give the normal results, or report the
 * lack of memory: ZORV_IO_E_NO_MEMORY, or a record whose reason says
 * "out of memory"; no other reason, no crash (a C++ exception reaching C
 * ends the process through abort), and no block left behind once the file
 * is freed. libtiff tells a failed allocation from a bad file only in its
 * message texts, which vary; for TIFF an error record or refusal with
 * libtiff's reason also counts as contained.
 * Usage: LD_PRELOAD=libfailing_malloc.so io_alloc_failure_host FOLDER
 */
#include <stdio.h>
#include <string.h>

#include "io_host_files.h"
#include "zorv_io.h"

enum { kMaxRecords = 16 };

static HostAllocator g_alloc;
static int g_failures = 0;

/* What one run gives: the call's status, then one status and record per
 * picture (the measuring's status in the decode route). */
typedef struct Run {
  int status;
  size_t count;
  int picture_status[kMaxRecords];
  zorv_io_record records[kMaxRecords];
} Run;

typedef void (*Route)(const HostFile* f, Run* run);

static zorv_io_options Options(void) {
  zorv_io_options o;
  zorv_io_options_init(&o);
  o.details = 1;
  return o;
}

/* zorv_io_measure_bytes: decoding and measuring in one call. */
static void MeasureRoute(const HostFile* f, Run* run) {
  zorv_io_options o = Options();
  size_t i;
  run->status =
      zorv_io_measure_bytes(f->bytes, f->size, NULL, &o, run->records, kMaxRecords, &run->count);
  for (i = 0; i < kMaxRecords; ++i) run->picture_status[i] = ZORV_IO_OK;
}

/* zorv_io_decode, then each picture measured and copied out. */
static void DecodeRoute(const HostFile* f, Run* run) {
  static unsigned char pixels[1 << 16];
  zorv_io_options o = Options();
  zorv_io_file* file = NULL;
  size_t i;
  run->status = zorv_io_decode(f->bytes, f->size, NULL, &file);
  run->count = zorv_io_picture_count(file);
  if (run->count > kMaxRecords) run->count = kMaxRecords;
  for (i = 0; i < run->count; ++i) {
    run->picture_status[i] = zorv_io_measure_picture(file, i, &o, &run->records[i]);
    /* Copying out allocates nothing: it must not fail. */
    if (zorv_io_picture_pixels(file, i, ZORV_IO_TOP_DOWN, pixels, sizeof pixels) ==
        ZORV_IO_E_NO_MEMORY)
      run->picture_status[i] = -100;
  }
  if (run->status == ZORV_IO_E_NO_MEMORY && file) run->status = -101; /* a file despite that */
  zorv_io_file_free(file);
}

static int EndsWithOutOfMemory(const char* reason) {
  static const char kWant[] = "out of memory";
  size_t n = strlen(reason);
  return n >= sizeof kWant - 1 && strcmp(reason + n - (sizeof kWant - 1), kWant) == 0;
}

/* The tool's full row of a record, so that two records compare as text. */
static void Row(const zorv_io_record* r, char* out, size_t size) {
  if (zorv_io_format_record(r, "f", ZORV_IO_FORMAT_CSV, 1, out, size) < 0) strcpy(out, "?");
}

/* Whether `got`, made with allocations failing, is the normal run or a
 * contained lack of memory. Describes the difference in `why`. */
static int Contained(const Run* normal, const Run* got, int codec_reasons, char* why, size_t size) {
  size_t i;
  why[0] = '\0';
  if (codec_reasons && got->status == ZORV_IO_E_REFUSED) return 1;
  if (got->status == ZORV_IO_E_NO_MEMORY) {
    /* Up to the failure the records are the normal ones; the last one says why. */
    if (got->count == 0) return 1;
    if (got->count > normal->count || got->count > kMaxRecords) {
      snprintf(why, size, "%zu records with no memory", got->count);
      return 0;
    }
    if (!EndsWithOutOfMemory(got->records[got->count - 1].reason)) {
      snprintf(why, size, "no memory, last reason \"%.400s\"", got->records[got->count - 1].reason);
      return 0;
    }
  } else if (got->status != normal->status ||
             (got->count != normal->count && !(codec_reasons && got->count < normal->count))) {
    snprintf(why, size, "status %d with %zu pictures (normal %d with %zu)", got->status, got->count,
             normal->status, normal->count);
    return 0;
  }
  for (i = 0; i < got->count && i < kMaxRecords; ++i) {
    char a[1024], b[1024];
    if (got->status == ZORV_IO_E_NO_MEMORY && i + 1 == got->count) break;
    if (got->picture_status[i] == ZORV_IO_E_NO_MEMORY) continue;
    if (got->picture_status[i] != ZORV_IO_OK) {
      snprintf(why, size, "picture %zu: status %d", i, got->picture_status[i]);
      return 0;
    }
    Row(&normal->records[i], a, sizeof a);
    Row(&got->records[i], b, sizeof b);
    if (strcmp(a, b) == 0 && got->records[i].finger_position == normal->records[i].finger_position)
      continue;
    if (got->records[i].status == ZORV_IO_STATUS_ERROR &&
        (EndsWithOutOfMemory(got->records[i].reason) || codec_reasons)) {
      if (codec_reasons) return 1; /* the pictures after it are not read */
      continue;
    }
    snprintf(why, size, "picture %zu:\n  got  %s\n  want %s", i, b, a);
    return 0;
  }
  return 1;
}

static int TiffFile(const char* name) {
  size_t n = strlen(name);
  return n > 4 && strcmp(name + n - 4, ".tif") == 0;
}

static void Sweep(const HostFile* f, const char* route_name, Route route, long* contained) {
  Run normal, got;
  long calls, k;
  int sticky;
  route(f, &normal); /* once for what a first call sets up */
  g_alloc.arm(0, 0);
  route(f, &normal);
  calls = g_alloc.calls();
  g_alloc.disarm();
  if (normal.status != ZORV_IO_OK || normal.count == 0) {
    fprintf(stderr, "%s %s: normal run gives status %d, %zu pictures\n", f->name, route_name,
            normal.status, normal.count);
    ++g_failures;
    return;
  }
  for (sticky = 0; sticky <= 1; ++sticky)
    for (k = 1; k <= calls; ++k) {
      char why[2200];
      long before = g_alloc.live_blocks(), injected, left;
      memset(&got, 0, sizeof got);
      g_alloc.arm(k, sticky);
      route(f, &got);
      injected = g_alloc.disarm();
      left = g_alloc.live_blocks() - before;
      if (injected == 0 && got.status != ZORV_IO_OK) {
        fprintf(stderr, "%s %s: status %d with no allocation failed\n", f->name, route_name,
                got.status);
        ++g_failures;
      } else if (!Contained(&normal, &got, TiffFile(f->name), why, sizeof why)) {
        fprintf(stderr, "%s %s, allocation %ld failing%s: %s\n", f->name, route_name, k,
                sticky ? " and on" : "", why);
        ++g_failures;
      } else if (injected > 0) {
        ++*contained;
      }
      if (left != 0) {
        fprintf(stderr, "%s %s, allocation %ld failing%s: %ld blocks left behind\n", f->name,
                route_name, k, sticky ? " and on" : "", left);
        ++g_failures;
      }
    }
  printf("%-24s %-7s %4ld allocations in a normal run\n", f->name, route_name, calls);
}

int main(int argc, char** argv) {
  static HostFile files[kMaxHostFiles];
  long contained = 0;
  int n, i;
  if (argc != 2 || !FindAllocator(&g_alloc)) {
    fprintf(stderr, "usage: LD_PRELOAD=libfailing_malloc.so %s FOLDER\n", argv[0]);
    return 2;
  }
  n = ReadHostFiles(argv[1], files);
  if (n <= 0) {
    fprintf(stderr, "no file in %s\n", argv[1]);
    return 2;
  }
  for (i = 0; i < n; ++i) {
    Sweep(&files[i], "measure", MeasureRoute, &contained);
    Sweep(&files[i], "decode", DecodeRoute, &contained);
  }
  printf("%d files, %ld failed allocations contained, %d faults\n", n, contained, g_failures);
  return g_failures == 0 && contained > 0 ? 0 : 1;
}
