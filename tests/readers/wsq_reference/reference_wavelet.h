// The WSQ subband layout (64 subbands from 21 two-dimensional splits) and
// the wavelet synthesis that turns the dequantized subbands back into the
// picture's samples, in place.
#ifndef ZORV_TESTS_READERS_WSQ_REFERENCE_REFERENCE_WAVELET_H
#define ZORV_TESTS_READERS_WSQ_REFERENCE_REFERENCE_WAVELET_H

#include <array>
#include <vector>

#include "formats/readers.h"
#include "wsq/wsq_stream.h"

namespace zorv_tool {
namespace wsq_reference {

// The stream's types are the shipped parser's.
using namespace wsq;

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// One split of a region into low and high halves in both directions. The
// low half comes first (left, top) unless the region's spectrum is mirrored
// in that direction: then the high half comes first, so that subbands stay
// in order of frequency.
struct Split {
  Rect region;
  bool highFirstH = false;
  bool highFirstV = false;
};

struct Layout {
  std::array<Rect, kSubbands> bands;  // in coding order
  std::vector<Split> splits;          // analysis order: parents before children
};

Layout MakeLayout(int width, int height);

// Length of the low and high halves of n samples.
inline int LowHalf(int n) {
  return (n + 1) / 2;
}
inline int HighHalf(int n) {
  return n / 2;
}

// How a subband continues past one of its ends.
enum class Reflect {
  kWhole,  // about a sample: s[-k] = s[k]
  kHalf,   // between samples: s[-1-k] = s[k]
};

// One output phase of the 1-D synthesis: out[2i + phase] =
// sum a[i + offset] * coef over lowTaps + sum d[i + offset] * coef over highTaps.
struct PhaseTaps {
  std::vector<int> lowOffset, highOffset;
  std::vector<float> lowCoef, highCoef;
};

// Synthesis filters and extension rules derived from a transform table.
struct SynthesisFilters {
  std::array<PhaseTaps, 2> phase;  // even and odd outputs
  int margin = 0;                  // largest |offset| + 1
};

DecodeStatus MakeSynthesisFilters(const FilterTable& table, SynthesisFilters& out);

// Sample that position k (any integer) of a subband of `length` >= 1
// samples continues with.
int ReflectIndex(int k, int length, Reflect left, Reflect right);

// Inverts every split, deepest first. `plane` holds width * height values in
// rows; `scratch` is resized as needed (at most width * height values).
void Synthesize(const Layout& layout, const SynthesisFilters& filters, float* plane, int width,
                std::vector<float>& scratch);

}  // namespace wsq_reference
}  // namespace zorv_tool

#endif  // ZORV_TESTS_READERS_WSQ_REFERENCE_REFERENCE_WAVELET_H
