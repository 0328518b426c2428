// Sums of the spectrum along circles around the zero frequency.
#include <cmath>
#include <cstdint>

#include "frequency/frequency.h"
#include "surface/gray_image.h"

namespace zorv {

int RingSum(const std::uint8_t* spectrum, int pw, int ph, int radius) {
  const double r = static_cast<double>(radius);
  const double lastRow = static_cast<double>(ph - 1);
  const double halfH = static_cast<double>(ph / 2);
  const double halfW = static_cast<double>(pw / 2);
  const std::int64_t width = pw;
  const std::int64_t values = width * ph;
  const std::int64_t stride = RowStride64(pw);
  int sum = 0;
  for (int j = 0; j < 360; ++j) {
    const double a = static_cast<double>(j) / 180.0 * PiTenDecimals;
    const double s = std::sin(a);
    const double c = std::cos(a);
    const int y = static_cast<int>(lastRow - (halfH - r * s));
    const int x = static_cast<int>(r * c + halfW);
    // A column outside the row wraps into the neighbouring stored row; a
    // position outside the spectrum reads nothing.
    const std::int64_t p = static_cast<std::int64_t>(y) * width + x;
    if (p < 0 || p >= values) continue;
    sum += spectrum[(p / width) * stride + p % width];
  }
  return sum;
}

}  // namespace zorv
