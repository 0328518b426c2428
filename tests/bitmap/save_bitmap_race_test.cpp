// Writers racing on one path leave one whole image of one of them; writers
// on different paths do not disturb each other.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bitmap_files.h"
#include "zorv.h"

#ifdef _WIN32
#include <share.h>
#include <stdio.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using zorv_test::Bytes;
using zorv_test::MakeWriter;
using zorv_test::ReadBytes;
using zorv_test::Save;
using zorv_test::TempDir;
using zorv_test::Writer;

// Two writers of different sizes and row orders (many row writes each) on one
// path; after every round the file is wholly one of theirs.
class SamePathRace : public ::testing::Test {
 protected:
  const Writer a_ = MakeWriter(301, 97, 1, 10);
  const Writer b_ = MakeWriter(64, 200, 1, 20);

  void ExpectOneWhole(const std::string& path, int round) {
    const Bytes file = ReadBytes(path);
    ASSERT_TRUE(file == a_.expected || file == b_.expected)
        << "round " << round << ": " << file.size() << " bytes, a mix of both writers";
  }
};

TEST_F(SamePathRace, Threads) {
  TempDir dir;
  const std::string path = dir.File("race.bmp");
  for (int round = 0; round < 200; ++round) {
    std::atomic<int> waiting{2};
    auto run = [&](const Writer& w) {
      waiting.fetch_sub(1);
      // Yielding keeps the start close and lets a serialising runner
      // (valgrind) move on.
      while (waiting.load() > 0) std::this_thread::yield();
      Save(w, path);
    };
    std::thread ta(run, std::cref(a_)), tb(run, std::cref(b_));
    ta.join();
    tb.join();
    ASSERT_NO_FATAL_FAILURE(ExpectOneWhole(path, round));
  }
}

#ifndef _WIN32
TEST_F(SamePathRace, Processes) {
  TempDir dir;
  const std::string path = dir.File("race.bmp");
  for (int round = 0; round < 100; ++round) {
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    pid_t children[2];
    const Writer* writers[2] = {&a_, &b_};
    for (int i = 0; i < 2; ++i) {
      children[i] = fork();
      ASSERT_GE(children[i], 0);
      if (children[i] == 0) {
        close(start[1]);
        char c;
        if (read(start[0], &c, 1) < 0) _exit(2);  // returns 0 once the parent closes
        Save(*writers[i], path);
        _exit(0);
      }
    }
    close(start[0]);
    close(start[1]);
    for (pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ASSERT_NO_FATAL_FAILURE(ExpectOneWhole(path, round));
  }
}

// Eight processes of different sizes and row orders, 40 rounds: each round
// leaves one whole image of one of them, and no file of the others beside it.
TEST(SamePathRaceOfEight, Processes) {
  constexpr int kWriters = 8;
  std::vector<Writer> writers;
  for (int i = 0; i < kWriters; ++i)
    writers.push_back(MakeWriter(40 + 37 * i, 150 - 11 * i, i % 2, 30u + i));
  TempDir dir;
  const std::string path = dir.File("race.bmp");
  for (int round = 0; round < 40; ++round) {
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kWriters; ++i) {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        close(start[1]);
        char c;
        if (read(start[0], &c, 1) < 0) _exit(2);
        Save(writers[i], path);
        _exit(0);
      }
      children.push_back(child);
    }
    close(start[0]);
    close(start[1]);
    for (pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const Bytes file = ReadBytes(path);
    bool whole = false;
    for (const Writer& w : writers) whole = whole || file == w.expected;
    ASSERT_TRUE(whole) << "round " << round << ": " << file.size() << " bytes, not one writer's";
    int entries = 0;
    for (const auto& e : zorv_test::fs::directory_iterator(dir.path())) {
      static_cast<void>(e);
      ++entries;
    }
    ASSERT_EQ(entries, 1) << "round " << round << ": a writer's file is left beside it";
  }
}
#endif  // _WIN32

TEST(SaveBitmapParallel, DifferentPathsAllWritten) {
  TempDir dir;
  constexpr int kThreads = 8;
  std::vector<Writer> writers;
  for (int i = 0; i < kThreads; ++i)
    writers.push_back(MakeWriter(17 + i, 23 + 3 * i, i % 2, 100u + i));
  std::vector<std::thread> threads;
  std::atomic<bool> go{false};
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      while (!go.load()) std::this_thread::yield();
      for (int round = 0; round < 20; ++round)
        Save(writers[i], dir.File(std::to_string(i) + ".bmp"));
    });
  go = true;
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i)
    EXPECT_EQ(ReadBytes(dir.File(std::to_string(i) + ".bmp")), writers[i].expected) << i;
}

#ifdef _WIN32
// Any handle open on the file, even one that shares everything, makes the
// unshared open fail: the file stays as it was.
TEST(SaveBitmapSharing, FileOpenElsewhereIsLeftAsItWas) {
  TempDir dir;
  const std::string path = dir.File("held.bmp");
  const Bytes before(5000, 0x33);
  zorv_test::WriteBytes(path, before);
  FILE* holder = _fsopen(path.c_str(), "rb", _SH_DENYNO);
  ASSERT_NE(holder, nullptr);
  const Writer w = MakeWriter(5, 3, 1, 1);
  Save(w, path);
  fclose(holder);
  EXPECT_EQ(ReadBytes(path), before);
  Save(w, path);
  EXPECT_EQ(ReadBytes(path), w.expected);
}
#endif  // _WIN32

}  // namespace
