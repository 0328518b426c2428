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

// One input's rows: whole once done; a transaction's arrive record by record.
struct Slot {
  bool done = false;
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
  std::deque<std::pair<std::size_t, std::size_t>> recordTasks;  // (input, record)
  std::mutex mutex;
  std::condition_variable ready, work;
  std::size_t next = 0, opening = 0, otherRecords = 0;

  std::unique_ptr<MemoryBudget> budget;
  if (options.memoryBudget > 0) budget = std::make_unique<MemoryBudget>(options.memoryBudget);
  auto worker = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      // Records first: they finish an input already begun, which the output
      // waits for.
      if (!recordTasks.empty()) {
        const auto [i, k] = recordTasks.front();
        recordTasks.pop_front();
        const std::shared_ptr<TransactionRecords> records = slots[i].records;
        lock.unlock();
        Measurement m = MeasureRecord(*records, k, options.measure, options.limits, budget.get());
        lock.lock();
        Slot& slot = slots[i];
        slot.rows[k] = std::move(m);
        if (--slot.recordsLeft == 0) {
          slot.records.reset();
          slot.done = true;
          ready.notify_all();
        }
        continue;
      }
      if (next < n && !stopping()) {
        const std::size_t i = next++;
        ++opening;
        lock.unlock();
        std::size_t others = 0;
        std::shared_ptr<TransactionRecords> records;
        std::vector<Measurement> rows = MeasureInput(items[i], options.measure, options.limits,
                                                     &others, budget.get(), &records);
        lock.lock();
        --opening;
        otherRecords += others;
        Slot& slot = slots[i];
        if (records) {
          const std::size_t count = records->count;
          slot.rows.resize(count);
          slot.recordsLeft = count;
          slot.records = std::move(records);
          for (std::size_t k = 0; k < count; ++k) recordTasks.emplace_back(i, k);
        } else {
          slot.rows = std::move(rows);
          slot.done = true;
          ready.notify_all();
        }
        work.notify_all();
        continue;
      }
      // Nothing to take; an input being opened may still hand out records.
      if (opening == 0) break;
      work.wait(lock);
    }
    work.notify_all();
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
    {
      std::unique_lock<std::mutex> lock(mutex);
      // A stop is seen within a tenth of a second; what was begun is
      // finished, so the inputs handed out stay a whole prefix.
      while (!slots[i].done && !(stopping() && i >= next))
        ready.wait_for(lock, std::chrono::milliseconds(100));
      if (!slots[i].done) break;
      done = std::move(slots[i].rows);
      slots[i] = Slot();  // keep memory flat over long batches
    }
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
  result.otherRecords = otherRecords;
  return result;
}

}  // namespace zorv_tool
