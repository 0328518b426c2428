#include "cli/batch.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "cli/progress_line.h"

namespace zorv_tool {

namespace {

// One input's rows. The worker that took the input owns them until it sets
// `done`; the output thread reads them after seeing it. A transaction's rows
// arrive record by record, under the pool's mutex.
struct Slot {
  std::atomic<bool> done{false};
  std::vector<Measurement> rows;
  std::shared_ptr<TransactionRecords> records;
  std::size_t recordsLeft = 0;
};

}  // namespace

BatchResult RunBatch(const std::vector<InputItem>& items, const BatchOptions& options,
                     const std::function<void(const Measurement&)>& emit,
                     const std::function<void(std::size_t)>& beforeInput) {
  const std::size_t n = items.size();
  const auto stopping = [&] { return options.stop && options.stop->load(); };
  std::vector<Slot> slots(n);
  // Inputs are handed out and finished without the mutex: at tens of
  // thousands of small images a second, one lock taken by every worker twice
  // an image kept a tenth of the workers waiting. The mutex guards the
  // records of transactions and the sleeping.
  std::atomic<std::size_t> next{0};     // the next input to hand out (may pass n)
  std::atomic<std::size_t> opening{0};  // inputs taken and not yet finished
  std::atomic<std::size_t> pendingRecords{0};
  std::atomic<std::size_t> waitingFor{n};  // the input the output thread sleeps on
  std::deque<std::pair<std::size_t, std::size_t>> recordTasks;  // (input, record)
  std::mutex mutex;
  std::condition_variable ready, work;
  std::size_t otherRecords = 0;

  std::unique_ptr<MemoryBudget> budget;
  if (options.memoryBudget > 0) budget = std::make_unique<MemoryBudget>(options.memoryBudget);
  // Marks input i whole and wakes the output thread if it sleeps on it. Both
  // sides use sequentially consistent operations, so that either it sees
  // `done` or this sees it waiting.
  const auto finish = [&](std::size_t i) {
    slots[i].done.store(true);
    if (waitingFor.load() == i) {
      std::lock_guard<std::mutex> lock(mutex);
      ready.notify_all();
    }
  };
  // An input taken is finished or was past the end; the last one open wakes
  // the workers waiting for records that can no longer come.
  const auto closeOne = [&] {
    if (opening.fetch_sub(1) == 1) {
      std::lock_guard<std::mutex> lock(mutex);
      work.notify_all();
    }
  };
  auto worker = [&] {
    for (;;) {
      // Records first: they finish an input already begun, which the output
      // waits for.
      if (pendingRecords.load() > 0) {
        std::unique_lock<std::mutex> lock(mutex);
        if (recordTasks.empty()) continue;
        const auto [i, k] = recordTasks.front();
        recordTasks.pop_front();
        pendingRecords.fetch_sub(1);
        const std::shared_ptr<TransactionRecords> records = slots[i].records;
        lock.unlock();
        Measurement m = MeasureRecord(*records, k, options.measure, options.limits, budget.get());
        lock.lock();
        Slot& slot = slots[i];
        slot.rows[k] = std::move(m);
        if (--slot.recordsLeft == 0) {
          slot.records.reset();
          lock.unlock();
          finish(i);
        }
        continue;
      }
      if (!stopping()) {
        opening.fetch_add(1);
        const std::size_t i = next.fetch_add(1);
        if (i < n) {
          std::size_t others = 0;
          std::shared_ptr<TransactionRecords> records;
          std::vector<Measurement> rows = MeasureInput(items[i], options.measure, options.limits,
                                                       &others, budget.get(), &records);
          Slot& slot = slots[i];
          if (records) {
            std::lock_guard<std::mutex> lock(mutex);
            otherRecords += others;
            const std::size_t count = records->count;
            slot.rows.resize(count);
            slot.recordsLeft = count;
            slot.records = std::move(records);
            for (std::size_t k = 0; k < count; ++k) recordTasks.emplace_back(i, k);
            pendingRecords.fetch_add(count);
            opening.fetch_sub(1);
            work.notify_all();
          } else {
            if (others > 0) {
              std::lock_guard<std::mutex> lock(mutex);
              otherRecords += others;
            }
            slot.rows = std::move(rows);
            finish(i);
            closeOne();
          }
          continue;
        }
        closeOne();
      }
      // No input left to take; an input being opened may still hand out
      // records.
      std::unique_lock<std::mutex> lock(mutex);
      work.wait(lock, [&] { return pendingRecords.load() > 0 || opening.load() == 0; });
      if (pendingRecords.load() == 0) break;
    }
  };
  // As many as asked even for few inputs: a transaction's records spread
  // over them.
  const std::size_t threads = std::max<std::size_t>(1, static_cast<std::size_t>(options.jobs));
  std::vector<std::thread> pool;
  for (std::size_t t = 0; t < threads; ++t) pool.emplace_back(worker);

  BatchResult result;
  Progress progress(options.progress && n > 1, n, options.outputOnTerminal);
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<Measurement> done;
    if (!slots[i].done.load()) {
      waitingFor.store(i);
      std::unique_lock<std::mutex> lock(mutex);
      // A stop is seen within a tenth of a second; what was begun is
      // finished, so the inputs handed out stay a whole prefix.
      while (!slots[i].done.load() && !(stopping() && i >= next.load()))
        ready.wait_for(lock, std::chrono::milliseconds(100));
      waitingFor.store(n);
      if (!slots[i].done.load()) break;
    }
    done = std::move(slots[i].rows);
    slots[i].rows = {};  // keep memory flat over long batches
    // An error row also writes a line to stderr, which the bar must leave.
    if (std::any_of(done.begin(), done.end(),
                    [](const Measurement& m) { return m.status == Status::kError; }))
      progress.Clear();
    else
      progress.BeforeOutput();
    if (beforeInput) beforeInput(i);
    for (const auto& m : done) emit(m);
    result.inputsDone = i + 1;
    progress.Show(i + 1);
  }
  progress.Clear();
  for (auto& t : pool) t.join();
  result.otherRecords = otherRecords;  // the workers are gone: no lock needed
  return result;
}

}  // namespace zorv_tool
