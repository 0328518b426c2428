// The two passes of a spectrum kernel over a lane type: the row transforms
// in groups of kLanes rows, then the kept columns in groups of kLanes. The
// bit-reversed gather of the rows is folded into the transposition that
// hands their results to the columns. Templates only: a kernel file compiled
// for an instruction set instantiates them there (see avx2_region.h).
#ifndef ZORV_FREQUENCY_FAST_SPECTRUM_PASSES_H
#define ZORV_FREQUENCY_FAST_SPECTRUM_PASSES_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frequency/fast/fft_stages.h"
#include "frequency/fast/spectrum_kernels.h"
#include "frequency/magnitude_bytes.h"

namespace zorv {

// Row transforms of crop rows r0 .. r0 + kLanes - 1 into job.rowWork.
template <class Lane>
inline void TransformRowGroup(const SpectrumJob& job, int r0) {
  constexpr int kLanes = Lane::kLanes;
  constexpr int e = kElement<Lane>;
  const SpectrumPass& pass = job.rows;
  const std::uint8_t* rows[kLanes];
  for (int l = 0; l < kLanes; ++l) rows[l] = job.cropRow0 + (r0 + l) * job.cropRowStep;
  // One lane reads its row where it is.
  const std::uint8_t* pixels = rows[0];
  if (kLanes > 1) {
    Lane::InterleaveRows(rows, job.pw, job.pixels);
    pixels = job.pixels;
  }
  if (pass.log2n >= 2) {
    RealFirstStages<Lane>(pixels, job.rowWork, pass.log2n, job.twiddles, pass.twiddleStep);
    Stages<Lane>(job.rowWork, pass.log2n, job.twiddles, pass.twiddleStep, 2, pass.wanted);
  } else {
    for (int n = 0; n < job.pw; ++n)
      StoreElement<Lane>(job.rowWork + static_cast<std::ptrdiff_t>(n) * e,
                         Element<Lane>{Lane::Pixel(pixels + n * kLanes), Lane::Zero()});
    Stages<Lane>(job.rowWork, pass.log2n, job.twiddles, pass.twiddleStep, 0, pass.wanted);
  }
}

// The kept results of the row group at r0, transposed into element r0 ..
// r0 + kLanes - 1 of every column group.
template <class Lane>
inline void HandRowGroupToColumns(const SpectrumJob& job, int r0) {
  using V = typename Lane::V;
  constexpr int kLanes = Lane::kLanes;
  constexpr int e = kElement<Lane>;
  const int groups = job.rows.count / kLanes;
  for (int g = 0; g < groups; ++g) {
    V re[kLanes], im[kLanes];
    for (int l = 0; l < kLanes; ++l) {
      const double* src =
          job.rowWork + static_cast<std::ptrdiff_t>(job.rows.sources[g * kLanes + l]) * e;
      re[l] = Lane::Load(src);
      im[l] = Lane::Load(src + kLanes);
    }
    Lane::Transpose(re);
    Lane::Transpose(im);
    double* dst = job.columnWork + (static_cast<std::ptrdiff_t>(g) * job.groupStride + r0) * e;
    for (int l = 0; l < kLanes; ++l) {
      Lane::Store(dst + l * e, re[l]);
      Lane::Store(dst + l * e + kLanes, im[l]);
    }
  }
}

// The bytes of kLanes spectrum values, as MagnitudeBytes forms them. A lane
// type with a quicker way to the same bytes specialises this in its kernel
// file, before RunSpectrum is instantiated.
template <class Lane>
struct LaneBytes {
  static void Of(typename Lane::V re, typename Lane::V im, std::uint8_t* out) {
    int bytes[Lane::kLanes];
    MagnitudeBytes<Lane>(re, im, bytes);
    for (int l = 0; l < Lane::kLanes; ++l) out[l] = static_cast<std::uint8_t>(bytes[l]);
  }
};

// Column transforms of column group g, and the bytes of its kept results.
template <class Lane>
inline void TransformColumnGroup(const SpectrumJob& job, int g) {
  constexpr int kLanes = Lane::kLanes;
  constexpr int e = kElement<Lane>;
  const SpectrumPass& pass = job.columns;
  double* buf = job.columnWork + static_cast<std::ptrdiff_t>(g) * job.groupStride * e;
  Stages<Lane>(buf, pass.log2n, job.twiddles, pass.twiddleStep, 0, pass.wanted);
  // Held here: a byte store could alias the job's arrays.
  int columnOf[kLanes];
  bool adjacent = true;  // the group's columns side by side in a stored row
  for (int l = 0; l < kLanes; ++l) {
    columnOf[l] = job.outColumns[g * kLanes + l];
    adjacent = adjacent && columnOf[l] == columnOf[0] + l;
  }
  for (int i = 0; i < pass.count; ++i) {
    const double* src = buf + static_cast<std::ptrdiff_t>(pass.sources[i]) * e;
    std::uint8_t* out = job.spectrum + job.outRows[i] * job.outStride;
    std::uint8_t bytes[kLanes];
    LaneBytes<Lane>::Of(Lane::Load(src), Lane::Load(src + kLanes), bytes);
    if (adjacent) {
      std::memcpy(out + columnOf[0], bytes, kLanes);
    } else {
      for (int l = 0; l < kLanes; ++l) out[columnOf[l]] = bytes[l];
    }
  }
}

template <class Lane>
inline void RunSpectrum(const SpectrumJob& job) {
  constexpr int kLanes = Lane::kLanes;
  for (int r0 = 0; r0 < job.ph; r0 += kLanes) {
    TransformRowGroup<Lane>(job, r0);
    HandRowGroupToColumns<Lane>(job, r0);
  }
  for (int g = 0; g < job.rows.count / kLanes; ++g) TransformColumnGroup<Lane>(job, g);
}

}  // namespace zorv

#endif  // ZORV_FREQUENCY_FAST_SPECTRUM_PASSES_H
