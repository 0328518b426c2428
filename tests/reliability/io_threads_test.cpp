// Sixteen threads decoding and measuring the same files through the shared
// zorv_io (every format, a multi-page TIFF and a transaction among them), by
// both routes, get what one thread gets: the same records and the same
// pixels (ThreadSanitizer runs this too).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "reliability/scratch_dir.h"
#include "zorv_io.h"

namespace {

constexpr int kThreads = 16;
constexpr std::size_t kMaxRecords = 16;

struct File {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// What a file gives: the rows of zorv_io_measure_bytes, then for each
// picture of zorv_io_decode its row and its pixels.
struct Outcome {
  std::vector<std::string> measured;
  std::vector<std::string> decoded;
  std::vector<std::vector<std::uint8_t>> pixels;
  bool operator==(const Outcome& o) const {
    return measured == o.measured && decoded == o.decoded && pixels == o.pixels;
  }
};

std::string Row(const zorv_io_record& r) {
  char text[1024];
  if (zorv_io_format_record(&r, "f", ZORV_IO_FORMAT_CSV, 1, text, sizeof text) < 0) return "?";
  return std::string(text) + " finger " + std::to_string(r.finger_position);
}

Outcome ReadFile(const File& f) {
  zorv_io_options options;
  zorv_io_options_init(&options);
  options.details = 1;
  Outcome out;
  zorv_io_record records[kMaxRecords];
  std::size_t count = 0;
  if (zorv_io_measure_bytes(f.bytes.data(), f.bytes.size(), nullptr, &options, records, kMaxRecords,
                            &count) != ZORV_IO_OK)
    out.measured.push_back("status not ok");
  for (std::size_t i = 0; i < count && i < kMaxRecords; ++i)
    out.measured.push_back(Row(records[i]));

  zorv_io_file* file = nullptr;
  if (zorv_io_decode(f.bytes.data(), f.bytes.size(), nullptr, &file) != ZORV_IO_OK)
    out.decoded.push_back(std::string("refused: ") + zorv_io_file_reason(file));
  for (std::size_t i = 0; i < zorv_io_picture_count(file); ++i) {
    zorv_io_record r;
    out.decoded.push_back(
        zorv_io_measure_picture(file, i, &options, &r) == ZORV_IO_OK ? Row(r) : "measure failed");
    int width = 0, height = 0;
    zorv_io_picture_info(file, i, &width, &height, nullptr, nullptr, nullptr);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>((width + 3) / 4 * 4) *
                                     static_cast<std::size_t>(height));
    if (zorv_io_picture_pixels(file, i, ZORV_IO_BOTTOM_UP, pixels.data(), pixels.size()) !=
        ZORV_IO_OK)
      pixels.clear();
    out.pixels.push_back(std::move(pixels));
  }
  zorv_io_file_free(file);
  return out;
}

// The fixtures of zorv_write_fixtures --io, written afresh so that the test needs
// no other test before it.
std::vector<File> WriteFixtures(const zorv_test::ScratchDir& dir) {
  const std::string folder = dir.File("files");
  std::string command =
      std::string("\"") + ZORV_IO_FIXTURE_WRITER + "\" --io \"" + folder + "\" 96 80";
#if defined(_WIN32)
  command = "\"" + command + "\"";  // cmd /c drops the outer pair of quotes
#endif
  std::vector<File> files;
  if (std::system(command.c_str()) != 0) return files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files.push_back({entry.path().filename().string(), zorv_test::ReadAll(entry.path().string())});
  std::sort(files.begin(), files.end(),
            [](const File& a, const File& b) { return a.name < b.name; });
  return files;
}

TEST(IoThreads, SixteenThreadsOnTheSameFilesGetOneThreadsRecords) {
  const zorv_test::ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const std::vector<File> files = WriteFixtures(dir);
  // PGM, two BMPs, two PNGs, WSQ and a transaction in every build.
  ASSERT_GE(files.size(), 7u) << "zorv_write_fixtures --io failed";
  std::vector<Outcome> expected;
  for (const File& f : files) {
    expected.push_back(ReadFile(f));
    // Every file gives pictures: a refusal here would make the test weak.
    EXPECT_FALSE(expected.back().pixels.empty()) << f.name;
    EXPECT_EQ(expected.back().measured.size(), expected.back().decoded.size()) << f.name;
  }
  // The containers give all their pictures.
  for (const auto& container : {std::pair<std::string, std::size_t>{"prints.an2", 4},
                                std::pair<std::string, std::size_t>{"pages.tif", 3}}) {
    const auto it = std::find_if(files.begin(), files.end(),
                                 [&](const File& f) { return f.name == container.first; });
    if (it != files.end()) {
      EXPECT_GE(expected[static_cast<std::size_t>(it - files.begin())].pixels.size(),
                container.second)
          << container.first;
    }
  }

  const int rounds = 3;
  std::atomic<int> ready{0};
  std::vector<std::vector<std::string>> mismatches(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int round = 0; round < rounds; ++round)
        // Each thread starts at another file, so that different readers overlap.
        for (std::size_t n = 0; n < files.size(); ++n) {
          const std::size_t i = (n + static_cast<std::size_t>(t)) % files.size();
          if (!(ReadFile(files[i]) == expected[i]))
            mismatches[static_cast<std::size_t>(t)].push_back(files[i].name);
        }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t)
    EXPECT_TRUE(mismatches[static_cast<std::size_t>(t)].empty())
        << "thread " << t << " differs on " << mismatches[static_cast<std::size_t>(t)].front();
}

}  // namespace
