// Replays every file of a fuzz target's seed corpus and regression corpus
// through the target, in the ordinary build: a crash once found stays fixed.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

TEST(FuzzReplay, EveryCorpusFileRunsCleanly) {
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
      // Empty files are valid inputs: hand the target a non-null pointer.
      const std::uint8_t none = 0;
      EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.empty() ? &none : bytes.data(), bytes.size()), 0);
      ++files;
    }
  }
  EXPECT_GT(files, 0) << "no seed corpus at " << ZORV_REPLAY_CORPUS;
}

}  // namespace
