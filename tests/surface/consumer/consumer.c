#include <stdio.h>
#include <zorv.h>

int main(void) {
  static const unsigned char pixels[4] = {10, 20, 20, 30};
  const int t = PreZorv(pixels, 4, 1);
  printf("threshold %d\n", t);
  return t == 21 ? 0 : 1;
}
