// Zorv.dll as a Windows host meets it: LoadLibrary, GetProcAddress by the
// undecorated names, FreeLibrary. DllMain must accept every notification:
// a FALSE on process attach makes LoadLibrary fail, and threads started while
// the module is loaded send thread attach and detach.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/test_image.h"

namespace {

using ImageFn = int (*)(const unsigned char*, int, int);
using ThresholdFn = int (*)(const unsigned char*, int, int, int);
using PairFn = int (*)(const unsigned char*, int*, int*, int, int, int);
using SaveFn = int (*)(const unsigned char*, const char*, int, int, int);

const char* const kExports[] = {"PreZorv", "Zorv1", "Zorv2", "Zorv3", "Zorv4", "SaveBitmap"};

template <typename Fn>
Fn Find(HMODULE lib, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(lib, name)));
}

// Every measure of one image through the module's exports.
std::vector<int> MeasureAll(HMODULE lib, const zorv_test::TestImage& img) {
  const auto pre = Find<ImageFn>(lib, "PreZorv");
  const auto cover = Find<ThresholdFn>(lib, "Zorv1");
  const auto centroid = Find<PairFn>(lib, "Zorv2");
  const auto gray = Find<PairFn>(lib, "Zorv3");
  const auto ring = Find<ImageFn>(lib, "Zorv4");
  if (!pre || !cover || !centroid || !gray || !ring) return {};
  const int t = pre(img.data(), img.width, img.height);
  int x = 0, y = 0, mean = 0, variance = 0;
  const int r2 = centroid(img.data(), &x, &y, img.width, img.height, t);
  const int r3 = gray(img.data(), &mean, &variance, img.width, img.height, t);
  return {t,        cover(img.data(), img.width, img.height, t), r2, x, y, r3, mean,
          variance, ring(img.data(), img.width, img.height)};
}

class LoadLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetModuleHandleA("Zorv.dll"), nullptr) << "the test must not link the module";
  }
  const zorv_test::TestImage img_ = zorv_test::Random(67, 53, 11, 0, 255);
};

TEST_F(LoadLibraryTest, ExportsAreFoundByUndecoratedNamesOnly) {
  HMODULE lib = LoadLibraryA(ZORV_MODULE_PATH);
  ASSERT_NE(lib, nullptr) << "LoadLibrary failed: " << GetLastError();
  for (const char* name : kExports) EXPECT_NE(Find<void*>(lib, name), nullptr) << name;
  for (const char* name : {"_PreZorv", "PreZorv@12", "DllMain", "_Z7PreZorvPKhii", "zorv1"})
    EXPECT_EQ(Find<void*>(lib, name), nullptr) << name;
  EXPECT_TRUE(FreeLibrary(lib));
}

TEST_F(LoadLibraryTest, RepeatedLoadsGiveTheSameResultsAndUnload) {
  std::vector<int> first;
  for (int cycle = 0; cycle < 200; ++cycle) {
    HMODULE lib = LoadLibraryA(ZORV_MODULE_PATH);
    ASSERT_NE(lib, nullptr) << "cycle " << cycle << ": " << GetLastError();
    const std::vector<int> r = MeasureAll(lib, img_);
    ASSERT_FALSE(r.empty());
    if (cycle == 0) first = r;
    EXPECT_EQ(r, first) << "cycle " << cycle;
    ASSERT_TRUE(FreeLibrary(lib));
    ASSERT_EQ(GetModuleHandleA("Zorv.dll"), nullptr) << "still loaded after cycle " << cycle;
  }
}

TEST_F(LoadLibraryTest, ThreadsStartedWhileLoadedGiveTheSameResults) {
  HMODULE lib = LoadLibraryA(ZORV_MODULE_PATH);
  ASSERT_NE(lib, nullptr);
  const std::vector<int> expected = MeasureAll(lib, img_);
  ASSERT_FALSE(expected.empty());
  std::vector<std::vector<int>> results(8);
  std::vector<std::thread> threads;
  for (auto& r : results)
    threads.emplace_back([&, out = &r] {
      for (int i = 0; i < 5; ++i) *out = MeasureAll(lib, img_);
    });
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r, expected);
  EXPECT_TRUE(FreeLibrary(lib));
}

// SaveBitmap takes a narrow path; through the module it writes the same file
// as any other call: 14 + 40 + 1024 header bytes and the stored rows.
TEST_F(LoadLibraryTest, SaveBitmapWritesThroughTheModule) {
  HMODULE lib = LoadLibraryA(ZORV_MODULE_PATH);
  ASSERT_NE(lib, nullptr);
  const auto save = Find<SaveFn>(lib, "SaveBitmap");
  ASSERT_NE(save, nullptr);
  char dir[MAX_PATH], path[MAX_PATH];
  ASSERT_NE(GetTempPathA(MAX_PATH, dir), 0u);
  ASSERT_NE(GetTempFileNameA(dir, "zrv", 0, path), 0u);
  EXPECT_EQ(save(img_.data(), path, 1, img_.width, img_.height), 0);
  WIN32_FILE_ATTRIBUTE_DATA info{};
  ASSERT_TRUE(GetFileAttributesExA(path, GetFileExInfoStandard, &info));
  EXPECT_EQ(info.nFileSizeLow, 1078u + static_cast<unsigned>(img_.bytes.size()));
  DeleteFileA(path);
  EXPECT_TRUE(FreeLibrary(lib));
}

}  // namespace
