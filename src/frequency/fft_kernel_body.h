// Body of a spectrum kernel, written once over a vector type. Each kernel
// file defines `struct Ops` (its vector type, lane count and operations) and
// includes this header inside an anonymous namespace, so that every
// instantiation stays local to a file compiled for its instruction set.
//
// ZORV_KERNEL marks every function of the body with the file's target
// attributes (empty for the baseline files).
//
// Ops provides: V, kLanes, Load, Store, Add, Sub, Mul, Transpose(V*) for a
// kLanes x kLanes block, LoadPixels(rows, n, out) for kLanes columns of
// kLanes rows (imaginary planes zeroed) and Bytes(re, im, int*) for the
// clamped, truncated magnitude / 100 of each lane.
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

// The decimation-in-frequency stages of Fft1D, in place, for kLanes
// transforms of 2^log2n elements at once. Stage s reads twiddle k * 2^s of
// the transform's own table, which is entry k * 2^s * step of the shared one.
// Twiddle 0 is (1, 0): its products return the difference unchanged, and are
// skipped.
ZORV_KERNEL inline void Stages(double* buf, int log2n, const double* spread, int step) {
  using V = Ops::V;
  const std::ptrdiff_t n = std::ptrdiff_t{1} << log2n;
  for (int s = 0; s < log2n; ++s) {
    const std::ptrdiff_t half = n >> (s + 1);
    const std::ptrdiff_t twStep = static_cast<std::ptrdiff_t>(step) << s;
    for (std::ptrdiff_t base = 0; base < n; base += 2 * half) {
      double* a = buf + base * kElement;
      double* b = a + half * kElement;
      {
        const V ur = Ops::Load(a), ui = Ops::Load(a + kLanes);
        const V vr = Ops::Load(b), vi = Ops::Load(b + kLanes);
        Ops::Store(a, Ops::Add(ur, vr));
        Ops::Store(a + kLanes, Ops::Add(ui, vi));
        Ops::Store(b, Ops::Sub(ur, vr));
        Ops::Store(b + kLanes, Ops::Sub(ui, vi));
      }
      for (std::ptrdiff_t k = 1; k < half; ++k) {
        double* pa = a + k * kElement;
        double* pb = b + k * kElement;
        const double* w = spread + k * twStep * kElement;
        const V ur = Ops::Load(pa), ui = Ops::Load(pa + kLanes);
        const V vr = Ops::Load(pb), vi = Ops::Load(pb + kLanes);
        const V wr = Ops::Load(w), wi = Ops::Load(w + kLanes);
        Ops::Store(pa, Ops::Add(ur, vr));
        Ops::Store(pa + kLanes, Ops::Add(ui, vi));
        const V dr = Ops::Sub(ur, vr);
        const V di = Ops::Sub(ui, vi);
        Ops::Store(pb, Ops::Sub(Ops::Mul(dr, wr), Ops::Mul(di, wi)));
        Ops::Store(pb + kLanes, Ops::Add(Ops::Mul(di, wr), Ops::Mul(dr, wi)));
      }
    }
  }
}

// Rows in groups of kLanes, then the wanted columns in groups of kLanes; the
// bit-reversed gather of the rows is folded into the transposition that
// hands their results to the columns.
ZORV_KERNEL inline void RunSpectrum(const zorv::SpectrumJob& job) {
  using V = Ops::V;
  const int maxN = job.pw > job.ph ? job.pw : job.ph;
  SpreadTwiddles(job.twiddles, maxN / 2, job.spread);
  const int groups = job.columnCount / kLanes;

  for (int r0 = 0; r0 < job.ph; r0 += kLanes) {
    const std::uint8_t* rows[kLanes];
    for (int l = 0; l < kLanes; ++l)
      rows[l] = job.data + (static_cast<std::ptrdiff_t>(job.height) - 1 - (r0 + l)) * job.stride;
    for (int n = 0; n < job.pw; n += kLanes)
      Ops::LoadPixels(rows, n, job.rowWork + static_cast<std::ptrdiff_t>(n) * kElement);
    Stages(job.rowWork, job.kw, job.spread, job.rowTwiddleStep);

    for (int g = 0; g < groups; ++g) {
      V re[kLanes], im[kLanes];
      for (int l = 0; l < kLanes; ++l) {
        const double* src =
            job.rowWork +
            static_cast<std::ptrdiff_t>(job.revW[job.columns[g * kLanes + l]]) * kElement;
        re[l] = Ops::Load(src);
        im[l] = Ops::Load(src + kLanes);
      }
      Ops::Transpose(re);
      Ops::Transpose(im);
      double* dst = job.columnWork + (static_cast<std::ptrdiff_t>(g) * job.ph + r0) * kElement;
      for (int l = 0; l < kLanes; ++l) {
        Ops::Store(dst + l * kElement, re[l]);
        Ops::Store(dst + l * kElement + kLanes, im[l]);
      }
    }
  }

  const int halfW = job.pw / 2, halfH = job.ph / 2;
  for (int g = 0; g < groups; ++g) {
    double* buf = job.columnWork + static_cast<std::ptrdiff_t>(g) * job.ph * kElement;
    Stages(buf, job.kh, job.spread, job.colTwiddleStep);
    int columnOf[kLanes];
    for (int l = 0; l < kLanes; ++l) {
      const int v = job.columns[g * kLanes + l];
      columnOf[l] = v < halfW ? v + halfW : v - halfW;
    }
    for (int i = 0; i < job.rowCount; ++i) {
      const int u = job.rowsU[i];
      const double* src = buf + static_cast<std::ptrdiff_t>(job.revH[u]) * kElement;
      int bytes[kLanes];
      Ops::Bytes(Ops::Load(src), Ops::Load(src + kLanes), bytes);
      const int rowIndex = u < halfH ? u + halfH : u - halfH;
      std::uint8_t* out = job.spectrum + (job.ph - 1 - rowIndex) * job.outStride;
      for (int l = 0; l < kLanes; ++l) out[columnOf[l]] = static_cast<std::uint8_t>(bytes[l]);
    }
  }
}

#endif  // ZORV_FREQUENCY_FFT_KERNEL_BODY_H
