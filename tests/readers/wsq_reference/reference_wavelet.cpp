// WSQ subband layout and wavelet synthesis. Each split is inverted column by
// column (all columns of a row at once) into a scratch area, then row by row
// back into the plane.
#include "readers/wsq_reference/reference_wavelet.h"

#include <algorithm>
#include <cstdlib>

namespace zorv_tool {
namespace wsq_reference {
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

// Adds c * src[i] to acc[i] for i < n.
void MultiplyAdd(float* acc, const float* src, float c, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) acc[i] += c * src[i];
}

// With odd-length filters the low half starts on sample 0 and the high half
// on sample 1; the halves' ends follow from n's parity.
void HalfEnds(int n, Reflect low[2], Reflect high[2]) {
  low[0] = Reflect::kWhole;
  high[0] = Reflect::kHalf;
  low[1] = n % 2 ? Reflect::kWhole : Reflect::kHalf;
  high[1] = n % 2 ? Reflect::kHalf : Reflect::kWhole;
}

// Inverts the vertical split of region r: its columns, all at once, into
// `out` (r.h rows of r.w values).
void SynthesizeColumns(const SynthesisFilters& f, const Split& s, const float* plane, int width,
                       float* out) {
  const Rect& r = s.region;
  const int nLow = LowHalf(r.h), nHigh = HighHalf(r.h);
  const int lowTop = s.highFirstV ? r.y + nHigh : r.y;
  const int highTop = s.highFirstV ? r.y : r.y + nLow;
  Reflect low[2], high[2];
  HalfEnds(r.h, low, high);
  const std::size_t w = static_cast<std::size_t>(r.w);
  auto rowOf = [&](int top, int index) {
    return plane + static_cast<std::size_t>(top + index) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(r.x);
  };
  for (int n = 0; n < r.h; ++n) {
    const PhaseTaps& t = f.phase[static_cast<std::size_t>(n & 1)];
    const int i = n >> 1;
    float* o = out + static_cast<std::size_t>(n) * w;
    std::fill(o, o + w, 0.0f);
    for (std::size_t k = 0; k < t.lowOffset.size(); ++k) {
      const float* src = rowOf(lowTop, ReflectIndex(i + t.lowOffset[k], nLow, low[0], low[1]));
      MultiplyAdd(o, src, t.lowCoef[k], w);
    }
    if (nHigh == 0) continue;
    for (std::size_t k = 0; k < t.highOffset.size(); ++k) {
      const float* src = rowOf(highTop, ReflectIndex(i + t.highOffset[k], nHigh, high[0], high[1]));
      MultiplyAdd(o, src, t.highCoef[k], w);
    }
  }
}

// Reflection of a half's margins: entry j is the sample at position j - margin.
std::vector<int> ExtensionIndex(int length, int margin, Reflect left, Reflect right) {
  std::vector<int> idx(static_cast<std::size_t>(length + 2 * margin));
  for (int j = 0; j < length + 2 * margin; ++j)
    idx[static_cast<std::size_t>(j)] = ReflectIndex(j - margin, length, left, right);
  return idx;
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

// Inverts the horizontal split: each row of `in` (r.h rows of r.w values)
// into the region's rows of the plane. Each output phase is a sum of shifted
// copies of the extended halves, so the inner loops run over contiguous data.
void SynthesizeRows(const SynthesisFilters& f, const Split& s, const float* in, float* plane,
                    int width) {
  const Rect& r = s.region;
  const int nLow = LowHalf(r.w), nHigh = HighHalf(r.w);
  const int m = f.margin;
  Reflect low[2], high[2];
  HalfEnds(r.w, low, high);
  const std::vector<int> lowIdx = ExtensionIndex(nLow, m, low[0], low[1]);
  const std::vector<int> highIdx =
      nHigh ? ExtensionIndex(nHigh, m, high[0], high[1]) : std::vector<int>();
  std::vector<float> lowExt(lowIdx.size()), highExt(highIdx.size());
  std::vector<float> acc(static_cast<std::size_t>(nLow));
  for (int row = 0; row < r.h; ++row) {
    const float* src = in + static_cast<std::size_t>(row) * static_cast<std::size_t>(r.w);
    Extend(s.highFirstH ? src + nHigh : src, nLow, m, lowIdx, lowExt);
    if (nHigh) Extend(s.highFirstH ? src : src + nLow, nHigh, m, highIdx, highExt);
    float* o = plane + static_cast<std::size_t>(r.y + row) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(r.x);
    for (int phase = 0; phase < 2; ++phase) {
      const PhaseTaps& t = f.phase[static_cast<std::size_t>(phase)];
      const std::size_t count = static_cast<std::size_t>((r.w - phase + 1) / 2);
      if (count == 0) continue;
      std::fill(acc.begin(), acc.begin() + static_cast<std::ptrdiff_t>(count), 0.0f);
      for (std::size_t k = 0; k < t.lowOffset.size(); ++k)
        MultiplyAdd(acc.data(), lowExt.data() + m + t.lowOffset[k], t.lowCoef[k], count);
      if (nHigh)
        for (std::size_t k = 0; k < t.highOffset.size(); ++k)
          MultiplyAdd(acc.data(), highExt.data() + m + t.highOffset[k], t.highCoef[k], count);
      for (std::size_t i = 0; i < count; ++i) o[2 * i + static_cast<std::size_t>(phase)] = acc[i];
    }
  }
}

}  // namespace

void Synthesize(const Layout& layout, const SynthesisFilters& filters, float* plane, int width,
                std::vector<float>& scratch) {
  for (auto s = layout.splits.rbegin(); s != layout.splits.rend(); ++s) {
    const Rect& r = s->region;
    if (r.w <= 0 || r.h <= 0) continue;
    const std::size_t area = static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h);
    if (scratch.size() < area) scratch.resize(area);
    SynthesizeColumns(filters, *s, plane, width, scratch.data());
    SynthesizeRows(filters, *s, scratch.data(), plane, width);
  }
}

}  // namespace wsq_reference
}  // namespace zorv_tool
