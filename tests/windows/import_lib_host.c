/* Links Zorv and zorv_io through their import libraries (not LoadLibrary)
 * and prints the six exports' results on a fixed picture, one line, then
 * the CSV row zorv_io makes of the same picture as a PGM file in memory.
 * Needs no C runtime, so that an MSVC-target build links with nothing but
 * Zorv.lib, zorv_io.lib and KERNEL32. */
#include "zorv.h"
#include "zorv_io.h"

#if defined(_WIN32)
typedef void* Handle;
__declspec(dllimport) Handle __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(Handle file, const void* data, unsigned long size,
                                              unsigned long* wrote, void* overlapped);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);
static void Write(const char* text, unsigned long size) {
  unsigned long wrote = 0;
  WriteFile(GetStdHandle((unsigned long)-11), text, size, &wrote, 0);
}
#else
#include <unistd.h>
static void Write(const char* text, unsigned long size) {
  (void)!write(1, text, size);
}
#endif

/* 61 x 47, stride 64: an asymmetric ridge pattern of dark and light bands. */
#define W 61
#define H 47
#define STRIDE 64
static unsigned char pixels[STRIDE * H];
static char line[160];
static unsigned long used;
static unsigned char pgm[16 + W * H];
static zorv_io_record record;
static char row[512];

static void Put(int v) {
  char digits[12];
  int n = 0;
  unsigned int u = v < 0 ? 0u - (unsigned int)v : (unsigned int)v;
  if (v < 0) line[used++] = '-';
  do {
    digits[n++] = (char)('0' + u % 10);
    u /= 10;
  } while (u);
  while (n) line[used++] = digits[--n];
  line[used++] = ' ';
}

/* The picture as a binary PGM, measured and formatted by zorv_io. */
static int ReadersRow(void) {
  static const char header[] = "P5\n61 47\n255\n";
  unsigned long n = 0, i;
  size_t count = 0;
  long length;
  zorv_io_options options;
  for (i = 0; header[i]; ++i) pgm[n++] = (unsigned char)header[i];
  for (i = 0; i < (unsigned long)(W * H); ++i) pgm[n++] = pixels[i / W * STRIDE + i % W];
  zorv_io_options_init(&options);
  if (zorv_io_measure_bytes(pgm, n, 0, &options, &record, 1, &count) != ZORV_IO_OK || count != 1)
    return 0;
  length = zorv_io_format_record(&record, "host.pgm", ZORV_IO_FORMAT_CSV, 0, row, sizeof row - 1);
  if (length <= 0 || length >= (long)sizeof row - 1) return 0;
  row[length] = '\n';
  Write(row, (unsigned long)length + 1);
  return 1;
}

static int Run(void) {
  int x, y, t, cx = 0, cy = 0, mean = 0, variance = 0;
  for (y = 0; y < H; ++y)
    for (x = 0; x < W; ++x)
      pixels[y * STRIDE + x] =
          (unsigned char)(((x * 3 + y * 5) / 4 % 7 < 3) ? 40 + (x * y) % 50 : 200 - (x + y) % 30);
  t = PreZorv(pixels, W, H);
  Put(t);
  Put(Zorv1(pixels, W, H, t));
  Put(Zorv2(pixels, &cx, &cy, W, H, t));
  Put(cx);
  Put(cy);
  Put(Zorv3(pixels, &mean, &variance, W, H, t));
  Put(mean);
  Put(variance);
  Put(Zorv4(pixels, W, H));
  line[used - 1] = '\n';
  Write(line, used);
  return t > 0 && ReadersRow() ? 0 : 1;
}

#if defined(ZORV_NO_CRT)
/* The compiler may call these for loops and copies. */
void* memset(void* d, int c, unsigned long long n) {
  unsigned char* p = (unsigned char*)d;
  while (n--) *p++ = (unsigned char)c;
  return d;
}
void mainCRTStartup(void) {
  ExitProcess((unsigned int)Run());
}
#else
int main(void) {
  return Run();
}
#endif
