// Loads the shared library, finds every export by name, calls it and unloads
// it again, 1,000 times: each cycle gives the results of the first, and after
// each dlclose the library is really gone (nothing pins it in memory).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "reliability/scratch_dir.h"
#include "support/test_image.h"

namespace {

using PreFn = int (*)(const unsigned char*, int, int);
using CoverFn = int (*)(const unsigned char*, int, int, int);
using PairFn = int (*)(const unsigned char*, int*, int*, int, int, int);
using SaveFn = int (*)(const unsigned char*, const char*, int, int, int);

// One cycle: load, resolve, call every export, unload. The result holds the
// measures and then the bytes of the file SaveBitmap wrote.
std::vector<int> Cycle(const zorv_test::TestImage& img, const std::string& path) {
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
  const auto save = reinterpret_cast<SaveFn>(dlsym(lib, "SaveBitmap"));
  std::vector<int> r;
  if (pre && cover && centroid && gray && ring && save) {
    const int t = pre(img.data(), img.width, img.height);
    int a = 0, b = 0, c = 0, d = 0;
    r = {t,
         cover(img.data(), img.width, img.height, t),
         centroid(img.data(), &a, &b, img.width, img.height, t),
         a,
         b,
         gray(img.data(), &c, &d, img.width, img.height, t),
         c,
         d,
         ring(img.data(), img.width, img.height),
         save(img.data(), path.c_str(), 0, img.width, img.height)};
    for (const std::uint8_t byte : zorv_test::ReadAll(path)) r.push_back(byte);
  } else {
    ADD_FAILURE() << "an export is missing";
  }
  EXPECT_EQ(dlclose(lib), 0);
  return r;
}

TEST(LoadUnload, ThousandCyclesGiveTheSameResultsAndUnloadCleanly) {
  const zorv_test::TestImage img = zorv_test::Random(61, 47, 3, 0, 255);
  const zorv_test::ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.File("cycle.bmp");
  ASSERT_EQ(dlopen(ZORV_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr)
      << "the test must not be linked against the library";
  const std::vector<int> first = Cycle(img, path);
  ASSERT_EQ(first.size(), 10u + 1078u + 47u * 64u) << "the file was not written";
  for (int i = 1; i < 1000; ++i) {
    ASSERT_EQ(Cycle(img, path), first) << "cycle " << i;
    void* still = dlopen(ZORV_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (still) {
      dlclose(still);
      FAIL() << "the library stayed loaded after dlclose (cycle " << i << ")";
    }
  }
}

}  // namespace
