#include "fftw_pipeline.h"

#include <cmath>

namespace zorv_bench {

namespace {

constexpr double kPi = 3.1415926535;

int PowerOfTwoBelow(int n) {
  int p = 1;
  while (2 * p <= n) p *= 2;
  return p;
}

}  // namespace

FftwPipeline::FftwPipeline(int width, int height)
    : width_(width), height_(height), pw_(PowerOfTwoBelow(width)), ph_(PowerOfTwoBelow(height)) {
  const std::size_t n = static_cast<std::size_t>(pw_) * ph_;
  in_ = fftw_alloc_real(n);
  out_ = fftw_alloc_complex(static_cast<std::size_t>(ph_) * (pw_ / 2 + 1));
  // FFTW_MEASURE overwrites the arrays, so the plan comes before any data.
  plan_ = fftw_plan_dft_r2c_2d(ph_, pw_, in_, out_, FFTW_MEASURE);
  spectrum_.assign(n, 0);
}

FftwPipeline::~FftwPipeline() {
  fftw_destroy_plan(plan_);
  fftw_free(out_);
  fftw_free(in_);
}

void FftwPipeline::Crop(const std::uint8_t* data) {
  const std::size_t stride = static_cast<std::size_t>((width_ + 3) / 4 * 4);
  for (int r = 0; r < ph_; ++r) {
    const std::uint8_t* row = data + static_cast<std::size_t>(height_ - 1 - r) * stride;
    double* dst = in_ + static_cast<std::size_t>(r) * pw_;
    for (int x = 0; x < pw_; ++x) dst[x] = row[x];
  }
}

void FftwPipeline::SpectrumBytes() {
  // r2c keeps v = 0 .. pw/2; the other half is the mirror image
  // F(u, v) = conj F(-u, -v), which has the same magnitude.
  const int half = pw_ / 2 + 1;
  for (int u = 0; u < ph_; ++u) {
    const int shiftedU = u < ph_ / 2 ? u + ph_ / 2 : u - ph_ / 2;
    const int minusU = u == 0 ? 0 : ph_ - u;
    const int shiftedMinusU = minusU < ph_ / 2 ? minusU + ph_ / 2 : minusU - ph_ / 2;
    std::uint8_t* row = spectrum_.data() + static_cast<std::size_t>(ph_ - 1 - shiftedU) * pw_;
    std::uint8_t* mirror =
        spectrum_.data() + static_cast<std::size_t>(ph_ - 1 - shiftedMinusU) * pw_;
    const fftw_complex* line = out_ + static_cast<std::size_t>(u) * half;
    for (int v = 0; v < half; ++v) {
      const double re = line[v][0], im = line[v][1];
      double t = std::sqrt(re * re + im * im) / 100.0;
      if (t > 255.0) t = 255.0;
      const std::uint8_t b = static_cast<std::uint8_t>(t);
      // Column v lands at v + pw/2 (v < pw/2) or 0 (v = pw/2); -v at pw/2 - v.
      row[v < pw_ / 2 ? v + pw_ / 2 : v - pw_ / 2] = b;
      if (v > 0 && v < pw_ - v) mirror[pw_ / 2 - v] = b;
    }
  }
}

int FftwPipeline::RingSum(const double* sines, const double* cosines, int r) const {
  const double radius = r;
  const std::size_t size = static_cast<std::size_t>(pw_) * ph_;
  int sum = 0;
  for (int j = 0; j < 360; ++j) {
    const int y = static_cast<int>((ph_ - 1.0) - (ph_ / 2 - radius * sines[j]));
    const int x = static_cast<int>(radius * cosines[j] + pw_ / 2);
    const long long pos = static_cast<long long>(y) * pw_ + x;
    if (pos >= 0 && static_cast<std::size_t>(pos) < size) sum += spectrum_[pos];
  }
  return sum;
}

int FftwPipeline::Rings() const {
  double sines[360], cosines[360];
  for (int j = 0; j < 360; ++j) {
    const double a = j / 180.0 * kPi;
    sines[j] = std::sin(a);
    cosines[j] = std::cos(a);
  }
  int lowMax = 0;
  for (int r = 1; r <= 3; ++r) {
    const int s = RingSum(sines, cosines, r);
    if (s > lowMax) lowMax = s;
  }
  int peakSum = 0, peakRadius = 20, trough = 1000000;
  for (int r = 4; r <= 45; ++r) {
    const int s = RingSum(sines, cosines, r);
    if (s > peakSum && r >= peakRadius) {
      peakRadius = r;
      peakSum = s;
    }
    if (s < trough && r <= peakRadius) trough = s;
  }
  if (trough > lowMax * static_cast<double>(0.95f)) return -1;
  if (trough * static_cast<double>(1.02f) > peakSum) return -2;
  const int rs = peakRadius / 2;
  return 2 * peakSum - RingSum(sines, cosines, 3 * rs) - RingSum(sines, cosines, rs);
}

int FftwPipeline::Score(const std::uint8_t* data) {
  Crop(data);
  Transform();
  SpectrumBytes();
  return Rings();
}

}  // namespace zorv_bench
