/*
 * A plain C host of zorv_io that counts the heap (the preloaded allocator of
 * failing_malloc.c, which keeps live bytes and their peak): decoding a file
 * of each format holds at most its pictures plus the reader's scratch that
 * docs/formats.md gives (in bytes a pixel of the picture below), and
 * decoding and measuring it in one call at most what zorv_io_peak_bytes
 * says for its largest picture. Beyond both, a fixed allowance for the
 * codecs' structures, a row or strip, and the allocator's rounding.
 * Usage: LD_PRELOAD=libfailing_malloc.so io_memory_bound_host FOLDER
 */
#include <stdio.h>
#include <string.h>

#include "io_host_files.h"
#include "zorv_io.h"

enum { kAllowance = 128 << 10, kMaxRecords = 16 };

/* Bytes a pixel that a decode holds, the picture's own byte included. */
static const struct {
  const char* name;
  double per_pixel;
} kDecodeBytes[] = {
    {"print.pgm", 1},              /* nothing more */
    {"print.bmp", 1},              /* nothing more */
    {"print-rle8.bmp", 2},         /* a palette index a pixel */
    {"print.png", 1},              /* a row */
    {"print-interlaced.png", 2},   /* all its rows until the last pass */
    {"print.tif", 1},              /* a strip */
    {"pages.tif", 1},              /* every page, a strip */
    {"print.wsq", 9},              /* a float a pixel, as much again while synthesizing */
    {"print.jpg", 2},              /* the decoded gray picture */
    {"colour-progressive.jpg", 7}, /* three for colour, 2 a sample of 4:2:0 coefficients */
    {"print.jp2", 7},              /* a 32-bit sample, about 2 of code-block buffers */
    {"print.j2k", 7},
};

static HostAllocator g_alloc;

static double DecodeBytesPerPixel(const char* name) {
  size_t i;
  for (i = 0; i < sizeof kDecodeBytes / sizeof kDecodeBytes[0]; ++i)
    if (strcmp(kDecodeBytes[i].name, name) == 0) return kDecodeBytes[i].per_pixel;
  return -1;
}

int main(int argc, char** argv) {
  static HostFile files[kMaxHostFiles];
  int n, i, failures = 0;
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
    const HostFile* f = &files[i];
    zorv_io_file* file = NULL;
    zorv_io_record records[kMaxRecords];
    zorv_io_options options;
    size_t count = 0, p;
    long base, decode, measure;
    double pixels = 0, largest = 0, decode_bound, per_pixel = DecodeBytesPerPixel(f->name);
    uint64_t measure_bound = 0;
    zorv_io_options_init(&options);
    options.details = 1;

    base = g_alloc.live_bytes();
    g_alloc.reset_peak();
    if (zorv_io_decode(f->bytes, f->size, NULL, &file) != ZORV_IO_OK) {
      fprintf(stderr, "%s: refused: %s\n", f->name, zorv_io_file_reason(file));
      ++failures;
    }
    decode = g_alloc.peak_bytes() - base;
    for (p = 0; p < zorv_io_picture_count(file); ++p) {
      int w = 0, h = 0;
      uint64_t b;
      zorv_io_picture_info(file, p, &w, &h, NULL, NULL, NULL);
      pixels += (double)w * h;
      if ((double)w * h > largest) largest = (double)w * h;
      b = zorv_io_peak_bytes(f->bytes, f->size, w, h);
      if (b > measure_bound) measure_bound = b;
    }
    zorv_io_file_free(file);
    /* A transaction holds all its pictures and decodes one record at a
     * time: WSQ's scratch (8 bytes a pixel and its symbols) the most of its
     * codecs here, with the record's data beside it. */
    decode_bound = (per_pixel > 0 ? per_pixel * pixels : pixels + 9 * largest) + kAllowance;

    base = g_alloc.live_bytes();
    g_alloc.reset_peak();
    if (zorv_io_measure_bytes(f->bytes, f->size, NULL, &options, records, kMaxRecords, &count) !=
        ZORV_IO_OK) {
      fprintf(stderr, "%s: measuring failed\n", f->name);
      ++failures;
    }
    measure = g_alloc.peak_bytes() - base;

    printf("%-24s %9.0f pixels: decode %9ld (bound %9.0f), measure %9ld (peak_bytes %9lu)\n",
           f->name, pixels, decode, decode_bound, measure, (unsigned long)measure_bound);
    if (largest < 250000) {
      fprintf(stderr, "%s: pictures too small to show a bound\n", f->name);
      ++failures;
    }
    if ((double)decode > decode_bound) {
      fprintf(stderr, "%s: decoding held %ld bytes, above %.0f\n", f->name, decode, decode_bound);
      ++failures;
    }
    if ((uint64_t)measure > measure_bound + kAllowance) {
      fprintf(stderr, "%s: measuring held %ld bytes, above zorv_io_peak_bytes %lu\n", f->name,
              measure, (unsigned long)measure_bound);
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
