// Every export on a buffer of exactly height * RowStride bytes that sits
// against an inaccessible page (and is read-only while the export runs), for
// a sweep of sizes and both fill byte extremes; and every rejected argument
// with `data` on an inaccessible page, proving that nothing is read.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "reliability/export_calls.h"
#include "reliability/fault_report.h"
#include "reliability/guarded_memory.h"
#include "reliability/scratch_dir.h"
#include "zorv.h"

namespace {

using zorv_test::AllResults;
using zorv_test::FaultReport;
using zorv_test::GuardedBuffer;
using zorv_test::Stride;

struct Size {
  int w, h;
};

std::vector<Size> SweptSizes() {
  std::vector<Size> sizes;
  for (int h = 1; h <= 40; ++h)
    for (int w = 1; w <= 40; ++w) sizes.push_back({w, h});
  const int edges[] = {127, 128, 129, 130, 255, 256, 257};
  for (int h : edges)
    for (int w : edges) sizes.push_back({w, h});
  sizes.push_back({300, 280});
  return sizes;
}

// Random pixels with every few rows bright only, so that some rows have no
// dark pixel at the usual thresholds and are scanned to both ends.
void Paint(std::uint8_t* bytes, int w, int h, std::uint8_t fill, std::uint32_t seed) {
  std::mt19937 rng(seed);
  const int stride = Stride(w);
  for (int y = 0; y < h; ++y) {
    const bool bright = y % 3 == 1;
    for (int x = 0; x < stride; ++x) {
      const auto v = static_cast<std::uint8_t>(bright ? 200 + rng() % 56 : 1 + rng() % 255);
      bytes[static_cast<std::size_t>(y) * stride + x] = x < w ? v : fill;
    }
  }
}

TEST(BufferExact, EveryExportStaysInsideTheBufferAndIgnoresFillBytes) {
  FaultReport::Install();
  const zorv_test::ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string plainFile = dir.File("plain.bmp"), guardedFile = dir.File("guarded.bmp");
  const std::uint8_t fills[] = {0, 255};
  const GuardedBuffer::Edge edges[] = {GuardedBuffer::Edge::kTail, GuardedBuffer::Edge::kHead};
  std::uint32_t seed = 0;
  for (const Size s : SweptSizes()) {
    ++seed;
    const std::size_t bytes = static_cast<std::size_t>(s.h) * Stride(s.w);
    // The reference run: an ordinary heap copy with a third fill value.
    std::vector<std::uint8_t> plain(bytes);
    Paint(plain.data(), s.w, s.h, 128, seed);
    FaultReport::Set("%dx%d heap copy", s.w, s.h);
    const std::vector<int> expected = AllResults(plain.data(), s.w, s.h);
    for (const std::uint8_t fill : fills) {
      for (const auto edge : edges) {
        GuardedBuffer buf(bytes, edge);
        ASSERT_TRUE(buf.ok());
        Paint(buf.data(), s.w, s.h, fill, seed);
        buf.Seal();
        FaultReport::Set("%dx%d fill %d, buffer %s a guard page", s.w, s.h, fill,
                         edge == GuardedBuffer::Edge::kTail ? "ending at" : "starting after");
        const std::vector<int> got = AllResults(buf.data(), s.w, s.h);
        // SaveBitmap copies the fill bytes: the file must equal the one written
        // from a heap copy with the same bytes, and be exactly as long as the
        // headers and rows. (write(2) does not fault on an unreadable page, it
        // stops short, so the length is what shows a read past the buffer.)
        std::vector<std::vector<std::uint8_t>> files;
        for (const int flip : {0, 1})
          files.push_back(zorv_test::SaveAndRead(buf.data(), guardedFile, flip, s.w, s.h));
        buf.Unseal();
        ASSERT_EQ(got, expected) << s.w << "x" << s.h << " fill " << int(fill);
        const std::vector<std::uint8_t> same(buf.data(), buf.data() + bytes);
        for (const int flip : {0, 1}) {
          ASSERT_EQ(files[flip].size(), 1078 + bytes) << s.w << "x" << s.h << " flip " << flip;
          ASSERT_TRUE(files[flip] == zorv_test::SaveAndRead(same.data(), plainFile, flip, s.w, s.h))
              << s.w << "x" << s.h << " flip " << flip << " fill " << int(fill);
        }
      }
    }
  }
}

struct Rejected {
  int w, h, threshold;
};

TEST(BufferExact, RejectedArgumentsReadNothing) {
  FaultReport::Install();
  const zorv_test::NoAccessRegion region;
  ASSERT_TRUE(region.ok());
  const std::uint8_t* data = region.data();
  const Rejected sizes[] = {{0, 5, 100},       {5, 0, 100},       {0, 0, 100},
                            {-1, 5, 100},      {5, -1, 100},      {-5, -5, 100},
                            {INT_MIN, 1, 100}, {1, INT_MIN, 100}, {INT_MIN, INT_MIN, 100},
                            {0, INT_MAX, 100}, {INT_MAX, 0, 100}, {-1, INT_MAX, 100},
                            {INT_MAX, -1, 100}};
  const Rejected thresholds[] = {{5, 5, -1},
                                 {5, 5, 256},
                                 {1, 1, INT_MIN},
                                 {1, 1, INT_MAX},
                                 {300, 280, 1000},
                                 {INT_MAX, INT_MAX, -1},
                                 {INT_MAX, INT_MAX, 256}};
  for (const Rejected& r : sizes) {
    FaultReport::Set("rejected size %dx%d", r.w, r.h);
    EXPECT_EQ(PreZorv(data, r.w, r.h), 0) << r.w << "x" << r.h;
    EXPECT_EQ(Zorv4(data, r.w, r.h), 0) << r.w << "x" << r.h;
    EXPECT_EQ(zorv_test::RejectedMeasures(data, r.w, r.h, r.threshold), "") << r.w << "x" << r.h;
  }
  // SaveBitmap: a zero size writes headers only, a negative one no file.
  const zorv_test::ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  for (const Rejected& r : sizes) {
    FaultReport::Set("SaveBitmap at %dx%d", r.w, r.h);
    bool exists = false;
    const std::string path = dir.File("rejected.bmp");
    for (const int flip : {0, 1}) {
      int result = -1;
      zorv_test::SaveAndRead(data, path, flip, r.w, r.h, &result);
      const std::vector<std::uint8_t> file = zorv_test::ReadAll(path, &exists);
      EXPECT_EQ(result, 0);
      if (r.w < 0 || r.h < 0) {
        EXPECT_FALSE(exists) << r.w << "x" << r.h;
      } else {
        EXPECT_EQ(file.size(), 1078u) << r.w << "x" << r.h;
      }
    }
  }
  for (const Rejected& r : thresholds) {
    FaultReport::Set("rejected threshold %d at %dx%d", r.threshold, r.w, r.h);
    EXPECT_EQ(zorv_test::RejectedMeasures(data, r.w, r.h, r.threshold), "") << r.threshold;
  }
}

}  // namespace
