// Sums of the spectrum along circles around the zero frequency.
#include <cstdint>

#include "frequency/frequency.h"
#include "frequency/ring_rules.h"

namespace zorv {

int RingSum(const std::uint8_t* spectrum, int pw, int ph, int radius) {
  RingTable table;
  FillRingTable(table);
  return RingSum(spectrum, pw, ph, radius, table.sine, table.cosine);
}

int SaturatedRingSamples(const std::uint8_t* spectrum, int pw, int ph) {
  RingTable table;
  FillRingTable(table);
  return SaturatedRingSamples(spectrum, pw, ph, table.sine, table.cosine);
}

}  // namespace zorv
