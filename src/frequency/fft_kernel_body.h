// Body of a spectrum kernel, written once over a vector type. Each kernel
// file defines `struct Ops` (its vector type, lane count and operations) and
// includes this header inside an anonymous namespace, so that every
// instantiation stays local to a file compiled for its instruction set.
//
// ZORV_KERNEL marks every function of the body with the file's target
// attributes (empty for the baseline files).
//
// Ops provides: V, kLanes, Load, Store, Zero, Add, Sub, Mul, Transpose(V*)
// for a kLanes x kLanes block, InterleaveRows(rows, n, out) to put the n
// pixels of kLanes rows column by column, Pixel(p) for the kLanes pixels at p
// as exact doubles, and Bytes(re, im, int*) for the clamped, truncated
// magnitude / 100 of each lane.
#ifndef ZORV_FREQUENCY_FFT_KERNEL_BODY_H
#define ZORV_FREQUENCY_FFT_KERNEL_BODY_H

constexpr int kLanes = Ops::kLanes;
constexpr int kElement = 2 * kLanes;  // doubles per element: re lanes, im lanes

// Copies the (re, im) table into lane planes so that one load gives a
// twiddle for every lane.
ZORV_KERNEL inline void SpreadTwiddles(const double* twiddles, int count, double* spread) {
  for (int k = 0; k < count; ++k)
    for (int l = 0; l < kLanes; ++l) {
      spread[k * kElement + l] = twiddles[2 * k];
      spread[k * kElement + kLanes + l] = twiddles[2 * k + 1];
    }
}

// Values of one element in registers.
struct Element {
  Ops::V re, im;
};

ZORV_KERNEL inline Element LoadElement(const double* p) {
  return Element{Ops::Load(p), Ops::Load(p + kLanes)};
}

ZORV_KERNEL inline void StoreElement(double* p, const Element& e) {
  Ops::Store(p, e.re);
  Ops::Store(p + kLanes, e.im);
}

// u + v, and (u - v) * w; kTrivial when w is twiddle 0, (1, 0), whose
// products give the difference back unchanged.
template <bool kTrivial>
ZORV_KERNEL inline void Pair(Element& u, Element& v, const double* w) {
  using V = Ops::V;
  const V dr = Ops::Sub(u.re, v.re);
  const V di = Ops::Sub(u.im, v.im);
  u.re = Ops::Add(u.re, v.re);
  u.im = Ops::Add(u.im, v.im);
  if (kTrivial) {
    v.re = dr;
    v.im = di;
  } else {
    const V wr = Ops::Load(w), wi = Ops::Load(w + kLanes);
    v.re = Ops::Sub(Ops::Mul(dr, wr), Ops::Mul(di, wi));
    v.im = Ops::Add(Ops::Mul(di, wr), Ops::Mul(dr, wi));
  }
}

// Stages s and s + 1 on the four elements k, k + q, k + 2q, k + 3q of a block
// of 4q: the butterflies of stage s on (k, k + 2q) and (k + q, k + 3q), then
// those of stage s + 1 on (k, k + q) and (k + 2q, k + 3q). Each value meets the
// same operations as in two separate stages; only the stores in between go.
template <bool kFirst>
ZORV_KERNEL inline void FourPoint(double* p, std::ptrdiff_t q, const double* w0, const double* w1,
                                  const double* w2) {
  Element x0 = LoadElement(p), x1 = LoadElement(p + q * kElement);
  Element x2 = LoadElement(p + 2 * q * kElement), x3 = LoadElement(p + 3 * q * kElement);
  Pair<kFirst>(x0, x2, w0);
  Pair<false>(x1, x3, w1);
  Pair<kFirst>(x0, x1, w2);
  Pair<kFirst>(x2, x3, w2);
  StoreElement(p, x0);
  StoreElement(p + q * kElement, x1);
  StoreElement(p + 2 * q * kElement, x2);
  StoreElement(p + 3 * q * kElement, x3);
}

// The last two stages on elements base .. base + 3 when only base and
// base + 3 are wanted: stage s as usual, then of stage s + 1 only the sum of
// the first pair and the difference of the second (twiddle 0).
ZORV_KERNEL inline void FourPointEnds(double* p, const double* w1) {
  Element x0 = LoadElement(p), x1 = LoadElement(p + kElement);
  Element x2 = LoadElement(p + 2 * kElement), x3 = LoadElement(p + 3 * kElement);
  Pair<true>(x0, x2, nullptr);
  Pair<false>(x1, x3, w1);
  StoreElement(p, Element{Ops::Add(x0.re, x1.re), Ops::Add(x0.im, x1.im)});
  StoreElement(p + 3 * kElement, Element{Ops::Sub(x2.re, x3.re), Ops::Sub(x2.im, x3.im)});
}

// The decimation-in-frequency stages of Fft1D, in place, for kLanes
// transforms of 2^log2n elements at once, two stages per pass. Stage s reads
// twiddle k * 2^s of the transform's own table, which is entry k * 2^s * step
// of the shared one. `wanted` (one flag per bit-reversed output position)
// lets the last pass skip outputs that no byte needs.
template <class Cursor>
ZORV_KERNEL inline void Stages(double* buf, int log2n, const double* spread, int step,
                               int firstStage, const unsigned char* wanted, Cursor& cursor) {
  const std::ptrdiff_t n = std::ptrdiff_t{1} << log2n;
  int s = firstStage;
  for (; s + 1 < log2n; s += 2) {
    const std::ptrdiff_t q = n >> (s + 2);
    const std::ptrdiff_t twStep = static_cast<std::ptrdiff_t>(step) << s;
    if (q == 1) {  // the last pass: blocks of four, twiddle 0 but for one pair
      const double* w1 = spread + twStep * kElement;
      for (std::ptrdiff_t base = 0; base < n; base += 4) {
        double* block = buf + base * kElement;
        if (wanted[base + 1] | wanted[base + 2])
          FourPoint<true>(block, 1, spread, w1, spread);
        else
          FourPointEnds(block, w1);
        cursor.Step();
      }
      continue;
    }
    for (std::ptrdiff_t base = 0; base < n; base += 4 * q) {
      double* block = buf + base * kElement;
      FourPoint<true>(block, q, spread, spread + q * twStep * kElement, spread);
      cursor.Step();
      for (std::ptrdiff_t k = 1; k < q; ++k) {
        FourPoint<false>(block + k * kElement, q, spread + k * twStep * kElement,
                         spread + (k + q) * twStep * kElement, spread + 2 * k * twStep * kElement);
        cursor.Step();
      }
    }
  }
  if (s < log2n) {  // one stage left: every block of 2 has only twiddle 0
    for (std::ptrdiff_t base = 0; base < n; base += 2) {
      Element u = LoadElement(buf + base * kElement), v = LoadElement(buf + (base + 1) * kElement);
      Pair<true>(u, v, spread);
      StoreElement(buf + base * kElement, u);
      StoreElement(buf + (base + 1) * kElement, v);
      cursor.Step();
    }
  }
}

// (u - v) * w for real u and v: with both imaginary parts exactly 0, the
// products with them are exact zeros and drop out.
ZORV_KERNEL inline Element RealTimesTwiddle(Ops::V d, const double* w) {
  return Element{Ops::Mul(d, Ops::Load(w)), Ops::Mul(d, Ops::Load(w + kLanes))};
}

// Stages 0 and 1 of the row transforms straight from the pixels (`pixels`:
// the rows interleaved column by column). The inputs are real, and so are the sums of
// stage 0 and the sums of the first half in stage 1; their imaginary parts
// are exactly 0 and the products with them drop out. Needs n >= 4.
ZORV_KERNEL inline void RealFirstPass(const std::uint8_t* pixels, double* buf, int log2n,
                                      const double* spread, int step) {
  using V = Ops::V;
  const std::ptrdiff_t q = (std::ptrdiff_t{1} << log2n) / 4;
  const V zero = Ops::Zero();
  for (std::ptrdiff_t k = 0; k < q; ++k) {
    const V x0 = Ops::Pixel(pixels + k * kLanes), x1 = Ops::Pixel(pixels + (k + q) * kLanes);
    const V x2 = Ops::Pixel(pixels + (k + 2 * q) * kLanes);
    const V x3 = Ops::Pixel(pixels + (k + 3 * q) * kLanes);
    const double* w0 = spread + k * step * kElement;
    const double* w1 = spread + (k + q) * step * kElement;
    const double* w2 = spread + 2 * k * step * kElement;
    const V a0 = Ops::Add(x0, x2), a1 = Ops::Add(x1, x3);
    Element e2 = k == 0 ? Element{Ops::Sub(x0, x2), zero} : RealTimesTwiddle(Ops::Sub(x0, x2), w0);
    Element e3 = RealTimesTwiddle(Ops::Sub(x1, x3), w1);
    const Element z0{Ops::Add(a0, a1), zero};
    const Element z1 =
        k == 0 ? Element{Ops::Sub(a0, a1), zero} : RealTimesTwiddle(Ops::Sub(a0, a1), w2);
    if (k == 0)
      Pair<true>(e2, e3, w2);
    else
      Pair<false>(e2, e3, w2);
    StoreElement(buf + k * kElement, z0);
    StoreElement(buf + (k + q) * kElement, z1);
    StoreElement(buf + (k + 2 * q) * kElement, e2);
    StoreElement(buf + (k + 3 * q) * kElement, e3);
  }
}

// Stages with nothing between the butterflies.
struct NoCursor {
  void Step() {}
};

// Rows in groups of kLanes, then the wanted columns in groups of kLanes; the
// bit-reversed gather of the rows is folded into the transposition that
// hands their results to the columns.
ZORV_KERNEL inline void RunSpectrum(const zorv::SpectrumJob& job) {
  using V = Ops::V;
  const int maxN = job.pw > job.ph ? job.pw : job.ph;
  if (job.spread != job.twiddles) SpreadTwiddles(job.twiddles, maxN / 2, job.spread);
  const int groups = job.columnCount / kLanes;
  NoCursor none;

  for (int r0 = 0; r0 < job.ph; r0 += kLanes) {
    const std::uint8_t* rows[kLanes];
    for (int l = 0; l < kLanes; ++l)
      rows[l] = job.data + (static_cast<std::ptrdiff_t>(job.height) - 1 - (r0 + l)) * job.stride;
    // One lane reads its row where it is.
    const std::uint8_t* pixels = rows[0];
    if (kLanes > 1) {
      Ops::InterleaveRows(rows, job.pw, job.pixels);
      pixels = job.pixels;
    }
    if (job.kw >= 2) {
      RealFirstPass(pixels, job.rowWork, job.kw, job.spread, job.rowTwiddleStep);
      Stages(job.rowWork, job.kw, job.spread, job.rowTwiddleStep, 2, job.wantedW, none);
    } else {
      for (int n = 0; n < job.pw; ++n)
        StoreElement(job.rowWork + static_cast<std::ptrdiff_t>(n) * kElement,
                     Element{Ops::Pixel(pixels + n * kLanes), Ops::Zero()});
      Stages(job.rowWork, job.kw, job.spread, job.rowTwiddleStep, 0, job.wantedW, none);
    }

    for (int g = 0; g < groups; ++g) {
      V re[kLanes], im[kLanes];
      for (int l = 0; l < kLanes; ++l) {
        const double* src =
            job.rowWork + static_cast<std::ptrdiff_t>(job.columnSources[g * kLanes + l]) * kElement;
        re[l] = Ops::Load(src);
        im[l] = Ops::Load(src + kLanes);
      }
      Ops::Transpose(re);
      Ops::Transpose(im);
      double* dst =
          job.columnWork + (static_cast<std::ptrdiff_t>(g) * job.groupStride + r0) * kElement;
      for (int l = 0; l < kLanes; ++l) {
        Ops::Store(dst + l * kElement, re[l]);
        Ops::Store(dst + l * kElement + kLanes, im[l]);
      }
    }
  }

  const int halfW = job.pw / 2, halfH = job.ph / 2;
  for (int g = 0; g < groups; ++g) {
    double* buf = job.columnWork + static_cast<std::ptrdiff_t>(g) * job.groupStride * kElement;
    Stages(buf, job.kh, job.spread, job.colTwiddleStep, 0, job.wantedH, none);
    int columnOf[kLanes];
    for (int l = 0; l < kLanes; ++l) {
      const int v = job.columns[g * kLanes + l];
      columnOf[l] = v < halfW ? v + halfW : v - halfW;
    }
    for (int i = 0; i < job.rowCount; ++i) {
      const double* src = buf + static_cast<std::ptrdiff_t>(job.rowSources[i]) * kElement;
      int bytes[kLanes];
      Ops::Bytes(Ops::Load(src), Ops::Load(src + kLanes), bytes);
      const int u = job.rowsU[i];
      const int rowIndex = u < halfH ? u + halfH : u - halfH;
      std::uint8_t* out = job.spectrum + (job.ph - 1 - rowIndex) * job.outStride;
      for (int l = 0; l < kLanes; ++l) out[columnOf[l]] = static_cast<std::uint8_t>(bytes[l]);
    }
  }
}

#endif  // ZORV_FREQUENCY_FFT_KERNEL_BODY_H
