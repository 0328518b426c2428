// FastAnalyseRings: AnalyseRings with the 360 sines and cosines of RingSum
// taken once per call, from the same calls, and each ring summed once.
#include <cmath>
#include <cstdint>

#include "frequency/fast_spectrum.h"
#include "frequency/fft_kernels.h"
#include "surface/gray_image.h"

namespace zorv {
namespace {

constexpr int kSamples = 360;
constexpr int kLargestScanned = 45;
constexpr float kTroughFactor = 0.95f;
constexpr float kPeakFactor = 1.02f;

struct RingTable {
  double sine[kSamples];
  double cosine[kSamples];
};

void FillRingTable(RingTable& t) {
  for (int j = 0; j < kSamples; ++j) {
    const double a = static_cast<double>(j) / 180.0 * PiTenDecimals;
    t.sine[j] = std::sin(a);
    t.cosine[j] = std::cos(a);
  }
}

// RingSum's positions and its rule for positions outside the spectrum.
int TableRingSum(const std::uint8_t* spectrum, int pw, int ph, int radius, const RingTable& t) {
  const double r = static_cast<double>(radius);
  const double lastRow = static_cast<double>(ph - 1);
  const double halfH = static_cast<double>(ph / 2);
  const double halfW = static_cast<double>(pw / 2);
  const std::int64_t width = pw;
  const std::int64_t values = width * ph;
  const std::int64_t stride = RowStride64(pw);
  int sum = 0;
  for (int j = 0; j < kSamples; ++j) {
    const int y = static_cast<int>(lastRow - (halfH - r * t.sine[j]));
    const int x = static_cast<int>(r * t.cosine[j] + halfW);
    const std::int64_t p = static_cast<std::int64_t>(y) * width + x;
    if (p < 0 || p >= values) continue;
    sum += spectrum[stride == width ? p : (p / width) * stride + p % width];
  }
  return sum;
}

}  // namespace

RingAnalysis FastAnalyseRings(const std::uint8_t* spectrum, int pw, int ph,
                              [[maybe_unused]] SimdPath path) {
  RingTable table;
  FillRingTable(table);
  int sums[kLargestScanned + 1];
#if defined(ZORV_HAVE_AVX2_RINGS)
  if (pw >= 4 && static_cast<std::int64_t>(pw) * ph < (std::int64_t{1} << 30) &&
      path == SimdPath::kAvx2 && SimdPathAvailable(SimdPath::kAvx2)) {
    RingSumsAvx2(spectrum, pw, ph, table.sine, table.cosine, 1, kLargestScanned, sums);
  } else
#endif
  {
    for (int r = 1; r <= kLargestScanned; ++r) sums[r] = TableRingSum(spectrum, pw, ph, r, table);
  }
  const auto ring = [&](int r) {
    return r <= kLargestScanned ? sums[r] : TableRingSum(spectrum, pw, ph, r, table);
  };

  RingAnalysis ra{};
  ra.lowMax = 0;
  ra.lowRadius = 1;
  for (int r = 1; r <= 3; ++r) {
    if (sums[r] > ra.lowMax) {
      ra.lowMax = sums[r];
      ra.lowRadius = r;
    }
  }
  ra.peakSum = 0;
  ra.peakRadius = 20;
  ra.trough = 1000000;
  ra.troughRadius = 0;
  for (int r = 4; r <= kLargestScanned; ++r) {
    const int s = sums[r];
    if (s > ra.peakSum && r >= ra.peakRadius) {
      ra.peakRadius = r;
      ra.peakSum = s;
    }
    if (s < ra.trough && r <= ra.peakRadius) {
      ra.trough = s;
      ra.troughRadius = r;
    }
  }
  ra.innerRadius = ra.peakRadius / 2;
  ra.outerRadius = 3 * ra.innerRadius;
  ra.score = 0;

  const double trough = static_cast<double>(static_cast<float>(ra.trough));
  if (trough > static_cast<double>(ra.lowMax) * static_cast<double>(kTroughFactor)) {
    ra.status = RingStatus::kNoDip;
    ra.result = -1;
    return ra;
  }
  if (trough * static_cast<double>(kPeakFactor) > static_cast<double>(ra.peakSum)) {
    ra.status = RingStatus::kNoPeak;
    ra.result = -2;
    return ra;
  }
  ra.status = RingStatus::kScored;
  ra.score = 2 * ra.peakSum - ring(ra.outerRadius) - ring(ra.innerRadius);
  ra.result = ra.score;
  return ra;
}

}  // namespace zorv
