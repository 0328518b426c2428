// Eight threads calling every export many times on one shared buffer get the
// results of single calls in sequence (ThreadSanitizer runs this too).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "reliability/export_calls.h"
#include "reliability/scratch_dir.h"
#include "support/test_image.h"
#include "zorv.h"

namespace {

constexpr int kThreads = 8;

TEST(Threads, ManyCallsOnOneBufferMatchTheSequentialResults) {
  const zorv_test::TestImage img = zorv_test::Random(300, 280, 11, 0, 255);
  const std::vector<int> expected = zorv_test::AllResults(img.data(), img.width, img.height);
  const zorv_test::ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const std::vector<std::uint8_t> file =
      zorv_test::SaveAndRead(img.data(), dir.File("sequential.bmp"), 1, img.width, img.height);
  ASSERT_FALSE(file.empty());
  const int rounds = 40;

  std::atomic<int> ready{0};
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread writes its own file; the measures share everything.
      const std::string path = dir.File("thread" + std::to_string(t) + ".bmp");
      // Start together so that the calls really overlap.
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int i = 0; i < rounds; ++i) {
        if (zorv_test::AllResults(img.data(), img.width, img.height) != expected)
          mismatches.fetch_add(1);
        if (zorv_test::SaveAndRead(img.data(), path, 1, img.width, img.height) != file)
          mismatches.fetch_add(1);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
