/*
 * A host program as a Windows application would be one: loads the library by
 * file name at run time (LoadLibrary / dlopen), finds the six exports by
 * their undecorated names, and measures 8-bit binary PGM files with them.
 *
 *   zorv_dll_host LIBRARY OUTDIR FILE...
 *
 * Prints CSV (CRLF lines) with the columns of `zorv measure --format csv`
 * that the exports give, plus the size and FNV-1a hash of the BMP that
 * SaveBitmap wrote for the image into OUTDIR. Pictures are stored bottom-up
 * (the top row is the last stored row), fill bytes zero, as the tool does.
 * Exit status: 0 when every file was measured, 1 for an unreadable file,
 * 2 when the library or an export is missing or a decorated name is found.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
typedef HMODULE Library;
static Library OpenLibrary(const char* path) {
  return LoadLibraryA(path);
}
static void* FindExport(Library lib, const char* name) {
  return (void*)(uintptr_t)GetProcAddress(lib, name);
}
static void CloseLibrary(Library lib) {
  FreeLibrary(lib);
}
#else
#include <dlfcn.h>
typedef void* Library;
static Library OpenLibrary(const char* path) {
  return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}
static void* FindExport(Library lib, const char* name) {
  return dlsym(lib, name);
}
static void CloseLibrary(Library lib) {
  dlclose(lib);
}
#endif

typedef int (*ImageFn)(const unsigned char*, int, int);
typedef int (*ThresholdFn)(const unsigned char*, int, int, int);
typedef int (*PairFn)(const unsigned char*, int*, int*, int, int, int);
typedef int (*SaveFn)(const unsigned char*, const char*, int, int, int);

typedef struct {
  ImageFn preZorv;
  ThresholdFn zorv1;
  PairFn zorv2;
  PairFn zorv3;
  ImageFn zorv4;
  SaveFn saveBitmap;
} Exports;

typedef struct {
  int width, height, stride;
  unsigned char* data;
} Image;

static int ReadNumber(FILE* f, int* out) {
  int c = fgetc(f);
  for (;;) {
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = fgetc(f);
    if (c != '#') break;
    while (c != '\n' && c != EOF) c = fgetc(f);
  }
  if (c < '0' || c > '9') return 0;
  long v = 0;
  while (c >= '0' && c <= '9') {
    v = v * 10 + (c - '0');
    if (v > 1000000) return 0;
    c = fgetc(f);
  }
  *out = (int)v;
  return 1; /* the single white-space byte after the number is consumed */
}

/* P5 with maxval 255 only; the picture's top row becomes the last stored row. */
static int ReadPgm(const char* path, Image* img) {
  FILE* f = fopen(path, "rb");
  if (!f) return 0;
  int w = 0, h = 0, maxval = 0, ok = 0;
  if (fgetc(f) == 'P' && fgetc(f) == '5' && ReadNumber(f, &w) && ReadNumber(f, &h) &&
      ReadNumber(f, &maxval) && w > 0 && h > 0 && maxval == 255) {
    img->width = w;
    img->height = h;
    img->stride = (w + 3) / 4 * 4;
    img->data = (unsigned char*)calloc((size_t)img->stride * (size_t)h, 1);
    ok = img->data != NULL;
    for (int row = 0; ok && row < h; ++row)
      ok = fread(img->data + (size_t)(h - 1 - row) * (size_t)img->stride, 1, (size_t)w, f) ==
           (size_t)w;
  }
  fclose(f);
  return ok;
}

static int HashFile(const char* path, uint64_t* hash, long* size) {
  FILE* f = fopen(path, "rb");
  if (!f) return 0;
  uint64_t h = 1469598103934665603ull;
  long n = 0;
  int c;
  while ((c = fgetc(f)) != EOF) {
    h = (h ^ (uint64_t)(unsigned char)c) * 1099511628211ull;
    ++n;
  }
  fclose(f);
  *hash = h;
  *size = n;
  return 1;
}

static const char* BaseName(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  return base;
}

static void Measure(const Exports* x, const char* path, const char* outDir, const Image* img) {
  const unsigned char* d = img->data;
  const int w = img->width, h = img->height;
  const int t = x->preZorv(d, w, h);
  const int coverage = x->zorv1(d, w, h, t);
  int ox = 0, oy = 0, mean = 0, variance = 0;
  const int hasOffset = x->zorv2(d, &ox, &oy, w, h, t) == 1;
  const int hasStats = x->zorv3(d, &mean, &variance, w, h, t) == 1;
  const int ring = x->zorv4(d, w, h);

  char bmp[4096];
  snprintf(bmp, sizeof bmp, "%s/%s.bmp", outDir, BaseName(path));
  remove(bmp);
  const int saved = x->saveBitmap(d, bmp, 1, w, h);
  uint64_t hash = 0;
  long size = -1;
  HashFile(bmp, &hash, &size);

  printf("%s,%d,%d,%d,%d,", BaseName(path), w, h, t, coverage);
  if (hasOffset)
    printf("%d,%d,", ox, oy);
  else
    printf(",,");
  if (hasStats)
    printf("%d,%d,", mean, variance);
  else
    printf(",,");
  printf("%d,", ring);
  if (hasOffset && hasStats)
    printf("ok,,");
  else
    printf("no_dark_pixel,no pixel at or below threshold %d,", t);
  printf("%d,%ld,%016llx\r\n", saved, size, (unsigned long long)hash);
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s LIBRARY OUTDIR FILE...\n", argv[0]);
    return 2;
  }
  Library lib = OpenLibrary(argv[1]);
  if (!lib) {
    fprintf(stderr, "cannot load %s\n", argv[1]);
    return 2;
  }
  Exports x;
  x.preZorv = (ImageFn)(uintptr_t)FindExport(lib, "PreZorv");
  x.zorv1 = (ThresholdFn)(uintptr_t)FindExport(lib, "Zorv1");
  x.zorv2 = (PairFn)(uintptr_t)FindExport(lib, "Zorv2");
  x.zorv3 = (PairFn)(uintptr_t)FindExport(lib, "Zorv3");
  x.zorv4 = (ImageFn)(uintptr_t)FindExport(lib, "Zorv4");
  x.saveBitmap = (SaveFn)(uintptr_t)FindExport(lib, "SaveBitmap");
  if (!x.preZorv || !x.zorv1 || !x.zorv2 || !x.zorv3 || !x.zorv4 || !x.saveBitmap) {
    fprintf(stderr, "an export is missing from %s\n", argv[1]);
    return 2;
  }
  /* cdecl names carry no decoration on either architecture. */
  if (FindExport(lib, "_PreZorv") || FindExport(lib, "PreZorv@12")) {
    fprintf(stderr, "%s exports decorated names\n", argv[1]);
    return 2;
  }

#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY); /* the lines end in CRLF already */
#endif
  int status = 0;
  printf(
      "file,width,height,threshold,coverage,offset_x,offset_y,mean,variance,ring_score,"
      "status,reason,saved,bmp_size,bmp_fnv1a\r\n");
  for (int i = 3; i < argc; ++i) {
    Image img = {0, 0, 0, NULL};
    if (!ReadPgm(argv[i], &img)) {
      fprintf(stderr, "cannot read %s\n", argv[i]);
      status = 1;
      continue;
    }
    Measure(&x, argv[i], argv[2], &img);
    free(img.data);
  }
  CloseLibrary(lib);
  return status;
}
