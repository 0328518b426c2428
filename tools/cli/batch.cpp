#include "cli/batch.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

namespace zorv_tool {

Measurement MeasureInput(const InputItem& item, const MeasureOptions& options,
                         const ReadLimits& limits) {
  if (!item.error.empty()) return ErrorMeasurement(item.path, item.error);
  try {
    Picture picture;
    const DecodeStatus read = ReadImageFile(item.path, limits, picture);
    if (!read.ok) return ErrorMeasurement(item.path, read.error);
    Measurement m = MeasurePicture(picture, options);
    m.file = item.path;
    return m;
  } catch (const std::bad_alloc&) {
    return ErrorMeasurement(item.path, "out of memory");
  } catch (const std::exception& e) {
    return ErrorMeasurement(item.path, e.what());
  }
}

namespace {

class Progress {
 public:
  Progress(bool enabled, std::size_t total) : enabled_(enabled), total_(total) {}
  void Show(std::size_t done) {
    if (!enabled_) return;
    constexpr int kBar = 30;
    const int filled = static_cast<int>(done * kBar / total_);
    std::fprintf(stderr, "\r[%.*s%*s] %zu/%zu", filled, "##############################",
                 kBar - filled, "", done, total_);
    std::fflush(stderr);
  }
  void Clear() {
    if (enabled_) std::fprintf(stderr, "\r%60s\r", "");
  }

 private:
  bool enabled_;
  std::size_t total_;
};

}  // namespace

void RunBatch(const std::vector<InputItem>& items, const BatchOptions& options,
              const std::function<void(const Measurement&)>& emit) {
  const std::size_t n = items.size();
  std::vector<std::optional<Measurement>> results(n);
  std::mutex mutex;
  std::condition_variable ready;
  std::atomic<std::size_t> next{0};

  auto worker = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < n;) {
      Measurement m = MeasureInput(items[i], options.measure, options.limits);
      std::lock_guard<std::mutex> lock(mutex);
      results[i] = std::move(m);
      ready.notify_one();
    }
  };
  const std::size_t threads =
      std::max<std::size_t>(1, std::min<std::size_t>(static_cast<std::size_t>(options.jobs), n));
  std::vector<std::thread> pool;
  for (std::size_t t = 0; t < threads; ++t) pool.emplace_back(worker);

  Progress progress(options.progress && n > 1, n);
  for (std::size_t i = 0; i < n; ++i) {
    Measurement m;
    {
      std::unique_lock<std::mutex> lock(mutex);
      ready.wait(lock, [&] { return results[i].has_value(); });
      m = std::move(*results[i]);
      results[i].reset();  // keep memory flat over long batches
    }
    progress.Clear();
    emit(m);
    progress.Show(i + 1);
  }
  progress.Clear();
  for (auto& t : pool) t.join();
}

}  // namespace zorv_tool
