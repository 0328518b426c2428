// Replays every file of a fuzz target's seed corpus and regression corpus
// through the target, in the ordinary build: a crash once found stays fixed.
// Each input ends right before an inaccessible page and is read-only, so a
// decoder that reads or writes past its input faults here even without a
// sanitizer.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "reliability/fault_report.h"
#include "reliability/guarded_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

TEST(FuzzReplay, EveryCorpusFileRunsCleanly) {
  zorv_test::FaultReport::Install();
  int files = 0;
  for (const char* dir : {ZORV_REPLAY_CORPUS, ZORV_REPLAY_REGRESSIONS}) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (!entry.is_regular_file() || entry.path().filename().string().front() == '.') continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                            std::istreambuf_iterator<char>());
      SCOPED_TRACE(entry.path().string());
      zorv_test::FaultReport::Set("replaying %s", entry.path().string().c_str());
      zorv_test::GuardedBuffer input(bytes.size(), zorv_test::GuardedBuffer::Edge::kTail);
      ASSERT_TRUE(input.ok());
      if (!bytes.empty()) std::memcpy(input.data(), bytes.data(), bytes.size());
      input.Seal();
      EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), bytes.size()), 0);
      input.Unseal();
      ++files;
    }
  }
  EXPECT_GT(files, 0) << "no seed corpus at " << ZORV_REPLAY_CORPUS;
}

}  // namespace
