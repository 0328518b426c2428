// The earlier WSQ decoder, kept to compare pixels and speed against: the
// stream is parsed (by the shipped parser) and every table checked first;
// then the blocks are decoded into a list of zero runs and values, which must
// give exactly the coded coefficients before the plane is allocated; then
// they are dequantized into their subbands, synthesized and brought back to 8
// bits.
#include <cstdint>
#include <string>
#include <vector>

#include "readers/wsq_reference/reference_decoder.h"

#include "formats/readers.h"
#include "readers/wsq_reference/reference_huffman.h"
#include "readers/wsq_reference/reference_wavelet.h"
#include "wsq/wsq_stream.h"

namespace zorv_tool {
namespace {

using wsq_reference::Rect;

bool Coded(const wsq::QuantTable& q, int band, const Rect& r) {
  return q.binWidth[static_cast<std::size_t>(band)] > 0 && r.w > 0 && r.h > 0;
}

std::int64_t CodedCount(const wsq_reference::Layout& layout, const wsq::QuantTable& q) {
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
  Dequantizer(const wsq_reference::Layout& layout, const wsq::QuantTable& q, float* plane,
              int width)
      : plane_(plane), width_(width), centre_(q.binCentre) {
    for (int b = 0; b < wsq::kSubbands; ++b) {
      const Rect& r = layout.bands[static_cast<std::size_t>(b)];
      if (!Coded(q, b, r)) continue;
      bands_.push_back(Band{r, q.binWidth[static_cast<std::size_t>(b)],
                            q.zeroWidth[static_cast<std::size_t>(b)] / 2});
    }
  }

  void Write(const std::vector<std::int32_t>& entries) {
    for (const std::int32_t e : entries) {
      if (e & 1)
        Zeros(static_cast<std::uint32_t>(e >> 1));
      else
        Value(e / 2);
    }
  }

 private:
  struct Band {
    Rect rect;
    double binWidth;
    double halfZero;
  };

  void Zeros(std::uint32_t count) {
    while (count > 0 && current_ < bands_.size()) {
      const Rect& r = bands_[current_].rect;
      const std::uint32_t inRow = static_cast<std::uint32_t>(r.w - x_);
      if (count < inRow) {
        x_ += static_cast<int>(count);
        return;
      }
      count -= inRow;
      NextRow();
    }
  }

  void Value(int value) {
    if (current_ == bands_.size()) return;
    const Band& b = bands_[current_];
    // Values stand for the bins beyond the zero bin, each reconstructed at
    // C bin widths below its upper edge.
    double v = 0;
    if (value > 0)
      v = (value - centre_) * b.binWidth + b.halfZero;
    else if (value < 0)
      v = (value + centre_) * b.binWidth - b.halfZero;
    plane_[static_cast<std::size_t>(b.rect.y + y_) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(b.rect.x + x_)] = static_cast<float>(v);
    if (++x_ == b.rect.w) NextRow();
  }

  void NextRow() {
    x_ = 0;
    if (++y_ == bands_[current_].rect.h) {
      y_ = 0;
      ++current_;
    }
  }

  float* plane_;
  int width_;
  double centre_;
  std::vector<Band> bands_;
  std::size_t current_ = 0;
  int x_ = 0, y_ = 0;
};

}  // namespace

DecodeStatus DecodeWsqReference(const std::uint8_t* bytes, std::size_t size,
                                const ReadLimits& limits, Picture& out) {
  wsq::Stream stream;
  DecodeStatus st = wsq::ParseStream(bytes, size, limits, stream);
  if (!st.ok) return st;
  std::vector<wsq_reference::HuffmanTable> tables(stream.huffman.size());
  for (std::size_t i = 0; i < tables.size(); ++i) {
    st = tables[i].Build(stream.huffman[i]);
    if (!st.ok) return st;
  }
  wsq_reference::SynthesisFilters filters;
  st = wsq_reference::MakeSynthesisFilters(stream.filters, filters);
  if (!st.ok) return st;
  // The one refusal added since this decoder was the shipped one, so that the
  // two are compared on the same outcome.
  if (stream.blocks.empty())
    return DecodeStatus::Fail("WSQ file has no coded block: no image data for its " +
                              std::to_string(stream.frame.width) + "x" +
                              std::to_string(stream.frame.height) + " frame");

  const int width = stream.frame.width, height = stream.frame.height;
  const wsq_reference::Layout layout = wsq_reference::MakeLayout(width, height);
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
  wsq_reference::QuantizedValues values(coded);
  for (const wsq::Block& b : stream.blocks) {
    st = wsq_reference::DecodeBlock(bytes, b.dataBegin, b.dataEnd, tables[b.huffman], values);
    if (!st.ok) return st;
  }
  if (!values.Complete()) return DecodeStatus::Fail("WSQ blocks end before the coded subbands do");

  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<float> plane(pixels, 0.0f);
  Dequantizer(layout, stream.quant, plane.data(), width).Write(values.entries());
  values.Release();

  // All-zero subbands synthesize to zeros; skipping them keeps a file of
  // nothing but zero runs cheap at any size.
  if (values.AnyNonZero()) {
    std::vector<float> scratch;
    wsq_reference::Synthesize(layout, filters, plane.data(), width, scratch);
  }

  out.width = width;
  out.height = height;
  out.gray.resize(pixels);
  // Rounded to the nearest level (halves up) and clamped to 0..255 (a NaN
  // from absurd filters to 0); the comparisons are written, and the pointers
  // taken first (a byte store could alias the vectors), so that the loop
  // vectorizes.
  const float scale = static_cast<float>(stream.frame.scale);
  const float shift = static_cast<float>(stream.frame.shift + 0.5);
  const float* from = plane.data();
  std::uint8_t* to = out.gray.data();
  for (std::size_t i = 0; i < pixels; ++i) {
    float v = from[i] * scale + shift;
    v = v > 0.0f ? v : 0.0f;
    v = v < 255.0f ? v : 255.0f;
    to[i] = static_cast<std::uint8_t>(static_cast<int>(v));
  }
  return DecodeStatus::Ok();
}

}  // namespace zorv_tool
