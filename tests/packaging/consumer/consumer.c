/* A program of a library user, built against the installed packages (with
 * pkg-config or find_package(Zorv)): measures a synthetic print and prints
 * the results, so that the caller can compare them with the tool's. */
#include <stdio.h>
#include <stdlib.h>
#include <zorv.h>

int main(void) {
  enum { kWidth = 64, kHeight = 64 };
  static unsigned char pixels[kWidth * kHeight]; /* 64 is a multiple of 4 */
  int x, y, dx = 0, dy = 0, mean = 0, variance = 0;
  for (y = 0; y < kHeight; ++y) {
    for (x = 0; x < kWidth; ++x) {
      int inside = (x - 32) * (x - 32) + (y - 32) * (y - 32) < 20 * 20;
      pixels[y * kWidth + x] = (unsigned char)(inside ? ((x / 3) % 2 ? 40 : 90) : 230);
    }
  }
  int threshold = PreZorv(pixels, kWidth, kHeight);
  int coverage = Zorv1(pixels, kWidth, kHeight, threshold);
  if (!Zorv2(pixels, &dx, &dy, kWidth, kHeight, threshold) ||
      !Zorv3(pixels, &mean, &variance, kWidth, kHeight, threshold)) {
    fprintf(stderr, "consumer: no dark pixel\n");
    return EXIT_FAILURE;
  }
  printf("threshold=%d coverage=%d offset=%d,%d mean=%d variance=%d ring=%d\n", threshold, coverage,
         dx, dy, mean, variance, Zorv4(pixels, kWidth, kHeight));
  return threshold > 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
