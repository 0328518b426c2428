/* Links Zorv through an import library (not LoadLibrary) and prints the six
 * exports' results on a fixed picture, one line. Needs no C runtime, so that
 * an MSVC-target build links with nothing but Zorv.lib and KERNEL32. */
#include "zorv.h"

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
static void Write(const char* text, unsigned long size) { (void)!write(1, text, size); }
#endif

/* 61 x 47, stride 64: an asymmetric ridge pattern of dark and light bands. */
#define W 61
#define H 47
#define STRIDE 64
static unsigned char pixels[STRIDE * H];
static char line[160];
static unsigned long used;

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
  return t > 0 ? 0 : 1;
}

#if defined(ZORV_NO_CRT)
/* The compiler may call these for loops and copies. */
void* memset(void* d, int c, unsigned long long n) {
  unsigned char* p = (unsigned char*)d;
  while (n--) *p++ = (unsigned char)c;
  return d;
}
void mainCRTStartup(void) { ExitProcess((unsigned int)Run()); }
#else
int main(void) { return Run(); }
#endif
