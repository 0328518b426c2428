// Measures many images on several threads and hands the results back in
// input order.
#ifndef ZORV_TOOLS_CLI_BATCH_H
#define ZORV_TOOLS_CLI_BATCH_H

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "cli/input_list.h"
#include "measure/measurement.h"
#include "formats/readers.h"

namespace zorv_tool {

struct BatchOptions {
  MeasureOptions measure;
  ReadLimits limits;
  int jobs = 1;
  // Bytes that the images measured at one time may take together (0: no
  // limit). A worker waits until its image's estimate fits beside the others';
  // an image larger than the whole budget is measured alone.
  std::size_t memoryBudget = 0;
  bool progress = false;  // draw a progress bar on stderr
};

// The processors this process may run on (its affinity mask), at least 1.
int UsableProcessors();

// Memory the batch may plan with: four fifths of what the system reports
// available (MemAvailable, or less where the process's cgroup v2, or one
// above it, leaves less room below its memory.max); 0 when unknown. `root`
// prefixes /proc and /sys, so that a test can point it at a fake folder.
std::size_t AvailableMemory(const std::string& root = std::string());

// Shares a number of bytes among the workers. The holdings stay within the
// limit, except that a worker alone may hold more (an image larger than the
// whole budget is measured alone).
class MemoryBudget {
 public:
  explicit MemoryBudget(std::size_t limit) : limit_(limit) {}
  // Waits until `bytes` fit beside what the others hold, or nothing is held.
  // Called holding nothing, so that waiting never deadlocks.
  void Acquire(std::size_t bytes);
  // Changes a holding of `held` bytes to `bytes` without waiting: false, and
  // nothing changed, when the more does not fit beside the others' holdings.
  bool TryResize(std::size_t held, std::size_t bytes);
  void Release(std::size_t bytes);
  std::size_t Used();
  std::size_t Waiting();  // workers waiting in Acquire

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  std::size_t limit_;
  std::size_t used_ = 0;
  std::size_t waiting_ = 0;
};

// Reads and measures one input, one measurement per picture of the file (the
// pages of a multi-page TIFF are named file[2], file[3], ...; the finger
// images of an ANSI/NIST-ITL transaction file#IDC, with their finger
// position, and `otherRecords` gets the count of the transaction's records of
// other types); never throws. With a budget, the file's bytes are held from it
// before they are read; once a reader knows a picture's size, its decoding and
// measuring too. When that does not fit beside the others, everything is given
// back and the file is read again after waiting for the whole need.
std::vector<Measurement> MeasureInput(const InputItem& item, const MeasureOptions& options,
                                      const ReadLimits& limits, std::size_t* otherRecords = nullptr,
                                      MemoryBudget* budget = nullptr);

// Calls `emit` once per measurement, in the order of `items`, on the calling
// thread. Returns the number of transaction records of other types skipped.
std::size_t RunBatch(const std::vector<InputItem>& items, const BatchOptions& options,
                     const std::function<void(const Measurement&)>& emit);

}  // namespace zorv_tool

#endif  // ZORV_TOOLS_CLI_BATCH_H
