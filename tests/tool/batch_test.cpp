// The batch's memory budget: the shares it hands out, the memory it plans
// with, the estimate a picture reserves, and a worker that gives its share
// back and waits when a picture does not fit beside the others'.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

#include "cli/batch.h"
#include "files/image_file.h"
#include "fixtures/an2_files.h"
#include "fixtures/bmp_files.h"
#include "fixtures/pictures.h"
#include "fixtures/png_files.h"
#include "fixtures/pnm_files.h"
#include "fixtures/tiff_files.h"
#include "fixtures/wsq_files.h"
#include "formats/readers.h"
#include "measure/measurement.h"
#include "synth/synth.h"
#include "tool/memory_limits.h"
#include "tool/temp_folder.h"

namespace zorv_tool_test {
namespace {

namespace fs = std::filesystem;
using zorv_tool::InputItem;
using zorv_tool::Measurement;
using zorv_tool::MemoryBudget;

// The budget's holdings as the holders see them: a holding is counted after
// the budget grants it and uncounted before it goes back, so these never
// exceed what the budget itself has granted.
class Ledger {
 public:
  explicit Ledger(std::size_t limit) : limit_(limit) {}
  void Add(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    used_ += bytes;
    if (bytes > 0) ++holders_;
    if (used_ > limit_ && holders_ > 1) ++overruns_;
  }
  void Remove(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    used_ -= bytes;
    if (bytes > 0) --holders_;
  }
  int overruns() const { return overruns_; }

 private:
  std::mutex mutex_;
  std::size_t limit_, used_ = 0;
  int holders_ = 0, overruns_ = 0;
};

TEST(MemoryBudget, HoldingsStayWithinTheLimitUnlessOneHolderIsAlone) {
  constexpr std::size_t kLimit = 1000;
  MemoryBudget budget(kLimit);
  Ledger ledger(kLimit);
  std::vector<std::thread> threads;
  for (int t = 0; t < 16; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 random(static_cast<unsigned>(t));
      for (int i = 0; i < 300; ++i) {
        // Now and then more than the whole limit, which may only run alone.
        std::size_t held = random() % 8 == 0 ? 1500 : random() % 400;
        budget.Acquire(held);
        ledger.Add(held);
        if (random() % 2 == 0) {
          const std::size_t more = held + random() % 700;
          if (budget.TryResize(held, more)) {
            ledger.Remove(held);
            ledger.Add(more);
            held = more;
          }
        }
        ledger.Remove(held);
        budget.Release(held);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(ledger.overruns(), 0);
  EXPECT_EQ(budget.Used(), 0u);
}

// Starts Acquire(bytes) on a thread and returns once it waits in the budget,
// or once it got through.
struct Waiter {
  Waiter(MemoryBudget& budget, std::size_t bytes)
      : thread([&budget, bytes, this] {
          budget.Acquire(bytes);
          through = true;
        }) {
    while (budget.Waiting() == 0 && !through) std::this_thread::yield();
  }
  std::atomic<bool> through{false};
  std::thread thread;
};

TEST(MemoryBudget, AReleaseWakesTheWaiterItMadeRoomFor) {
  struct Case {
    const char* name;
    std::size_t first, second, wanted;
    // Gives back room for the waiter; the first holding is gone by then.
    std::function<void(MemoryBudget&)> makeRoom;
  };
  const Case cases[] = {
      {"release_of_the_other_holding", 60, 30, 50, [](MemoryBudget& b) { b.Release(60); }},
      {"shrunk_holding", 60, 30, 50,
       [](MemoryBudget& b) {
         ASSERT_TRUE(b.TryResize(60, 10));
         b.Release(10);
       }},
      // Larger than the whole limit: it waits until nothing is held.
      {"too_large_waits_for_nothing_held", 60, 30, 500,
       [](MemoryBudget& b) {
         b.Release(60);
         b.Release(30);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryBudget budget(100);
    budget.Acquire(c.first);
    budget.Acquire(c.second);
    Waiter waiter(budget, c.wanted);
    EXPECT_FALSE(waiter.through);
    c.makeRoom(budget);
    waiter.thread.join();
    EXPECT_TRUE(waiter.through);
    const std::size_t left = c.wanted == 500 ? 0 : c.second;
    EXPECT_EQ(budget.Used(), left + c.wanted);
  }
}

TEST(MemoryBudget, TryResizeGrowsOnlyIntoRoomOrAlone) {
  struct Case {
    const char* name;
    std::size_t others, held, wanted;
    bool granted;
  };
  const Case cases[] = {
      {"fits", 30, 10, 50, true},
      {"fills_the_limit", 30, 10, 70, true},
      {"one_byte_too_many", 30, 10, 71, false},
      {"alone_beyond_the_limit", 0, 10, 5000, true},
      {"shrinks_always", 95, 5, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryBudget budget(100);
    budget.Acquire(c.others);
    budget.Acquire(c.held);
    EXPECT_EQ(budget.TryResize(c.held, c.wanted), c.granted);
    EXPECT_EQ(budget.Used(), c.others + (c.granted ? c.wanted : c.held));
  }
}

// --- the memory planned with -------------------------------------------------

TEST(AvailableMemory, TheTightestOfMemAvailableAndTheCgroupsAboveTheProcess) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // path below the root, text
    std::size_t expected;                                    // before the fifth left to the system
  };
  const std::string meminfo = "MemTotal: 8000 kB\nMemFree: 100 kB\nMemAvailable: 4000 kB\n";
  const Case cases[] = {
      {"meminfo_alone", {{"proc/meminfo", meminfo}}, 4000 * 1024},
      {"no_limit_in_the_root",
       {{"proc/meminfo", meminfo}, {"sys/fs/cgroup/memory.max", "max\n"}},
       4000 * 1024},
      {"root_limit",
       {{"proc/meminfo", meminfo},
        {"sys/fs/cgroup/memory.max", "3000000\n"},
        {"sys/fs/cgroup/memory.current", "1000000\n"}},
       2000000},
      {"own_cgroup_limit",
       {{"proc/meminfo", meminfo},
        {"proc/self/cgroup", "0::/box/job\n"},
        {"sys/fs/cgroup/memory.max", "max\n"},
        {"sys/fs/cgroup/box/job/memory.max", "1500000\n"},
        {"sys/fs/cgroup/box/job/memory.current", "500000\n"}},
       1000000},
      {"parent_of_the_own_cgroup_is_tighter",
       {{"proc/meminfo", meminfo},
        {"proc/self/cgroup", "0::/box/job\n"},
        {"sys/fs/cgroup/box/memory.max", "900000\n"},
        {"sys/fs/cgroup/box/memory.current", "600000\n"},
        {"sys/fs/cgroup/box/job/memory.max", "max\n"}},
       300000},
      {"version_1_lines_are_not_the_path",
       {{"proc/meminfo", meminfo},
        {"proc/self/cgroup", "4:memory:/elsewhere\n0::/\n"},
        {"sys/fs/cgroup/elsewhere/memory.max", "1000\n"},
        {"sys/fs/cgroup/memory.max", "2000000\n"}},
       2000000},
      {"at_its_limit",
       {{"proc/meminfo", meminfo},
        {"sys/fs/cgroup/memory.max", "5000\n"},
        {"sys/fs/cgroup/memory.current", "6000\n"}},
       0},
      {"only_a_cgroup_limit", {{"sys/fs/cgroup/memory.max", "1000000\n"}}, 1000000},
      {"nothing_known", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string root = TempFolder(std::string("memory_") + c.name);
    for (const auto& [path, text] : c.files) {
      fs::create_directories(fs::path(root + "/" + path).parent_path());
      std::ofstream(root + "/" + path) << text;
    }
    EXPECT_EQ(zorv_tool::AvailableMemory(root), c.expected / 10 * 8);
  }
}

// --- what a picture reserves ------------------------------------------------

TEST(MeasurePeakBytes, CoversMeasuringAPictureFromItsDecodingOn) {
  if (!MemoryLimitsWork()) GTEST_SKIP() << kNoMemoryLimits;
  // As a worker does it: the picture, its buffer, the picture dropped, the
  // measures with the details.
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{3001, 2999}, {4096, 1024}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const auto work = [w = w, h = h] {
      zorv_tool::Picture p = zorv_tool::MakePicture(w, h, 200);
      for (std::size_t i = 0; i < p.gray.size(); i += 7) p.gray[i] = 20;
      const zorv_tool::PixelBuffer buffer = zorv_tool::ToBuffer(p, zorv_tool::RowOrder::kBottomUp);
      p = zorv_tool::Picture();
      zorv_tool::MeasureOptions options;
      options.details = true;
      return zorv_tool::MeasureBuffer(buffer, options).hasDetails;
    };
    const std::size_t estimate = zorv_tool::MeasurePeakBytes(w, h);
    // Allocator rounding and thread stacks are far below a picture's size.
    EXPECT_TRUE(SucceedsWithin(work, estimate + (2u << 20)));
  }
}

// --- readers ask before they allocate ------------------------------------------

TEST(ReadLimits, EveryReaderAsksBeforeAllocatingThePixelsAndStopsWhenRefused) {
  const std::string scratch = TempFolder("budget_readers") + "/scratch.tif";
  const zorv_tool::Picture p = AsymmetricPicture(23, 17);
  struct Case {
    const char* name;
    std::function<Bytes()> make;
  };
  std::vector<Case> cases = {
      {"pgm", [&] { return EncodePgm(p, false); }},
      {"ppm_ascii", [&] { return EncodePpm(p, true); }},
      {"pgm_16_bits", [&] { return EncodePgm16(p); }},
      {"bmp_palette", [&] { return EncodeBmp(p, BmpKind::kPalette8, false); }},
      {"bmp_rle8", [&] { return EncodeBmp(p, BmpKind::kRle8, false); }},
      {"png_rgba", [&] { return EncodePng(p, PngKind::kRgba); }},
      {"png_interlaced", [&] { return EncodePng(p, PngKind::kGrayInterlaced); }},
      {"transaction_raw",
       [&] {
         TransactionBuilder t;
         t.Type4(1, 3, p.width, p.height, 0, p.gray);
         return t.Build();
       }},
      {"transaction_png",
       [&] {
         TransactionBuilder t;
         t.Type14(1, 2, p.width, p.height, "PNG", EncodePng(p, PngKind::kGray));
         return t.Build();
       }},
  };
  if (zorv_tool::TiffSupported()) {
    for (const TiffKind kind : {TiffKind::kGray, TiffKind::kTiled, TiffKind::kRgbSeparate})
      cases.push_back({"tiff", [&, kind] { return EncodeTiff(p, kind, scratch); }});
  }
  const Bytes wsq = EncodeWsq(p, {});
  zorv_tool::Picture probe;
  if (zorv_tool::DecodeWsq(wsq.data(), wsq.size(), {}, probe).ok)
    cases.push_back({"wsq", [&] { return wsq; }});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = c.make();
    for (const bool granted : {true, false}) {
      std::vector<std::pair<std::int64_t, std::int64_t>> asked;
      zorv_tool::ReadLimits limits;
      limits.beforeAllocating = [&](std::int64_t w, std::int64_t h) {
        asked.emplace_back(w, h);
        return granted;
      };
      zorv_tool::Picture got;
      const zorv_tool::DecodeStatus s =
          zorv_tool::DecodeImage(file.data(), file.size(), limits, got);
      EXPECT_EQ(s.ok, granted) << s.error;
      ASSERT_FALSE(asked.empty());
      for (const auto& [w, h] : asked) {
        EXPECT_EQ(w, p.width);
        EXPECT_EQ(h, p.height);
      }
      // Refused: nothing was allocated for the pixels.
      if (!granted) {
        EXPECT_TRUE(got.gray.empty());
      }
    }
  }
}

// --- a worker under the budget ------------------------------------------------

zorv_tool::Picture Print(int w, int h, std::uint64_t seed) {
  zorv_tool::SynthParams p;
  p.width = w;
  p.height = h;
  p.seed = seed;
  return zorv_tool::Synthesize(p);
}

void ExpectSameRows(const std::vector<Measurement>& got, const std::vector<Measurement>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(want[i].file);
    EXPECT_EQ(got[i].file, want[i].file);
    EXPECT_EQ(got[i].status, want[i].status);
    EXPECT_EQ(got[i].reason, want[i].reason);
    EXPECT_EQ(got[i].width, want[i].width);
    EXPECT_EQ(got[i].height, want[i].height);
    EXPECT_EQ(got[i].coverage, want[i].coverage);
    EXPECT_EQ(got[i].mean, want[i].mean);
    EXPECT_EQ(got[i].ringScore, want[i].ringScore);
    EXPECT_EQ(got[i].fingerPosition, want[i].fingerPosition);
  }
}

struct FileCase {
  const char* name;
  std::function<Bytes(const std::string& scratch)> make;
};

// A small picture first, then one that does not fit in the room left.
const FileCase kFiles[] = {
    {"pgm", [](const std::string&) { return EncodePgm(Print(400, 400, 1), false); }},
    {"tiff_pages",
     [](const std::string& scratch) {
       return EncodeTiffPages({Print(64, 64, 2), Print(400, 400, 3), Print(48, 40, 4)}, scratch);
     }},
    {"transaction",
     [](const std::string&) {
       const zorv_tool::Picture a = Print(64, 64, 5), b = Print(400, 400, 6);
       TransactionBuilder t;
       t.Type4(1, 3, a.width, a.height, 0, a.gray);
       t.Type4(2, 4, b.width, b.height, 0, b.gray);
       return t.Build();
     }},
};

TEST(MeasureInput, WithoutRoomGivesItsShareBackWaitsAndMeasuresEachPictureOnce) {
  const std::string dir = TempFolder("budget_retry");
  for (const FileCase& c : kFiles) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "tiff_pages" && !zorv_tool::TiffSupported()) continue;
    const std::string path = dir + "/" + c.name;
    WriteFile(path, c.make(dir + "/scratch.tif"));
    const InputItem item{path, {}};
    const std::vector<Measurement> want = zorv_tool::MeasureInput(item, {}, {});

    // Room for the file and the small picture, not for the large one.
    const std::size_t room =
        fs::file_size(path) + zorv_tool::MeasurePeakBytes(64, 64) + 64 * 64 * 40;
    ASSERT_GT(zorv_tool::MeasurePeakBytes(400, 400), room);
    constexpr std::size_t kLimit = 8u << 20;
    MemoryBudget budget(kLimit);
    budget.Acquire(kLimit - room);
    std::vector<Measurement> got;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
      got = zorv_tool::MeasureInput(item, {}, {}, nullptr, &budget);
      finished = true;
    });
    while (budget.Waiting() == 0 && !finished) std::this_thread::yield();
    EXPECT_FALSE(finished) << "measured without waiting for room";
    EXPECT_EQ(budget.Used(), kLimit - room) << "it waits holding nothing";
    budget.Release(kLimit - room);
    worker.join();
    ExpectSameRows(got, want);
    EXPECT_EQ(budget.Used(), 0u);
  }
}

TEST(MeasureInput, ReadsTheFileOnlyOnceItsSizeIsHeld) {
  // The budget is full, so the worker must wait before it reads; the file
  // replaced meanwhile is the one it measures.
  const std::string path = TempFolder("budget_read") + "/print.pgm";
  const zorv_tool::Picture before = Print(64, 64, 7), after = Print(80, 60, 8);
  WriteFile(path, EncodePgm(before, false));
  MemoryBudget budget(1u << 20);
  budget.Acquire(1u << 20);
  std::vector<Measurement> got;
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    got = zorv_tool::MeasureInput({path, {}}, {}, {}, nullptr, &budget);
    finished = true;
  });
  while (budget.Waiting() == 0 && !finished) std::this_thread::yield();
  EXPECT_FALSE(finished);
  WriteFile(path, EncodePgm(after, false));
  budget.Release(1u << 20);
  worker.join();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].width, after.width);
  EXPECT_EQ(got[0].height, after.height);
}

TEST(RunBatch, ManyWorkersOnATightBudgetMeasureEverythingInOrder) {
  const std::string dir = TempFolder("budget_batch");
  std::vector<InputItem> items;
  for (int round = 0; round < 4; ++round) {
    for (const FileCase& c : kFiles) {
      if (std::string(c.name) == "tiff_pages" && !zorv_tool::TiffSupported()) continue;
      const std::string path = dir + "/" + std::to_string(round) + c.name;
      WriteFile(path, c.make(dir + "/scratch.tif"));
      items.push_back({path, {}});
    }
    items.push_back({dir + "/missing" + std::to_string(round), {}});
  }
  const auto run = [&](int jobs, std::size_t budget) {
    zorv_tool::BatchOptions options;
    options.jobs = jobs;
    options.memoryBudget = budget;
    std::vector<Measurement> rows;
    zorv_tool::RunBatch(items, options, [&](const Measurement& m) { rows.push_back(m); });
    return rows;
  };
  const std::vector<Measurement> serial = run(1, 0);
  // One byte: every picture alone. About two large pictures at a time.
  for (const std::size_t budget : {std::size_t{1}, 2 * zorv_tool::MeasurePeakBytes(400, 400)}) {
    SCOPED_TRACE(budget);
    ExpectSameRows(run(12, budget), serial);
  }
}

}  // namespace
}  // namespace zorv_tool_test
