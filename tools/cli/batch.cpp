#include "cli/batch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "cli/progress_line.h"

namespace zorv_tool {

std::size_t RunBatch(const std::vector<InputItem>& items, const BatchOptions& options,
                     const std::function<void(const Measurement&)>& emit) {
  const std::size_t n = items.size();
  std::vector<std::optional<std::vector<Measurement>>> results(n);
  std::mutex mutex;
  std::condition_variable ready;
  std::atomic<std::size_t> next{0}, otherRecords{0};

  std::unique_ptr<MemoryBudget> budget;
  if (options.memoryBudget > 0) budget = std::make_unique<MemoryBudget>(options.memoryBudget);
  auto worker = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < n;) {
      std::size_t others = 0;
      std::vector<Measurement> m =
          MeasureInput(items[i], options.measure, options.limits, &others, budget.get());
      otherRecords += others;
      std::lock_guard<std::mutex> lock(mutex);
      results[i] = std::move(m);
      ready.notify_one();
    }
  };
  const std::size_t threads =
      std::max<std::size_t>(1, std::min<std::size_t>(static_cast<std::size_t>(options.jobs), n));
  std::vector<std::thread> pool;
  for (std::size_t t = 0; t < threads; ++t) pool.emplace_back(worker);

  Progress progress(options.progress && n > 1, n, options.outputOnTerminal);
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<Measurement> done;
    {
      std::unique_lock<std::mutex> lock(mutex);
      ready.wait(lock, [&] { return results[i].has_value(); });
      done = std::move(*results[i]);
      results[i].reset();  // keep memory flat over long batches
    }
    // An error row also writes a line to stderr, which the bar must leave.
    if (std::any_of(done.begin(), done.end(),
                    [](const Measurement& m) { return m.status == Status::kError; }))
      progress.Clear();
    else
      progress.BeforeOutput();
    for (const auto& m : done) emit(m);
    progress.Show(i + 1);
  }
  progress.Clear();
  for (auto& t : pool) t.join();
  return otherRecords;
}

}  // namespace zorv_tool
