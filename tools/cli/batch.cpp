#include "cli/batch.h"

#if !defined(_WIN32)
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>

#include "an2/an2_transaction.h"

namespace zorv_tool {

// Windows has its own (platform/system_windows.cpp).
#if !defined(_WIN32)
int UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

namespace {

// A number from "Key: N kB" in a meminfo file, in bytes; 0 when absent.
std::size_t MemInfo(const std::string& path, const std::string& key) {
  std::ifstream in(path);
  for (std::string name, unit; in >> name;) {
    std::size_t kb = 0;
    in >> kb;
    std::getline(in, unit);
    if (name == key + ":") return kb * 1024;
  }
  return 0;
}

std::size_t FileNumber(const std::string& path) {
  std::ifstream in(path);
  std::size_t v = 0;
  return in >> v ? v : 0;  // "max" reads as nothing
}

// The process's cgroup v2 path ("0::/a/b" in /proc/self/cgroup), "/" when
// none is named.
std::string OwnCgroup(const std::string& root) {
  std::ifstream in(root + "/proc/self/cgroup");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("0::/", 0) == 0) return line.substr(3);
  return "/";
}

}  // namespace

std::size_t AvailableMemory(const std::string& root) {
  std::size_t available = MemInfo(root + "/proc/meminfo", "MemAvailable");
  // Every cgroup from the process's own up to the root limits it; the one
  // with the least room below its limit is the real one.
  for (std::string group = OwnCgroup(root);;) {
    while (group.size() > 1 && group.back() == '/') group.pop_back();
    const std::string dir = root + "/sys/fs/cgroup" + (group == "/" ? "" : group);
    const std::size_t max = FileNumber(dir + "/memory.max");
    const std::size_t current = FileNumber(dir + "/memory.current");
    if (max > 0) {
      const std::size_t room = max > current ? max - current : 0;
      if (available == 0 || room < available) available = room;
    }
    if (group == "/" || group.empty()) break;
    group.erase(std::max<std::size_t>(group.rfind('/'), 1));
  }
  return available / 10 * 8;  // leave a fifth to the rest of the system
}
#endif  // !_WIN32

void MemoryBudget::Acquire(std::size_t bytes) {
  std::unique_lock<std::mutex> lock(mutex_);
  ++waiting_;
  freed_.wait(lock, [&] { return used_ == 0 || bytes <= limit_ - std::min(limit_, used_); });
  --waiting_;
  used_ += bytes;
}

bool MemoryBudget::TryResize(std::size_t held, std::size_t bytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::size_t others = used_ - held;
    if (bytes > held && others > 0 && bytes > limit_ - std::min(limit_, others)) return false;
    used_ = others + bytes;
  }
  if (bytes < held) freed_.notify_all();
  return true;
}

void MemoryBudget::Release(std::size_t bytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    used_ -= bytes;
  }
  freed_.notify_all();
}

std::size_t MemoryBudget::Used() {
  std::lock_guard<std::mutex> lock(mutex_);
  return used_;
}

std::size_t MemoryBudget::Waiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_;
}

namespace {

// Heap bytes a pixel that decoding takes at most beside the file's bytes:
// the picture and the reader's widest scratch, with room to spare over what
// 6000x6000 files took (OpenJPEG 20 for RGBA, 32 bits a sample; a progressive
// JPEG 6; PNG and TIFF 2, 9 when interlaced or in separate planes; WSQ holds
// two float planes).
std::size_t DecodeBytesPerPixel(ImageFormat format) {
  switch (format) {
    case ImageFormat::kPnm:
      return 1;
    case ImageFormat::kBmp:
      return 2;
    case ImageFormat::kPng:
    case ImageFormat::kTiff:
      return 10;
    case ImageFormat::kJpeg:
    case ImageFormat::kWsq:
      return 13;
    case ImageFormat::kJpeg2000:
    case ImageFormat::kAn2:  // its images may be JPEG 2000
    case ImageFormat::kUnknown:
      break;
  }
  return 24;
}

std::size_t FileSize(const std::string& path) {
  std::error_code ec;
  const auto name = std::filesystem::u8path(path);
  if (!std::filesystem::is_regular_file(name, ec)) return 0;
  const auto size = std::filesystem::file_size(name, ec);
  return ec ? 0 : static_cast<std::size_t>(size);
}

// One worker's holding, given back however the measuring ends.
class Reservation {
 public:
  explicit Reservation(MemoryBudget* budget) : budget_(budget) {}
  Reservation(const Reservation&) = delete;
  Reservation& operator=(const Reservation&) = delete;
  ~Reservation() { Clear(); }

  void Acquire(std::size_t bytes) {  // holding nothing
    budget_->Acquire(bytes);
    held_ = bytes;
  }
  bool Resize(std::size_t bytes) {
    if (!budget_->TryResize(held_, bytes)) return false;
    held_ = bytes;
    return true;
  }
  void Clear() {
    if (budget_ && held_ > 0) budget_->Release(held_);
    held_ = 0;
  }
  std::size_t held() const { return held_; }

 private:
  MemoryBudget* budget_;
  std::size_t held_ = 0;
};

}  // namespace

std::vector<Measurement> MeasureInput(const InputItem& item, const MeasureOptions& options,
                                      const ReadLimits& limits, std::size_t* otherRecords,
                                      MemoryBudget* budget) {
  if (!item.error.empty()) return {ErrorMeasurement(item.path, item.error)};
  std::vector<Measurement> out;
  // A failure is the row of the picture that was being read.
  const auto fail = [&](const std::string& why, int width = 0, int height = 0) {
    const std::string page = out.empty() ? "" : "[" + std::to_string(out.size() + 1) + "]";
    out.push_back(ErrorMeasurement(item.path + page, why, width, height));
  };
  Reservation reservation(budget);
  // The largest holding a picture of the file has needed: after giving
  // everything back, the worker waits for this much before reading again.
  std::size_t largest = 0;
  try {
    for (;;) {
      if (budget) reservation.Acquire(std::max(largest, FileSize(item.path)));
      std::vector<std::uint8_t> bytes;
      const DecodeStatus read = ReadFileBytes(item.path, limits, bytes);
      if (!read.ok) {
        fail(read.error);
        break;
      }
      const ImageFormat format = SniffFormat(bytes.data(), bytes.size());
      // Pictures measured in an earlier reading are decoded again, not
      // measured again.
      const std::size_t done = out.size();
      std::size_t index = 0;
      bool retry = false;
      // Holds at least `need` bytes, or asks for a retry.
      const auto hold = [&](std::size_t need) {
        largest = std::max(largest, need);
        if (retry) return false;
        if (need <= reservation.held() || reservation.Resize(need)) return true;
        retry = true;
        return false;
      };
      ReadLimits reserving = limits;
      if (budget)
        reserving.beforeAllocating = [&](std::int64_t width, std::int64_t height) {
          const std::size_t pixels = static_cast<std::size_t>(width * height);
          return hold(bytes.size() + std::max(pixels * DecodeBytesPerPixel(format),
                                              MeasurePeakBytes(static_cast<int>(width),
                                                               static_cast<int>(height))));
        };
      // Neither the file's bytes nor the decoded picture are kept once the
      // library's buffer is made (a multi-page file keeps its bytes).
      const auto measure = [&](const std::string& part, Picture& p) {
        if (retry || index++ < done ||
            (budget && !hold(bytes.size() + MeasurePeakBytes(p.width, p.height)))) {
          p = Picture();
          return;
        }
        // The need is known now: the rest of the decoder's share goes back.
        if (budget) reservation.Resize(bytes.size() + MeasurePeakBytes(p.width, p.height));
        const PixelBuffer buffer = ToBuffer(p, options.order);
        p = Picture();
        Measurement m = MeasureBuffer(buffer, options);
        m.file = item.path + part;
        out.push_back(std::move(m));
        if (budget) reservation.Resize(bytes.size());
      };
      DecodeStatus decoded;
      if (format == ImageFormat::kAn2) {
        // Each finger image is a row, the ones that cannot be decoded too.
        std::size_t others = 0;
        decoded = DecodeTransaction(
            bytes.data(), bytes.size(), reserving,
            [&](const An2Image& image, const DecodeStatus& status, Picture& p) {
              if (!status.ok && !retry && index++ >= done) {
                out.push_back(ErrorMeasurement(item.path + image.name, status.error,
                                               static_cast<int>(image.width),
                                               static_cast<int>(image.height)));
              } else if (status.ok) {
                const std::size_t before = out.size();
                measure(image.name, p);
                if (out.size() == before) return;
              } else {
                return;
              }
              out.back().fingerPosition = image.fingerPosition;
            },
            others);
        if (otherRecords) *otherRecords = others;
      } else if (format == ImageFormat::kTiff) {
        decoded = DecodeImages(bytes.data(), bytes.size(), reserving, measure);
      } else {
        Picture picture;
        decoded = DecodeImage(bytes.data(), bytes.size(), reserving, picture);
        std::vector<std::uint8_t>().swap(bytes);
        if (decoded.ok) measure(std::string(), picture);
      }
      if (!retry) {
        if (!decoded.ok) fail(decoded.error, decoded.width, decoded.height);
        break;
      }
      // No room beside the others: give everything back and wait, holding
      // nothing, for the whole need (so that waiting never deadlocks).
      std::vector<std::uint8_t>().swap(bytes);
      reservation.Clear();
    }
  } catch (const std::bad_alloc&) {
    fail("out of memory");
  } catch (const std::exception& e) {
    fail(e.what());
  }
  return out;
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

  Progress progress(options.progress && n > 1, n);
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<Measurement> done;
    {
      std::unique_lock<std::mutex> lock(mutex);
      ready.wait(lock, [&] { return results[i].has_value(); });
      done = std::move(*results[i]);
      results[i].reset();  // keep memory flat over long batches
    }
    progress.Clear();
    for (const auto& m : done) emit(m);
    progress.Show(i + 1);
  }
  progress.Clear();
  for (auto& t : pool) t.join();
  return otherRecords;
}

}  // namespace zorv_tool
