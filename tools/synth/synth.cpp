// Synthetic fingerprint: ridges on closed curves around a core (a whorl,
// slightly flattened above the core and drawn out below it), an elliptical
// finger that fades into a light background, and uniform noise. All
// arithmetic is on integers.
#include <algorithm>
#include <cmath>

#include "synth/synth.h"

namespace zorv_tool {

std::int64_t ISqrt(std::int64_t n) {
  if (n <= 0) return 0;
  // The double estimate is within one of the answer; the loops make it exact.
  auto r = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n)));
  while (r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}

namespace {

constexpr int kBackground = 218;
constexpr int kValley = 200;
constexpr int kFullDepth = 150;  // valley minus ridge at contrast 100
constexpr int kSub = 16;         // sub-pixel steps of the ridge distance

std::uint8_t Clamp(std::int64_t v) {
  return static_cast<std::uint8_t>(std::min<std::int64_t>(255, std::max<std::int64_t>(0, v)));
}

struct Layout {
  std::int64_t ex, ey, ax, ay;  // finger ellipse centre and semi-axes
  std::int64_t cx, cy;          // core
  std::int64_t up, down;        // vertical stretch of the ridges above/below, in 1/100
  std::int64_t phase0;
};

Layout PlaceFinger(const SynthParams& p, SplitMix64& rng) {
  Layout l{};
  const int w = p.width, h = p.height;
  l.ex = w / 2 + p.offsetX + rng.Between(-w / 24, w / 24);
  l.ey = h / 2 + p.offsetY + rng.Between(-h / 24, h / 24);
  l.ax = std::max<std::int64_t>(1, std::int64_t{w} * rng.Between(34, 42) / 100);
  l.ay = std::max<std::int64_t>(1, std::int64_t{h} * rng.Between(38, 46) / 100);
  const int jx = static_cast<int>(l.ax / 5), jy = static_cast<int>(l.ay / 6);
  l.cx = l.ex + rng.Between(-jx, jx);
  l.cy = l.ey - l.ay / 6 + rng.Between(-jy, jy);
  l.up = rng.Between(100, 120);
  l.down = rng.Between(75, 95);
  l.phase0 = rng.Between(0, p.period * kSub - 1);
  return l;
}

// Finger weight 0..64: 64 well inside the ellipse, fading to 0 at its edge.
std::int64_t FingerWeight(const Layout& l, std::int64_t x, std::int64_t y) {
  const std::int64_t dx = x - l.ex, dy = y - l.ey;
  const std::int64_t a2 = l.ax * l.ax, b2 = l.ay * l.ay;
  const std::int64_t q = (dx * dx * b2 + dy * dy * a2) / ((a2 * b2 + 255) / 256);
  if (q >= 256) return 0;
  return q <= 192 ? 64 : 256 - q;
}

// Gray value of the ridge pattern: a triangle wave over the distance from
// the core, dark on the ridge lines.
std::int64_t RidgeValue(const Layout& l, const SynthParams& p, std::int64_t x, std::int64_t y) {
  const std::int64_t dx = (x - l.cx) * kSub;
  std::int64_t dy = (y - l.cy) * kSub;
  dy = dy < 0 ? dy * l.up / 100 : dy * l.down / 100;
  const std::int64_t d = ISqrt(dx * dx + dy * dy);
  const std::int64_t span = std::int64_t{p.period} * kSub;
  const std::int64_t phase = (d + l.phase0) % span;
  const std::int64_t tri = std::abs(2 * phase - span);  // 0 on a ridge line, span between
  const std::int64_t depth = std::int64_t{kFullDepth} * p.contrast / 100;
  return kValley - depth + depth * tri / span;
}

}  // namespace

Picture SynthesizePrint(const SynthParams& p, bool withFinger) {
  SplitMix64 rng(p.seed);
  const Layout l = PlaceFinger(p, rng);
  Picture out = MakePicture(p.width, p.height, 0);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      std::int64_t v = kBackground;
      if (withFinger) {
        const std::int64_t w = FingerWeight(l, x, y);
        if (w > 0) v += (RidgeValue(l, p, x, y) - kBackground) * w / 64;
      }
      if (p.noise > 0) v += rng.Between(-p.noise, p.noise);
      out.at(x, y) = Clamp(v);
    }
  }
  return out;
}

}  // namespace zorv_tool
