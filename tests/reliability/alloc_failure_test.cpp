// Fails the k-th allocation of one export call, for every k of small images
// and for the first, middle and last on 256 x 256: each such call must return
// 0, let no exception out and release everything it obtained.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/counting_new.h"
#include "reliability/scratch_dir.h"
#include "support/test_image.h"
#include "zorv.h"

extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace {

using zorv_test::AllocWindow;
using zorv_test::BeginCounting;
using zorv_test::EndCounting;
using zorv_test::TestImage;

struct AllocCase {
  const char* name;
  int w, h;
  bool everyK;  // otherwise only the first, middle and last allocation
  std::function<int(const TestImage&)> call;
};

void PrintTo(const AllocCase& c, std::ostream* os) {
  *os << c.name;
}

class AllocFailure : public ::testing::TestWithParam<AllocCase> {};

TEST_P(AllocFailure, EachFailedAllocationGivesZeroAndLeaksNothing) {
  const AllocCase& c = GetParam();
  const TestImage img = zorv_test::Random(c.w, c.h, 7, 0, 255);

  BeginCounting(0);
  const int normal = c.call(img);
  const AllocWindow dry = EndCounting();
  ASSERT_GT(dry.allocations, 0) << "the export's allocations were not counted";
  EXPECT_EQ(dry.live, 0);

  std::vector<long> ks;
  if (c.everyK) {
    for (long k = 1; k <= dry.allocations; ++k) ks.push_back(k);
  } else {
    ks = {1, (dry.allocations + 1) / 2, dry.allocations};
    ks.erase(std::unique(ks.begin(), ks.end()), ks.end());
  }
  for (const long k : ks) {
    BeginCounting(k);
    int result = -12345;
    try {
      result = c.call(img);
    } catch (...) {
      EndCounting();
      FAIL() << "an exception left the export at failed allocation " << k;
    }
    const AllocWindow w = EndCounting();
    EXPECT_EQ(w.injected, 1) << "k " << k;
    EXPECT_EQ(result, 0) << "k " << k;
    EXPECT_EQ(w.live, 0) << "blocks not released after failed allocation " << k;
  }
  std::printf("%s: %zu failures injected, %ld allocations per call\n", c.name, ks.size(),
              dry.allocations);
  if (__lsan_do_recoverable_leak_check) {
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
  }

  // Nothing survives a failure: the next call gives the normal result.
  EXPECT_EQ(c.call(img), normal);
}

int CallPreZorv(const TestImage& img) {
  return PreZorv(img.data(), img.width, img.height);
}
int CallZorv4(const TestImage& img) {
  return Zorv4(img.data(), img.width, img.height);
}

INSTANTIATE_TEST_SUITE_P(Reliability, AllocFailure,
                         ::testing::Values(AllocCase{"PreZorv7x5", 7, 5, true, CallPreZorv},
                                           AllocCase{"PreZorv256", 256, 256, false, CallPreZorv},
                                           AllocCase{"Zorv4_1x1", 1, 1, true, CallZorv4},
                                           AllocCase{"Zorv4_7x5", 7, 5, true, CallZorv4},
                                           AllocCase{"Zorv4_37x70", 37, 70, true, CallZorv4},
                                           AllocCase{"Zorv4_256", 256, 256, false, CallZorv4}),
                         [](const auto& info) { return std::string(info.param.name); });

// SaveBitmap holds its headers and palette on the stack: with every heap
// allocation failing it still writes the whole file, and it asks for none.
TEST(AllocFailure, SaveBitmapNeedsNoHeap) {
  const TestImage img = zorv_test::Random(37, 29, 5, 0, 255);
  const zorv_test::ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.File("noheap.bmp");
  for (const int flip : {0, 1}) {
    BeginCounting(1);
    const int result = SaveBitmap(img.data(), path.c_str(), flip, img.width, img.height);
    const AllocWindow w = EndCounting();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(w.allocations, 0) << "flip " << flip;
    EXPECT_EQ(zorv_test::ReadAll(path).size(), 1078u + img.bytes.size()) << "flip " << flip;
  }
}

}  // namespace
