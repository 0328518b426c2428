#include "tool/wsq_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "wsq/wsq_stream.h"
#include "wsq/wsq_wavelet.h"

namespace zorv_tool_test {
namespace {

using zorv_tool::wsq::Layout;
using zorv_tool::wsq::Rect;

// The 9/7 analysis filters from the centre out, as sign, exponent, value.
struct Coef {
  int sign, exponent;
  std::uint32_t value;
};
const Coef kLow[] = {{0, 9, 852698573u},
                     {0, 10, 3774028186u},
                     {1, 10, 1106243994u},
                     {1, 11, 2384946381u},
                     {0, 11, 3782845235u}};
const Coef kHigh[] = {
    {0, 9, 788485632u}, {1, 10, 4180923187u}, {1, 11, 4068942234u}, {0, 10, 645388851u}};

double Pow10(int e) {
  double p = 1;
  for (int i = 0; i < e; ++i) p *= 10;
  return p;
}
double Value(const Coef& c) {
  return (c.sign ? -1.0 : 1.0) * c.value / Pow10(c.exponent);
}

// Largest exponent that keeps the value in 16 bits; returns the value the
// decoder will read.
double Scaled16(double v, int& exponent, std::uint32_t& value) {
  exponent = 0;
  while (exponent < 9 && std::lround(v * Pow10(exponent + 1)) <= 65535) ++exponent;
  value = static_cast<std::uint32_t>(std::lround(v * Pow10(exponent)));
  return value / Pow10(exponent);
}

void Put16(std::vector<std::uint8_t>& o, std::uint32_t v) {
  o.push_back(static_cast<std::uint8_t>(v >> 8));
  o.push_back(static_cast<std::uint8_t>(v));
}
void Put32(std::vector<std::uint8_t>& o, std::uint32_t v) {
  Put16(o, v >> 16);
  Put16(o, v & 0xffff);
}
void Segment(std::vector<std::uint8_t>& o, std::uint8_t marker,
             const std::vector<std::uint8_t>& body) {
  o.push_back(0xff);
  o.push_back(marker);
  Put16(o, static_cast<std::uint32_t>(body.size() + 2));
  o.insert(o.end(), body.begin(), body.end());
}

int Reflect(int k, int n) {
  return zorv_tool::wsq::ReflectIndex(k, n, zorv_tool::wsq::Reflect::kWhole,
                                      zorv_tool::wsq::Reflect::kWhole);
}

// One analysis step over n samples at `x` spaced by `step`: low half at
// even samples, high half at odd ones, placed high first when asked.
void Analyze(double* x, int n, std::size_t step, bool highFirst, const std::vector<double>& h0,
             const std::vector<double>& h1) {
  if (n < 1) return;
  std::vector<double> in(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    in[static_cast<std::size_t>(i)] = x[static_cast<std::size_t>(i) * step];
  const int nLow = (n + 1) / 2, nHigh = n / 2;
  const int r0 = static_cast<int>(h0.size()) - 1, r1 = static_cast<int>(h1.size()) - 1;
  auto at = [&](int k) { return in[static_cast<std::size_t>(Reflect(k, n))]; };
  for (int k = 0; k < nLow; ++k) {
    double s = 0;
    for (int j = -r0; j <= r0; ++j) s += h0[static_cast<std::size_t>(std::abs(j))] * at(2 * k + j);
    x[static_cast<std::size_t>(highFirst ? nHigh + k : k) * step] = s;
  }
  for (int k = 0; k < nHigh; ++k) {
    double s = 0;
    for (int j = -r1; j <= r1; ++j)
      s += h1[static_cast<std::size_t>(std::abs(j))] * at(2 * k + 1 + j);
    x[static_cast<std::size_t>(highFirst ? k : nLow + k) * step] = s;
  }
}

class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void Put(std::uint32_t bits, int n) {
    for (int i = n - 1; i >= 0; --i) {
      acc_ = (acc_ << 1) | ((bits >> i) & 1u);
      if (++count_ == 8) Emit();
    }
  }
  void Pad() {
    while (count_ != 0) Put(1, 1);
  }

 private:
  void Emit() {
    const std::uint8_t b = static_cast<std::uint8_t>(acc_);
    out_.push_back(b);
    if (b == 0xff) out_.push_back(0x00);
    acc_ = 0;
    count_ = 0;
  }
  std::vector<std::uint8_t>& out_;
  std::uint32_t acc_ = 0;
  int count_ = 0;
};

// Every symbol 1..254 has the 8-bit code symbol - 1.
struct SymbolCoder {
  BitWriter bits;
  int restartEvery;
  int sinceRestart = 0;
  int restarts = 0;
  std::vector<std::uint8_t>& out;

  void Symbol(int s, std::uint32_t extra = 0, int extraBits = 0) {
    if (restartEvery > 0 && sinceRestart == restartEvery) {
      bits.Pad();
      out.push_back(0xff);
      out.push_back(static_cast<std::uint8_t>(0xb0 + (restarts++ & 7)));
      sinceRestart = 0;
    }
    bits.Put(static_cast<std::uint32_t>(s - 1), 8);
    if (extraBits) bits.Put(extra, extraBits);
    ++sinceRestart;
  }
  void Run(long n) {
    while (n > 0) {
      const long k = std::min(n, 65535L);
      if (k <= 100)
        Symbol(static_cast<int>(k));
      else if (k <= 255)
        Symbol(105, static_cast<std::uint32_t>(k), 8);
      else
        Symbol(106, static_cast<std::uint32_t>(k), 16);
      n -= k;
    }
  }
  void Value(long v) {
    if (v >= -73 && v <= 74)
      Symbol(static_cast<int>(180 + v));
    else if (std::labs(v) <= 255)
      Symbol(v > 0 ? 101 : 102, static_cast<std::uint32_t>(std::labs(v)), 8);
    else
      Symbol(v > 0 ? 103 : 104, static_cast<std::uint32_t>(std::min(std::labs(v), 65535L)), 16);
  }
};

}  // namespace

std::vector<std::uint8_t> EncodeWsq(const zorv_tool::Picture& picture, const WsqOptions& options) {
  const int w = picture.width, h = picture.height;
  std::vector<double> h0, h1;
  for (const Coef& c : kLow) h0.push_back(Value(c));
  for (const Coef& c : kHigh) h1.push_back(Value(c));

  // Shift M (the mean) and scale R from the frame header, as the decoder reads them.
  double sum = 0;
  int lo = 255, hi = 0;
  for (std::uint8_t g : picture.gray) {
    sum += g;
    lo = std::min(lo, static_cast<int>(g));
    hi = std::max(hi, static_cast<int>(g));
  }
  int mExp, rExp;
  std::uint32_t mValue, rValue;
  const double mean = Scaled16(sum / static_cast<double>(picture.gray.size()), mExp, mValue);
  const double range = std::max(hi - mean, mean - lo) / 128.0;
  const double scale = Scaled16(range > 0 ? range : 1.0, rExp, rValue);

  std::vector<double> plane(picture.gray.size());
  for (std::size_t i = 0; i < plane.size(); ++i) plane[i] = (picture.gray[i] - mean) / scale;
  const Layout layout = zorv_tool::wsq::MakeLayout(w, h);
  for (const auto& s : layout.splits) {
    const Rect& r = s.region;
    for (int y = 0; y < r.h; ++y)
      Analyze(&plane[static_cast<std::size_t>(r.y + y) * w + r.x], r.w, 1, s.highFirstH, h0, h1);
    for (int x = 0; x < r.w; ++x)
      Analyze(&plane[static_cast<std::size_t>(r.y) * w + r.x + x], r.h, static_cast<std::size_t>(w),
              s.highFirstV, h0, h1);
  }

  int qExp, zExp;
  std::uint32_t qValue, zValue;
  const double q = Scaled16(options.binWidth, qExp, qValue);
  const double z = Scaled16(options.binWidth * options.zeroFactor, zExp, zValue);

  std::vector<std::uint8_t> o = {0xff, 0xa0};
  if (options.comment) {
    const char text[] = "generated by the WSQ test writer";
    Segment(o, 0xa8, std::vector<std::uint8_t>(text, text + sizeof(text) - 1));
  }
  std::vector<std::uint8_t> dtt = {9, 7};
  for (const Coef* t : {&kLow[0], &kHigh[0]}) {
    const std::size_t n = t == kLow ? 5 : 4;
    for (std::size_t i = 0; i < n; ++i) {
      dtt.push_back(static_cast<std::uint8_t>(t[i].sign));
      dtt.push_back(static_cast<std::uint8_t>(t[i].exponent));
      Put32(dtt, t[i].value);
    }
  }
  Segment(o, 0xa4, dtt);
  std::vector<std::uint8_t> dqt = {2};
  Put16(dqt, 44);  // C = 0.44
  for (int b = 0; b < zorv_tool::wsq::kSubbands; ++b) {
    const bool coded = b < options.uncodedFrom;
    dqt.push_back(static_cast<std::uint8_t>(coded ? qExp : 0));
    Put16(dqt, coded ? qValue : 0);
    dqt.push_back(static_cast<std::uint8_t>(coded ? zExp : 0));
    Put16(dqt, coded ? zValue : 0);
  }
  Segment(o, 0xa5, dqt);
  std::vector<std::uint8_t> sof = {0, 255};
  Put16(sof, static_cast<std::uint32_t>(h));
  Put16(sof, static_cast<std::uint32_t>(w));
  sof.push_back(static_cast<std::uint8_t>(mExp));
  Put16(sof, mValue);
  sof.push_back(static_cast<std::uint8_t>(rExp));
  Put16(sof, rValue);
  sof.push_back(2);
  Put16(sof, 0);
  Segment(o, 0xa2, sof);
  if (options.restartEvery > 0) Segment(o, 0xa7, {0, 1});

  std::vector<std::uint8_t> dht = {0};
  for (int len = 1; len <= 16; ++len) dht.push_back(len == 8 ? 254 : 0);
  for (int s = 1; s <= 254; ++s) dht.push_back(static_cast<std::uint8_t>(s));
  Segment(o, 0xa6, dht);

  // Three blocks, as real encoders write them: subbands 0-18, 19-51, 52-63.
  const int blockStart[] = {0, 19, 52, 64};
  for (int blk = 0; blk < 3; ++blk) {
    Segment(o, 0xa3, {0});
    SymbolCoder coder{BitWriter(o), options.restartEvery, 0, 0, o};
    long run = 0;
    for (int b = blockStart[blk]; b < blockStart[blk + 1]; ++b) {
      if (b >= options.uncodedFrom) continue;
      const Rect& r = layout.bands[static_cast<std::size_t>(b)];
      for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) {
          const double c = plane[static_cast<std::size_t>(r.y + y) * w + r.x + x];
          long p = 0;
          if (c >= z / 2)
            p = static_cast<long>(std::floor((c - z / 2) / q)) + 1;
          else if (c <= -z / 2)
            p = static_cast<long>(std::ceil((c + z / 2) / q)) - 1;
          if (p == 0) {
            ++run;
            continue;
          }
          coder.Run(run);
          run = 0;
          coder.Value(p);
        }
    }
    coder.Run(run);
    coder.bits.Pad();
  }
  o.push_back(0xff);
  o.push_back(0xa1);
  o.insert(o.end(), options.trailing.begin(), options.trailing.end());
  return o;
}

std::size_t FindMarker(const std::vector<std::uint8_t>& file, std::uint8_t second,
                       std::size_t from) {
  for (std::size_t i = from; i + 1 < file.size(); ++i)
    if (file[i] == 0xff && file[i + 1] == second) return i;
  return file.size();
}

}  // namespace zorv_tool_test
