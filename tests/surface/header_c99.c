/* The public header compiles as strict C99 and links as plain C. */
#include "zorv.h"

#include <stdio.h>

int main(void) {
  static const unsigned char pixels[8] = {0, 255, 0, 0, /* fill */ 255, 0, 0, 0};
  int x = -7, y = -7, mean = -7, variance = -7;
  int (*const saver)(const unsigned char*, const char*, int, int, int) = SaveBitmap;
  int (*const scorer)(const unsigned char*, int, int) = Zorv4;
  const int t = PreZorv(pixels, 2, 2);
  if (t != 1) return 1;
  if (Zorv1(pixels, 2, 2, t) != 50) return 2;
  if (Zorv2(pixels, &x, &y, 2, 2, t) != 1 || x != -1 || y != -1) return 3;
  if (Zorv3(pixels, &mean, &variance, 2, 2, t) != 1 || mean != 0 || variance != 0) return 4;
  if (!saver || !scorer) return 5;
  puts("C host: ok");
  return 0;
}
