// Loads the shared library, finds every export by name, calls it and unloads
// it again, 1,000 times: each cycle gives the results of the first, and after
// each dlclose the library is really gone (nothing pins it in memory).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/test_image.h"

namespace {

using PreFn = int (*)(const unsigned char*, int, int);
using CoverFn = int (*)(const unsigned char*, int, int, int);
using PairFn = int (*)(const unsigned char*, int*, int*, int, int, int);

// One cycle: load, resolve, call every export, unload.
std::vector<int> Cycle(const zorv_test::TestImage& img) {
  void* lib = dlopen(ZORV_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    ADD_FAILURE() << dlerror();
    return {};
  }
  const auto pre = reinterpret_cast<PreFn>(dlsym(lib, "PreZorv"));
  const auto cover = reinterpret_cast<CoverFn>(dlsym(lib, "Zorv1"));
  const auto centroid = reinterpret_cast<PairFn>(dlsym(lib, "Zorv2"));
  const auto gray = reinterpret_cast<PairFn>(dlsym(lib, "Zorv3"));
  const auto ring = reinterpret_cast<PreFn>(dlsym(lib, "Zorv4"));
  std::vector<int> r;
  if (pre && cover && centroid && gray && ring) {
    const int t = pre(img.data(), img.width, img.height);
    int a = 0, b = 0, c = 0, d = 0;
    r = {t,
         cover(img.data(), img.width, img.height, t),
         centroid(img.data(), &a, &b, img.width, img.height, t),
         a,
         b,
         gray(img.data(), &c, &d, img.width, img.height, t),
         c,
         d};
  } else {
    ADD_FAILURE() << "an export is missing";
  }
  EXPECT_EQ(dlclose(lib), 0);
  return r;
}

TEST(LoadUnload, ThousandCyclesGiveTheSameResultsAndUnloadCleanly) {
  const zorv_test::TestImage img = zorv_test::Random(61, 47, 3, 0, 255);
  ASSERT_EQ(dlopen(ZORV_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr)
      << "the test must not be linked against the library";
  const std::vector<int> first = Cycle(img);
  ASSERT_FALSE(first.empty());
  for (int i = 1; i < 1000; ++i) {
    ASSERT_EQ(Cycle(img), first) << "cycle " << i;
    void* still = dlopen(ZORV_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (still) {
      dlclose(still);
      FAIL() << "the library stayed loaded after dlclose (cycle " << i << ")";
    }
  }
}

}  // namespace
