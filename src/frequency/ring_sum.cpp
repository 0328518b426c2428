// Sums of the spectrum along circles around the zero frequency.
#include <cmath>
#include <cstdint>

#include "frequency/frequency.h"
#include "frequency/ring_rules.h"

namespace zorv {

int RingSum(const std::uint8_t* spectrum, int pw, int ph, int radius) {
  return SumRing(spectrum, pw, ph, radius, [](int j, double& s, double& c) {
    const double a = static_cast<double>(j) / 180.0 * PiTenDecimals;
    s = std::sin(a);
    c = std::cos(a);
  });
}

}  // namespace zorv
