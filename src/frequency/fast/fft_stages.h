// The butterflies and stages of Fft1D over a lane type: kLanes transforms at
// once, each lane running the operations of Fft1D for its transform in the
// same order. Templates only: a kernel file compiled for an instruction set
// instantiates them there (see avx2_region.h).
#ifndef ZORV_FREQUENCY_FAST_FFT_STAGES_H
#define ZORV_FREQUENCY_FAST_FFT_STAGES_H

#include <cstddef>
#include <cstdint>

namespace zorv {

// Doubles per element of a group of transforms: kLanes real parts, then
// kLanes imaginary parts.
template <class Lane>
constexpr int kElement = 2 * Lane::kLanes;

// Twiddles are read from the (re, im) table of the call, each part
// broadcast to every lane: all lanes of a group run transforms of one length
// and use the same twiddle at the same step. Entry k is at twiddles + 2 * k.
constexpr int kTwiddle = 2;

// Values of one element in registers.
template <class Lane>
struct Element {
  typename Lane::V re, im;
};

template <class Lane>
inline Element<Lane> LoadElement(const double* p) {
  return Element<Lane>{Lane::Load(p), Lane::Load(p + Lane::kLanes)};
}

template <class Lane>
inline void StoreElement(double* p, const Element<Lane>& e) {
  Lane::Store(p, e.re);
  Lane::Store(p + Lane::kLanes, e.im);
}

// u + v, and (u - v) * w, as Fft1D's butterfly; kTrivial when w is twiddle
// 0, (1, 0), whose products give the difference back unchanged.
template <class Lane, bool kTrivial>
inline void Pair(Element<Lane>& u, Element<Lane>& v, const double* w) {
  using V = typename Lane::V;
  const V dr = Lane::Sub(u.re, v.re);
  const V di = Lane::Sub(u.im, v.im);
  u.re = Lane::Add(u.re, v.re);
  u.im = Lane::Add(u.im, v.im);
  if (kTrivial) {
    v.re = dr;
    v.im = di;
  } else {
    const V wr = Lane::Splat(w[0]), wi = Lane::Splat(w[1]);
    v.re = Lane::Sub(Lane::Mul(dr, wr), Lane::Mul(di, wi));
    v.im = Lane::Add(Lane::Mul(di, wr), Lane::Mul(dr, wi));
  }
}

// Stages s and s + 1 on the four elements k, k + q, k + 2q, k + 3q of a block
// of 4q: the butterflies of stage s on (k, k + 2q) and (k + q, k + 3q), then
// those of stage s + 1 on (k, k + q) and (k + 2q, k + 3q). Each value meets the
// same operations as in two separate stages; only the stores in between go.
template <class Lane, bool kFirst>
inline void FourPoint(double* p, std::ptrdiff_t q, const double* w0, const double* w1,
                      const double* w2) {
  constexpr int e = kElement<Lane>;
  Element<Lane> x0 = LoadElement<Lane>(p), x1 = LoadElement<Lane>(p + q * e);
  Element<Lane> x2 = LoadElement<Lane>(p + 2 * q * e), x3 = LoadElement<Lane>(p + 3 * q * e);
  Pair<Lane, kFirst>(x0, x2, w0);
  Pair<Lane, false>(x1, x3, w1);
  Pair<Lane, kFirst>(x0, x1, w2);
  Pair<Lane, kFirst>(x2, x3, w2);
  StoreElement<Lane>(p, x0);
  StoreElement<Lane>(p + q * e, x1);
  StoreElement<Lane>(p + 2 * q * e, x2);
  StoreElement<Lane>(p + 3 * q * e, x3);
}

// The last two stages on elements base .. base + 3 when only base and
// base + 3 are wanted: stage s as usual, then of stage s + 1 only the sum of
// the first pair and the difference of the second (twiddle 0).
template <class Lane>
inline void FourPointEnds(double* p, const double* w1) {
  constexpr int e = kElement<Lane>;
  Element<Lane> x0 = LoadElement<Lane>(p), x1 = LoadElement<Lane>(p + e);
  Element<Lane> x2 = LoadElement<Lane>(p + 2 * e), x3 = LoadElement<Lane>(p + 3 * e);
  Pair<Lane, true>(x0, x2, nullptr);
  Pair<Lane, false>(x1, x3, w1);
  StoreElement<Lane>(p, Element<Lane>{Lane::Add(x0.re, x1.re), Lane::Add(x0.im, x1.im)});
  StoreElement<Lane>(p + 3 * e, Element<Lane>{Lane::Sub(x2.re, x3.re), Lane::Sub(x2.im, x3.im)});
}

// The last three stages on the eight elements at p: stage s on (k, k + 4)
// with twiddles w[k], stage s + 1 on (0, 2), (4, 6) with twiddle 0 and on
// (1, 3), (5, 7) with w[2], stage s + 2 on neighbours with twiddle 0. `w`
// holds stage s's twiddles 1 to 3 (stage s + 1's is its second). When only
// results 0 and 7 are wanted (kEnds), only the butterflies they depend on.
template <class Lane, bool kEnds>
inline void EightPoint(double* p, const double* const* w) {
  constexpr int e = kElement<Lane>;
  Element<Lane> x[8];
  for (int i = 0; i < 8; ++i) x[i] = LoadElement<Lane>(p + i * e);
  Pair<Lane, true>(x[0], x[4], nullptr);
  for (int k = 1; k < 4; ++k) Pair<Lane, false>(x[k], x[k + 4], w[k]);
  if (kEnds) {
    // Of stage s + 1 the sums of (0, 2), (1, 3) and the differences of
    // (4, 6), (5, 7); of stage s + 2 the sum of (0, 1) and the difference of (6, 7).
    using V = typename Lane::V;
    const Element<Lane> a0{Lane::Add(x[0].re, x[2].re), Lane::Add(x[0].im, x[2].im)};
    const Element<Lane> a1{Lane::Add(x[1].re, x[3].re), Lane::Add(x[1].im, x[3].im)};
    const Element<Lane> d6{Lane::Sub(x[4].re, x[6].re), Lane::Sub(x[4].im, x[6].im)};
    const V dr = Lane::Sub(x[5].re, x[7].re), di = Lane::Sub(x[5].im, x[7].im);
    const V wr = Lane::Splat(w[2][0]), wi = Lane::Splat(w[2][1]);
    const Element<Lane> d7{Lane::Sub(Lane::Mul(dr, wr), Lane::Mul(di, wi)),
                           Lane::Add(Lane::Mul(di, wr), Lane::Mul(dr, wi))};
    StoreElement<Lane>(p, Element<Lane>{Lane::Add(a0.re, a1.re), Lane::Add(a0.im, a1.im)});
    StoreElement<Lane>(p + 7 * e, Element<Lane>{Lane::Sub(d6.re, d7.re), Lane::Sub(d6.im, d7.im)});
    return;
  }
  Pair<Lane, true>(x[0], x[2], nullptr);
  Pair<Lane, false>(x[1], x[3], w[2]);
  Pair<Lane, true>(x[4], x[6], nullptr);
  Pair<Lane, false>(x[5], x[7], w[2]);
  for (int i = 0; i < 8; i += 2) Pair<Lane, true>(x[i], x[i + 1], nullptr);
  for (int i = 0; i < 8; ++i) StoreElement<Lane>(p + i * e, x[i]);
}

// The decimation-in-frequency stages of Fft1D from `firstStage` on, in
// place, for kLanes transforms of 2^log2n elements at once, two stages per
// pass. Stage s reads twiddle k * 2^s of the transform's own table, which is
// entry k * 2^s * step of the shared one. `wanted` (one flag per bit-reversed
// result position) lets the last pass skip results that no byte needs.
template <class Lane>
inline void Stages(double* buf, int log2n, const double* twiddles, int step, int firstStage,
                   const unsigned char* wanted) {
  constexpr int e = kElement<Lane>;
  const std::ptrdiff_t n = std::ptrdiff_t{1} << log2n;
  int s = firstStage;
  // An odd number of stages ends in a pass of three (blocks of eight), the
  // others go in pairs.
  const int pairedEnd = (log2n - s) % 2 == 1 && log2n - s >= 3 ? log2n - 3 : log2n;
  for (; s + 1 < pairedEnd; s += 2) {
    const std::ptrdiff_t q = n >> (s + 2);
    const std::ptrdiff_t twStep = static_cast<std::ptrdiff_t>(step) << s;
    if (q == 1) {  // the last pass: blocks of four, twiddle 0 but for one pair
      const double* w1 = twiddles + twStep * kTwiddle;
      for (std::ptrdiff_t base = 0; base < n; base += 4) {
        double* block = buf + base * e;
        if (wanted[base + 1] | wanted[base + 2])
          FourPoint<Lane, true>(block, 1, twiddles, w1, twiddles);
        else
          FourPointEnds<Lane>(block, w1);
      }
      continue;
    }
    for (std::ptrdiff_t base = 0; base < n; base += 4 * q) {
      double* block = buf + base * e;
      FourPoint<Lane, true>(block, q, twiddles, twiddles + q * twStep * kTwiddle, twiddles);
      for (std::ptrdiff_t k = 1; k < q; ++k)
        FourPoint<Lane, false>(block + k * e, q, twiddles + k * twStep * kTwiddle,
                               twiddles + (k + q) * twStep * kTwiddle,
                               twiddles + 2 * k * twStep * kTwiddle);
    }
  }
  if (pairedEnd != log2n) {
    const std::ptrdiff_t twStep = static_cast<std::ptrdiff_t>(step) << s;
    const double* const w[4] = {twiddles, twiddles + twStep * kTwiddle,
                                twiddles + 2 * twStep * kTwiddle, twiddles + 3 * twStep * kTwiddle};
    for (std::ptrdiff_t base = 0; base < n; base += 8) {
      bool inner = false;
      for (int i = 1; i < 7; ++i) inner = inner || wanted[base + i];
      if (inner)
        EightPoint<Lane, false>(buf + base * e, w);
      else
        EightPoint<Lane, true>(buf + base * e, w);
    }
    return;
  }
  if (s < log2n) {  // one stage left: every block of 2 has only twiddle 0
    for (std::ptrdiff_t base = 0; base < n; base += 2) {
      Element<Lane> u = LoadElement<Lane>(buf + base * e);
      Element<Lane> v = LoadElement<Lane>(buf + (base + 1) * e);
      Pair<Lane, true>(u, v, twiddles);
      StoreElement<Lane>(buf + base * e, u);
      StoreElement<Lane>(buf + (base + 1) * e, v);
    }
  }
}

// (u - v) * w for real u and v: with both imaginary parts exactly 0, the
// products with them are exact zeros and drop out.
template <class Lane>
inline Element<Lane> RealTimesTwiddle(typename Lane::V d, const double* w) {
  return Element<Lane>{Lane::Mul(d, Lane::Splat(w[0])), Lane::Mul(d, Lane::Splat(w[1]))};
}

// Stages 0 and 1 of the row transforms straight from the pixels (`pixels`:
// the rows interleaved column by column). The inputs are real, and so are the
// sums of stage 0 and the sums of the first half in stage 1; their imaginary
// parts are exactly 0 and the products with them drop out. Needs n >= 4.
template <class Lane>
inline void RealFirstStages(const std::uint8_t* pixels, double* buf, int log2n,
                            const double* twiddles, int step) {
  using V = typename Lane::V;
  using E = Element<Lane>;
  constexpr int kLanes = Lane::kLanes;
  constexpr int e = kElement<Lane>;
  const std::ptrdiff_t q = (std::ptrdiff_t{1} << log2n) / 4;
  const V zero = Lane::Zero();
  for (std::ptrdiff_t k = 0; k < q; ++k) {
    const V x0 = Lane::Pixel(pixels + k * kLanes), x1 = Lane::Pixel(pixels + (k + q) * kLanes);
    const V x2 = Lane::Pixel(pixels + (k + 2 * q) * kLanes);
    const V x3 = Lane::Pixel(pixels + (k + 3 * q) * kLanes);
    const double* w0 = twiddles + k * step * kTwiddle;
    const double* w1 = twiddles + (k + q) * step * kTwiddle;
    const double* w2 = twiddles + 2 * k * step * kTwiddle;
    const V a0 = Lane::Add(x0, x2), a1 = Lane::Add(x1, x3);
    E e2 = k == 0 ? E{Lane::Sub(x0, x2), zero} : RealTimesTwiddle<Lane>(Lane::Sub(x0, x2), w0);
    E e3 = RealTimesTwiddle<Lane>(Lane::Sub(x1, x3), w1);
    const E z0{Lane::Add(a0, a1), zero};
    const E z1 =
        k == 0 ? E{Lane::Sub(a0, a1), zero} : RealTimesTwiddle<Lane>(Lane::Sub(a0, a1), w2);
    if (k == 0)
      Pair<Lane, true>(e2, e3, w2);
    else
      Pair<Lane, false>(e2, e3, w2);
    StoreElement<Lane>(buf + k * e, z0);
    StoreElement<Lane>(buf + (k + q) * e, z1);
    StoreElement<Lane>(buf + (k + 2 * q) * e, e2);
    StoreElement<Lane>(buf + (k + 3 * q) * e, e3);
  }
}

}  // namespace zorv

#endif  // ZORV_FREQUENCY_FAST_FFT_STAGES_H
