// PreZorv: Otsu threshold with integer class means.
#include <cstdint>
#include <memory>

#include "spatial/spatial.h"
#include "spatial/vector_blocks.h"
#include "spatial/wide_int.h"
#include "surface/call_guard.h"
#include "surface/gray_image.h"
#include "zorv.h"

namespace zorv {

namespace {

constexpr int kBins = 256;
// Four interleaved sub-histograms break the store-to-load dependency between
// neighbouring pixels of equal value.
constexpr int kLanes = 4;

template <class Count>
void CountRow(const std::uint8_t* row, int width, Count* hist) {
  Count* h0 = hist;
  Count* h1 = hist + kBins;
  Count* h2 = hist + 2 * kBins;
  Count* h3 = hist + 3 * kBins;
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    ++h0[row[x]];
    ++h1[row[x + 1]];
    ++h2[row[x + 2]];
    ++h3[row[x + 3]];
  }
  for (; x < width; ++x) ++h0[row[x]];
}

// The 256 bins of the image, merged from the four sub-histograms into
// hist[0 .. 255]; `hist` holds 4 * 256 zeros.
template <class Count>
void CountImage(const GrayImage& image, Count* hist) {
  const std::int64_t stride = RowStride64(image.width);
  for (int y = 0; y < image.height; ++y)
    CountRow(image.data + RowOffset(y, stride), image.width, hist);
  for (int v = 0; v < kBins; ++v) {
    hist[v] += hist[kBins + v] + hist[2 * kBins + v] + hist[3 * kBins + v];
  }
}

// Below 2^19 pixels the whole search runs in doubles. Each class mean s / n
// (s < 2^27, 1 <= n < 2^19) is the truncated double quotient: a quotient that
// is not a whole number lies at least 1 / n > 2^-19 below the next one, far
// more than half an ulp of a value below 256, so rounding cannot reach it.
// Every score d * ((n0 * n1) * d) is a whole number below 255^2 * 2^36 < 2^52,
// so the doubles compare as the exact scores do.
constexpr std::int64_t kDoubleSearchPixels = std::int64_t{1} << 19;

// Only t = lo + 1 .. hi can score above 0, lo and hi being the lowest and the
// highest value present: below, the lower class is empty, above, the upper.
// Within that range both classes hold pixels. Two candidates at a time on
// SSE2, each lane keeping its first best; the quotients are independent, so
// the divisions pipeline.
int SearchSmall(const std::uint32_t* hist) {
  int lo = 0, hi = kBins - 1;
  while (lo < hi && hist[lo] == 0) ++lo;
  while (hi > lo && hist[hi] == 0) --hi;
  if (lo == hi) return 0;
  std::uint32_t total = 0, weighted = 0;
  for (int v = lo; v <= hi; ++v) {
    total += hist[v];
    weighted += static_cast<std::uint32_t>(v) * hist[v];
  }
  // n and s: count and weighted sum of the bins below t - 1.
  std::uint32_t n = 0, s = 0;
#if defined(ZORV_SPATIAL_SSE2)
  const __m128d all = _mm_set1_pd(total), allWeighted = _mm_set1_pd(weighted);
  const __m128d one = _mm_set1_pd(1.0), two = _mm_set1_pd(2.0);
  const auto pair = [](std::uint32_t a, std::uint32_t b) {
    return _mm_cvtepi32_pd(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(a)),
                                              _mm_cvtsi32_si128(static_cast<int>(b))));
  };
  __m128d best = _mm_setzero_pd(), at = _mm_setzero_pd();
  __m128d level = _mm_set_pd(lo + 2, lo + 1);
  // Candidates t and t + 1; with an odd count the last pair ends at hi + 1,
  // whose empty upper class (mean 0 / 1) scores 0.
  for (int t = lo + 1; t <= hi; t += 2) {
    const std::uint32_t h0 = hist[t - 1], h1 = hist[t];
    const std::uint32_t n0 = n + h0, s0 = s + static_cast<std::uint32_t>(t - 1) * h0;
    n = n0 + h1;
    s = s0 + static_cast<std::uint32_t>(t) * h1;
    const __m128d c0 = pair(n0, n), w0 = pair(s0, s);
    const __m128d c1 = _mm_sub_pd(all, c0), w1 = _mm_sub_pd(allWeighted, w0);
    const __m128i m0 = _mm_cvttpd_epi32(_mm_div_pd(w0, c0));
    const __m128i m1 = _mm_cvttpd_epi32(_mm_div_pd(w1, _mm_max_pd(c1, one)));
    const __m128d d = _mm_cvtepi32_pd(_mm_sub_epi32(m0, m1));
    const __m128d score = _mm_mul_pd(d, _mm_mul_pd(_mm_mul_pd(c0, c1), d));
    const __m128d better = _mm_cmpgt_pd(score, best);
    best = _mm_max_pd(score, best);
    at = _mm_or_pd(_mm_and_pd(better, level), _mm_andnot_pd(better, at));
    level = _mm_add_pd(level, two);
  }
  alignas(16) double bests[2], ats[2];
  _mm_store_pd(bests, best);
  _mm_store_pd(ats, at);
  const bool second = bests[1] > bests[0] || (bests[1] == bests[0] && ats[1] < ats[0]);
  return static_cast<int>(ats[second ? 1 : 0]);
#else
  double best = 0.0;
  int result = 0;
  for (int t = lo + 1; t <= hi; ++t) {
    n += hist[t - 1];
    s += static_cast<std::uint32_t>(t - 1) * hist[t - 1];
    const double c0 = n, c1 = total - n;
    const int m0 = static_cast<int>(static_cast<double>(s) / c0);
    const int m1 = static_cast<int>(static_cast<double>(weighted - s) / c1);
    const double d = m0 - m1;
    const double score = d * ((c0 * c1) * d);
    if (score > best) {
      best = score;
      result = t;
    }
  }
  return result;
#endif
}

// The same search for any count, in exact 64- and 128-bit integers.
template <class Count>
int SearchWide(const Count* hist) {
  std::uint64_t total = 0, weighted = 0;
  for (int v = 0; v < kBins; ++v) {
    total += hist[v];
    weighted += static_cast<std::uint64_t>(v) * hist[v];
  }
  U128 best{0, 0};
  int result = 0;
  std::uint64_t n0 = 0, s0 = 0;
  for (int t = 0; t < kBins; ++t) {
    const std::uint64_t n1 = total - n0;
    const std::int64_t m0 = n0 > 0 ? static_cast<std::int64_t>(s0 / n0) : 0;
    const std::int64_t m1 = n1 > 0 ? static_cast<std::int64_t>((weighted - s0) / n1) : 0;
    const std::int64_t d = m0 - m1;
    const U128 score = MulU128(MulU64(n0, n1), static_cast<std::uint32_t>(d * d));
    if (Greater(score, best)) {
      best = score;
      result = t;
    }
    n0 += hist[t];
    s0 += static_cast<std::uint64_t>(t) * hist[t];
  }
  return result;
}

}  // namespace

// (m0 - m1)^2 * n0 * n1 exactly; within 92,681 pixels this equals the double
// score d * ((n0 * n1) * d), which is exact there. Beyond it a 32-bit n0 * n1
// would wrap and pick a wrong level, so scores and counts are as wide as the
// image needs: doubles below 2^19 pixels, integers above (where the 256
// candidates cost little beside the counting), 64-bit counts from 2^23.
int OtsuThreshold(const GrayImage& image) {
  const std::int64_t pixels = static_cast<std::int64_t>(image.width) * image.height;
  if (pixels < (std::int64_t{1} << 23)) {
    std::unique_ptr<std::uint32_t[]> hist(new std::uint32_t[kLanes * kBins]());
    CountImage(image, hist.get());
    return pixels < kDoubleSearchPixels ? SearchSmall(hist.get()) : SearchWide(hist.get());
  }
  std::unique_ptr<std::uint64_t[]> hist(new std::uint64_t[kLanes * kBins]());
  CountImage(image, hist.get());
  return SearchWide(hist.get());
}

}  // namespace zorv

extern "C" ZORV_API int ZORV_CALL PreZorv(const unsigned char* data, int width, int height) {
  // Negative sizes count nothing: the result is that of an empty histogram.
  if (!zorv::ImageArgumentsValid(width, height)) return 0;
  return zorv::Guarded([&] { return zorv::OtsuThreshold(zorv::GrayImage{data, width, height}); });
}
