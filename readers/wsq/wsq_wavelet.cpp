// WSQ subband layout and wavelet synthesis. Each split is inverted column by
// column (all columns of a row at once) into a scratch area, then row by row
// back into the plane; the last, the whole picture, row by row into levels.
#include "wsq/wsq_wavelet.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

namespace zorv_tool {
namespace wsq {
namespace {

// A region still to be split and whether its spectrum runs backwards in
// each direction (true for every high half, as decimation mirrors it).
struct Region {
  Rect rect;
  bool mirroredH = false;
  bool mirroredV = false;
};

// Children in spatial order: top left, top right, bottom left, bottom right.
std::array<Region, 4> SplitRegion(const Region& r, std::vector<Split>& splits) {
  splits.push_back(Split{r.rect, r.mirroredH, r.mirroredV});
  const Rect& q = r.rect;
  const int leftW = r.mirroredH ? HighHalf(q.w) : LowHalf(q.w);
  const int topH = r.mirroredV ? HighHalf(q.h) : LowHalf(q.h);
  std::array<Region, 4> kids;
  for (int v = 0; v < 2; ++v) {
    for (int u = 0; u < 2; ++u) {
      Region& k = kids[static_cast<std::size_t>(2 * v + u)];
      k.rect.x = u ? q.x + leftW : q.x;
      k.rect.w = u ? q.w - leftW : leftW;
      k.rect.y = v ? q.y + topH : q.y;
      k.rect.h = v ? q.h - topH : topH;
      // The second child is the high half unless the halves are swapped;
      // a high half mirrors the spectrum once more.
      const bool highH = (u == 1) != r.mirroredH;
      const bool highV = (v == 1) != r.mirroredV;
      k.mirroredH = r.mirroredH != highH;
      k.mirroredV = r.mirroredV != highV;
    }
  }
  return kids;
}

// Two levels of splits: 16 regions, the four children of each first-level
// child in turn.
std::array<Region, 16> SplitTwice(const Region& r, std::vector<Split>& splits) {
  std::array<Region, 16> out;
  const auto first = SplitRegion(r, splits);
  for (std::size_t i = 0; i < 4; ++i) {
    const auto second = SplitRegion(first[i], splits);
    std::copy(second.begin(), second.end(), out.begin() + static_cast<std::ptrdiff_t>(4 * i));
  }
  return out;
}

}  // namespace

Layout MakeLayout(int width, int height) {
  Layout layout;
  Region image;
  image.rect = Rect{0, 0, width, height};
  // The picture in 16 regions of a quarter of its size; the three lowest
  // (after the lowest) are split further, the other thirteen are subbands
  // 51..63.
  const auto quarters = SplitTwice(image, layout.splits);
  for (std::size_t i = 3; i < 16; ++i) layout.bands[48 + i] = quarters[i].rect;
  // The lowest quarter: 16 subbands, of which the lowest is split once more
  // into subbands 0..3.
  const auto lowest = SplitTwice(quarters[0], layout.splits);
  const auto finest = SplitRegion(lowest[0], layout.splits);
  for (std::size_t i = 0; i < 4; ++i) layout.bands[i] = finest[i].rect;
  for (std::size_t i = 1; i < 16; ++i) layout.bands[3 + i] = lowest[i].rect;
  const auto second = SplitTwice(quarters[1], layout.splits);
  for (std::size_t i = 0; i < 16; ++i) layout.bands[19 + i] = second[i].rect;
  const auto third = SplitTwice(quarters[2], layout.splits);
  for (std::size_t i = 0; i < 16; ++i) layout.bands[35 + i] = third[i].rect;
  return layout;
}

int ReflectIndex(int k, int length, Reflect left, Reflect right) {
  if (length <= 1) return 0;
  while (k < 0 || k >= length) {
    if (k < 0)
      k = left == Reflect::kWhole ? -k : -1 - k;
    else
      k = right == Reflect::kWhole ? 2 * (length - 1) - k : 2 * length - 1 - k;
  }
  return k;
}

DecodeStatus MakeSynthesisFilters(const FilterTable& table, SynthesisFilters& out) {
  out = SynthesisFilters{};
  if (table.lowLength % 2 == 0 || table.highLength % 2 == 0)
    return DecodeStatus::Fail("WSQ files with even-length filters are not supported");
  // Analysis filters are symmetric about tap 0; the synthesis filters are
  // the other band's analysis filter with every odd tap negated:
  // g0[m] = (-1)^m h1[m] and g1[m] = (-1)^m h0[m].
  const int r0 = (table.lowLength - 1) / 2;
  const int r1 = (table.highLength - 1) / 2;
  int margin = 0;
  auto add = [&](std::vector<int>& offsets, std::vector<float>& coefs, int offset, double c) {
    offsets.push_back(offset);
    coefs.push_back(static_cast<float>(c));
    margin = std::max(margin, std::abs(offset) + 1);
  };
  for (int m = -r1; m <= r1; ++m) {
    const double h = table.high[static_cast<std::size_t>(std::abs(m))];
    const double g0 = (m % 2 == 0) ? h : -h;
    if (m % 2 == 0)
      add(out.phase[0].lowOffset, out.phase[0].lowCoef, -m / 2, g0);
    else
      add(out.phase[1].lowOffset, out.phase[1].lowCoef, -(m - 1) / 2, g0);
  }
  for (int m = -r0; m <= r0; ++m) {
    const double h = table.low[static_cast<std::size_t>(std::abs(m))];
    const double g1 = (m % 2 == 0) ? h : -h;
    // The high half's samples sit at the odd positions 2k + 1.
    if (m % 2 != 0)
      add(out.phase[0].highOffset, out.phase[0].highCoef, -(m + 1) / 2, g1);
    else
      add(out.phase[1].highOffset, out.phase[1].highCoef, -m / 2, g1);
  }
  out.margin = margin;
  return DecodeStatus::Ok();
}

namespace {

// With odd-length filters the low half starts on sample 0 and the high half
// on sample 1; the halves' ends follow from n's parity.
void HalfEnds(int n, Reflect low[2], Reflect high[2]) {
  low[0] = Reflect::kWhole;
  high[0] = Reflect::kHalf;
  low[1] = n % 2 ? Reflect::kWhole : Reflect::kHalf;
  high[1] = n % 2 ? Reflect::kHalf : Reflect::kWhole;
}

// One output phase's taps as runs to sum, in the filter's order: the low
// half's taps, then the high half's.
class PhaseRuns {
 public:
  explicit PhaseRuns(std::size_t most = 0) : src_(most), coef_(most) {}
  void Reserve(std::size_t most) {
    src_.resize(most);
    coef_.resize(most);
  }
  TapSet Set() const { return TapSet{src_.data(), coef_.data(), count_}; }
  bool empty() const { return count_ == 0; }
  void Clear() { count_ = 0; }
  void Add(const float* s, float c) {
    src_[static_cast<std::size_t>(count_)] = s;
    coef_[static_cast<std::size_t>(count_)] = c;
    ++count_;
  }

 private:
  std::vector<const float*> src_;
  std::vector<float> coef_;
  int count_ = 0;
};

// Taps of one phase, low then high.
std::size_t TapCount(const PhaseTaps& t) {
  return t.lowOffset.size() + t.highOffset.size();
}

// A sample that is 0 adds a product of 0 (finite coefficients) to a sum,
// which leaves every nonzero sum as it is and can change only the sign of a
// zero one; no sign of zero changes a level. So the taps that read a run of
// zeros are left out, and a sum with no taps left is 0: subbands quantized to
// nothing (often a whole quarter of the picture) cost no arithmetic.

// The columns of a region in its two horizontal halves, left first, and
// which of them is the low half.
struct ColumnHalves {
  int start[2], count[2];
  int lowHalf;  // 0 or 1
};

ColumnHalves HalvesOf(const Split& s) {
  const int w = s.region.w;
  const int left = s.highFirstH ? HighHalf(w) : LowHalf(w);
  return ColumnHalves{{0, left}, {left, w - left}, s.highFirstH ? 1 : 0};
}

// Inverts the vertical split of a region one output row at a time: row n is
// the sum of the low and high rows its phase's taps reach, column by column,
// each horizontal half on its own so that rows of zeros in either drop out.
class ColumnSynthesis {
 public:
  // One object for every split in turn (Start), so that its buffers are
  // allocated once.
  ColumnSynthesis(const SynthesisFilters& f, const float* plane, int width,
                  const WsqKernels& kernels)
      : f_(f), plane_(plane), width_(width), kernels_(kernels) {
    rows_.resize(std::max(TapCount(f.phase[0]), TapCount(f.phase[1])));
    src_.resize(rows_.size());
    kept_.resize(rows_.size());
  }

  // Makes `s` the split whose rows Row() forms; `zeros` tells which rows of
  // its children are zeros.
  void Start(const Split& s, const ZeroRows& zeros) {
    const SynthesisFilters& f = f_;
    r_ = s.region;
    halves_ = HalvesOf(s);
    reach_ = {};
    lowTaps_ = {};
    contiguous_ = {};
    nLow_ = LowHalf(r_.h);
    nHigh_ = HighHalf(r_.h);
    lowTop_ = s.highFirstV ? r_.y + nHigh_ : r_.y;
    highTop_ = s.highFirstV ? r_.y : r_.y + nLow_;
    HalfEnds(r_.h, low_, high_);
    for (std::size_t p = 0; p < 2; ++p) {
      const PhaseTaps& t = f.phase[p];
      coef_[p] = t.lowCoef;
      if (nHigh_) coef_[p].insert(coef_[p].end(), t.highCoef.begin(), t.highCoef.end());
    }
    // The rows of each half are those of the children above and below.
    const int topH = s.highFirstV ? HighHalf(r_.h) : LowHalf(r_.h);
    zero_.assign(static_cast<std::size_t>(r_.h), 0);
    for (int h = 0; h < 2; ++h)
      for (int v = 0; v < 2; ++v) {
        const Rect child{r_.x + halves_.start[h], v ? r_.y + topH : r_.y, halves_.count[h],
                         v ? r_.h - topH : topH};
        const std::vector<std::uint8_t>* known = zeros.Find(child);
        if (known == nullptr || known->size() != static_cast<std::size_t>(child.h)) continue;
        for (int y = 0; y < child.h; ++y)
          zero_[static_cast<std::size_t>(child.y - r_.y + y)] |=
              static_cast<std::uint8_t>(((*known)[static_cast<std::size_t>(y)] != 0) << h);
      }
    // Rows with a zero half up to each row, and the taps' reach in each half.
    // One pass, the three counts in locals.
    zeroBefore_.assign(static_cast<std::size_t>(r_.h) + 1, 0);
    halfZeroBefore_[0].assign(zeroBefore_.size(), 0);
    halfZeroBefore_[1].assign(zeroBefore_.size(), 0);
    int any = 0, half0 = 0, half1 = 0;
    for (std::size_t y = 0; y < zero_.size(); ++y) {
      const int m = zero_[y];
      any += m != 0;
      half0 += m & 1;
      half1 += (m >> 1) & 1;
      zeroBefore_[y + 1] = any;
      halfZeroBefore_[0][y + 1] = half0;
      halfZeroBefore_[1][y + 1] = half1;
    }
    for (std::size_t p = 0; p < 2; ++p) {
      const PhaseTaps& t = f.phase[p];
      Reach& reach = reach_[p];
      rowOffset_[p].clear();
      for (const int o : t.lowOffset) {
        reach.lowFirst = std::min(reach.lowFirst, o);
        reach.lowLast = std::max(reach.lowLast, o);
        rowOffset_[p].push_back(lowTop_ - r_.y + o);
      }
      if (!nHigh_) continue;
      for (const int o : t.highOffset) {
        reach.highFirst = std::min(reach.highFirst, o);
        reach.highLast = std::max(reach.highLast, o);
        rowOffset_[p].push_back(highTop_ - r_.y + o);
      }
      // Each half's taps read consecutive rows (so a run of zero rows covers
      // all of them or none) for every filter this table can give; checked.
      lowTaps_[p] = static_cast<int>(t.lowOffset.size());
      contiguous_[p] = reach.lowLast - reach.lowFirst + 1 == lowTaps_[p] &&
                       (!nHigh_ || reach.highLast - reach.highFirst + 1 ==
                                       static_cast<int>(t.highOffset.size()));
    }
  }

  const ColumnHalves& halves() const { return halves_; }

  // Output row n into out (r.w values); zero[h] tells whether half h came
  // out as zeros.
  void Row(int n, float* out, bool zero[2]) {
    const std::size_t phase = static_cast<std::size_t>(n & 1);
    const PhaseTaps& t = f_.phase[phase];
    const int i = n >> 1;
    if (Inside(phase, i)) {
      // Away from the ends and from rows of zeros: every tap, each at its row.
      const std::vector<int>& offset = rowOffset_[phase];
      for (std::size_t k = 0; k < offset.size(); ++k) src_[k] = At(r_.y + offset[k] + i, r_.x);
      kernels_.sum(out, TapSet{src_.data(), coef_[phase].data(), static_cast<int>(offset.size())},
                   static_cast<std::size_t>(r_.w));
      zero[0] = zero[1] = false;
      return;
    }
    if (ByWindows(phase, i, out, zero)) return;
    // The rows the taps read, and which halves of them are zeros (bit h).
    std::size_t taps = 0;
    for (const int offset : t.lowOffset)
      rows_[taps++] = lowTop_ + Reflected(i + offset, nLow_, low_) - r_.y;
    if (nHigh_)
      for (const int offset : t.highOffset)
        rows_[taps++] = highTop_ + Reflected(i + offset, nHigh_, high_) - r_.y;
    unsigned any = 0, mixed = 0;
    for (std::size_t k = 0; k < taps; ++k) {
      const unsigned m = zero_[static_cast<std::size_t>(rows_[k])];
      any |= m;
      mixed |= (m ^ (m >> 1)) & 1;
    }
    const std::vector<float>& coef = coef_[static_cast<std::size_t>(n & 1)];
    if (any == 0) {
      // Nothing to leave out: every tap, one sum across the whole row.
      for (std::size_t k = 0; k < taps; ++k) src_[k] = At(r_.y + rows_[k], r_.x);
      kernels_.sum(out, TapSet{src_.data(), coef.data(), static_cast<int>(taps)},
                   static_cast<std::size_t>(r_.w));
      zero[0] = zero[1] = false;
      return;
    }
    const bool same = mixed == 0;
    if (same || halves_.count[0] == 0 || halves_.count[1] == 0) {
      // One sum across the whole row.
      const int h = halves_.count[0] ? 0 : 1;
      zero[0] = zero[1] = Sum(h, taps, coef, 0, r_.w, out);
      return;
    }
    for (int h = 0; h < 2; ++h)
      zero[h] = Sum(h, taps, coef, halves_.start[h], halves_.count[h], out + halves_.start[h]);
  }

 private:
  // Whether output i of `phase` reads no reflected row and no row with a
  // zero half.
  bool Inside(std::size_t phase, int i) const {
    const Reach& reach = reach_[phase];
    if (i + reach.lowFirst < 0 || i + reach.lowLast >= nLow_) return false;
    if (ZeroRowsIn(lowTop_ - r_.y + i + reach.lowFirst, lowTop_ - r_.y + i + reach.lowLast))
      return false;
    if (!nHigh_) return true;
    if (i + reach.highFirst < 0 || i + reach.highLast >= nHigh_) return false;
    return !ZeroRowsIn(highTop_ - r_.y + i + reach.highFirst, highTop_ - r_.y + i + reach.highLast);
  }
  // Away from the ends, when in each half the rows of each window (the low
  // half's taps, the high half's) are all zeros or none: each half by the
  // windows that are not zeros, from offsets. False when a window is mixed.
  bool ByWindows(std::size_t phase, int i, float* out, bool zero[2]) {
    const Reach& reach = reach_[phase];
    if (!contiguous_[phase]) return false;
    if (i + reach.lowFirst < 0 || i + reach.lowLast >= nLow_) return false;
    if (nHigh_ && (i + reach.highFirst < 0 || i + reach.highLast >= nHigh_)) return false;
    const int lowFirst = lowTop_ - r_.y + i + reach.lowFirst;
    const int highFirst = highTop_ - r_.y + i + reach.highFirst;
    const int lowCount = lowTaps_[phase];
    const int highCount = static_cast<int>(rowOffset_[phase].size()) - lowCount;
    // Per half: bit 0 the low window is used, bit 1 the high one.
    int use[2];
    for (int h = 0; h < 2; ++h) {
      const int lowZeros = HalfZeros(h, lowFirst, lowCount);
      const int highZeros = highCount ? HalfZeros(h, highFirst, highCount) : 0;
      if ((lowZeros != 0 && lowZeros != lowCount) || (highZeros != 0 && highZeros != highCount))
        return false;
      use[h] = (lowZeros == 0 ? 1 : 0) | (highCount && highZeros == 0 ? 2 : 0);
    }
    if (use[0] == use[1] || halves_.count[0] == 0 || halves_.count[1] == 0) {
      const int h = halves_.count[0] ? 0 : 1;
      zero[0] = zero[1] = Windows(phase, i, use[h], 0, r_.w, out);
      return true;
    }
    for (int h = 0; h < 2; ++h)
      zero[h] =
          Windows(phase, i, use[h], halves_.start[h], halves_.count[h], out + halves_.start[h]);
    return true;
  }

  // Columns [start, start + count) by the windows in `use`; true when none is
  // used and the result is zeros.
  bool Windows(std::size_t phase, int i, int use, int start, int count, float* out) {
    if (use == 0) {
      std::fill(out, out + count, 0.0f);
      return true;
    }
    const std::vector<int>& offset = rowOffset_[phase];
    const std::size_t lowCount = static_cast<std::size_t>(lowTaps_[phase]);
    const std::size_t first = (use & 1) ? 0 : lowCount;
    const std::size_t last = (use & 2) ? offset.size() : lowCount;
    for (std::size_t k = first; k < last; ++k)
      src_[k - first] = At(r_.y + offset[k] + i, r_.x + start);
    kernels_.sum(out,
                 TapSet{src_.data(), coef_[phase].data() + first, static_cast<int>(last - first)},
                 static_cast<std::size_t>(count));
    return false;
  }

  // Rows with half h zeros among the `count` region rows from `first`.
  int HalfZeros(int h, int first, int count) const {
    const auto& before = halfZeroBefore_[static_cast<std::size_t>(h)];
    return before[static_cast<std::size_t>(first + count)] -
           before[static_cast<std::size_t>(first)];
  }

  // Any row with a zero half among region rows first .. last.
  bool ZeroRowsIn(int first, int last) const {
    return zeroBefore_[static_cast<std::size_t>(last) + 1] !=
           zeroBefore_[static_cast<std::size_t>(first)];
  }

  // Columns [start, start + count) of the region by the taps whose rows are
  // not zeros in half `h`; true when none is left and the result is zeros.
  bool Sum(int h, std::size_t taps, const std::vector<float>& coef, int start, int count,
           float* out) {
    // Every tap is written and only those not on zeros are counted, in
    // locals: no branch per tap.
    const float** src = src_.data();
    float* kept = kept_.data();
    const int* rows = rows_.data();
    const std::uint8_t* zero = zero_.data();
    const float* base = At(r_.y, r_.x + start);
    int used = 0;
    for (std::size_t k = 0; k < taps; ++k) {
      const int row = rows[k];
      src[used] = base + static_cast<std::ptrdiff_t>(row) * width_;
      kept[used] = coef[k];
      used += 1 - ((zero[static_cast<std::size_t>(row)] >> h) & 1);
    }
    if (used == 0) {
      std::fill(out, out + count, 0.0f);
      return true;
    }
    kernels_.sum(out, TapSet{src, kept, used}, static_cast<std::size_t>(count));
    return false;
  }

 private:
  static int Reflected(int k, int length, const Reflect ends[2]) {
    return k >= 0 && k < length ? k : ReflectIndex(k, length, ends[0], ends[1]);
  }

  const float* At(int y, int x) const {
    return plane_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }

  const SynthesisFilters& f_;
  Rect r_;
  ColumnHalves halves_;
  const float* plane_;
  int width_;
  const WsqKernels& kernels_;
  int nLow_, nHigh_, lowTop_, highTop_;
  Reflect low_[2], high_[2];
  std::vector<std::uint8_t> zero_;  // per region row: bit h set when half h is zeros
  std::vector<int> zeroBefore_;     // rows with a zero half before each region row
  std::array<std::vector<int>, 2> halfZeroBefore_;  // the same, half by half
  std::array<int, 2> lowTaps_{};                    // per phase: its low half's taps
  std::array<bool, 2> contiguous_{};  // per phase: each half's taps on consecutive rows
  struct Reach {
    int lowFirst = 0, lowLast = 0, highFirst = 0, highLast = 0;
  };
  std::array<Reach, 2> reach_;                 // per phase: the taps' offsets in each half
  std::array<std::vector<int>, 2> rowOffset_;  // per phase and tap: its region row at i = 0
  std::array<std::vector<float>, 2> coef_;     // per phase: low taps', then high
  std::vector<int> rows_;                      // per tap: the region row it reads
  std::vector<const float*> src_;              // per tap: where it reads
  std::vector<float> kept_;                    // the coefficients of the taps in src_
};

// Reflection of a half's margins: entry j is the sample at position j - margin.
void ExtensionIndex(int length, int margin, Reflect left, Reflect right, std::vector<int>& idx) {
  idx.resize(static_cast<std::size_t>(length + 2 * margin));
  for (int j = 0; j < length + 2 * margin; ++j)
    idx[static_cast<std::size_t>(j)] = ReflectIndex(j - margin, length, left, right);
}

// A half of a row with its reflected margins.
void Extend(const float* src, int length, int margin, const std::vector<int>& idx,
            std::vector<float>& ext) {
  std::copy(src, src + length, ext.begin() + margin);
  for (int j = 0; j < margin; ++j) {
    ext[static_cast<std::size_t>(j)] =
        src[static_cast<std::size_t>(idx[static_cast<std::size_t>(j)])];
    const std::size_t k = static_cast<std::size_t>(length + margin + j);
    ext[k] = src[static_cast<std::size_t>(idx[k])];
  }
}

// Inverts the horizontal split of one row: the halves are extended by their
// reflections, and each output phase is a sum of shifted copies of them, so
// the sums run over contiguous data. A half known to be zeros drops out.
class RowSynthesis {
 public:
  // One object for every split in turn (Start), as ColumnSynthesis.
  explicit RowSynthesis(const SynthesisFilters& f) : f_(f) {}

  // Makes `s` the split whose rows Floats() and Levels() form.
  void Start(const Split& s) {
    const SynthesisFilters& f = f_;
    highFirst_ = s.highFirstH;
    const int w = s.region.w;
    nLow_ = LowHalf(w);
    nHigh_ = HighHalf(w);
    const int m = f.margin;
    Reflect low[2], high[2];
    HalfEnds(w, low, high);
    ExtensionIndex(nLow_, m, low[0], low[1], lowIdx_);
    if (nHigh_)
      ExtensionIndex(nHigh_, m, high[0], high[1], highIdx_);
    else
      highIdx_.clear();
    lowExt_.resize(lowIdx_.size());
    highExt_.resize(highIdx_.size());
    margin_ = m;
    // runs_[use][phase], use bit 0: the low half's taps, bit 1: the high half's.
    for (std::size_t use = 1; use < 4; ++use)
      for (std::size_t p = 0; p < 2; ++p) {
        const PhaseTaps& t = f.phase[p];
        PhaseRuns& runs = runs_[use][p];
        runs.Clear();
        runs.Reserve(TapCount(t));
        if (use & 1)
          for (std::size_t k = 0; k < t.lowOffset.size(); ++k)
            runs.Add(lowExt_.data() + m + t.lowOffset[k], t.lowCoef[k]);
        if ((use & 2) && nHigh_)
          for (std::size_t k = 0; k < t.highOffset.size(); ++k)
            runs.Add(highExt_.data() + m + t.highOffset[k], t.highCoef[k]);
      }
  }

  // The r.w synthesized values of the row `src` into `out`; lowZero and
  // highZero tell which halves of it are zeros.
  // True when the row came out as zeros.
  bool Floats(const float* src, float* out, const WsqKernels& kernels, bool lowZero,
              bool highZero) {
    const std::size_t use = Load(src, lowZero, highZero);
    if (use == 0) {
      std::fill(out, out + nLow_ + nHigh_, 0.0f);
      return true;
    }
    const TapSet even = runs_[use][0].Set(), odd = runs_[use][1].Set();
    kernels.sumInterleaved(out, even, odd, static_cast<std::size_t>(nHigh_));
    if (nLow_ > nHigh_) out[2 * nHigh_] = TapSum(even, static_cast<std::size_t>(nHigh_));
    return false;
  }

  // The same values as levels.
  void Levels(const float* src, std::uint8_t* out, const WsqKernels& kernels, ByteRule rule,
              bool lowZero, bool highZero) {
    const std::size_t use = Load(src, lowZero, highZero);
    if (use == 0) {
      std::fill(out, out + nLow_ + nHigh_, Level(0.0f, rule));
      return;
    }
    const TapSet even = runs_[use][0].Set(), odd = runs_[use][1].Set();
    kernels.sumInterleavedBytes(out, even, odd, static_cast<std::size_t>(nHigh_), rule);
    if (nLow_ > nHigh_)
      out[2 * nHigh_] = Level(TapSum(even, static_cast<std::size_t>(nHigh_)), rule);
  }

 private:
  // Extends the halves that are not zeros; which taps remain.
  std::size_t Load(const float* src, bool lowZero, bool highZero) {
    std::size_t use = 0;
    if (!lowZero) {
      Extend(highFirst_ ? src + nHigh_ : src, nLow_, margin_, lowIdx_, lowExt_);
      use |= 1;
    }
    if (nHigh_ && !highZero) {
      Extend(highFirst_ ? src : src + nLow_, nHigh_, margin_, highIdx_, highExt_);
      use |= 2;
    }
    return use;
  }

  const SynthesisFilters& f_;
  bool highFirst_ = false;
  int nLow_ = 0, nHigh_ = 0, margin_ = 0;
  std::vector<int> lowIdx_, highIdx_;
  std::vector<float> lowExt_, highExt_;
  std::array<std::array<PhaseRuns, 2>, 4> runs_;
};

std::size_t Area(const Rect& r) {
  return static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h);
}

}  // namespace

void Synthesize(const Layout& layout, const SynthesisFilters& filters, const WsqKernels& kernels,
                float* plane, int width, int height, ZeroRows& zeros, const LevelOutput& levels) {
  const Split& whole = layout.splits.front();
  const bool fused = whole.region.x == 0 && whole.region.y == 0 && whole.region.w == width &&
                     whole.region.h == height;
  // The deeper splits are at most a quarter of the picture each.
  std::size_t area = 0;
  for (std::size_t j = fused ? 1 : 0; j < layout.splits.size(); ++j)
    area = std::max(area, Area(layout.splits[j].region));
  std::unique_ptr<float[]> scratch(new float[area]);  // every value written before it is read
  ColumnSynthesis columns(filters, plane, width, kernels);
  RowSynthesis rows(filters);
  std::vector<std::uint8_t> zero;
  for (auto s = layout.splits.rbegin(); s != layout.splits.rend(); ++s) {
    const Rect& r = s->region;
    if (r.w <= 0 || r.h <= 0) continue;
    if (fused && &*s == &whole) break;
    // Columns into the scratch, then its rows back into the region.
    columns.Start(*s, zeros);
    const int lowHalf = columns.halves().lowHalf;
    const std::size_t w = static_cast<std::size_t>(r.w);
    zero.resize(2 * static_cast<std::size_t>(r.h));
    for (int n = 0; n < r.h; ++n) {
      bool z[2];
      columns.Row(n, scratch.get() + static_cast<std::size_t>(n) * w, z);
      zero[2 * static_cast<std::size_t>(n)] = z[lowHalf];
      zero[2 * static_cast<std::size_t>(n) + 1] = z[1 - lowHalf];
    }
    rows.Start(*s);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(r.h));
    for (int n = 0; n < r.h; ++n)
      out[static_cast<std::size_t>(n)] =
          rows.Floats(scratch.get() + static_cast<std::size_t>(n) * w,
                      plane + static_cast<std::size_t>(r.y + n) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(r.x),
                      kernels, zero[2 * static_cast<std::size_t>(n)],
                      zero[2 * static_cast<std::size_t>(n) + 1]);
    zeros.Set(r, std::move(out));
  }
  scratch.reset();
  const std::size_t w = static_cast<std::size_t>(width);
  if (!fused) {
    kernels.bytes(levels.gray, plane, w * static_cast<std::size_t>(height), levels.rule);
    return;
  }
  // The whole picture's split writes levels, not the plane, so that its
  // columns need no scratch: each output row is synthesized down its columns
  // and then along itself.
  std::vector<float> row(w);
  columns.Start(whole, zeros);
  const int lowHalf = columns.halves().lowHalf;
  rows.Start(whole);
  for (int n = 0; n < height; ++n) {
    bool z[2];
    columns.Row(n, row.data(), z);
    rows.Levels(row.data(), levels.gray + static_cast<std::size_t>(n) * w, kernels, levels.rule,
                z[lowHalf], z[1 - lowHalf]);
  }
}

}  // namespace wsq
}  // namespace zorv_tool
