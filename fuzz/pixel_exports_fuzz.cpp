// Fuzz target for the five pixel-reading exports. The input gives the width,
// height and threshold (any values, negative and invalid ones included) and
// then the pixels; the buffer holds exactly height * RowStride bytes, so any
// read past it is a heap overflow for AddressSanitizer. Besides memory faults
// the target checks what must hold for every image: results in range,
// rejected arguments give 0 and leave outputs alone, and the fill bytes
// change nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "zorv.h"

namespace {

constexpr int kMaxSide = 300;
constexpr int kUntouched = 0x5eed;

void Require(bool ok) {
  if (!ok) __builtin_trap();
}

int Stride(int width) {
  return (width + 3) / 4 * 4;
}

// The span measures and the threshold, as one comparable record.
struct Spatial {
  int otsu, cover, ok2, x, y, ok3, mean, var;
  bool operator==(const Spatial& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};

Spatial MeasureSpatial(const std::uint8_t* data, int w, int h, int t) {
  Spatial s{PreZorv(data, w, h), Zorv1(data, w, h, t), 0, kUntouched, kUntouched, 0, kUntouched,
            kUntouched};
  s.ok2 = Zorv2(data, &s.x, &s.y, w, h, t);
  s.ok3 = Zorv3(data, &s.mean, &s.var, w, h, t);
  return s;
}

int FloorPow2(int n) {
  int p = 1;
  while (2 * p <= n) p *= 2;
  return p;
}

int Side(std::int16_t raw) {
  return raw > 0 ? 1 + (raw - 1) % kMaxSide : raw;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in, std::size_t size) {
  if (size < 8) return 0;
  std::int16_t rawW, rawH;
  std::int32_t t;
  std::memcpy(&rawW, in, 2);
  std::memcpy(&rawH, in + 2, 2);
  std::memcpy(&t, in + 4, 4);
  const int w = Side(rawW), h = Side(rawH);
  in += 8;
  size -= 8;

  if (w <= 0 || h <= 0) {
    // Rejected sizes: an empty allocation, so that any read is reported.
    std::unique_ptr<std::uint8_t[]> none(new std::uint8_t[0]);
    const Spatial s = MeasureSpatial(none.get(), w, h, t);
    Require(s == (Spatial{0, 0, 0, kUntouched, kUntouched, 0, kUntouched, kUntouched}));
    Require(Zorv4(none.get(), w, h) == 0);
    return 0;
  }

  const int stride = Stride(w);
  const std::size_t bytes = static_cast<std::size_t>(h) * stride;
  std::unique_ptr<std::uint8_t[]> buf(new std::uint8_t[bytes]);
  for (std::size_t i = 0; i < bytes; ++i) buf[i] = size ? in[i % size] : 0;

  const Spatial s = MeasureSpatial(buf.get(), w, h, t);
  Require(s.otsu >= 0 && s.otsu <= 255);
  const bool valid = t >= 0 && t <= 255;
  if (!valid) Require(s.cover == 0 && s.ok2 == 0 && s.ok3 == 0);
  Require(s.cover >= 0 && s.cover <= 100);
  Require(s.ok2 == 0 || s.ok2 == 1);
  Require(s.ok2 == s.ok3);  // both succeed exactly when there is a span pixel
  if (s.cover > 0) Require(s.ok2 == 1);
  if (s.ok2) {
    Require(s.x >= -(w / 2) && s.x <= (w - 1) - w / 2);
    Require(s.y >= -(h / 2) && s.y <= (h - 1) - h / 2);
    Require(s.mean >= 0 && s.mean <= 255 && s.var >= 0 && s.var <= 16256);
  } else {
    Require(s.x == kUntouched && s.y == kUntouched && s.mean == kUntouched && s.var == kUntouched);
  }
  // Zorv4 only while its power-of-two crop stays within 128 x 128 pixels
  // (a 256 x 256 crop costs ~100 ms here): that still covers every height of
  // 128..255 whose outer ring leaves the spectrum, with narrow widths, and
  // every width below 128. The ordinary tests sweep the larger crops.
  const bool ringsToo = FloorPow2(w) * FloorPow2(h) <= 128 * 128;
  const int ring = ringsToo ? Zorv4(buf.get(), w, h) : 0;
  Require(ring >= -183600 && ring <= 183600);

  // The fill bytes are never read: inverting them changes no result.
  for (int y = 0; y < h; ++y)
    for (int x = w; x < stride; ++x) buf[static_cast<std::size_t>(y) * stride + x] ^= 0xff;
  Require(MeasureSpatial(buf.get(), w, h, t) == s);
  return 0;
}
