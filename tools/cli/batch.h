// Measures many images on several threads and hands the results back in
// input order.
#ifndef ZORV_TOOLS_CLI_BATCH_H
#define ZORV_TOOLS_CLI_BATCH_H

#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

#include "cli/machine_resources.h"
#include "cli/measure_input.h"
#include "cli/memory_budget.h"
#include "files/input_list.h"
#include "formats/readers.h"
#include "measure/measurement.h"

namespace zorv_tool {

struct BatchOptions {
  MeasureOptions measure;
  ReadLimits limits;
  int jobs = 1;
  // Bytes that the images measured at one time may take together (0: no
  // limit). A worker waits until its image's estimate fits beside the others';
  // an image larger than the whole budget is measured alone.
  std::size_t memoryBudget = 0;
  bool progress = false;          // draw a progress bar on stderr
  bool outputOnTerminal = false;  // rows go to a terminal: the bar steps aside for them
  // Once set (by a signal handler, say), no further input is begun; the
  // inputs begun are finished and handed out.
  const std::atomic<bool>* stop = nullptr;
};

struct BatchResult {
  std::size_t otherRecords = 0;  // transaction records of other types skipped
  std::size_t inputsDone = 0;    // the first inputsDone items were handed out whole
};

// Calls `emit` once per measurement, in the order of `items`, on the calling
// thread. The finger images of a transaction are measured on several workers
// at once, and handed out in their order too. `beforeInput`, when given, is
// called with an input's index before its rows are handed out.
BatchResult RunBatch(const std::vector<InputItem>& items, const BatchOptions& options,
                     const std::function<void(const Measurement&)>& emit,
                     const std::function<void(std::size_t)>& beforeInput = nullptr);

}  // namespace zorv_tool

#endif  // ZORV_TOOLS_CLI_BATCH_H
