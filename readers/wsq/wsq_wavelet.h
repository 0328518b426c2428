// The WSQ subband layout (64 subbands from 21 two-dimensional splits) and
// the wavelet synthesis that turns the dequantized subbands back into the
// picture's samples, in place.
#ifndef ZORV_READERS_WSQ_WSQ_WAVELET_H
#define ZORV_READERS_WSQ_WSQ_WAVELET_H

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "formats/readers.h"
#include "wsq/wsq_kernels.h"
#include "wsq/wsq_stream.h"

namespace zorv_tool {
namespace wsq {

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

// Where the synthesized picture goes: width * height levels in rows.
struct LevelOutput {
  std::uint8_t* gray;
  ByteRule rule;
};

// The rows of the plane's regions known to hold nothing but zeros: per
// region (a subband once dequantized, a split once synthesized) one flag a
// row. A row not known is taken to hold other values.
class ZeroRows {
 public:
  void Set(const Rect& r, std::vector<std::uint8_t> zero) {
    regions_.emplace_back(r, std::move(zero));
  }
  // The flags of region r, or null.
  const std::vector<std::uint8_t>* Find(const Rect& r) const {
    for (const auto& e : regions_)
      if (e.first.x == r.x && e.first.y == r.y && e.first.w == r.w && e.first.h == r.h)
        return &e.second;
    return nullptr;
  }

 private:
  std::vector<std::pair<Rect, std::vector<std::uint8_t>>> regions_;
};

// Inverts every split, deepest first, by `kernels`. `plane` holds width *
// height values in rows and is overwritten; the last split, the whole
// picture, is written to `levels` instead, so that the scratch holds one of
// the deeper splits: about a quarter of the plane.
// `zeros` tells which rows of the subbands are zeros, and learns those of
// each split.
void Synthesize(const Layout& layout, const SynthesisFilters& filters, const WsqKernels& kernels,
                float* plane, int width, int height, ZeroRows& zeros, const LevelOutput& levels);

}  // namespace wsq
}  // namespace zorv_tool

#endif  // ZORV_READERS_WSQ_WSQ_WAVELET_H
