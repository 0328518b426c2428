// WSQ (FBI wavelet scalar quantization) decoding: the stream is parsed and
// every table checked first; then the blocks are decoded into a list of zero
// runs and values, which must give exactly the coded coefficients before the
// plane is allocated; then they are dequantized into their subbands,
// synthesized and brought back to 8 bits.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formats/readers.h"
#include "wsq/wsq_decoder.h"
#include "wsq/wsq_huffman.h"
#include "wsq/wsq_kernels.h"
#include "wsq/wsq_stream.h"
#include "wsq/wsq_wavelet.h"

namespace zorv_tool {
namespace {

using wsq::Rect;

bool Coded(const wsq::QuantTable& q, int band, const Rect& r) {
  return q.binWidth[static_cast<std::size_t>(band)] > 0 && r.w > 0 && r.h > 0;
}

std::int64_t CodedCount(const wsq::Layout& layout, const wsq::QuantTable& q) {
  std::int64_t n = 0;
  for (int b = 0; b < wsq::kSubbands; ++b) {
    const Rect& r = layout.bands[static_cast<std::size_t>(b)];
    if (Coded(q, b, r)) n += static_cast<std::int64_t>(r.w) * r.h;
  }
  return n;
}

// Writes dequantized values into the coded subbands, in coding order: each
// subband's rows top first. A subband with bin width 0 is not coded and
// stays 0. The values were counted already: they fill the subbands exactly.
class Dequantizer {
 public:
  Dequantizer(const wsq::Layout& layout, const wsq::QuantTable& q, float* plane, int width)
      : plane_(plane), width_(width), centre_(q.binCentre) {
    for (int b = 0; b < wsq::kSubbands; ++b) {
      const Rect& r = layout.bands[static_cast<std::size_t>(b)];
      if (r.w <= 0 || r.h <= 0) continue;
      if (!Coded(q, b, r)) {
        uncoded_.push_back(r);
        continue;
      }
      bands_.push_back(Band{r, q.binWidth[static_cast<std::size_t>(b)],
                            q.zeroWidth[static_cast<std::size_t>(b)] / 2,
                            std::vector<std::uint8_t>(static_cast<std::size_t>(r.h), 0)});
    }
    if (!bands_.empty()) StartBand();
  }

  // The rows of every subband that hold nothing but zeros.
  void ZeroRowsInto(wsq::ZeroRows& zeros) const {
    for (const Rect& r : uncoded_)
      zeros.Set(r, std::vector<std::uint8_t>(static_cast<std::size_t>(r.h), 1));
    for (const Band& b : bands_) {
      std::vector<std::uint8_t> zero(b.nonZero.size());
      for (std::size_t y = 0; y < zero.size(); ++y) zero[y] = b.nonZero[y] ? 0 : 1;
      zeros.Set(b.rect, std::move(zero));
    }
  }

  // Out of line, so that its loop has the registers to itself.
#if defined(__GNUC__)
  __attribute__((noinline))
#endif
  void
  Write(const std::int32_t* entries, std::size_t count) {
    float* row = row_;
    int x = x_, w = w_;
    double binWidth = binWidth_, halfZero = halfZero_;
    const double centre = centre_;
    const float* levels = levels_ + kTabled;
    std::int32_t nonZero = 0;  // of the current row
    for (const std::int32_t* e = entries; e != entries + count && row != nullptr; ++e) {
      // Without branches (masks, not conditions, which the compiler would
      // make branches), as runs and values alternate unpredictably: a run
      // stores a 0 where the plane holds one already.
      const std::int32_t run = -(*e & 1);
      const std::int32_t n = *e >> 1;
      const std::int32_t value = n & ~run;
      row[x] = static_cast<std::uint32_t>(value + kTabled) <= 2 * kTabled
                   ? levels[value]
                   : Sample(value, centre, binWidth, halfZero);
      nonZero |= n & ~run;
      x += 1 + ((n - 1) & run);
      if (x >= w) {
        *rowNonZero_ |= nonZero != 0;
        nonZero = 0;
        row_ = row;
        x_ = x;
        Carry();
        row = row_;
        x = x_;
        w = w_;
        binWidth = binWidth_;
        halfZero = halfZero_;
      }
    }
    if (row != nullptr) *rowNonZero_ |= nonZero != 0;
    row_ = row;
    x_ = x;
  }

 private:
  // Values up to this magnitude are looked up (most are small), the rest
  // formed by Sample().
  static constexpr std::int32_t kTabled = 127;

  struct Band {
    Rect rect;
    double binWidth;
    double halfZero;
    std::vector<std::uint8_t> nonZero;  // per row: a value other than 0 written
  };

  // Values stand for the bins beyond the zero bin, each reconstructed at C
  // bin widths below its upper edge: (v - C) Q + Z/2 above 0, (v + C) Q - Z/2
  // below, which is the first for -v, negated (negation is exact); 0 is 0.
  static float Sample(std::int32_t value, double centre, double binWidth, double halfZero) {
    const std::int32_t sign = value >> 31;
    const std::int32_t magnitude = (value ^ sign) - sign;
    const double up = (static_cast<double>(magnitude) - centre) * binWidth + halfZero;
    std::uint64_t bits;
    std::memcpy(&bits, &up, sizeof bits);
    bits ^= static_cast<std::uint64_t>(sign & 1) << 63;
    bits &= 0 - static_cast<std::uint64_t>(value != 0);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return static_cast<float>(v);
  }

  // Past the row's end: on to the next rows and subbands.
  void Carry() {
    while (x_ >= w_) {
      x_ -= w_;
      row_ += width_;
      ++rowNonZero_;
      if (--rowsLeft_ > 0) continue;
      if (++current_ == bands_.size()) {
        row_ = nullptr;
        return;
      }
      StartBand();
    }
  }

  void StartBand() {
    const Band& b = bands_[current_];
    w_ = b.rect.w;
    rowsLeft_ = b.rect.h;
    binWidth_ = b.binWidth;
    halfZero_ = b.halfZero;
    // Sample(v) for |v| <= kTabled: the positive values as Sample forms them,
    // the negative ones negated (Sample negates the double, and rounding to
    // float is symmetric), 0 as 0.
    float* levels = levels_ + kTabled;
    levels[0] = 0.0f;
    for (std::int32_t v = 1; v <= kTabled; ++v)
      levels[v] = static_cast<float>((static_cast<double>(v) - centre_) * binWidth_ + halfZero_);
    for (std::int32_t v = 1; v <= kTabled; ++v) levels[-v] = -levels[v];
    rowNonZero_ = bands_[current_].nonZero.data();
    row_ = plane_ + static_cast<std::size_t>(b.rect.y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(b.rect.x);
  }

  float* plane_;
  std::ptrdiff_t width_;
  double centre_;
  std::vector<Band> bands_;
  std::vector<Rect> uncoded_;
  std::size_t current_ = 0;
  std::uint8_t* rowNonZero_ = nullptr;
  // The current subband: its row, position, width, rows left and bins.
  float* row_ = nullptr;
  int x_ = 0, w_ = 0, rowsLeft_ = 0;
  double binWidth_ = 0, halfZero_ = 0;
  float levels_[2 * kTabled + 1];  // the current subband's values from -kTabled
};

}  // namespace

DecodeStatus DecodeWsqWith(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                           Picture& out, zorv::SimdPath path) {
  wsq::Stream stream;
  DecodeStatus st = wsq::ParseStream(bytes, size, limits, stream);
  if (!st.ok) return st;
  std::vector<wsq::HuffmanTable> tables(stream.huffman.size());
  for (std::size_t i = 0; i < tables.size(); ++i) {
    st = tables[i].Build(stream.huffman[i]);
    if (!st.ok) return st;
  }
  wsq::SynthesisFilters filters;
  st = wsq::MakeSynthesisFilters(stream.filters, filters);
  if (!st.ok) return st;

  // Every picture is coded in blocks; a frame with none has no image data,
  // whatever its tables say.
  if (stream.blocks.empty())
    return DecodeStatus::Fail("WSQ file has no coded block: no image data for its " +
                              std::to_string(stream.frame.width) + "x" +
                              std::to_string(stream.frame.height) + " frame");

  const int width = stream.frame.width, height = stream.frame.height;
  const wsq::Layout layout = wsq::MakeLayout(width, height);
  // A coded value takes at least one bit and one symbol covers at most
  // 65535 zeros in 17 bits or more, so a file far too short for its coded
  // subbands is refused before anything is allocated.
  std::int64_t entropyBytes = 0;
  for (const wsq::Block& b : stream.blocks)
    entropyBytes += static_cast<std::int64_t>(b.dataEnd - b.dataBegin);
  const std::int64_t coded = CodedCount(layout, stream.quant);
  if (coded > (entropyBytes * 8 / 17 + 1) * 65535)
    return DecodeStatus::Fail("WSQ file too short for its coded subbands");

  // A lying or cut file fails here, having allocated in proportion to its
  // coded bytes only.
  std::vector<wsq::CodedBlock> blocks;
  for (const wsq::Block& b : stream.blocks)
    blocks.push_back(wsq::CodedBlock{b.dataBegin, b.dataEnd, &tables[b.huffman]});
  wsq::QuantizedValues values;
  st = wsq::DecodeBlocks(bytes, blocks, coded, values);
  if (!st.ok) return st;

  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Rounded to the nearest level (halves up) and clamped to 0..255 (a NaN
  // from absurd filters to 0).
  const wsq::ByteRule rule{static_cast<float>(stream.frame.scale),
                           static_cast<float>(stream.frame.shift + 0.5)};
  // All-zero subbands synthesize to zeros: a file of nothing but zero runs
  // needs no plane and stays cheap at any size.
  if (!values.AnyNonZero()) {
    out.gray.assign(pixels, wsq::Level(0.0f, rule));
  } else {
    // At most the symbols and the plane, then the plane, a quarter of it in
    // scratch and the levels: about 8 bytes a pixel at the peak.
    std::vector<float> plane(pixels, 0.0f);

    Dequantizer dequantizer(layout, stream.quant, plane.data(), width);
    for (const auto& segment : values.segments()) dequantizer.Write(segment.entries, segment.size);
    wsq::ZeroRows zeros;
    dequantizer.ZeroRowsInto(zeros);

    values.Release();

    out.gray.resize(pixels);
    wsq::Synthesize(layout, filters, wsq::KernelsFor(path), plane.data(), width, height, zeros,
                    wsq::LevelOutput{out.gray.data(), rule});
  }

  out.width = width;
  out.height = height;
  return DecodeStatus::Ok();
}

DecodeStatus DecodeWsq(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                       Picture& out) {
  return DecodeWsqWith(bytes, size, limits, out, zorv::ChosenKernels().wsq);
}

}  // namespace zorv_tool
